// Pixel-exact drawing: rectangles, lines, clipping, bitmap blits in their three modes, off-screen copies,
// text placement, PNG in and out.
#include "GuiTestSupport.h"

#include "gui/CDrawContext.h"
#include "gui/COffscreenContext.h"
#include "gui/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{

// Paints single shapes, bitmaps and strings into small in-memory buffers and compares the result
// with pixel counts, boxes and colours worked out by hand. Tests that care about area and position
// use a Surface, whose inked() scans for anything that is not kBack; tests that care about exact
// blended values build a plain CPixelBuffer with a colour chosen for the sum. The PNG tests feed
// encoder output back through CBitmap, and the resource test installs a static provider for as
// long as it builds its bitmaps.
constexpr CColor kBack{10, 20, 30, 255};
// Must differ from kBack in red, green or blue, because inked() recognises drawing only by that
// difference.
constexpr CColor kInk{200, 100, 50, 255};

struct Surface
{
    Surface(int w = 40, int h = 30) : pixels(w, h, kBack.toPixel()), context(nullptr, &pixels) {}
    CColor at(int x, int y) const { return pixels.getColor(x, y); }
    // Pixels different from the background colour, and their bounding rectangle.
    int inked(CRect* bounds = nullptr) const
    {
        int n = 0;
        CRect box;
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                if (!sameRgb(at(x, y), kBack))
                {
                    // Boxes are half-open, so a lone pixel at (2, 3) gives (2, 3, 3, 4). A default
                    // CRect must add nothing to a union, or every box would stretch towards the
                    // origin.
                    ++n;
                    box.unite(CRect(x, y, x + 1, y + 1));
                }
        // Written even when nothing was drawn, so a box reused for a second surface never keeps
        // the first one's bounds.
        if (bounds)
            *bounds = box;
        return n;
    }
    // Stays declared before context: members are initialised in declaration order, and context is
    // handed the address of this buffer.
    CPixelBuffer pixels;
    CDrawContext context;
};

TEST(DrawContext, FillAndFrameCoverExactlyTheHalfOpenRectangle)
{
    Surface s;
    s.context.setFillColor(kInk);
    s.context.fillRect(CRect(2, 3, 12, 8));
    CRect box;
    // Columns 2 to 11 and rows 3 to 7 are painted; column 12 and row 8 are not.
    EXPECT_EQ(s.inked(&box), 10 * 5);
    EXPECT_EQ(box, CRect(2, 3, 12, 8));

    Surface f;
    f.context.setFrameColor(kInk);
    f.context.setLineWidth(2);
    f.context.drawRect(CRect(5, 5, 15, 13));
    // The 10 x 8 outline less its 6 x 4 hole leaves 56 pixels. With the box equal to the
    // rectangle, the 2-pixel pen has to grow inwards only.
    EXPECT_EQ(f.inked(&box), 10 * 8 - 6 * 4);
    EXPECT_EQ(box, CRect(5, 5, 15, 13));
    EXPECT_TRUE(sameRgb(f.at(7, 7), kBack)); // inside the frame stays untouched
}

TEST(DrawContext, LinesLeaveOutTheEndPointAndHonourTheWidth)
{
    Surface s;
    s.context.setFrameColor(kInk);
    s.context.moveTo(CPoint(1, 4));
    s.context.lineTo(CPoint(10, 4));
    CRect box;
    // Pixels 1 to 9 are set; x = 10 is the end point and stays blank.
    EXPECT_EQ(s.inked(&box), 9);
    EXPECT_EQ(box, CRect(1, 4, 10, 5));

    Surface w;
    w.context.setFrameColor(kInk);
    w.context.setLineWidth(3);
    w.context.drawLine(CPoint(20, 2), CPoint(20, 12));
    // A 3-pixel pen is centred on the line, covering columns 19, 20 and 21 for rows 2 to 11.
    EXPECT_EQ(w.inked(&box), 3 * 10);
    EXPECT_EQ(box, CRect(19, 2, 22, 12));
}

TEST(DrawContext, ClipAndOffsetConfineDrawing)
{
    Surface s;
    s.context.setClipRect(CRect(5, 5, 10, 10));
    s.context.setFillColor(kInk);
    s.context.fillRect(CRect(0, 0, 40, 30));
    CRect box;
    EXPECT_EQ(s.inked(&box), 25);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));

    Surface o;
    o.context.setOffset(CPoint(10, 5));
    o.context.resetClipRect();
    o.context.setFillColor(kInk);
    o.context.fillRect(CRect(0, 0, 3, 3));
    o.inked(&box);
    // The offset moves drawing coordinates: (0, 0, 3, 3) plus (10, 5) gives this box.
    EXPECT_EQ(box, CRect(10, 5, 13, 8));
}

TEST(DrawContext, XorModeTwiceRestores)
{
    Surface s;
    s.context.setDrawMode(kXorMode);
    s.context.setFillColor(kInk);
    s.context.fillRect(CRect(0, 0, 8, 8));
    // Without this check, a fill that did nothing at all would pass the restore test below.
    EXPECT_FALSE(sameRgb(s.at(3, 3), kBack));
    s.context.fillRect(CRect(0, 0, 8, 8));
    EXPECT_EQ(s.inked(), 0);
}

TEST(Bitmap, ColourKeyedKnobLeavesTheBackgroundVisible)
{
    // A 6 x 6 knob: magenta everywhere except a 2 x 2 white core.
    CBitmap* knob = makeBitmap(6, 6, kMagentaCColor);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            knob->editPixels().setPixel(x, y, kWhiteCColor.toPixel());
    Surface s;
    knob->drawTransparent(&s.context, CRect(10, 10, 16, 16));
    CRect box;
    // Of the 36 knob pixels the 32 magenta ones are skipped. The core at 2 to 3 lands at 12 to 13
    // on the surface.
    EXPECT_EQ(s.inked(&box), 4);
    EXPECT_EQ(box, CRect(12, 12, 14, 14));
    EXPECT_TRUE(sameRgb(s.at(12, 12), kWhiteCColor));

    // Drawn plainly, the key colour is copied like any other.
    knob->draw(&s.context, CRect(10, 10, 16, 16));
    EXPECT_TRUE(sameRgb(s.at(10, 10), kMagentaCColor));
    knob->forget();
}

TEST(Bitmap, AlphaShadowDarkensTheBackgroundByItsAlpha)
{
    CBitmap* shadow = makeBitmap(4, 4, CColor{0, 0, 0, 128});
    shadow->setNoAlpha(false);
    CPixelBuffer pixels(8, 8, CColor{200, 100, 50, 255}.toPixel());
    CDrawContext context(nullptr, &pixels);
    shadow->draw(&context, CRect(0, 0, 4, 4));
    // Black at alpha 128 leaves 127/255 of the background: 200 becomes 99.6, 100 becomes 49.8 and
    // 50 becomes 24.9. The expected values need rounding to nearest; truncation would give 99, 49
    // and 24.
    EXPECT_EQ(pixels.getColor(1, 1), (CColor{100, 50, 25, 255}));
    // Outside the 4 x 4 destination, so still the original colour; the solid draw below then
    // changes this same pixel.
    EXPECT_EQ(pixels.getColor(5, 5), (CColor{200, 100, 50, 255}));

    // With "no alpha" the same bitmap paints solid black.
    shadow->setNoAlpha(true);
    shadow->draw(&context, CRect(4, 4, 8, 8));
    EXPECT_EQ(pixels.getColor(5, 5), kBlackCColor);
    shadow->forget();
}

TEST(Bitmap, ConstantAlphaBlendMixesHalfway)
{
    CBitmap* white = makeBitmap(2, 2, kWhiteCColor);
    CPixelBuffer pixels(2, 2, kBlackCColor.toPixel());
    CDrawContext context(nullptr, &pixels);
    white->drawAlphaBlend(&context, CRect(0, 0, 2, 2), CPoint(0, 0), 128);
    EXPECT_EQ(pixels.getColor(0, 0), (CColor{128, 128, 128, 255}));
    white->forget();
}

TEST(Bitmap, FrameOfAStripIsTakenAtItsOffset)
{
    CBitmap* strip = makeRowCodedBitmap(5, 40); // 4 frames of 10 rows
    Surface s;
    strip->draw(&s.context, CRect(3, 2, 8, 12), CPoint(0, 20)); // frame 2
    EXPECT_EQ(s.at(3, 2).red, 20);
    // Surface row 11 is 9 rows into the frame, so source row 20 + 9 = 29; column 7 - 3 = 4 shows
    // up in green.
    EXPECT_EQ(s.at(7, 11).red, 29);
    EXPECT_EQ(s.at(7, 11).green, 4);
    EXPECT_TRUE(sameRgb(s.at(3, 12), kBack)); // nothing below the frame
    // A destination larger than what the source holds beyond the offset touches only what exists.
    Surface t;
    // Only rows 35 to 39 exist past the offset, so 5 of the 20 requested rows are drawn. Their red
    // values of 35 to 39 never match the background's 10, so inked() sees each of them.
    strip->draw(&t.context, CRect(0, 0, 5, 20), CPoint(0, 35));
    CRect box;
    t.inked(&box);
    EXPECT_EQ(box, CRect(0, 0, 5, 5));
    strip->forget();
}

TEST(Offscreen, CopyFromLandsAtTheDestinationWithTheSourceOffset)
{
    COffscreenContext off(nullptr, 10, 10, kBlackCColor);
    off.setFillColor(kInk);
    off.fillRect(CRect(4, 4, 6, 6));
    Surface s;
    off.copyFrom(&s.context, CRect(20, 10, 30, 20));
    EXPECT_TRUE(sameRgb(s.at(24, 14), kInk));
    EXPECT_TRUE(sameRgb(s.at(20, 10), kBlackCColor));
    EXPECT_TRUE(sameRgb(s.at(30, 20), kBack));

    Surface t;
    off.copyFrom(&t.context, CRect(0, 0, 4, 4), CPoint(3, 3)); // the ink shows at (1, 1) ... (3, 3)
    CRect box;
    // Ink is counted by colour here, since inked() would also count the black pixels copied from
    // the off-screen buffer.
    int inkPixels = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (sameRgb(t.at(x, y), kInk))
            {
                ++inkPixels;
                box.unite(CRect(x, y, x + 1, y + 1));
            }
    // Source ink at 4 to 5, less the offset of 3, lands at 1 to 2 on both axes: 2 x 2 pixels.
    EXPECT_EQ(inkPixels, 4);
    EXPECT_EQ(box, CRect(1, 1, 3, 3));
    EXPECT_TRUE(sameRgb(t.at(4, 4), kBack));
}

TEST(Text, StaysInsideItsRectangleWhenClipped)
{
    Surface s(120, 40);
    s.context.setFont(kNormalFontVeryBig);
    s.context.setFontColor(kWhiteCColor);
    const CRect r(10, 10, 40, 22);
    s.context.drawString("WWWWWWWWWWWW", r, false, kLeftText);
    CRect box;
    // Proves that text was drawn at all, so the edge checks below have real ink to measure.
    EXPECT_GT(s.inked(&box), 20);
    EXPECT_GE(box.left, r.left);
    EXPECT_GE(box.top, r.top);
    EXPECT_LE(box.right, r.right);
    EXPECT_LE(box.bottom, r.bottom);
}

TEST(Text, AlignmentAndVerticalCentring)
{
    const CRect r(0, 0, 100, 20);
    for (auto align : {kLeftText, kCenterText, kRightText})
    {
        Surface s(100, 20);
        s.context.setFont(kNormalFont);
        s.context.setFontColor(kWhiteCColor);
        s.context.drawString("Hi", r, false, align);
        CRect box;
        ASSERT_GT(s.inked(&box), 0);
        const int middle = (box.left + box.right) / 2;
        if (align == kLeftText)
        {
            EXPECT_LT(box.left, 4);
        }
        else if (align == kCenterText)
        {
            EXPECT_NEAR(middle, 50, 3);
        }
        else
        {
            EXPECT_GT(box.right, 95);
        }
        // Checked for every alignment: the rectangle is 20 high, so the ink should centre near 10,
        // with some slack for the glyph shapes.
        EXPECT_NEAR((box.top + box.bottom) / 2, 10, 3);
    }
}

TEST(Text, OpaqueFillsTheRectangleAndFontsGrowWithTheirNumber)
{
    Surface s;
    s.context.setFillColor(kInk);
    s.context.drawString("", CRect(0, 0, 5, 5), true);
    EXPECT_EQ(s.inked(), 25);

    // Font 6 is the smallest text font, then 5, 4, 3; 1 is the largest.
    const CFont order[] = {kNormalFontVerySmall, kNormalFontSmaller, kNormalFontSmall,
                           kNormalFont,          kNormalFontBig,     kNormalFontVeryBig};
    // Starting at 0 makes the first font prove a width above zero; after that, two fonts of equal
    // width also fail.
    int previous = 0;
    for (CFont f : order)
    {
        s.context.setFont(f);
        const int w = s.context.getStringWidth("Release 100 ms");
        EXPECT_GT(w, previous) << "font " << f;
        previous = w;
    }
    s.context.setFont(kNormalFont, 0, kBoldFace);
    const int bold = s.context.getStringWidth("Release 100 ms");
    // Back to the same font without the bold face, so the comparison differs in face alone.
    s.context.setFont(kNormalFont);
    EXPECT_GT(bold, s.context.getStringWidth("Release 100 ms"));
}

TEST(Text, LatinOneGuillemetHasAGlyph)
{
    Surface s(40, 20);
    s.context.setFont(kNormalFont);
    s.context.setFontColor(kWhiteCColor);
    // A single byte, which is not valid UTF-8 on its own, so the string has to be read as Latin-1.
    s.context.drawString("\xbb", CRect(0, 0, 40, 20));
    EXPECT_GT(s.inked(), 4);
}

TEST(Png, RoundTripsPixelsAndAlphaAndRejectsGarbage)
{
    CPixelBuffer pixels(3, 2, 0);
    pixels.setPixel(0, 0, CColor{255, 0, 255, 255}.toPixel());
    // Small colour values at partial alpha catch a premultiplied round trip: in 8 bits, 1 and 2 at
    // alpha 128 would both round to 1 and could not be told apart again.
    pixels.setPixel(1, 0, CColor{1, 2, 3, 128}.toPixel());
    pixels.setPixel(2, 1, CColor{0, 0, 0, 0}.toPixel());
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(PngCodec::encode(pixels, bytes));
    CBitmap bitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 3);
    EXPECT_EQ(bitmap.getHeight(), 2);
    EXPECT_EQ(bitmap.getPixels().getColor(0, 0), (CColor{255, 0, 255, 255}));
    EXPECT_EQ(bitmap.getPixels().getColor(1, 0), (CColor{1, 2, 3, 128}));
    // Only alpha is compared, because the colour of a fully transparent pixel has no visible
    // effect.
    EXPECT_EQ(bitmap.getPixels().getColor(2, 1).alpha, 0);

    // The first four signature bytes are right and the rest wrong, so checking only the start is
    // not enough.
    const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
    CBitmap broken(garbage, sizeof(garbage));
    EXPECT_FALSE(broken.isLoaded());
    EXPECT_EQ(broken.getWidth(), 0);
    // A truncated file is refused too.
    CBitmap truncated(bytes.data(), bytes.size() / 2);
    EXPECT_FALSE(truncated.isLoaded());
    EXPECT_FALSE(PngCodec::writeFile(pixels, "/nonexistent-folder/x.png"));
}

TEST(Png, SizeComesFromTheHeaderAlone)
{
    CPixelBuffer pixels(5, 9, 0);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(PngCodec::encode(pixels, bytes));
    int w = 0;
    int h = 0;
    // 8 signature bytes, 4 of chunk length, 4 of chunk type and 4 each for width and height make
    // 24.
    ASSERT_TRUE(PngCodec::readSize(bytes.data(), 24, w, h)); // signature and the start of IHDR suffice
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 9);
    // One byte short cuts into the height.
    EXPECT_FALSE(PngCodec::readSize(bytes.data(), 23, w, h));
    // Offset 12 is the first letter of the chunk type, after the signature and the length.
    bytes[12] = 'X'; // not an IHDR chunk first
    EXPECT_FALSE(PngCodec::readSize(bytes.data(), bytes.size(), w, h));
    EXPECT_FALSE(PngCodec::readSize(nullptr, 0, w, h));
}

// Lives at file scope because the provider is a plain function and returns a pointer into this
// storage, which must stay unchanged while a bitmap may still read it.
std::vector<unsigned char> resourceBytes;
const unsigned char* testProvider(int id, size_t* size)
{
    if (id != 161)
        return nullptr;
    *size = resourceBytes.size();
    return resourceBytes.data();
}

TEST(Bitmap, ResourceNumbersGoThroughTheInstalledProvider)
{
    CPixelBuffer pixels(28, 43, CColor{0, 0, 0, 64}.toPixel());
    ASSERT_TRUE(PngCodec::encode(pixels, resourceBytes));
    CBitmap::setResourceProvider(&testProvider);
    CBitmap shadow(161);
    CBitmap missing(999);
    // Removed before anything asks for pixels, so the constructors must already have fetched what
    // they need from the provider.
    CBitmap::setResourceProvider(nullptr);
    EXPECT_TRUE(shadow.isLoaded());
    EXPECT_EQ(shadow.getWidth(), 28);
    EXPECT_EQ(shadow.getHeight(), 43);
    EXPECT_EQ(shadow.getResourceId(), 161);
    EXPECT_FALSE(missing.isLoaded());
    CPixelBuffer target(28, 43, kWhiteCColor.toPixel());
    CDrawContext context(nullptr, &target);
    missing.draw(&context, CRect(0, 0, 28, 43)); // draws nothing, harms nothing
    EXPECT_EQ(target.getColor(0, 0), kWhiteCColor);
}

} // namespace
