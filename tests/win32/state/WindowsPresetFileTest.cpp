// Preset files on Windows, with the plug-in classes linked into the test program: saving over an existing
// preset replaces it (the runtime's rename alone refuses an existing target), and a save that cannot replace
// the target leaves nothing behind and keeps the program's name.
#include "CTestHost.h"
#include "InProcessEntry.h"

#include "limiter/CMerlowLimiter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class WindowsPresetFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("merlow-presets-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder);
        host = std::make_unique<CTestHost>(&inProcessEntry);
        host->start();
        plugin = static_cast<CMerlowLimiter*>(static_cast<AudioEffect*>(host->effect()->object));
    }
    void TearDown() override
    {
        host.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    size_t entries() const
    {
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
    std::unique_ptr<CTestHost> host;
    CMerlowLimiter* plugin = nullptr;
    char error[256] = {};
};
} // namespace

TEST_F(WindowsPresetFile, SavingOverAnExistingPresetReplacesIt)
{
    const std::string path = (folder / "Master.vpt").string();
    host->setParameter(0, 0.2f);
    ASSERT_TRUE(plugin->savePresetFile(path.c_str(), error)) << error;
    host->setParameter(0, 0.9f);
    ASSERT_TRUE(plugin->savePresetFile(path.c_str(), error)) << error;
    EXPECT_EQ(entries(), 1u); // no temporary left beside it

    host->setParameter(0, 0.5f);
    ASSERT_TRUE(plugin->loadPresetFile(path.c_str(), error)) << error;
    EXPECT_EQ(host->getParameter(0), 0.9f);
}

TEST_F(WindowsPresetFile, WhatAPlainOpenWouldRefuseIsRefusedAndKeepsTheName)
{
    // A folder in the way, and a read-only preset: a plain open for writing fails on both, for anyone.
    const fs::path busy = folder / "Busy.vpt";
    fs::create_directories(busy / "inside");
    const fs::path locked = folder / "Locked.vpt";
    ASSERT_TRUE(plugin->savePresetFile(locked.string().c_str(), error)) << error;
    ASSERT_TRUE(SetFileAttributesA(locked.string().c_str(), FILE_ATTRIBUTE_READONLY));
    char name[] = "Working Name";
    host->dispatch(effSetProgramName, 0, 0, name);

    for (const fs::path& target : {busy, locked})
    {
        EXPECT_FALSE(plugin->savePresetFile(target.string().c_str(), error)) << target;
        EXPECT_STREQ(error, "Unable to open preset file");
    }
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
    EXPECT_EQ(GetFileAttributesA(locked.string().c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(host->programName(), "Working Name");
    EXPECT_EQ(entries(), 2u); // no temporary left
    SetFileAttributesA(locked.string().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsPresetFile, OnlyFilesOnADiskAreRead)
{
    // Device names answer in every folder; a folder is no preset either.
    fs::create_directories(folder / "Folder.vpt");
    for (const std::string& path :
         {std::string("NUL"), (folder / "CON.vpt").string(), (folder / "Folder.vpt").string()})
    {
        EXPECT_FALSE(plugin->loadPresetFile(path.c_str(), error)) << path;
        EXPECT_STREQ(error, "Unable to open preset file");
    }
}
