// Opening preset files: only regular files are read, never waiting on a pipe or device; a replacement
// writes beside the target and renames over it, refusing what a plain open for writing would refuse.
#include "platform/FileAccess.h"
#include "FileAccessTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using testsupport::CTempFolder;
using testsupport::readFile;
using testsupport::writeFile;

using fileaccesstest::namesIn;
using fileaccesstest::readAll;
using fileaccesstest::replace;

namespace
{
unsigned modeOf(const fs::path& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

// Runs the body as the user nobody in a child process when the tests run as root, who may write any file;
// otherwise here. The body's result is the child's exit status.
bool asUnprivilegedUser(const std::function<bool()>& body)
{
    if (geteuid() != 0)
        return body();
    const pid_t child = fork();
    if (child == 0)
    {
        const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && body();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(FileAccess, OnlyRegularFilesAreOpenedForReadingAndNothingWaits)
{
    CTempFolder folder;
    writeFile(folder.path() / "Warm.vpt", "preset");
    fs::create_directory(folder.path() / "Folder.vpt");
    ASSERT_EQ(mkfifo((folder / "Pipe.vpt").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "Warm.vpt", folder.path() / "Link.vpt");
    fs::create_symlink(folder.path() / "gone", folder.path() / "Dangling.vpt");

    std::FILE* stream = platform::openRegularFileForReading((folder / "Link.vpt").c_str());
    ASSERT_NE(stream, nullptr) << "a link to a file is the file";
    EXPECT_EQ(readAll(stream), "preset");
    std::fclose(stream);

    // A plain open of the pipe would wait for a writer for ever.
    for (const std::string& path : {folder / "Folder.vpt", folder / "Pipe.vpt", folder / "Dangling.vpt",
                                    folder / "missing.vpt", std::string("/dev/zero"), std::string()})
        EXPECT_EQ(platform::openRegularFileForReading(path.c_str()), nullptr) << path;
    EXPECT_EQ(platform::openRegularFileForReading(nullptr), nullptr);
}

TEST(FileAccess, ReplacingKeepsPermissionsAndLeavesOnlyTheTarget)
{
    CTempFolder folder;
    const fs::path target = folder.path() / "Master.vpt";
    writeFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(replace(target, "new content"));
    EXPECT_EQ(readFile(target), "new content");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Master.vpt"});

    // A new file gets what a plain open gives it under the umask.
    const mode_t previous = umask(027);
    ASSERT_TRUE(replace(folder.path() / "Fresh.vpt", "x"));
    umask(previous);
    EXPECT_EQ(modeOf(folder.path() / "Fresh.vpt"), 0640u);

    // A link keeps leading to the file, which is the one replaced.
    CTempFolder elsewhere;
    writeFile(elsewhere.path() / "Real.vpt", "old");
    fs::create_symlink(elsewhere.path() / "Real.vpt", folder.path() / "Linked.vpt");
    ASSERT_TRUE(replace(folder.path() / "Linked.vpt", "through the link"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "Linked.vpt"));
    EXPECT_EQ(readFile(elsewhere.path() / "Real.vpt"), "through the link");
    EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"Real.vpt"});
}

TEST(FileAccess, TheTemporaryIsShortHiddenAndNoPresetAndGoesWhenUnfinished)
{
    CTempFolder folder;
    // Base names up to the 255-byte limit of a name still save: the temporary's name is short.
    const fs::path longTarget = folder.path() / (std::string(251, 'n') + ".vpt");
    ASSERT_TRUE(replace(longTarget, "long"));
    EXPECT_EQ(readFile(longTarget), "long");

    const fs::path target = folder.path() / "Keep.vpt";
    writeFile(target, "old");
    {
        platform::CFileReplacement replacement;
        std::FILE* stream = replacement.begin(target.c_str());
        ASSERT_NE(stream, nullptr);
        std::fputs("half", stream);
        std::fflush(stream);
        std::vector<std::string> names = namesIn(folder.path());
        ASSERT_EQ(names.size(), 3u);
        const std::string& temporary = names[0]; // sorts first by its dot
        EXPECT_EQ(temporary.rfind(".merlow-", 0), 0u) << temporary;
        EXPECT_EQ(temporary.size(), 14u);
        EXPECT_EQ(temporary.find(".vpt"), std::string::npos);
        EXPECT_EQ(replacement.begin(target.c_str()), nullptr) << "one replacement at a time";
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

TEST(FileAccess, ReplacingRefusesWhatAPlainOpenForWritingWould)
{
    CTempFolder folder;
    fs::create_directories(folder.path() / "Busy.vpt" / "inside");
    ASSERT_EQ(mkfifo((folder / "Pipe.vpt").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "gone" / "x.vpt", folder.path() / "Dangling.vpt");
    for (const char* name : {"Busy.vpt", "Pipe.vpt", "Dangling.vpt", "no-such-folder/x.vpt"})
    {
        platform::CFileReplacement replacement;
        EXPECT_EQ(replacement.begin((folder / name).c_str()), nullptr) << name;
    }
    EXPECT_TRUE(fs::is_directory(folder.path() / "Busy.vpt" / "inside"));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"Busy.vpt", "Dangling.vpt", "Pipe.vpt"}));

    // A read-only preset stays as it is, as it would for a plain open; so does a writable one in a folder
    // that takes no new files, which cannot be replaced in one step.
    const bool refused = asUnprivilegedUser(
        [&]
        {
            char pattern[] = "/tmp/merlow-readonly-XXXXXX";
            if (mkdtemp(pattern) == nullptr)
                return false;
            const fs::path mine = pattern;
            writeFile(mine / "Locked.vpt", "old");
            chmod((mine / "Locked.vpt").c_str(), 0444);
            const bool lockedKept = !replace(mine / "Locked.vpt", "new") &&
                                    readFile(mine / "Locked.vpt") == "old" &&
                                    modeOf(mine / "Locked.vpt") == 0444u;
            fs::create_directory(mine / "sealed");
            writeFile(mine / "sealed" / "Open.vpt", "old");
            chmod((mine / "sealed").c_str(), 0555);
            const bool sealedKept = !replace(mine / "sealed" / "Open.vpt", "new") &&
                                    readFile(mine / "sealed" / "Open.vpt") == "old" &&
                                    namesIn(mine / "sealed").size() == 1;
            chmod((mine / "sealed").c_str(), 0755);
            std::error_code ignored;
            fs::remove_all(mine, ignored);
            return lockedKept && sealedKept;
        });
    EXPECT_TRUE(refused);
}
