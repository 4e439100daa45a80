// Small helpers of the file access suites, shared by the POSIX suite and the Windows one under Wine.
#pragma once

#include "platform/FileAccess.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fileaccesstest
{

inline std::string readAll(std::FILE* stream)
{
    std::string text;
    char buffer[64];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, got);
    return text;
}

// The names in a folder, sorted (a temporary ".merlow-..." comes first).
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One whole replacement of target with content; false when any step refused.
inline bool replace(const std::string& target, const std::string& content)
{
    platform::CFileReplacement replacement;
    std::FILE* stream = replacement.begin(target.c_str());
    return stream != nullptr && std::fwrite(content.data(), content.size(), 1, stream) == 1 &&
           replacement.commit();
}

} // namespace fileaccesstest
