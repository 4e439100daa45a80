// Resource bitmaps decode late and share their pictures: nothing is decoded until pixels are needed, each
// scale only when it is drawn, one picture serves every bitmap of the same resource (on any thread), and
// the last bitmap to go frees it.
#include "GuiTestSupport.h"

#include "gui/PngCodec.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

constexpr int kResource = 7;
std::vector<unsigned char> picture1x, picture2x;

const unsigned char* provide(int id, size_t* size)
{
    *size = id == kResource ? picture1x.size() : 0;
    return id == kResource ? picture1x.data() : nullptr;
}

const unsigned char* provideScaled(int id, int scale, size_t* size)
{
    if (scale == 1)
        return provide(id, size);
    *size = id == kResource && scale == 2 ? picture2x.size() : 0;
    return *size ? picture2x.data() : nullptr;
}

class SharedPictureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CPixelBuffer small(4, 3, 0);
        CPixelBuffer large(8, 6, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
            {
                large.setPixel(x, y, CColor{uint8_t(y), uint8_t(x), 200, 255}.toPixel());
                if (x < 4 && y < 3)
                    small.setPixel(x, y, CColor{uint8_t(y), uint8_t(x), 100, 255}.toPixel());
            }
        ASSERT_TRUE(PngCodec::encode(small, picture1x));
        ASSERT_TRUE(PngCodec::encode(large, picture2x));
        CBitmap::setResourceProvider(&provide);
        CBitmap::setScaledResourceProvider(&provideScaled);
        before = SharedPictures::liveCount();
    }
    void TearDown() override
    {
        CBitmap::setResourceProvider(nullptr);
        CBitmap::setScaledResourceProvider(nullptr);
    }
    size_t decoded() const { return SharedPictures::liveCount() - before; }

    size_t before = 0;
};

TEST_F(SharedPictureTest, DecodedOnFirstUseAtEachScaleSharedAndFreedWithTheLastBitmap)
{
    CBitmap* a = new CBitmap(kResource);
    CBitmap* b = new CBitmap(kResource);
    EXPECT_EQ(a->getWidth(), 4); // from the header
    EXPECT_EQ(a->getHeight(), 3);
    EXPECT_EQ(decoded(), 0u);

    ASSERT_TRUE(a->isLoaded());
    EXPECT_EQ(decoded(), 1u);
    EXPECT_EQ(&a->getPixels(), &b->getPixels());
    EXPECT_EQ(b->getPixels().getColor(3, 2), (CColor{2, 3, 100, 255}));

    // Twice the size: the resource's own picture, decoded when first drawn at that scale.
    CPixelBuffer target(8, 6, 0);
    CDrawContext context(nullptr, &target, 2);
    b->draw(&context, CRect(0, 0, 4, 3));
    EXPECT_EQ(decoded(), 2u);
    EXPECT_EQ(target.getColor(7, 5), (CColor{5, 7, 200, 255}));
    EXPECT_EQ(&a->pixelsFor(2), &b->pixelsFor(2));
    EXPECT_TRUE(a->hasOwnPicture(2));

    // Writing gives a bitmap pixels of its own; the other keeps the shared ones.
    a->editPixels().setPixel(0, 0, kWhiteCColor.toPixel());
    EXPECT_EQ(b->getPixels().getColor(0, 0), (CColor{0, 0, 100, 255}));
    EXPECT_NE(&a->getPixels(), &b->getPixels());

    a->forget();
    EXPECT_EQ(decoded(), 2u);
    b->forget();
    EXPECT_EQ(decoded(), 0u);

    CBitmap again(kResource);
    EXPECT_EQ(again.getPixels().getColor(1, 2), (CColor{2, 1, 100, 255}));
    EXPECT_EQ(decoded(), 1u);
}

// Editors of several instances may open on threads of their own at once: the first one to need a picture
// decodes it and every other gets that one (the thread sanitizer build checks the store).
TEST_F(SharedPictureTest, EditorsOpeningOnSeveralThreadsAtOnceShareOnePicture)
{
    constexpr int kThreads = 4;
    std::vector<CBitmap*> bitmaps(kThreads);
    std::vector<const CPixelBuffer*> seen1x(kThreads), seen2x(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &bitmaps, &seen1x, &seen2x]
            {
                bitmaps[size_t(t)] = new CBitmap(kResource);
                seen2x[size_t(t)] = &bitmaps[size_t(t)]->pixelsFor(2);
                seen1x[size_t(t)] = &bitmaps[size_t(t)]->pixelsFor(1);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(decoded(), 2u);
    for (int t = 1; t < kThreads; ++t)
    {
        EXPECT_EQ(seen1x[size_t(t)], seen1x[0]) << t;
        EXPECT_EQ(seen2x[size_t(t)], seen2x[0]) << t;
    }
    for (CBitmap* bitmap : bitmaps)
        bitmap->forget();
    EXPECT_EQ(decoded(), 0u);
}

} // namespace
