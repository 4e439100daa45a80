// The share of one core that an open, untouched editor takes on the X server: the host calls effEditIdle
// every 20 ms (50 Hz) for a fixed count of ticks of a stand-in clock, with the transport stopped (no audio:
// only the slow forced meter updates) or playing (a host block of audio between idle calls, so the meters
// move and redraw every 40 ms). The time taken is this process's CPU time inside the idle calls, and once at
// the end until the server has everything; the audio itself is not counted. cpu_share is that time per 20 ms
// of the clock; with MERLOW_BENCH_XSERVER_PID set (bench/editor/run-x11.sh does), xserver_share is the
// server's CPU time over the same ticks (read from /proc, in clock ticks: coarse, hence the long run).
// Target: an open idle editor within 0.5 % of a core.
#include "EditorBenchSupport.h"

#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace
{

constexpr uint32_t kIdlePeriodMs = 20;
constexpr int kTicks = 3000; // a minute of the stand-in clock
// Host blocks of 512 frames at 48 kHz between two idle calls, on average (960 frames per 20 ms).
constexpr double kBlocksPerTick = 48000.0 * kIdlePeriodMs / 1000.0 / 512.0;

uint32_t fakeNow = 1000;
uint32_t fakeTick()
{
    return fakeNow;
}

double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_OpenIdleEditor(benchmark::State& state)
{
    const bool playing = state.range(0) != 0;
    platform::setTickSource(&fakeTick);
    {
        COpenEditor open(EWindow::x11);
        if (!open.failure().empty())
        {
            platform::setTickSource(nullptr);
            return state.SkipWithError(open.failure().c_str());
        }
        const char* server = std::getenv("MERLOW_BENCH_XSERVER_PID");
        const long serverPid = server ? std::atol(server) : 0;
        const double serverStart = serverPid ? processCpuSeconds(serverPid) : 0.0;
        double blocksDue = 0.0;
        double total = 0.0;
        for (auto _ : state)
        {
            fakeNow += kIdlePeriodMs;
            if (playing)
                for (blocksDue += kBlocksPerTick; blocksDue >= 1.0; blocksDue -= 1.0)
                    open.processBlock();
            const double start = processCpu();
            open.effect->dispatcher(open.effect, effEditIdle, 0, 0, nullptr, 0.f);
            const double spent = processCpu() - start;
            total += spent;
            state.SetIterationTime(spent);
        }
        // Once, not per tick: a host does not wait for the server, and a round trip each tick would cost
        // both processes more than the idle editor does. The server's share covers everything sent.
        const double start = processCpu();
        open.waitForServer();
        total += processCpu() - start;
        const double clockSeconds = double(state.iterations()) * kIdlePeriodMs / 1000.0;
        state.counters["cpu_share_pct"] = 100.0 * total / clockSeconds;
        if (serverPid)
            state.counters["xserver_share_pct"] =
                100.0 * (processCpuSeconds(serverPid) - serverStart) / clockSeconds;
    }
    platform::setTickSource(nullptr);
}
BENCHMARK(BM_OpenIdleEditor)
    ->ArgName("playing")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTicks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
