#pragma once

#include <string>
#include <vector>

// Folder listing for the preset library. It opens folders by path and never changes the process's current
// directory, which a plug-in shares with its host and every other plug-in in it.

namespace platform
{

struct FolderEntry
{
    std::string name;           // the entry's name inside the folder, without any path
    bool isDirectory;           // true for folders, including links that lead to a folder
    bool isRegularFile = false; // true for plain files, including links that lead to one; false for named
                                // pipes, devices, sockets and dangling links
};

// Appends the entries of a folder to entries in the order the file system lists them (no sorting), leaving
// out "." and "..". Returns false, leaving entries as they were, when the folder cannot be opened. A
// relative folder is taken relative to the current directory. Allocates; user-interface thread.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// The process's current directory as an absolute path; empty when the system cannot tell. Used where a
// folder that cannot be entered falls back to the current directory.
std::string currentDirectory();

} // namespace platform
