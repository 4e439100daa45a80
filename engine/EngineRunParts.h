#pragma once

// The buffers of a run on its way through the chain (EngineRuns.h), and the stages at the chain's ends that
// need nothing of the recursions: peaks, the reconstruction estimate and Auto Comp gains, the bypass switch
// and the host's buffers. For EngineRuns.h only.

#include "engine/CLimiterEngine.h"
#include "engine/LogUnitRuns.h"

#include <cstring>

#define ENGINE_RUNS_INLINE __attribute__((always_inline)) inline

struct EngineRunParts
{
    using Engine = CLimiterEngine;
    static constexpr int kRun = Engine::kRunLength;

    // One run on its way through the chain. Glossary of the buffers:
    //   x         input admitted, DC-blocked (input peaks), gained (post-gain peaks, levels), look-ahead
    //             output a, times the linear gain (enhance-envelope input), enhance-delayed d, shaped and
    //             output-scaled (estimate, over delay)
    //   gainIn    smoothed input gain of each frame; scale the smoothed output gain x 8
    //   level     peak levels, then overs (gain computer input); estimates with Auto Comp
    //   gain      gain values G, then linear gains; Auto Comp gains
    //   envelope  4 x the larger magnitude entering the enhance stage, then the capped envelope l
    //   tail      dither input, interleaved by frame, dithered in place
    //   y         the run's output
    template <int Channels, class TSample> struct Run
    {
        const TSample* in[Channels];
        int n;
        Engine::Snapshot s;
        Engine::RunMeters m;
        alignas(32) double x[Channels][kRun];
        alignas(32) double gainIn[kRun];
        alignas(32) double scale[kRun];
        alignas(32) double level[kRun];
        alignas(32) double gain[kRun];
        alignas(32) double envelope[kRun];
        alignas(32) double tail[Channels * kRun];
        alignas(32) double y[Channels][kRun];
    };

    static ENGINE_RUNS_INLINE double larger(double a, double b) { return a > b ? a : b; }

    // Four lanes for the reductions, which the compiler does not vectorise by itself (it may not reorder a
    // maximum of doubles; for the finite values here the order does not matter).
    typedef double Lanes __attribute__((vector_size(32)));
    typedef unsigned long long Bits __attribute__((vector_size(32)));

    // The largest magnitude of a run, or the smallest value (at most 0: the gain minimum of a run).
    template <bool Magnitude> static ENGINE_RUNS_INLINE double extremeOf(const double* x, int n)
    {
        Lanes m = {};
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            Lanes v;
            std::memcpy(&v, x + i, sizeof v);
            if constexpr (Magnitude)
            {
                Bits b;
                std::memcpy(&b, &v, sizeof b);
                b &= 0x7FFFFFFFFFFFFFFFull;
                std::memcpy(&v, &b, sizeof v);
                m = v > m ? v : m;
            }
            else
                m = v < m ? v : m;
        }
        double e = 0.0;
        for (int j = 0; j < 4; ++j)
            e = Magnitude ? larger(m[j], e) : (m[j] < e ? m[j] : e);
        for (; i < n; ++i)
            e = Magnitude ? larger(std::fabs(x[i]), e) : (x[i] < e ? x[i] : e);
        return e;
    }
    static ENGINE_RUNS_INLINE double largestMagnitude(const double* x, int n)
    {
        return extremeOf<true>(x, n);
    }

    // Reconstruction estimates of the shaped run, their peaks, and with Auto Comp its gains, in three passes
    // of which only the middle one has state. between() runs work of other runs right after that middle
    // pass, so that its recursion has other work beside its latency (at the end, without Auto Comp).
    template <int Channels, class TSample, class Between>
    static ENGINE_RUNS_INLINE void estimate(Engine& e, Run<Channels, TSample>& r, Between& between)
    {
        const int n = r.n;
        if constexpr (Channels == 2)
        {
            double estimateL[kRun], estimateR[kRun];
            CReconstructionEstimator::estimateRunStereo(e.reconstructionL, e.reconstructionR, r.x[0], r.x[1],
                                                        estimateL, estimateR, n);
            r.m.peak[kMeterReconstructionL] = largestMagnitude(estimateL, n);
            r.m.peak[kMeterReconstructionR] = largestMagnitude(estimateR, n);
            for (int i = 0; i < n; ++i)
                r.level[i] = larger(estimateL[i], estimateR[i]);
        }
        else
        {
            e.reconstructionL.estimateRun(r.x[0], r.level, n);
            r.m.peak[kMeterReconstructionL] = largestMagnitude(r.level, n);
        }
        if (r.s.autoComp)
        {
            LogUnitRuns::levelsOf(r.level, r.gain, n, 2.0, CAutoComp::kLevelOffset); // CAutoComp::levelOf
            for (int i = 0; i < n; ++i)
                r.gain[i] = e.autoCompGain.stepLevel(r.gain[i]);
            between();
            LogUnitRuns::limitedGainsOf(r.gain, r.gain, n); // CAutoComp::gainOf
        }
        else
            between();
    }

    // Bypass output: the input one latency earlier, exactly. The fade toward bypass waits until the bypass
    // delay holds a whole latency of input; the fade toward processing can start at once, the chain having
    // run all along. The weights of the two paths are never negative and sum to 1, so no output sample
    // exceeds the larger of the two paths' samples. Meters follow the state asked for, with the output peaks
    // taken on what is output. Settled bypass is a few passes that run in vector lanes; the fade goes sample
    // by sample.
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void switchRun(Engine& e, Run<Channels, TSample>& r, bool bypass)
    {
        const int n = r.n;
        double b[Channels][kRun];
        double inPeak[Channels];
        for (int c = 0; c < Channels; ++c)
        {
            for (int i = 0; i < n; ++i)
                b[c][i] = Engine::admitBypassed(r.in[c][i]);
            inPeak[c] = largestMagnitude(b[c], n);
        }
        if constexpr (Channels == 2)
            e.bypassDelay.processRun(b[0], b[1], n);
        else
            e.bypassDelay.processRun(b[0], n);
        if (bypass && e.fadePosition == 1.0)
        {
            for (int c = 0; c < Channels; ++c)
                std::memcpy(r.y[c], b[c], sizeof(double) * static_cast<unsigned>(n));
        }
        else
        {
            double t[kRun];
            e.fadePositions(t, n, bypass);
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < n; ++i)
                    r.y[c][i] = Engine::mix(r.y[c][i], b[c][i], t[i]);
        }
        double outPeak[Channels];
        for (int c = 0; c < Channels; ++c)
            outPeak[c] = largestMagnitude(r.y[c], n);
        if (bypass)
        {
            Engine::RunMeters bypassed; // x 0.125 is exact, so the post-gain peak is the input peak scaled
            for (int c = 0; c < Channels; ++c)
            {
                bypassed.peak[kMeterInputL + c] = inPeak[c];
                bypassed.peak[kMeterPostGainL + c] = inPeak[c] * 0.125;
                bypassed.peak[kMeterOutputL + c] = outPeak[c];
            }
            e.publishBypassed(bypassed);
        }
        else
        {
            for (int c = 0; c < Channels; ++c)
                r.m.peak[kMeterOutputL + c] = outPeak[c];
            e.publish(r.m);
        }
    }

    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void write(Engine& e, const Run<Channels, TSample>& r, TSample* const* out,
                                         int written, bool replacing, bool bypass, bool blockLoop)
    {
        const int n = r.n;
        for (int c = 0; c < Channels; ++c)
        {
            TSample* to = out[c] + written;
            if (replacing)
                for (int i = 0; i < n; ++i)
                    to[i] = static_cast<TSample>(r.y[c][i]);
            else
                for (int i = 0; i < n; ++i)
                    to[i] += static_cast<TSample>(r.y[c][i]);
        }
        if (blockLoop)
        {
            if (!bypass)
                for (int i = 0; i < n; ++i)
                {
                    if constexpr (Channels == 2)
                        e.afterStereoSample();
                    else
                        e.afterMonoSample();
                }
            e.outputLeft = r.y[0][n - 1];
            if constexpr (Channels == 2)
                e.outputRight = r.y[1][n - 1];
        }
    }
};
