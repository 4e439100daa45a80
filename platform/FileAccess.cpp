// The parts of the file access that both backends share: the temporary file's name, the folder of a path,
// and the steps of a replacement after the temporary file is open.
#include "platform/FileAccess.h"
#include "platform/FileAccessNames.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform::detail
{

std::string folderOf(const std::string& path)
{
#if defined(_WIN32)
    const size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos)
        return {};
    // "C:name" lives in "C:", "\name" in "\"; the separator of a root stays with it.
    return path.substr(0, path[cut] == ':' || cut == 0 || (cut == 2 && path[1] == ':') ? cut + 1 : cut);
#else
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return {};
    return cut == 0 ? std::string("/") : path.substr(0, cut);
#endif
}

std::string temporaryBeside(const std::string& target)
{
    // Only unlikely, not unpredictable: the file is created exclusively, so a name that is taken is never
    // used and the next one is tried.
    static std::atomic<uint64_t> counter{0};
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull) ^
                    reinterpret_cast<uintptr_t>(&counter);
    seed ^= seed >> 31;
    seed *= 0xBF58476D1CE4E5B9ull;
    seed ^= seed >> 27;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = kTemporaryPrefix;
    for (int i = 0; i < 6; ++i, seed /= 36)
        name += kLetters[seed % 36];

    const std::string folder = folderOf(target);
    if (folder.empty())
        return name;
#if defined(_WIN32)
    const char separator = '\\';
    const bool endsInSeparator = folder.back() == '\\' || folder.back() == '/' || folder.back() == ':';
#else
    const char separator = '/';
    const bool endsInSeparator = folder.back() == '/';
#endif
    return endsInSeparator ? folder + name : folder + separator + name;
}

} // namespace platform::detail

namespace platform
{

CFileReplacement::~CFileReplacement()
{
    abandon();
}

void CFileReplacement::abandon()
{
    if (stream != nullptr)
        std::fclose(stream);
    stream = nullptr;
    if (!temporary.empty())
        detail::removeFile(temporary);
    temporary.clear();
}

bool CFileReplacement::commit()
{
    if (stream == nullptr)
        return false;
    const bool written = std::fflush(stream) == 0 && detail::syncToDisk(stream);
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    if (!written || !closed || !detail::moveOver(temporary, target))
    {
        abandon();
        return false;
    }
    temporary.clear();
    return true;
}

} // namespace platform
