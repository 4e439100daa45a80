#pragma once

#include <cstdio>
#include <string>

// Inside the OS services only: what the file access backends share, and the steps each backend provides.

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

// Backend steps of a replacement. syncToDisk: the flushed stream's data reaches the disk. moveOver: source
// takes the name target, replacing it, and the move itself reaches the disk where the system allows.
bool syncToDisk(std::FILE* stream);
bool moveOver(const std::string& source, const std::string& target);
void removeFile(const std::string& path);

} // namespace platform::detail
