// The embedded bitmaps and their pictures at twice the size: all present, decodable, of the sizes the
// editor lays out, and with the segment colours the meters rely on.
#include "resources/MerlowResources.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace
{

struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

struct Image
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // RGBA, row by row
    Rgba at(int x, int y) const
    {
        const std::uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Decodes a resource (at scale 1 or 2) to RGBA; an empty image when it is missing or not a PNG.
Image decode(int id, int scale = 1)
{
    Image image;
    size_t size = 0;
    const unsigned char* data = merlowFindScaledResource(id, scale, &size);
    if (!data)
        return image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return image;
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels = std::move(pixels);
    return image;
}

struct Bitmap
{
    int id, width, height;
};

constexpr Bitmap kBitmaps[] = {
    {128, 511, 337}, {206, 511, 337}, {207, 410, 230}, {160, 28, 43},  {161, 28, 43},  {130, 34, 92},
    {131, 34, 92},   {200, 22, 88},   {201, 22, 88},   {202, 22, 88},  {203, 41, 56},  {2035, 35, 56},
    {204, 14, 56},   {205, 14, 56},   {150, 11, 206},  {151, 11, 206}, {154, 11, 206}, {155, 11, 206},
    {156, 11, 206},  {152, 11, 106},  {153, 11, 106},  {140, 11, 7},   {142, 11, 7},
};

TEST(Resources, EveryBitmapDecodesAtItsSizeAndOnlyTheShadowIsTranslucent)
{
    for (int scale : {1, 2})
        for (const Bitmap& b : kBitmaps)
        {
            SCOPED_TRACE(testing::Message() << b.id << " at scale " << scale);
            const Image image = decode(b.id, scale);
            ASSERT_EQ(image.width, b.width * scale);
            ASSERT_EQ(image.height, b.height * scale);
            int translucent = 0;
            for (size_t i = 3; i < image.pixels.size(); i += 4)
                translucent += image.pixels[i] != 255;
            if (b.id == 161)
                EXPECT_GT(translucent, 0);
            else
                EXPECT_EQ(translucent, 0);
        }
}

TEST(Resources, UnknownNumberFindsNothing)
{
    size_t size = 99;
    EXPECT_EQ(merlowFindResource(129, &size), nullptr);
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_EQ(merlowFindScaledResource(128, 3, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(merlowFindScaledResource(128, 1, &size), merlowFindResource(128, nullptr));
}

constexpr Rgba kGreen{68, 253, 68, 255};
constexpr Rgba kYellow{253, 245, 68, 255};
constexpr Rgba kRed{254, 2, 2, 255};
constexpr Rgba kOrange{255, 134, 0, 255};

// Rows are the first lit row of a segment (strip height - 5k) unless noted.
struct Sample
{
    int id, unlitId, row;
    Rgba colour;
};

constexpr Sample kSegments[] = {
    {155, 150, 201, kGreen},  // input segment 1
    {155, 150, 126, kGreen},  // 16
    {155, 150, 121, kYellow}, // 17
    {155, 150, 96, kYellow},  // 22
    {155, 150, 91, kOrange},  // 23
    {155, 150, 1, kOrange},   // 41
    {151, 154, 204, kGreen},  // output segment 1, its last lit row
    {151, 154, 136, kGreen},  // 14
    {151, 154, 131, kYellow}, // 15
    {151, 154, 71, kYellow},  // 27
    {151, 154, 63, kRed},     // over lamp, first row
    {151, 154, 67, kRed},     // over lamp, last row
    {151, 154, 56, kRed},     // over segment 1
    {151, 154, 1, kRed},      // over segment 12
    {156, 154, 63, kRed},     // the alternate strip keeps a red lamp
    {156, 154, 56, kOrange},  {156, 154, 1, kOrange},
    {156, 154, 136, kGreen},  {153, 152, 101, kYellow}, // reduction segment 1
    {153, 152, 1, kYellow},                             // 21
    {142, 140, 3, kRed},                                // clip light
};

// At twice the size every pixel of a segment is a block of 2 x 2 of the same colour.
TEST(Resources, MeterSegmentsHaveTheirColoursLitAndDarkUnlit)
{
    for (int scale : {1, 2})
        for (const Sample& s : kSegments)
        {
            SCOPED_TRACE(testing::Message() << s.id << " row " << s.row << " at scale " << scale);
            const Image lit = decode(s.id, scale);
            const Image unlit = decode(s.unlitId, scale);
            ASSERT_GT(lit.height, s.row * scale);
            ASSERT_EQ(unlit.height, lit.height);
            for (int x = scale; x < 10 * scale; ++x)
                for (int y = s.row * scale; y < (s.row + 1) * scale; ++y)
                {
                    EXPECT_EQ(lit.at(x, y), s.colour);
                    const Rgba dark = unlit.at(x, y);
                    EXPECT_LT(dark.r + dark.g + dark.b, (s.colour.r + s.colour.g + s.colour.b) / 2);
                }
        }
}

TEST(Resources, SegmentsAreSeparatedByDarkRows)
{
    // Separator rows: 210 - 5k below normal segment k, 65 - 5j below over segment j.
    struct Strip
    {
        int id, normalSegments, overSegments;
    };
    for (const Strip& s : {Strip{155, 41, 0}, Strip{151, 27, 12}, Strip{156, 27, 12}, Strip{153, 21, 0}})
    {
        SCOPED_TRACE(s.id);
        const Image strip = decode(s.id);
        ASSERT_GT(strip.height, 0);
        std::vector<int> rows;
        for (int k = 1; k <= s.normalSegments; ++k)
            rows.push_back(strip.height + 4 - 5 * k);
        for (int j = 1; j <= s.overSegments; ++j)
            rows.push_back(65 - 5 * j);
        for (int row : rows)
        {
            const Rgba separator = strip.at(5, row);
            EXPECT_LT(separator.r + separator.g + separator.b, 120) << "row " << row;
        }
    }
}

TEST(Resources, KnobCornersAreTheTransparentMagenta)
{
    constexpr Rgba kMagenta{255, 0, 255, 255};
    for (int scale : {1, 2})
    {
        const Image knob = decode(160, scale);
        ASSERT_EQ(knob.width, 28 * scale);
        for (const auto& [x, y] : {std::pair{0, 0}, {27, 0}, {0, 42}, {27, 42}})
            EXPECT_EQ(knob.at(x * scale, y * scale), kMagenta) << x << ", " << y << " at scale " << scale;
        EXPECT_NE(knob.at(13 * scale, 19 * scale), kMagenta);
        // Keyed pixels are exactly the key colour, never a blend with it.
        for (int y = 0; y < knob.height; ++y)
            for (int x = 0; x < knob.width; ++x)
            {
                const Rgba c = knob.at(x, y);
                const bool nearKey = c.r > 200 && c.g < 60 && c.b > 200;
                ASSERT_TRUE(!nearKey || c == kMagenta) << x << ", " << y << " at scale " << scale;
            }
    }
}

} // namespace
