#pragma once

#include <string>

// Inside the OS services only: the names the file access backends share.

namespace platform::detail
{

// Start of every temporary file name; never part of a preset's name (it holds no ".vpt").
inline constexpr const char* kTemporaryPrefix = ".merlow-";
// Attempts at a free temporary name before a save gives up.
inline constexpr int kTemporaryAttempts = 64;

// The folder part of a path, without a trailing separator except at a root; empty for a bare name.
std::string folderOf(const std::string& path);

// A candidate for the temporary file of a replacement: kTemporaryPrefix and six letters or digits, in the
// folder of target. Each call gives another one.
std::string temporaryBeside(const std::string& target);

} // namespace platform::detail
