// The Windows build renders what the Linux build renders: the cross-platform scenario through the DLL,
// compared with the Linux library's output and editor picture (written by merlow_reference_render, named by
// MERLOW_REFERENCE_RENDER and MERLOW_REFERENCE_SCREENSHOT).
#include "CTestHost.h"
#include "RenderScenario.h"
#include "gui/PngCodec.h"
#include "vst/MerlowExtensions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// An unset variable and an empty one both come back as null, so the caller needs one check to
// decide on skipping.
const char* reference(const char* variable)
{
    const char* path = std::getenv(variable);
    return path && *path ? path : nullptr;
}

// Appends to what bytes already holds, in chunks of up to 64 KiB. An empty file gives true and no
// bytes; false means that the file could not be opened.
bool readFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    std::fclose(file);
    return true;
}

bool decodeFile(const char* path, CPixelBuffer& pixels)
{
    std::vector<unsigned char> bytes;
    return readFile(path, bytes) && PngCodec::decode(bytes.data(), bytes.size(), pixels);
}
} // namespace

TEST(WindowsReferenceRender, SoundsAndLooksLikeTheLinuxBuild)
{
    const char* referencePath = reference("MERLOW_REFERENCE_RENDER");
    const char* screenshotPath = reference("MERLOW_REFERENCE_SCREENSHOT");
    if (!referencePath || !screenshotPath)
        GTEST_SKIP() << "MERLOW_REFERENCE_RENDER and MERLOW_REFERENCE_SCREENSHOT name no Linux rendering "
                        "(scripts/test provides them)";

    // The file holds raw floats: the kLength samples of channel 0, then those of channel 1. Sample
    // i of channel c is therefore at c * kLength + i, which the comparison below relies on.
    std::vector<float> reference(2 * render_scenario::kLength);
    std::FILE* file = std::fopen(referencePath, "rb");
    ASSERT_NE(file, nullptr) << referencePath;
    const size_t read = std::fread(reference.data(), sizeof(float), reference.size(), file);
    std::fclose(file);
    ASSERT_EQ(read, reference.size()) << referencePath << " is not a rendering of the scenario";

    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr) << host.loadError();
    render_scenario::prepare(host);

    // The editor: the same bitmaps, the same text rasteriser, the same pixels.
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    // The process id in the name keeps test programs running side by side from overwriting one
    // another's picture.
    const std::string ours =
        std::string(folder) + "merlow-reference-" + std::to_string(GetCurrentProcessId()) + ".png";
    ASSERT_EQ(host.dispatch(effVendorSpecific, kMerlowVendorIndex, kMerlowScreenshot,
                            const_cast<char*>(ours.c_str())),
              1);
    CPixelBuffer windowsPicture, linuxPicture;
    const bool decoded = decodeFile(ours.c_str(), windowsPicture);
    // Deleted before the assertion, because a failed ASSERT leaves the test at once and the
    // picture would stay in the temporary folder.
    DeleteFileA(ours.c_str());
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decodeFile(screenshotPath, linuxPicture)) << screenshotPath;
    // Equal sizes are a precondition of the loop below, which takes its bounds from the Linux
    // picture and indexes both with them.
    ASSERT_EQ(windowsPicture.getWidth(), linuxPicture.getWidth());
    ASSERT_EQ(windowsPicture.getHeight(), linuxPicture.getHeight());
    size_t differentPixels = 0;
    for (int y = 0; y < linuxPicture.getHeight(); ++y)
        for (int x = 0; x < linuxPicture.getWidth(); ++x)
            differentPixels += windowsPicture.row(y)[x] != linuxPicture.row(y)[x];
    EXPECT_EQ(differentPixels, 0u) << "of " << linuxPicture.getWidth() * linuxPicture.getHeight();

    // Rendered after the picture was taken, so the picture shows the state that prepare left,
    // before this audio ran.
    const auto output = render_scenario::render(host);

    size_t identical = 0;
    double largest = 0.0;
    size_t where = 0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < render_scenario::kLength; ++i)
        {
            const float sample = output[c][i];
            const float theirs = reference[c * render_scenario::kLength + i];
            // A NaN must be caught here: its difference is NaN too, the comparison with largest
            // would be false, and the sample would slip through the tolerance check.
            ASSERT_TRUE(std::isfinite(sample)) << "channel " << c << " sample " << i;
            // Exact equality only feeds the printed count; the verdict rests on the largest
            // difference.
            identical += sample == theirs;
            // Widened to double first, so that the subtraction is not rounded to float.
            const double difference = std::fabs(static_cast<double>(sample) - theirs);
            if (difference > largest)
            {
                // where is the position within a channel, without saying which channel; among
                // equal differences the first one found stays.
                largest = difference;
                where = i;
            }
        }
    std::printf("identical samples: %zu of %zu; largest difference %.3g at sample %zu\n", identical,
                2 * render_scenario::kLength, largest, where);
    // Both builds compute in double precision with the same code; only the C runtimes' mathematical
    // functions (used for coefficients) may differ in their last bits.
    EXPECT_LE(largest, 2e-6);
}
