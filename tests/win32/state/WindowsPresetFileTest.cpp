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
        std::error_code error;
        fs::remove_all(folder, error);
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

TEST_F(WindowsPresetFile, AFailedReplaceLeavesNoTemporaryAndKeepsTheName)
{
    // A folder in the way of the target: the temporary file is written, the replace fails.
    const fs::path target = folder / "Busy.vpt";
    fs::create_directories(target / "inside");
    char name[] = "Working Name";
    host->dispatch(effSetProgramName, 0, 0, name);

    EXPECT_FALSE(plugin->savePresetFile(target.string().c_str(), error));
    EXPECT_STREQ(error, "Unable to write to preset file");
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(host->programName(), "Working Name");
    EXPECT_EQ(entries(), 1u);
}
