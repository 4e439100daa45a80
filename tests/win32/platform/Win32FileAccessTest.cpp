// Preset files on Windows: only files on a disk are read (device names answer in every folder), and a
// replacement refuses what a plain open for writing refuses, the read-only attribute above all.
#include "platform/FileAccess.h"
#include "tests/platform/FileAccessTestSupport.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using win32test::CTempFolder;
using win32test::writeFile;

using fileaccesstest::namesIn;
using fileaccesstest::readAll;
using fileaccesstest::replace;

namespace
{
TEST(Win32FileAccess, OnlyFilesOnADiskAreOpenedForReading)
{
    CTempFolder folder;
    writeFile(folder.path() / "Warm.vpt", "preset");
    std::filesystem::create_directories(folder.path() / "Folder.vpt");
    // The caller owns the returned stream, so the test closes it itself.
    std::FILE* stream = platform::openRegularFileForReading((folder / "Warm.vpt").c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "preset");
    std::fclose(stream);
    // Four refusals with different causes: a bare device name, the same name dressed up with a
    // folder and extension, a directory named like a preset, and a path where nothing exists.
    for (const std::string& path :
         {std::string("NUL"), folder / "NUL.vpt", folder / "Folder.vpt", folder / "none.vpt"})
        EXPECT_EQ(platform::openRegularFileForReading(path.c_str()), nullptr) << path;
}

TEST(Win32FileAccess, ReplacingReplacesAndRefusesWhatAPlainOpenWould)
{
    CTempFolder folder;
    const std::string target = folder / "Master.vpt";
    writeFile(target, "old");
    ASSERT_TRUE(replace(target, "new"));
    std::FILE* stream = platform::openRegularFileForReading(target.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "new");
    std::fclose(stream);
    // The exact listing also shows that a finished replacement leaves no temporary beside the
    // target.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Master.vpt"});

    const std::string locked = folder / "Locked.vpt";
    writeFile(locked, "old");
    // Set after writing, because a read-only file can no longer be opened for writing.
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    std::filesystem::create_directories(folder.path() / "Busy.vpt");
    for (const std::string& path : {locked, folder / "Busy.vpt", folder / "NUL.vpt", folder / "none\\x.vpt"})
    {
        // A new object for each path keeps one refusal from influencing the next.
        platform::CFileReplacement replacement;
        EXPECT_EQ(replacement.begin(path.c_str()), nullptr) << path;
    }
    EXPECT_EQ(GetFileAttributesA(locked.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"Busy.vpt", "Locked.vpt", "Master.vpt"}));
    // Windows refuses to delete a read-only file, so the attribute is cleared before the temporary
    // folder goes out of scope.
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Unfinished, the temporary goes; its name is short and holds no ".vpt".
    {
        platform::CFileReplacement replacement;
        ASSERT_NE(replacement.begin(target.c_str()), nullptr);
        const std::vector<std::string> names = namesIn(folder.path());
        // The three names from above plus the temporary, which comes first because '.' sorts
        // before letters.
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0].rfind(".merlow-", 0), 0u) << names[0];
        // The prefix ".merlow-" takes 8 characters, which leaves 6 for the part that varies.
        EXPECT_EQ(names[0].size(), 14u);
    }
    // Leaving the block destroyed the unfinished replacement, and its destructor removed the
    // temporary.
    EXPECT_EQ(namesIn(folder.path()).size(), 3u);
}
} // namespace
