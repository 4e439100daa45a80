// The real plug-in's editor pictured by merlow-render after a render: its meters stand as they would at the
// end of playback, lit after a loud ending and dark after a silent one (without Auto Gain, whose slow
// reduction would rightly still show).
#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

using namespace merlow::test;

namespace
{

// Renders through the limiter plug-in, has its editor saved as a PNG and reads that back to check
// single pixels or the width. The first test expects the same answer from all three meters, lit or
// dark according to how the sound ends; the second checks the two sizes and the refusal of wrong
// options. A picture that cannot be read comes back with width 0, so the width has to be asserted
// before a pixel is looked up.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // Pixels lie row by row, three bytes each without padding: in a picture 511 wide, (17, 312)
    // starts at byte (312 * 511 + 17) * 3 = 478347. The point must lie inside the picture.
    bool lit(int x, int y, uint8_t r, uint8_t g, uint8_t b) const
    {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return rgb[at] == r && rgb[at + 1] == g && rgb[at + 2] == b;
    }
};

Picture readPicture(const std::string& path)
{
    Picture picture;
    png_image image{};
    // libpng requires the version to be set, and the rest zeroed, before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // Reading the header sets the format to the file's own, so RGB is asked for after it, and
    // before PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        return {};
    // The size is filled in last, so a width other than 0 means the pixels were read completely.
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

// The bottom segment of each meter, where any reading at all lights it, in its lit colour.
bool inputLit(const Picture& p)
{
    return p.lit(17, 312, 68, 253, 68);
}
bool outputLit(const Picture& p)
{
    return p.lit(469, 312, 68, 253, 68);
}
// This meter lights yellow, not green. The three points fit only the picture 511 wide, not the
// doubled one.
bool reductionLit(const Picture& p)
{
    return p.lit(278, 211, 253, 245, 68);
}

} // namespace

TEST(EditorPicture, theMetersStandAsTheyDidAtTheEndOfTheRender)
{
    struct Case
    {
        const char* name;
        double silentSeconds; // after three seconds of the demo mix
        bool lit;
    };
    for (const Case& c : {Case{"loud to the end", 0.0, true}, Case{"a silent second at the end", 1.0, false}})
    {
        CScratchFolder folder;
        AudioData mix = demoMix(3.0);
        // Samples are interleaved, so each silent frame adds two zeros: one second at 48000 Hz
        // would add 96000.
        mix.samples.resize(mix.samples.size() + static_cast<size_t>(c.silentSeconds * mix.sampleRate) * 2,
                           0.0f);
        writeAudio(folder.path("in.wav"), mix);

        // The input is raised by 9 dB to drive the limiter into reduction; without any, the
        // reduction meter would stay dark in the loud case too.
        const RunResult run = runRender(
            {"--plugin", MERLOW_LIMITER_PLUGIN, "--quiet", "--set", "Input Gain=+9", "--set", "Auto Gain=Out",
             "--screenshot", folder.path("editor.png"), folder.path("in.wav"), folder.path("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        const Picture picture = readPicture(folder.path("editor.png"));
        ASSERT_EQ(picture.width, 511) << c.name;
        EXPECT_EQ(inputLit(picture), c.lit) << c.name;
        EXPECT_EQ(outputLit(picture), c.lit) << c.name;
        EXPECT_EQ(reductionLit(picture), c.lit) << c.name;
    }
}

TEST(EditorPicture, screenshotSizeTakes100Or200)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), impulse(2, 4800, 100, 0.5f));
    // Both runs write the same editor.png, the larger first, so a picture left over from the first
    // run would fail the second.
    for (const auto& [size, width] : {std::pair{"200", 1022}, std::pair{"100", 511}})
    {
        const RunResult run = runRender({"--plugin", MERLOW_LIMITER_PLUGIN, "--quiet", "--screenshot",
                                         folder.path("editor.png"), "--screenshot-size", size,
                                         folder.path("in.wav"), folder.path("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readPicture(folder.path("editor.png")).width, width) << size;
    }
    // The first has a size that is neither 100 nor 200, the second a size with no screenshot to
    // apply it to.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--screenshot", folder.path("e.png"), "--screenshot-size", "150"},
          std::vector<std::string>{"--screenshot-size", "200"}})
    {
        std::vector<std::string> arguments = wrong;
        arguments.insert(arguments.end(), {folder.path("in.wav"), folder.path("bad.wav")});
        const RunResult run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("--screenshot-size"), std::string::npos) << run.err;
    }
}
