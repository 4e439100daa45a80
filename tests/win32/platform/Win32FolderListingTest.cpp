/*
 * Runs the folder listing and the special folder lookups against real directories and the shell's
 * own answer. The listing tests build a temporary folder, list it and compare the result as sorted
 * text, so the order in which entries arrive does not matter. One test moves the current
 * directory, which the whole process shares, and has to put it back before its folder is removed.
 */
#include "platform/FolderListing.h"
#include "platform/SpecialFolders.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

using win32test::CTempFolder;
using win32test::writeFile;

namespace
{
// Turns entries into comparable text: {"empty", true} becomes "empty <folder>". Windows file names
// cannot contain '<', so the suffix cannot be mistaken for part of a name.
std::vector<std::string> describe(std::vector<platform::FolderEntry> entries)
{
    std::vector<std::string> described;
    for (const auto& entry : entries)
    {
        described.push_back(entry.name + (entry.isDirectory ? " <folder>" : ""));
    }
    std::sort(described.begin(), described.end());
    return described;
}

std::string withForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

TEST(Win32FolderListing, ListsFilesAndFoldersHoweverTheFolderIsWritten)
{
    CTempFolder folder;
    // Covers an upper-case extension, a leading blank and a nested file. Since inner.vpt is absent
    // from the expected names, the listing must stay at one level.
    for (const char* name : {"Warm.vpt", "Loud.VPT", " space", "Sub Folder\\inner.vpt"})
    {
        writeFile(folder.path() / name, "x");
    }
    std::filesystem::create_directories(folder.path() / "empty");
    // Written in the byte order std::sort produces: blank, capitals, then lower case, which puts
    // "empty" last. The "." and ".." entries must not be reported.
    const std::vector<std::string> expected{" space", "Loud.VPT", "Sub Folder <folder>", "Warm.vpt",
                                            "empty <folder>"};

    const std::string plain = folder.path().string();
    for (const std::string& spelling : {plain, plain + "\\", plain + "/", withForwardSlashes(plain)})
    {
        std::vector<platform::FolderEntry> entries{{"kept", false}};
        ASSERT_TRUE(platform::listFolder(spelling, entries)) << spelling;
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().name, "kept") << "entries are appended";
        // Drops the entry put in beforehand, leaving what the listing added.
        entries.erase(entries.begin());
        EXPECT_EQ(describe(entries), expected) << spelling;
    }
}

TEST(Win32FolderListing, EmptyMissingAndNonFolders)
{
    CTempFolder folder;
    std::filesystem::create_directories(folder.path() / "empty");
    writeFile(folder.path() / "file.vpt", "x");

    std::vector<platform::FolderEntry> entries{{"kept", true}};
    EXPECT_TRUE(platform::listFolder(folder / "empty", entries)) << "an empty folder can be opened";
    // Success with nothing added: still just the "kept" entry.
    EXPECT_EQ(entries.size(), 1u);
    // A missing last component, a missing parent, and a path that names a file.
    for (const std::string& path : {folder / "missing", folder / "missing\\deeper", folder / "file.vpt"})
    {
        EXPECT_FALSE(platform::listFolder(path, entries)) << path;
        ASSERT_EQ(entries.size(), 1u) << path << ": entries untouched on failure";
        EXPECT_EQ(entries[0].name, "kept");
    }
}

TEST(Win32FolderListing, RelativeAndEmptyFoldersStartAtTheCurrentDirectory)
{
    CTempFolder folder;
    writeFile(folder.path() / "inner\\a.vpt", "x");
    const std::string before = platform::currentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, std::filesystem::current_path().string());

    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().string().c_str()));
    // Compared as paths, so the kind of slash makes no difference.
    EXPECT_EQ(std::filesystem::path(platform::currentDirectory()), folder.path());
    std::vector<platform::FolderEntry> entries;
    EXPECT_TRUE(platform::listFolder("", entries));
    EXPECT_EQ(describe(entries), std::vector<std::string>{"inner <folder>"});
    entries.clear();
    EXPECT_TRUE(platform::listFolder("inner", entries));
    EXPECT_EQ(describe(entries), std::vector<std::string>{"a.vpt"});
    EXPECT_EQ(std::filesystem::path(platform::currentDirectory()), folder.path()) << "listing never moves it";
    // Must happen before the temporary folder is destroyed, because Windows does not remove a
    // directory that is a process's current one.
    ASSERT_TRUE(SetCurrentDirectoryA(before.c_str()));
}

TEST(Win32SpecialFolders, PresetsLiveBelowProgramFiles)
{
    EXPECT_EQ(platform::pathSeparator(), '\\');
    char programFiles[MAX_PATH] = {};
    // The shell is asked for the base because Program Files is not at the same place on each
    // system.
    ASSERT_TRUE(
        SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles)));
    const std::string base = programFiles;
    const std::string tail = "\\Dravik\\Merlow Plugins\\Presets\\Native\\";

    EXPECT_EQ(platform::defaultPresetsFolder("Merlow Limiter"), base + tail + "Merlow Limiter");
    // Without a plug-in name the result ends in the backslash.
    EXPECT_EQ(platform::defaultPresetsFolder(nullptr), base + tail);

    // 300 characters exceed the limit on their own, so the end of the name is cut while the folder
    // part stays whole.
    const std::string cut = platform::defaultPresetsFolder(std::string(300, 'p').c_str());
    EXPECT_EQ(cut.size(), platform::kMaxPathLength) << "kept to what the plug-in's path fields hold";
    EXPECT_EQ(cut.substr(0, base.size() + tail.size()), base + tail);
}
} // namespace
