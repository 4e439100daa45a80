#pragma once

#include <cstdio>
#include <string>

// Opening files the user names (preset files), so that nothing but a regular file is ever read or written,
// and so that a save either completes or leaves the old file as it was. User-interface thread; these
// functions allocate and do file I/O.

namespace platform
{

// Opens a regular file for reading in binary mode; links are followed. nullptr when the path names anything
// else (a folder, a named pipe, a device, a socket, a dangling link) or cannot be opened. Never blocks on a
// pipe or a device: the file is opened without waiting and checked before anything is read. The caller
// closes the stream with fclose.
std::FILE* openRegularFileForReading(const char* path);

// A file written beside its target and put in the target's place in one step, so that the target is either
// the old file or the complete new one at every moment. The temporary file is named ".merlow-" and six
// letters or digits, in the target's folder.
class CFileReplacement
{
  public:
    CFileReplacement() = default;
    // An unfinished replacement removes its temporary file; the target stays as it was.
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // Starts replacing target, which is refused (nullptr) wherever opening target for writing would fail:
    // an existing target must be a regular file that may be written (a read-only file is refused), a new
    // one needs a folder that takes new files. A link to a file replaces the file it leads to. Returns the
    // stream to write the new content to, owned by this object; nullptr also when a replacement is running.
    std::FILE* begin(const char* target);

    // Writes the content through to the disk, closes the stream and puts the new file in the target's place,
    // with the old file's permissions. false when any step fails: the target is then unchanged and the
    // temporary file removed.
    bool commit();

  private:
    void abandon();

    std::FILE* stream = nullptr;
    std::string target;    // where the new file goes (a link resolved)
    std::string temporary; // the file being written
    unsigned mode = 0;     // the old file's permission bits to give the new one (POSIX); 0 for a new file
};

} // namespace platform
