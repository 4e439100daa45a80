/*
 * Checks how a folder is listed and how the default presets folder is worked out, against real
 * temporary folders and changed environment variables. The listing tests build a folder with
 * files, folders, links and a pipe, then compare what listFolder appends with the raw directory
 * stream. The current directory is shared by the whole process, so one test proves that listing
 * leaves it alone and puts it back after moving it.
 */
#include "platform/FolderListing.h"
#include "platform/SpecialFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

using testsupport::CScopedEnv;
using testsupport::CTempFolder;
using testsupport::writeFile;

namespace
{
// The file system's own order, straight from the directory stream.
std::vector<std::string> namesInStreamOrder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        // The folder's own two entries are left out here because the listing under test is
        // expected to leave them out too.
        if (name != "." && name != "..")
        {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

TEST(FolderListing, EntriesComeInFileSystemOrderWithTheirKind)
{
    CTempFolder folder;
    for (const char* name : {"Warm.vpt", "zeta.vpt", "Loud.VPT", "alpha.txt", "Warm.vpt.bak", " space"})
    {
        writeFile(folder.path() / name, "x");
    }
    std::filesystem::create_directories(folder.path() / "Sub Folder");
    std::filesystem::create_directories(folder.path() / "empty");
    std::filesystem::create_directory_symlink(folder.path() / "Sub Folder", folder.path() / "linked");
    std::filesystem::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
    std::filesystem::create_symlink(folder.path() / "Warm.vpt", folder.path() / "to-file.vpt");
    ASSERT_EQ(mkfifo((folder / "pipe.vpt").c_str(), 0600), 0);

    // The vector starts with one entry to tell appending from replacing. The folder holds 6 files,
    // 2 folders, 3 links and 1 pipe, so 12 new entries plus this one make 13.
    std::vector<platform::FolderEntry> entries{{"kept", false}};
    ASSERT_TRUE(platform::listFolder(folder.path().string(), entries));
    ASSERT_EQ(entries.size(), 13u);
    EXPECT_EQ(entries.front().name, "kept") << "entries are appended";
    // The marker has to go before the names are compared, since the directory stream does not hold
    // it.
    entries.erase(entries.begin());

    std::vector<std::string> names;
    for (const auto& entry : entries)
    {
        names.push_back(entry.name);
        const bool folderLike = entry.name == "Sub Folder" || entry.name == "empty" || entry.name == "linked";
        // Kinds are judged through links: "linked" counts as a folder and "to-file.vpt" as a
        // regular file. A link to nothing and a pipe are neither, yet both are still listed.
        const bool neither = entry.name == "dangling" || entry.name == "pipe.vpt";
        EXPECT_EQ(entry.isDirectory, folderLike) << entry.name;
        EXPECT_EQ(entry.isRegularFile, !folderLike && !neither) << entry.name;
    }
    EXPECT_EQ(names, namesInStreamOrder(folder.path().string())) << "no sorting";
}

TEST(FolderListing, NeverTouchesTheCurrentDirectory)
{
    CTempFolder folder;
    std::filesystem::create_directories(folder.path() / "inner");
    writeFile(folder.path() / "inner" / "a.vpt", "x");
    const std::string before = platform::currentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, std::filesystem::current_path().string());

    std::vector<platform::FolderEntry> entries;
    EXPECT_TRUE(platform::listFolder((folder.path() / "inner").string(), entries));
    EXPECT_EQ(platform::currentDirectory(), before);

    entries.clear();
    EXPECT_FALSE(platform::listFolder((folder.path() / "missing").string(), entries));
    // A path that names a file fails just as a missing one does, and neither attempt adds an
    // entry.
    EXPECT_FALSE(platform::listFolder((folder.path() / "inner" / "a.vpt").string(), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(platform::currentDirectory(), before);

    // A relative folder is found from the current directory, as the system's file search does.
    std::filesystem::current_path(folder.path());
    // The failed calls above left the vector empty, so exactly one entry is expected now.
    EXPECT_TRUE(platform::listFolder("inner", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.vpt");
    // Without this, later tests in the same process would start inside this test's folder.
    std::filesystem::current_path(before);
}

TEST(SpecialFolders, DefaultPresetsFolderFollowsTheDataHome)
{
    EXPECT_EQ(platform::pathSeparator(), '/');
    const std::string tail = "/Dravik/Merlow Plugins/Presets/Native/Merlow Limiter";
    CScopedEnv home("HOME", "/home/tester");
    const std::string longBase = "/" + std::string(250, 'd');
    // A trailing slash is dropped and a relative data home is ignored in favour of HOME. The long
    // base has 251 characters; with the 52 of the tail it comes to 303, so the system-wide folder
    // is used.
    const struct Case
    {
        const char* dataHome;
        std::string expected;
    } cases[] = {
        {"/data/me/", "/data/me" + tail},
        {nullptr, "/home/tester/.local/share" + tail},
        {"relative/share", "/home/tester/.local/share" + tail},
        {longBase.c_str(), "/usr/local/share" + tail}, // too long for the 260-byte path field
    };
    for (const Case& c : cases)
    {
        CScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(platform::defaultPresetsFolder("Merlow Limiter"), c.expected);
    }
    CScopedEnv dataHome("XDG_DATA_HOME", "/d");
    // Here the plug-in name itself is too long, and the result has exactly the greatest length
    // allowed.
    EXPECT_EQ(platform::defaultPresetsFolder(std::string(300, 'p').c_str()).size(), platform::kMaxPathLength);
}
} // namespace
