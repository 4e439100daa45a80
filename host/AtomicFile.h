// A file that appears under its final name only when it is complete. Where the file system allows it the
// file is created without a name (O_TMPFILE) in the target's folder, so a render killed at any moment leaves
// nothing behind; commit() gives it a name and renames it over the target. Elsewhere it is written under a
// hidden name (".NAME.merlow-part-XXXXXX.EXT") that the process keeps locked while it writes; a later run
// that writes into the same folder removes such files once no process holds their lock any more, so even the
// partial files of a killed render do not stay. Until commit(), and on every failure, the file is removed
// when the object goes away. A target that is a link is followed, and the file it leads to replaced; one
// that exists and is no regular file (a device such as /dev/null, a named pipe, /dev/stdout) is opened and
// written directly instead. Objects may be used on several threads, each object on
// one thread at a time.
#pragma once

#include <string>

namespace merlow::render
{

class CAtomicFile
{
  public:
    // Creates the temporary file beside target; throws CRenderError (kExitFile) when that is impossible.
    explicit CAtomicFile(const std::string& target);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Descriptor of the open temporary file; it stays owned by this object.
    int descriptor() const { return fd; }
    // A name under which another writer (a plug-in) can open the file; an unnamed file is given its hidden
    // name here. Throws CRenderError (kExitFile) when no name can be given.
    const std::string& temporaryPath();
    const std::string& targetPath() const { return target; }
    bool isUnnamed() const { return tempPath.empty() && !direct; }

    // Writes all bytes at the current position; throws on a short write.
    void write(const void* data, size_t size);
    // Flushes the data to the disk, closes the file and renames it over the target; throws on failure.
    void commit();

    // Tests use the hidden-name fallback on file systems that have unnamed files.
    static void allowUnnamedFiles(bool allowed);

  private:
    void giveName();
    void discard();

    std::string target;
    std::string destination; // the file replaced: the target, or where the links from it lead
    std::string tempPath;    // empty while the file has no name
    int fd = -1;
    bool committed = false;
    bool direct = false; // the target itself is open: a device or a pipe
};

// True when both names lead to the same file, or would once the missing one is created.
bool isSameFile(const std::string& first, const std::string& second);

// True for the hidden name of a temporary file of this kind (".NAME.merlow-part-XXXXXX.EXT").
bool isPartialFileName(const std::string& fileName);

// Removes the partial files in folder that no process is writing any more; returns how many went.
int removeStalePartialFiles(const std::string& folder);

} // namespace merlow::render
