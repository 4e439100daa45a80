// What the meters cost the user-interface thread: one update of all nine meters (new readings and their
// redraw), against the peer of redrawing the whole window, and an idle call while no audio comes.
// Target: a meter update of all nine meters within 0.2 ms.
#include "controls/CClipLight.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
VstIntPtr VSTCALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A started plug-in with its editor open headless; settings and presets in a temporary folder.
struct OpenEditor
{
    OpenEditor()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "merlow-bench-XXXXXX").string();
        if (mkdtemp(folder.data()))
        {
            setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        }
        plugin = new CMerlowLimiter(&hostCallback);
        effect = plugin->getAeffect();
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.f);
        effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.f);
        editor = static_cast<CMerlowLimiterEditor*>(plugin->getEditor());
        effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.f);
        editor->getFrame()->updateDirty();
    }
    ~OpenEditor()
    {
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.f);
    }

    CMerlowLimiter* plugin;
    AEffect* effect;
    CMerlowLimiterEditor* editor;
};

void BM_MeterUpdateAllNine(benchmark::State& state)
{
    OpenEditor open;
    CMerlowLimiterEditor* e = open.editor;
    float level = 0.9f;
    bool over = false;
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
        benchmark::DoNotOptimize(e->getFrame()->updateDirty());
    }
}
BENCHMARK(BM_MeterUpdateAllNine)->Unit(benchmark::kMicrosecond);

// The peer: the whole window drawn once.
void BM_FullWindowRedraw(benchmark::State& state)
{
    OpenEditor open;
    CFrame* frame = open.editor->getFrame();
    for (auto _ : state)
    {
        frame->invalid();
        benchmark::DoNotOptimize(frame->updateDirty());
    }
}
BENCHMARK(BM_FullWindowRedraw)->Unit(benchmark::kMicrosecond);

// An idle call with no new audio and no forced update due: nothing is read or drawn.
void BM_IdleWithoutAudio(benchmark::State& state)
{
    OpenEditor open;
    open.editor->idle();
    for (auto _ : state)
        open.effect->dispatcher(open.effect, effEditIdle, 0, 0, nullptr, 0.f);
}
BENCHMARK(BM_IdleWithoutAudio)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
