// Redraw costs of an editor-sized frame (511 x 337) built like the limiter's window: a background picture,
// six faders (background slot, alpha shadow, colour-keyed knob), twelve text fields, strip buttons and five
// segment meters drawing through off-screen buffers. Targets: a full redraw within 2 ms, a meter-sized
// redraw within 0.2 ms. The peer is a plain copy of the whole frame buffer, measured in the same run.
#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/COffscreenContext.h"
#include "gui/CParamDisplay.h"
#include "gui/CTextEdit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{

// Returns a new bitmap whose one reference belongs to the caller, who must forget() it. The
// colours wrap at 8 bits (x = 86 gives red 258, stored as 2), so neighbouring pixels differ. With
// magentaBorder, the three outermost columns left and right take the key colour; top and bottom
// rows get none.
CBitmap* patterned(int w, int h, uint8_t alpha, bool magentaBorder)
{
    CBitmap* b = new CBitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            CColor c{uint8_t(x * 3), uint8_t(y * 2), uint8_t(x ^ y), alpha};
            if (magentaBorder && (x < 3 || x >= w - 3))
                c = kMagentaCColor;
            b->editPixels().setPixel(x, y, c.toPixel());
        }
    return b;
}

// Borrows knob and shadow as plain pointers, so whoever builds it must keep them alive until the
// last draw.
class CBenchFader : public CControl
{
  public:
    CBenchFader(const CRect& r, CBitmap* back, CBitmap* aKnob, CBitmap* aShadow)
        : CControl(r, nullptr, 0, back), knob(aKnob), shadow(aShadow)
    {
        // Offsetting the window-sized background by the fader's own position repaints exactly the
        // part of the picture lying under it, which erases the old knob.
        backOffset = CPoint(r.left, r.top);
    }
    void draw(CDrawContext* context) override
    {
        pBackground->draw(context, size, backOffset);
        // The knob travels 148 pixels: in a fader from 129 to 320, value 1 puts its top at 129,
        // value 0 at 277, and 277 + 43 ends on the bottom edge.
        const int top = size.top + int((1.f - getValue()) * 148.f);
        const CRect k(size.left, top, size.left + 28, top + 43);
        // Shadow first: the knob covers it except in the magenta columns, which are keyed out.
        shadow->draw(context, k);
        knob->drawTransparent(context, k);
        setDirty(false);
    }
    CBitmap* knob;
    CBitmap* shadow;
};

class CBenchMeter : public CControl
{
  public:
    CBenchMeter(const CRect& r, CBitmap* aLit, CBitmap* aUnlit) : CControl(r), lit(aLit), unlit(aUnlit) {}
    void draw(CDrawContext* context) override
    {
        // Made at the first draw, since the constructor is given no frame to create it for.
        if (!buffer)
            buffer = std::make_unique<COffscreenContext>(getFrame(), size.width(), size.height());
        const int h = size.height();
        // Segments are 5 pixels high: 0.6 gives n = 24, so the lowest 120 of 206 rows are lit,
        // from row 86 down. A full 40 segments still leave the top 6 rows unlit.
        const int n = int(getValue() * 40.f);
        unlit->draw(buffer.get(), CRect(0, 0, size.width(), h - 5 * n));
        // The source offset equals the destination top, so the lit picture stays in place as the
        // level moves instead of sliding with it.
        lit->draw(buffer.get(), CRect(0, h - 5 * n, size.width(), h), CPoint(0, h - 5 * n));
        buffer->copyFrom(context, size);
        setDirty(false);
    }
    CBitmap* lit;
    CBitmap* unlit;
    std::unique_ptr<COffscreenContext> buffer;
};

struct EditorFrame
{
    EditorFrame()
    {
        frame = new CFrame(CRect(0, 0, 511, 337), nullptr, nullptr);
        CBitmap* back = patterned(511, 337, 255, false);
        CBitmap* knob = patterned(28, 43, 255, true);
        CBitmap* shadow = patterned(28, 43, 96, false);
        shadow->setNoAlpha(false);
        CBitmap* button = patterned(34, 92, 255, false);
        CBitmap* lit = patterned(11, 206, 255, false);
        CBitmap* unlit = patterned(11, 206, 255, false);
        frame->setBackground(back);
        const int faderX[] = {60, 117, 167, 217, 327, 377};
        for (int i = 0; i < 6; ++i)
        {
            auto* fader = new CBenchFader(CRect(faderX[i], 129, faderX[i] + 29, 320), back, knob, shadow);
            fader->setValue(0.1f * float(i));
            frame->addView(fader);
            auto* display =
                new CTextEdit(CRect(faderX[i] - 7, 102, faderX[i] + 32, 114), nullptr, i, "-12.25 dB");
            display->setFont(kNormalFontSmaller);
            display->setFontColor(kYellowCColor);
            frame->addView(display);
            auto* label = new CTextLabel(CRect(faderX[i] - 10, 88, faderX[i] + 40, 100), "RELEASE");
            label->setTransparency(true);
            frame->addView(label);
        }
        for (int i = 0; i < 2; ++i)
        {
            // The view is 23 pixels high, so it shows only a quarter of the 92-row strip.
            auto* b = new CView(CRect(260, 241 + 51 * i, 294, 264 + 51 * i));
            b->setBackground(button);
            frame->addView(b);
        }
        const int meterX[] = {12, 36, 464, 488};
        for (int x : meterX)
        {
            auto* m = new CBenchMeter(CRect(x, 110, x + 11, 316), lit, unlit);
            m->setValue(0.6f);
            frame->addView(m);
            // Ends up as the last one added, at x = 488.
            meter = m;
        }
        // The meters and faders borrow their bitmaps: hold them before the creator's references go.
        keep = {knob, shadow, lit, unlit};
        for (CBitmap* b : keep)
            b->remember();
        for (CBitmap* b : {back, knob, shadow, button, lit, unlit})
            b->forget();
        // Drawn once here so the meters' buffers exist and their dirty flags are clear before any
        // timing starts.
        frame->draw(frame->getContext());
    }
    ~EditorFrame()
    {
        // The frame goes first, because its faders and meters still point at the bitmaps released
        // below.
        frame->forget();
        for (CBitmap* b : keep)
            b->forget();
    }
    CFrame* frame;
    CBenchMeter* meter = nullptr;
    std::vector<CBitmap*> keep;
};

void BM_FullRedraw(benchmark::State& state)
{
    EditorFrame editor;
    for (auto _ : state)
    {
        // Draws the whole view tree whatever the dirty flags say.
        editor.frame->draw(editor.frame->getContext());
        benchmark::DoNotOptimize(editor.frame->getBuffer().data());
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_MeterRedraw(benchmark::State& state)
{
    EditorFrame editor;
    float v = 0.f;
    for (auto _ : state)
    {
        // The changed value is what gives updateDirty() something to draw; a step of 0.05 moves
        // the level by about two segments.
        v = v > 0.9f ? 0.f : v + 0.05f;
        editor.meter->setValue(v);
        benchmark::DoNotOptimize(editor.frame->updateDirty());
    }
}
BENCHMARK(BM_MeterRedraw)->Unit(benchmark::kMicrosecond);

void BM_PeerFrameCopy(benchmark::State& state)
{
    CPixelBuffer a(511, 337), b(511, 337);
    for (auto _ : state)
    {
        // 511 x 337 x 4 = 688,828 bytes per pass.
        std::memcpy(b.data(), a.data(), size_t(511) * 337 * 4);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_PeerFrameCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
