// What the editor costs the user-interface thread, in its own window: one update of all nine meters (new
// readings and their redraw), the whole window redrawn (the peer of a meter update), an idle call while
// no audio comes, and a new instance opening its editor. Each runs headless (drawing only) and on the X
// server, where the time runs until the server has the pixels (the dirty areas sent through shared memory
// where the server offers it, else with XPutImage, then a round trip), which is what a user waits for.
// Targets, transfer included: a meter update within 0.2 ms, a full redraw within 2 ms (wall time).
#include "EditorBenchSupport.h"

#include "controls/CClipLight.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "gui/CFrame.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

EWindow where(const benchmark::State& state)
{
    return state.range(0) ? EWindow::x11 : EWindow::headless;
}

void BM_MeterUpdateAllNine(benchmark::State& state)
{
    COpenEditor open(where(state));
    if (!open.failure().empty())
        return state.SkipWithError(open.failure().c_str());
    CMerlowLimiterEditor* e = open.editor;
    float level = 0.9f;
    bool over = false;
    long pixels = 0;
    for (auto _ : state)
    {
        // Alternating readings, so every meter's picture changes each time.
        level = level > 0.5f ? 0.2f : 0.9f;
        over = !over;
        for (int ch = 0; ch < 2; ++ch)
        {
            e->getInputMeter(ch)->setValue(level);
            e->getClipLight(ch)->updateOver(over);
            e->getOutputMeter(ch)->setLevelAndOver(level * 0.3f, over);
        }
        e->getReductionMeter()->setValue(level);
        e->getFrame()->updateDirty();
        open.waitForServer();
        pixels = 0;
        for (const CRect& r : e->getFrame()->getPresentedAreas())
            pixels += long(r.width()) * r.height();
    }
    // What one update hands to the window system: the areas of the redrawn meters, and how many.
    state.counters["sent_pixels"] = double(pixels);
    state.counters["sent_areas"] = double(e->getFrame()->getPresentedAreas().size());
}
BENCHMARK(BM_MeterUpdateAllNine)->ArgName("x11")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The peer: the whole window drawn and sent once.
void BM_FullWindowRedraw(benchmark::State& state)
{
    COpenEditor open(where(state));
    if (!open.failure().empty())
        return state.SkipWithError(open.failure().c_str());
    CFrame* frame = open.editor->getFrame();
    for (auto _ : state)
    {
        frame->invalid();
        benchmark::DoNotOptimize(frame->updateDirty());
        open.waitForServer();
    }
}
BENCHMARK(BM_FullWindowRedraw)->ArgName("x11")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An idle call with no new audio and no forced update due: nothing is read or drawn (on the X server the
// window still looks for input).
void BM_IdleWithoutAudio(benchmark::State& state)
{
    COpenEditor open(where(state));
    if (!open.failure().empty())
        return state.SkipWithError(open.failure().c_str());
    open.editor->idle();
    for (auto _ : state)
        open.effect->dispatcher(open.effect, effEditIdle, 0, 0, nullptr, 0.f);
}
BENCHMARK(BM_IdleWithoutAudio)->ArgName("x11")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new instance opening its editor and drawing it for the first time, headless: the bitmaps are decoded
// then, unless another instance of the process holds them already (shared:1), when they are shared.
void BM_NewInstanceOpensItsEditor(benchmark::State& state)
{
    std::unique_ptr<COpenEditor> holder;
    if (state.range(0))
        holder = std::make_unique<COpenEditor>(EWindow::headless);
    for (auto _ : state)
    {
        COpenEditor open(EWindow::headless);
        benchmark::DoNotOptimize(open.editor);
    }
}
BENCHMARK(BM_NewInstanceOpensItsEditor)->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
