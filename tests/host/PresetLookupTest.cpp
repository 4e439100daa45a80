// --preset NAME: a preset of the user's library first (the folder the plug-in's settings name, else the
// default one), then the factory presets, else a file of that name.
#include "HostTestSupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace merlow::test;

namespace
{

// A preset of the fake plug-in whose gain is db (its Gain runs from -24 to +12 dB).
std::string fakePreset(double db)
{
    const float values[2] = {static_cast<float>((db + 24.0) / 36.0), 0.0f};
    std::string bytes = "FGP1";
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    return bytes;
}

class PresetByName : public testing::Test
{
  protected:
    void SetUp() override
    {
        writeAudio(folder.path("in.wav"), impulse(2, 300, 30, 0.25f));
        const std::filesystem::path library =
            folder.path("data/Dravik/Merlow Plugins/Presets/Native/Merlow Limiter");
        std::filesystem::create_directories(library / "Mastering");
        writeTextFile((library / "Mine.vpt").string(), fakePreset(-6));
        writeTextFile((library / "Mastering" / "Deep.vpt").string(), fakePreset(-12));
        std::filesystem::create_directories(folder.path("chosen"));
        writeTextFile(folder.path("chosen/Mine.vpt"), fakePreset(-3));
    }
    RunResult render(const std::string& preset, const std::string& settingsFile = "")
    {
        if (!settingsFile.empty())
        {
            std::filesystem::create_directories(folder.path("config/Vela Plugins"));
            writeTextFile(folder.path("config/Vela Plugins/Limiter (Native).conf"), settingsFile);
        }
        return runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", "--preset", preset, "in.wav", "out.wav"},
                         {"XDG_DATA_HOME=" + folder.path("data"), "XDG_CONFIG_HOME=" + folder.path("config")},
                         folder.path(""));
    }
    double gainDb()
    {
        return 20.0 * std::log10(std::fabs(readAudio(folder.path("out.wav")).at(30, 0)) / 0.25);
    }

    CScratchFolder folder;
};

TEST_F(PresetByName, isFoundInTheLibraryAndItsSubfolders)
{
    ASSERT_EQ(render("Mine").exitCode, 0);
    EXPECT_NEAR(gainDb(), -6.0, 1e-3);
    ASSERT_EQ(render("Deep").exitCode, 0);
    EXPECT_NEAR(gainDb(), -12.0, 1e-3);
    // Names are listed case aside, and found so too.
    ASSERT_EQ(render("deep").exitCode, 0);
    EXPECT_NEAR(gainDb(), -12.0, 1e-3);
    // The folder chosen in the editor, as the plug-in's settings file keeps it, is the library.
    ASSERT_EQ(render("Mine", "\"PresetPath\"=\"" + folder.path("chosen") + "\"\n").exitCode, 0);
    EXPECT_NEAR(gainDb(), -3.0, 1e-3);
    // A relative folder, which the plug-in ignores, is ignored here too (not found in the working folder).
    ASSERT_EQ(render("Mine", "\"PresetPath\"=\"chosen\"\n").exitCode, 0);
    EXPECT_NEAR(gainDb(), -6.0, 1e-3);
    // A name with the extension or a folder is a path.
    writeTextFile(folder.path("local.vpt"), fakePreset(-9));
    ASSERT_EQ(render("local.vpt").exitCode, 0);
    EXPECT_NEAR(gainDb(), -9.0, 1e-3);
}

TEST_F(PresetByName, anUnknownNameIsRefusedWithWhatThereIs)
{
    const RunResult unknown = render("Mien");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no preset named 'Mien' in"), std::string::npos) << unknown.err;
    const std::string listed = unknown.err.substr(unknown.err.find("(it has: "));
    EXPECT_NE(listed.find("Deep, "), std::string::npos) << unknown.err;
    EXPECT_NE(listed.find("Mine"), std::string::npos) << unknown.err;
    const RunResult asFile = render("Mine.vpt");
    EXPECT_EQ(asFile.exitCode, 2);
    EXPECT_NE(asFile.err.find(
                  "there is no file 'Mine.vpt'; the preset library has one named 'Mine': --preset Mine"),
              std::string::npos)
        << asFile.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.wav")));
}

} // namespace
