// The view tree: ownership, modal view, mouse dispatch, focus and keys, dirty regions.
#include "GuiTestSupport.h"

#include "gui/CDrawContext.h"
#include "gui/COffscreenContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{

// A view that fills itself with a colour and counts what reaches it.
class CProbeView : public CView
{
  public:
    // The flag is optional and is written from the destructor, so it must outlive the view.
    CProbeView(const CRect& r, CColor c, bool* aDestroyed = nullptr)
        : CView(r), color(c), destroyed(aDestroyed)
    {
    }
    ~CProbeView() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void draw(CDrawContext* context) override
    {
        ++draws;
        context->setFillColor(color);
        context->fillRect(size);
        // Clearing the mark here is what lets a later idle find nothing to do; a view left dirty
        // would be drawn again and upset the draw counts.
        setDirty(false);
    }
    void mouse(CDrawContext*, CPoint& where, long buttons) override
    {
        ++clicks;
        lastWhere = where;
        lastButtons = buttons;
    }
    long onKeyDown(CKeyCode& key) override
    {
        keys.push_back(key.character);
        return kKeyConsumed;
    }
    // Off unless a test sets it, so a click on a plain probe takes the focus away from whoever had
    // it.
    bool wantsFocus() const override { return focusable; }

    CColor color;
    bool* destroyed;
    bool focusable = false;
    int draws = 0;
    int clicks = 0;
    CPoint lastWhere;
    long lastButtons = 0;
    std::vector<int32_t> keys;
};

TEST(Frame, RemovedViewsSurviveWithoutForgetAndDieWithIt)
{
    // The flags are declared outside the inner block because the frame destroys its views when the
    // fixture goes, and their destructors still write here.
    bool keptDestroyed = false;
    bool ownedDestroyed = false;
    auto* kept = new CProbeView(CRect(0, 0, 10, 10), kRedCColor, &keptDestroyed);
    {
        CHeadlessFixture f;
        f.frame()->addView(kept);
        f.frame()->addView(new CProbeView(CRect(0, 0, 10, 10), kRedCColor, &ownedDestroyed));
        EXPECT_FALSE(f.frame()->addView(kept)); // once only
        // With false the frame lets go of the view without releasing it, so the reference given up
        // in addView is the test's again and must end in the forget below.
        EXPECT_TRUE(f.frame()->removeView(kept, false));
        EXPECT_FALSE(f.frame()->isChild(kept));
        EXPECT_EQ(kept->getFrame(), nullptr);
        EXPECT_EQ(f.frame()->getNbViews(), 1);
        // Put back and taken off again, as a layout switch does.
        f.frame()->addView(kept);
        f.frame()->removeView(kept, false);
    }
    // Leaving the block closed the frame: the view still on it died, the one taken off did not.
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_FALSE(keptDestroyed);
    kept->forget();
    EXPECT_TRUE(keptDestroyed);
}

TEST(Frame, MouseGoesToTheTopmostEnabledViewUnderIt)
{
    CHeadlessFixture f;
    auto* below = new CProbeView(CRect(0, 0, 100, 100), kRedCColor);
    auto* above = new CProbeView(CRect(20, 20, 60, 60), kGreenCColor);
    f.frame()->addView(below);
    // Views added later lie on top, so the order of these two calls decides who gets a click where
    // they overlap.
    f.frame()->addView(above);

    // The point (30, 30) lies in both views and goes to the upper one; (5, 5) lies only in the
    // lower.
    f.script().click(CPoint(30, 30)).click(CPoint(5, 5));
    f.run();
    EXPECT_EQ(above->clicks, 1);
    EXPECT_EQ(below->clicks, 1);
    EXPECT_EQ(above->lastWhere, CPoint(30, 30));
    EXPECT_EQ(above->lastButtons, long(kLButton));

    // A disabled view lets the click through to the one below; the mouse area decides, not the size.
    above->setMouseEnabled(false);
    f.script().click(CPoint(30, 30));
    f.run();
    EXPECT_EQ(above->clicks, 1);
    EXPECT_EQ(below->clicks, 2);
    above->setMouseEnabled(true);
    // The view keeps its size of 20 to 60 but takes the mouse only from 50 to 60. So (30, 30)
    // falls through to the lower view, its third click, and (55, 55) is the upper view's second.
    above->setMouseableArea(CRect(50, 50, 60, 60));
    f.script().click(CPoint(30, 30), kShift).click(CPoint(55, 55));
    f.run();
    EXPECT_EQ(below->clicks, 3);
    EXPECT_EQ(below->lastButtons, long(kLButton | kShift));
    EXPECT_EQ(above->clicks, 2);
}

TEST(Frame, ModalViewTakesEveryClickInsideItAndNothingElseGetsOne)
{
    CHeadlessFixture f;
    auto* control = new CProbeView(CRect(0, 0, 100, 100), kRedCColor);
    auto* modal = new CProbeView(CRect(40, 40, 80, 80), kGreenCColor);
    auto* other = new CProbeView(CRect(0, 0, 5, 5), kBlueCColor);
    f.frame()->addView(control);
    f.frame()->addView(modal);
    f.frame()->addView(other);
    ASSERT_TRUE(f.frame()->setModalView(modal));
    EXPECT_FALSE(f.frame()->setModalView(other)); // one at a time
    // Naming the view that is already modal succeeds; only a different one is refused.
    EXPECT_TRUE(f.frame()->setModalView(modal));

    // The first point lies in the modal view and also over the control. The other two lie outside
    // the modal view, on the control and on the small view, and are dropped, not passed down.
    f.script().click(CPoint(50, 50)).click(CPoint(10, 10)).click(CPoint(2, 2));
    f.run();
    EXPECT_EQ(modal->clicks, 1);
    EXPECT_EQ(control->clicks, 0);
    EXPECT_EQ(other->clicks, 0);

    f.frame()->setModalView(nullptr);
    f.script().click(CPoint(10, 10));
    f.run();
    EXPECT_EQ(control->clicks, 1);
    // Taking the modal view off the frame releases the modal state.
    f.frame()->setModalView(modal);
    // The frame must not keep a pointer to a view it no longer holds, or the next click would be
    // sent to it.
    f.frame()->removeView(modal);
    EXPECT_EQ(f.frame()->getModalView(), nullptr);
}

TEST(Frame, KeysGoToTheFocusedViewAndFocusFollowsClicks)
{
    CHeadlessFixture f;
    auto* field = new CProbeView(CRect(0, 0, 50, 20), kRedCColor);
    field->focusable = true;
    auto* plain = new CProbeView(CRect(0, 50, 50, 70), kRedCColor);
    f.frame()->addView(field);
    f.frame()->addView(plain);

    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(f.editor.onKeyDown(key)); // nobody has the focus: the host keeps the key
    // Script entries are handled in order, so the click has given the field the focus by the time
    // the key arrives.
    f.script().click(CPoint(10, 10)).key('x');
    f.run();
    EXPECT_EQ(f.frame()->getFocusView(), field);
    EXPECT_TRUE(f.editor.onKeyDown(key));
    // The 'x' came through the script and the 'a' through the editor's own key call; both end at
    // the same focused view.
    EXPECT_EQ(field->keys, (std::vector<int32_t>{'x', 'a'}));

    // The second view does not want the focus, so clicking it leaves nobody focused and the editor
    // reports the next key as not consumed.
    f.script().click(CPoint(10, 60));
    f.run();
    EXPECT_EQ(f.frame()->getFocusView(), nullptr);
    EXPECT_FALSE(f.editor.onKeyDown(key));
}

TEST(Frame, IdleRedrawsAndPresentsOnlyWhatIsDirty)
{
    CHeadlessFixture f;
    f.frame()->setBackgroundColor(kBlueCColor);
    auto* a = new CProbeView(CRect(10, 10, 20, 20), kRedCColor);
    auto* b = new CProbeView(CRect(100, 100, 130, 120), kGreenCColor);
    f.frame()->addView(a);
    f.frame()->addView(b);
    // The first pass draws the whole frame. The presented record is reset and the draw count noted
    // after it, so that the checks below measure only later passes.
    f.run();
    EXPECT_TRUE(sameRgb(f.pixel(15, 15), kRedCColor));
    EXPECT_TRUE(sameRgb(f.pixel(0, 0), kBlueCColor));
    f.window().resetPresented();
    const int drawsA = a->draws;

    f.run(); // nothing dirty: nothing drawn, nothing presented
    EXPECT_EQ(f.window().getPresentCount(), 0);
    EXPECT_EQ(a->draws, drawsA);

    b->color = kWhiteCColor;
    b->setDirty();
    f.run();
    EXPECT_EQ(f.window().getPresentCount(), 1);
    // The area is exactly the rectangle of the changed view, and the other view's draw count has
    // not moved.
    EXPECT_EQ(f.window().getPresentedArea(), CRect(100, 100, 130, 120));
    EXPECT_EQ(a->draws, drawsA);
    EXPECT_TRUE(sameRgb(f.pixel(110, 110), kWhiteCColor));

    // Moving or removing a view repaints what it uncovered.
    f.frame()->removeView(b);
    f.run();
    EXPECT_TRUE(sameRgb(f.pixel(110, 110), kBlueCColor));
}

// Meters sit at both edges of a window: each dirty area goes out by itself, not the box around them all;
// areas next to each other go out together.
TEST(Frame, DirtyAreasFarApartAreSentEachByItself)
{
    // The default fixture is 200 by 150, too small for the right-hand view, which ends at 499 by
    // 316.
    CHeadlessFixture f(511, 337);
    f.frame()->setBackgroundColor(kBlueCColor);
    auto* left = new CProbeView(CRect(12, 110, 23, 316), kRedCColor);
    auto* light = new CProbeView(CRect(12, 102, 23, 109), kRedCColor);
    auto* right = new CProbeView(CRect(488, 110, 499, 316), kRedCColor);
    for (CView* view : {static_cast<CView*>(left), static_cast<CView*>(light), static_cast<CView*>(right)})
        f.frame()->addView(view);
    f.run();
    left->color = right->color = light->color = kGreenCColor;
    for (CProbeView* view : {left, light, right})
        view->setDirty();
    // Called directly instead of through idle because the returned box is wanted: it encloses all
    // dirty areas, whatever is sent to the window.
    const CRect box = f.frame()->updateDirty();
    EXPECT_EQ(box, CRect(12, 102, 499, 316));
    // The light covers rows 102 to 108 and the left meter starts at 110. One row between them is
    // close enough to join them into 102 to 316, while the right meter, hundreds of columns away,
    // stays an area of its own.
    EXPECT_EQ(f.window().getLastPresentedAreas(),
              (std::vector<CRect>{CRect(12, 102, 23, 316), CRect(488, 110, 499, 316)}));
    EXPECT_EQ(f.frame()->getPresentedAreas(), f.window().getLastPresentedAreas());
    for (const CPoint& p : {CPoint(15, 105), CPoint(15, 300), CPoint(490, 120)})
        EXPECT_TRUE(sameRgb(f.pixel(p.h, p.v), kGreenCColor)) << p.h << "," << p.v;
    EXPECT_TRUE(sameRgb(f.pixel(250, 200), kBlueCColor));
}

TEST(Frame, BackgroundBitmapShowsBehindTheViews)
{
    CHeadlessFixture f;
    CBitmap* back = makeRowCodedBitmap(200, 150);
    f.frame()->setBackground(back);
    back->forget(); // the frame keeps its own reference
    f.run();
    // The bitmap stores the row in red and the column in green, so the pixel in column 7 of row 33
    // reads 33 and 7. A shifted or flipped background would give other numbers.
    EXPECT_EQ(f.pixel(7, 33).red, 33);
    EXPECT_EQ(f.pixel(7, 33).green, 7);
}

TEST(Frame, AHandlerMayTakeItsOwnViewOffTheFrame)
{
    struct CSelfRemoving : CView
    {
        using CView::CView;
        // The removal may destroy this view while its own handler is still running, so nothing
        // after the call may touch a member, and the frame must not use the view once the handler
        // returns.
        void mouse(CDrawContext*, CPoint&, long) override { getFrame()->removeView(this); }
    };
    CHeadlessFixture f;
    f.frame()->addView(new CSelfRemoving(CRect(0, 0, 10, 10)));
    f.script().click(CPoint(5, 5));
    f.run(); // no use after free (the sanitizer builds check)
    EXPECT_EQ(f.frame()->getNbViews(), 0);
}

TEST(Frame, AtScaleTwoEachLayoutPixelIsTwoByTwoAndTheMouseMapsBack)
{
    // The last argument is the scale: a layout of 40 by 30 gets a buffer of 80 by 60. The frame is
    // made without an editor, so the test itself has to forget it at the end.
    auto* frame = new CFrame(CRect(0, 0, 40, 30), nullptr, nullptr, 2);
    ASSERT_EQ(frame->getBuffer().getWidth(), 80);
    ASSERT_EQ(frame->getBuffer().getHeight(), 60);
    auto* probe = new CProbeView(CRect(20, 10, 30, 20), kRedCColor);
    CBitmap* coded = makeRowCodedBitmap(4, 4); // in memory: no picture of its own at twice the size
    // Its corner at layout (2, 2) is device pixel (4, 4), hence the 4 taken off in the loop below.
    // Device pixel (10, 6) gives column (10 - 4) / 2 = 3 and row (6 - 4) / 2 = 1, so the colour
    // there is (1, 3, 0).
    auto* picture = new CView(CRect(2, 2, 6, 6));
    picture->setBackground(coded);
    coded->forget();
    frame->addView(picture);
    frame->addView(probe);
    frame->draw(frame->getContext());
    const CPixelBuffer& buffer = frame->getBuffer();
    // The probe spans 20 to 30 by 10 to 20 in layout pixels, which is 40 to 60 by 20 to 40 on the
    // device. Right and bottom are exclusive: (59, 39) is its last pixel and (60, 40) is outside.
    EXPECT_EQ(buffer.getColor(40, 20), kRedCColor);
    EXPECT_EQ(buffer.getColor(59, 39), kRedCColor);
    EXPECT_NE(buffer.getColor(60, 40), kRedCColor);
    EXPECT_NE(buffer.getColor(39, 19), kRedCColor);
    // Layout pixel (x, y) of the bitmap covers device pixels 2x ... 2x + 1 and 2y ... 2y + 1.
    for (const CPoint& d : {CPoint(4, 4), CPoint(5, 5), CPoint(10, 6), CPoint(11, 11)})
        EXPECT_EQ(buffer.getColor(d.h, d.v), (CColor{uint8_t((d.v - 4) / 2), uint8_t((d.h - 4) / 2), 0, 255}))
            << d.h << "," << d.v;

    // The window's pixels 41, 21 are layout pixel 20, 10; a redraw of a layout rectangle shows twice its
    // size.
    CHeadlessWindow::scriptOf(frame)->click(CPoint(41, 21));
    frame->idle();
    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(probe->lastWhere, CPoint(20, 10));
    auto* window = static_cast<CHeadlessWindow*>(frame->getPlatformWindow());
    window->resetPresented();
    probe->invalid();
    frame->idle();
    EXPECT_EQ(window->getPresentedArea(), CRect(40, 20, 60, 40));
    // Halving rounds down, not towards zero: -1 gives -1 and -3 gives -2. Rounding towards zero
    // would turn -1 into 0 and move a point just outside the frame onto its edge.
    EXPECT_EQ(frame->toLayout(CPoint(-1, -3)), CPoint(-1, -2));
    frame->forget();
}

TEST(DrawContext, TextAtScaleTwoIsSetAtTwiceTheSize)
{
    // Indexed by the scale itself, hence three entries for the scales 1 and 2.
    int inkRows[3] = {};
    for (int scale : {1, 2})
    {
        COffscreenContext off(nullptr, 40, 20, kBlackCColor, scale);
        off.setFont(kNormalFont);
        off.setFontColor(kWhiteCColor);
        off.drawString("H", CRect(0, 0, 40, 20), false, kLeftText);
        // The start values let any inked row replace both. With no ink at all each scale would
        // give -1 - 1000 + 1 = -1000, and the comparison at the end would fail as it should. The
        // mask below ignores the top byte, so an opaque black pixel does not count as ink.
        int top = 1000, bottom = -1;
        for (int y = 0; y < off.getPixels().getHeight(); ++y)
            for (int x = 0; x < off.getPixels().getWidth(); ++x)
                if (off.getPixels().getPixel(x, y) & 0xFFFFFF)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        inkRows[scale] = bottom - top + 1;
    }
    // One row of slack, since the edges of the glyph fall on whole pixel rows at either size.
    EXPECT_NEAR(inkRows[2], 2 * inkRows[1], 1);
}

} // namespace
