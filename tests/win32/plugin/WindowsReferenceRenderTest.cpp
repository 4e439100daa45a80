// The Windows build renders what the Linux build renders: the cross-platform scenario through the DLL,
// compared with the Linux library's output (written by merlow_reference_render, named by
// MERLOW_REFERENCE_RENDER).
#include "CTestHost.h"
#include "RenderScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

TEST(WindowsReferenceRender, MatchesTheLinuxBuildToFloatRounding)
{
    const char* referencePath = std::getenv("MERLOW_REFERENCE_RENDER");
    if (!referencePath || !*referencePath)
        GTEST_SKIP() << "MERLOW_REFERENCE_RENDER names no Linux rendering (scripts/test provides one)";

    std::vector<float> reference(2 * render_scenario::kLength);
    std::FILE* file = std::fopen(referencePath, "rb");
    ASSERT_NE(file, nullptr) << referencePath;
    const size_t read = std::fread(reference.data(), sizeof(float), reference.size(), file);
    std::fclose(file);
    ASSERT_EQ(read, reference.size()) << referencePath << " is not a rendering of the scenario";

    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr) << host.loadError();
    const auto output = render_scenario::render(host);

    size_t identical = 0;
    double largest = 0.0;
    size_t where = 0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < render_scenario::kLength; ++i)
        {
            const float ours = output[c][i];
            const float theirs = reference[c * render_scenario::kLength + i];
            ASSERT_TRUE(std::isfinite(ours)) << "channel " << c << " sample " << i;
            identical += ours == theirs;
            const double difference = std::fabs(static_cast<double>(ours) - theirs);
            if (difference > largest)
            {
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
