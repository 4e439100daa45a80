// A file that appears under its final name only when it is complete: it is written under a unique temporary
// name in the target's folder and renamed over the target by commit(). Until then, and on every failure,
// the temporary file is removed when the object goes away, so an interrupted or failed run leaves nothing
// half-written behind.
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
    const std::string& temporaryPath() const { return tempPath; }
    const std::string& targetPath() const { return target; }

    // Writes all bytes at the current position; throws on a short write.
    void write(const void* data, size_t size);
    // Flushes the data to the disk, closes the file and renames it over the target; throws on failure.
    void commit();

  private:
    void discard();

    std::string target;
    std::string tempPath;
    int fd = -1;
    bool committed = false;
};

// True when both names lead to the same file, or would once the missing one is created.
bool isSameFile(const std::string& first, const std::string& second);

} // namespace merlow::render
