/*
 * Tests CDither on its own, then inside CLimiterEngine. Values are counted in units of kStep, and
 * a word length shows in its grid: multiples of 256 units for code 0 (24 bits), of 65536 for code
 * 8 (16 bits). A dither takes its settings first, then rewrites samples in place while carrying
 * random state and error history from frame to frame. Tests that compare two dithers therefore
 * start both from fresh objects and feed them equally.
 */
#include "EngineTestSupport.h"

#include "engine/CDither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// One 32-bit unit. The quantiser cases below put 1.0 at 2147483647 units, so -2147483648 units
// come out slightly beyond -1.0.
constexpr double kStep = CDither::kFullScaleStep;

// The match is exact, without tolerance. -256 * kStep leaves a remainder of -0.0, which compares
// equal to 0.0. NaN fails the floor comparison and infinity has a NaN remainder, so a non-finite
// output counts as off the grid.
bool onGrid(double v, int gridUnits)
{
    const double units = v / kStep;
    return units == std::floor(units) && std::fmod(units, gridUnits) == 0.0;
}

TEST(Dither, RandomStreamsFromZeroState)
{
    CDither d;
    const std::int32_t first[4] = {-34534, -1192545354, 483804562, 525934018};
    const std::int32_t second[4] = {-927162883, 1729831915, -601332871, -855417839};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d.nextFirst(), first[i]) << i;
        EXPECT_EQ(d.nextSecond(), second[i]) << i;
    }
}

TEST(Dither, QuantiseSaturatesAtTheGridEnds)
{
    // -1e-9 is about -2.1 units and goes down to -256, while 1e-9 goes down to 0. The lower end is
    // the same for both masks because -2147483648 is a multiple of 256 and of 65536; the upper end
    // is the last such multiple below 2147483648.
    struct Case
    {
        double in;
        std::uint32_t mask;
        double out;
    } cases[] = {
        {1.0, CDither::kMask24, 2147483392 * kStep},
        {7.5, CDither::kMask24, 2147483392 * kStep},
        {1.0, CDither::kMask16, 2147418112 * kStep},
        {-1.0, CDither::kMask24, -1.0000000004656613},
        {-3.0, CDither::kMask16, -1.0000000004656613},
        {0.0, CDither::kMask16, 0.0},
        {std::nan(""), CDither::kMask24, 2147483392 * kStep}, // never undefined
        {1e-9, CDither::kMask24, 0.0},
        {-1e-9, CDither::kMask24, -256 * kStep}, // rounds down
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDither::quantise(c.in, c.mask), c.out) << c.in;
    EXPECT_NEAR(2147483392 * kStep, 0.99999988, 1e-8);
    EXPECT_NEAR(2147418112 * kStep, 0.99996948, 1e-8);
}

TEST(Dither, OutputLiesOnTheGridNearTheInput)
{
    struct Case
    {
        int wordCode, type;
        double depth;
        int gridUnits;
        // Counted in grid steps. Shaping feeds earlier errors back and needs the wider bound: 40
        // steps of 65536 units are about 0.0012. Inputs stop at 0.99, so even that error stays
        // below the upper end at 0.99997 and saturation plays no part.
        double maxSteps;
    } cases[] = {
        {0, 0, 1.0, 256, 2.0},
        {8, 0, 1.0, 65536, 2.0},
        {0, 3, 1.0, 256, 40.0},
        {8, 1, 0.5, 65536, 40.0},
    };
    for (const Case& c : cases)
    {
        CDither d;
        d.setWordLength(c.wordCode);
        d.setDitherDepth(c.depth);
        d.setNoiseShaping(c.type);
        std::mt19937 random(1);
        std::uniform_real_distribution<double> value(-0.99, 0.99);
        for (int i = 0; i < 20000; ++i)
        {
            const double inL = value(random), inR = value(random);
            double l = inL, r = inR;
            d.processStereo(l, r);
            ASSERT_TRUE(onGrid(l, c.gridUnits) && onGrid(r, c.gridUnits)) << l << " " << r;
            ASSERT_LT(std::fabs(l - inL), c.maxSteps * c.gridUnits * kStep);
            ASSERT_LT(std::fabs(r - inR), c.maxSteps * c.gridUnits * kStep);
        }
    }
}

TEST(Dither, TypeZeroOrDepthZeroIsPlainTpdf)
{
    // Each call builds its own dither, so the runs draw the same random numbers and can be
    // compared bit for bit.
    auto run = [](int type, double depth)
    {
        CDither d;
        d.setWordLength(8);
        d.setDitherDepth(depth);
        d.setNoiseShaping(type);
        std::vector<double> out;
        for (int i = 0; i < 2000; ++i)
        {
            double l = 0.3 * std::sin(i * 0.01), r = -0.2;
            d.processStereo(l, r);
            out.push_back(l);
            out.push_back(r);
        }
        return out;
    };
    const auto plain = run(0, 0.0);
    // Depth alone must not scale the noise, and a type must change nothing at depth 0. The last
    // check shows that the comparison can tell a shaped run from a plain one.
    EXPECT_EQ(run(0, 1.0), plain);
    EXPECT_EQ(run(3, 0.0), plain);
    EXPECT_NE(run(3, 1.0), plain);
}

TEST(Dither, ScaledCoefficientsFollowDepthAndType)
{
    CDither d;
    d.setDitherDepth(1.0);
    d.setNoiseShaping(3);
    // 4 x depth x a at full depth, with errors stored x 1024 and the depth carrying 1/256.
    const double effective[5] = {-2.033, 2.165, -1.959, 1.590, -0.6149};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d.getScaledCoefficient(i) * 1024.0, effective[i], 5e-4) << i;
    d.setNoiseShaping(9); // out of range keeps the coefficients
    EXPECT_NEAR(d.getScaledCoefficient(0) * 1024.0, -2.033, 5e-4);
}

TEST(Dither, WordLengthChangeKeepsTheErrorHistory)
{
    // Two dithers at the same random position: one switched from 16 to 24 bits with its history, one whose
    // history was cleared. The 16-bit error carried through the shaping filter sets them apart.
    CDither carried, cleared;
    for (CDither* d : {&carried, &cleared})
    {
        d->setNoiseShaping(3);
        d->setDitherDepth(1.0);
        d->setWordLength(8);
        for (int i = 0; i < 50; ++i)
        {
            double l = 0.1, r = 0.1;
            d->processStereo(l, r);
        }
        d->setWordLength(0);
    }
    cleared.reset();
    double a = 0.1, b = 0.1, c = 0.1, e = 0.1;
    carried.processStereo(a, b);
    cleared.processStereo(c, e);
    EXPECT_TRUE(onGrid(a, 256));
    // One 16-bit step is 256 of the 24-bit steps. Without history the output stays within about 2
    // steps of its input, so a gap above 10 has to come from the carried error.
    EXPECT_GT(std::fabs(a - c), 10 * 256 * kStep);
}

// A non-finite sample handed to the dither is one bad output, not a stuck one: by the end of the frame or run
// the error feedback has let go of it and the output follows its input again.
TEST(Dither, ANonFiniteSampleIsNotHeldByTheErrorFeedback)
{
    for (bool runs : {false, true})
    {
        CDither d;
        d.setWordLength(0);
        d.setNoiseShaping(3);
        d.setDitherDepth(1.0);
        const CDither::Settings s = d.loadSettings();
        double l[32], r[32], m[32];
        for (int i = 0; i < 32; ++i)
            l[i] = r[i] = m[i] = i == 3 ? std::nan("") : 0.01;
        if (runs)
        {
            d.processStereoRun(l, r, 32, s);
            d.processMonoRun(m, 32, s);
        }
        else
            for (int i = 0; i < 32; ++i)
            {
                d.processStereo(l[i], r[i], s);
                d.processMono(m[i], s);
            }
        for (int i = 0; i < 200; ++i)
        {
            double a = 0.01, b = -0.01, c = 0.02;
            d.processStereo(a, b, s);
            d.processMono(c, s);
            // 1e-5 is about 84 steps of 256 units, above the 40 allowed for shaped noise, while a
            // NaN left in the history would fail at the first frame.
            ASSERT_NEAR(a, 0.01, 1e-5) << runs << " " << i;
            ASSERT_NEAR(b, -0.01, 1e-5) << runs << " " << i;
            ASSERT_NEAR(c, 0.02, 1e-5) << runs << " " << i;
        }
    }
}

TEST(Dither, EngineOutputLiesOnTheGrid)
{
    // Silence (the denormal guard) becomes dither noise on the grid, not zeros; music stays on the grid too.
    for (int code : {0, 8})
    {
        const int units = code == 8 ? 65536 : 256;
        CLimiterEngine engine;
        EngineTest::applyDefaults(engine);
        engine.setDitherOff(false);
        engine.setWordLength(code);
        engine.setNoiseShaping(2);
        engine.setAutoComp(true);
        const int n = 8000;
        const std::vector<float> music = EngineTest::bandLimited(n, 2.0, 17);
        int nonZero = 0;
        for (int i = 0; i < n; ++i)
        {
            double l, r;
            // The double outputs are read because rounding to float could move a grid value off
            // its exact multiple.
            engine.processStereo(i < n / 2 ? 0.0 : music[i], i < n / 2 ? 0.0 : -music[i], &l, &r);
            ASSERT_TRUE(onGrid(l, units) && onGrid(r, units)) << code << " " << i;
            // The lowest grid value lies just beyond -1.0, so an output that reaches it fails
            // here.
            ASSERT_LE(std::fabs(l), 1.0);
            nonZero += i < n / 2 && l != 0.0;
        }
        EXPECT_GT(nonZero, n / 8) << code;
    }
}
} // namespace
