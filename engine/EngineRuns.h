#pragma once

// The limiter chain over whole runs of frames, for CLimiterEngine.cpp only.
//
// Each run of at most kRunLength frames goes through the chain in passes. Most passes have no dependency from
// one sample to the next and run in vector lanes: substitution of bad input, meter peaks, gains applied, ring
// copies, levels and linear gains, window maxima and the knee, the enhance curve. What is left are short
// recursions, each bound by the latency of its own chain of dependent steps: the DC blockers and gain
// smoothing, the slow and main envelopes, the enhance envelope, the dither's error feedback, the Auto Comp
// envelope. The envelope recursions of two runs share one loop, skewed: the enhance envelope (and, without
// the estimate, the dither) of one run beside the gain computer's envelopes of the next, so their latencies
// overlap instead of adding up. The dither can join them without the estimate because the over delay is
// longer than a run: a run's dither input left the enhance stage in earlier runs.
//
// Stages of run r, in the order a block runs them (r + 1 is the next run):
//   input(r + 1)     substitution, DC blockers and gain smoothing, peaks, input gain, look-ahead delay,
//                    levels, window maxima and knee: the overs
//   envelopes        gain computer of r + 1 beside enhance envelope (and dither) of r
//   output(r)        enhance curve and output gain, over delay (estimate, Auto Comp, dither), output peaks,
//                    bypass and crossfade, meters, host buffers
//   gains(r + 1)     gain minimum, linear gains applied, enhance-envelope inputs, enhance delay
// The input stage's passes after its recursions and the gains run inside output(r), after its over-delay
// write or right after the Auto Comp recursion, beside whose latency they then execute.
// Every quantity goes through the same operations in the same order as sample-by-sample processing, so the
// results are those of the plain chain bit for bit; only when each step happens changes.
//
// The whole block is compiled for AVX-512, AVX2 and the baseline (every stage is inlined into each), and
// CpuDispatch picks one.

#include "engine/CpuDispatch.h"
#include "engine/EngineRunParts.h"
#include "engine/LogUnitRuns.h"

#include <cstring>

struct EngineRuns : EngineRunParts
{
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void begin(Engine& e, Run<Channels, TSample>& r, const TSample* const* in,
                                         int offset, int n, bool bypass)
    {
        r.s = e.loadSnapshot();
        if (e.startPending)
            e.startSettled(r.s, bypass);
        r.n = n;
        for (int c = 0; c < Channels; ++c)
            r.in[c] = in[c] + offset;
        r.m = Engine::RunMeters{};
    }

    // Substitution of bad input and exact zeros (the guard alternates from guardAtStart: runs start on even
    // frames, being kRunLength long).
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void admit(Run<Channels, TSample>& r, double guardAtStart)
    {
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < r.n; ++i)
                r.x[c][i] = Engine::admit(r.in[c][i], (i & 1) ? -guardAtStart : guardAtStart);
    }

    // The recursions of the input stage, DC blockers (in place on x) and the smoothing of both gains, as one
    // recursion s += ((a - s) + b) x k in four lanes: DC states left and right (a the sample, b 0, k the
    // blocker's coefficient), then the smoothed input and output gains (a the target, b the guard, k the
    // smoothing coefficient). Adding 0 changes nothing, so each lane gives what its own formula gives.
    template <int Channels> class FrontRun
    {
        static constexpr int kGainIn = Channels, kGainOut = Channels + 1;

      public:
        template <class TSample>
        FrontRun(const Engine& e, Run<Channels, TSample>& r, double guardAtStart)
            : gainIn(r.gainIn), scale(r.scale)
        {
            for (int c = 0; c < Channels; ++c)
                x[c] = r.x[c];
            s[0] = e.dcStateL;
            if constexpr (Channels == 2)
                s[1] = e.dcStateR;
            s[kGainIn] = e.inputGain;
            s[kGainOut] = e.outputGain;
            target[kGainIn] = r.s.inputTarget;
            target[kGainOut] = r.s.outputTarget;
            guards[0][kGainIn] = guards[0][kGainOut] = guardAtStart;
            guards[1][kGainIn] = guards[1][kGainOut] = -guardAtStart;
            for (int c = 0; c < Channels; ++c)
                k[c] = e.dcCoefficient;
            k[kGainIn] = k[kGainOut] = e.smoothingCoefficient;
        }
        // Frames from 0 on, in order.
        ENGINE_RUNS_INLINE void step(int i)
        {
            Lanes a = target;
            for (int c = 0; c < Channels; ++c)
                a[c] = x[c][i];
            const Lanes before = s;
            s += ((a - s) + guards[i & 1]) * k;
            const Lanes blocked = a - s;
            for (int c = 0; c < Channels; ++c)
                x[c][i] = blocked[c];
            gainIn[i] = before[kGainIn];
            scale[i] = before[kGainOut] * 8.0;
        }
        void commit(Engine& e) const
        {
            e.dcStateL = s[0];
            if constexpr (Channels == 2)
                e.dcStateR = s[1];
            e.inputGain = s[kGainIn];
            e.outputGain = s[kGainOut];
        }

      private:
        double* x[Channels];
        double* gainIn;
        double* scale;
        Lanes s = {};
        Lanes target = {};
        Lanes guards[2] = {}; // for even and odd frames; 0 in the DC lanes
        Lanes k = {};
    };

    // The rest of the input stage, after its recursions: peaks, input gain, levels, look-ahead delay and the
    // gain computer's overs.
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void inputPasses(Engine& e, Run<Channels, TSample>& r)
    {
        const int n = r.n;
        for (int c = 0; c < Channels; ++c)
        {
            r.m.peak[kMeterInputL + c] = largestMagnitude(r.x[c], n);
            for (int i = 0; i < n; ++i)
                r.x[c][i] *= r.gainIn[i];
            r.m.peak[kMeterPostGainL + c] = largestMagnitude(r.x[c], n);
        }
        if constexpr (Channels == 2)
        {
            for (int i = 0; i < n; ++i)
                r.level[i] = larger(std::fabs(r.x[0][i]), std::fabs(r.x[1][i]));
            e.lookAhead.processRun(r.x[0], r.x[1], n);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                r.level[i] = std::fabs(r.x[0][i]);
            e.lookAhead.processRun(r.x[0], n);
        }
        LogUnitRuns::levelsOf(r.level, r.level, n, 1.0, 0.0); // CGainComputer::levelOf
        e.gainComputer.oversOf(r.level, n, r.s.gain);
    }

    // The recursions of three runs side by side: the input stage's of one run, the gain computer's envelopes
    // of the run before it, the enhance envelope and the dither of the run before that. Each stage works on
    // its own run's buffers; one that is left out is never committed.
    template <int Channels> struct Stages
    {
        FrontRun<Channels> front;
        CGainComputer::EnvelopeRun gain;
        const double* over;
        double* gainValue;
        CEnhanceShaper::EnvelopeRun enhance;
        double* envelope; // inputs, replaced by the envelope values
        CDither::Run<Channels> dither;
        double* tail;
    };

    // Frames [begin, end) of the stages asked for, with their states copied into locals for the loop.
    template <int Channels, bool kFront, bool kGain, bool kEnhance, bool kDither>
    static ENGINE_RUNS_INLINE void serial(Stages<Channels>& stages, int begin, int end)
    {
        if (begin >= end)
            return;
        FrontRun<Channels> front = stages.front;
        CGainComputer::EnvelopeRun gain = stages.gain;
        CEnhanceShaper::EnvelopeRun enhance = stages.enhance;
        CDither::Run<Channels> dither = stages.dither;
        const double* over = stages.over;
        double* gainValue = stages.gainValue;
        double* envelope = stages.envelope;
        double* tail = stages.tail;
        for (int i = begin; i < end; ++i)
        {
            if constexpr (kFront)
                front.step(i);
            if constexpr (kGain)
                gainValue[i] = gain.step(over[i + 1]);
            if constexpr (kEnhance)
                envelope[i] = enhance.step(envelope[i]);
            if constexpr (kDither)
                dither.step(tail + Channels * i, tail + Channels * i);
        }
        if constexpr (kFront)
            stages.front = front;
        if constexpr (kGain)
            stages.gain = gain;
        if constexpr (kEnhance)
            stages.enhance = enhance;
        if constexpr (kDither)
            stages.dither = dither;
    }

    // Frames [begin, end) of the stages in mask (1 input recursions, 2 gain computer, 4 enhance envelope),
    // with the dither beside the enhance envelope when asked for.
    template <int Channels>
    static ENGINE_RUNS_INLINE void segment(Stages<Channels>& v, int mask, bool dither, int begin, int end)
    {
        switch (mask | (dither ? 8 : 0))
        {
        case 1:
            return serial<Channels, true, false, false, false>(v, begin, end);
        case 2:
            return serial<Channels, false, true, false, false>(v, begin, end);
        case 3:
            return serial<Channels, true, true, false, false>(v, begin, end);
        case 4:
            return serial<Channels, false, false, true, false>(v, begin, end);
        case 5:
            return serial<Channels, true, false, true, false>(v, begin, end);
        case 6:
            return serial<Channels, false, true, true, false>(v, begin, end);
        case 7:
            return serial<Channels, true, true, true, false>(v, begin, end);
        case 12:
            return serial<Channels, false, false, true, true>(v, begin, end);
        case 13:
            return serial<Channels, true, false, true, true>(v, begin, end);
        case 14:
            return serial<Channels, false, true, true, true>(v, begin, end);
        case 15:
            return serial<Channels, true, true, true, true>(v, begin, end);
        default:
            return;
        }
    }

    // The stages of one step of a block: the input recursions of front, the gain computer of gain, the
    // enhance envelope (and with dither beside it the dither) of enhance; any may be missing. The loop runs
    // in segments over which the same stages are active: the runs may differ in length (the last of a block
    // may be short), and the gain computer's loop is one frame shorter than its run (EnvelopeRun).
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void serialStep(Engine& e, Run<Channels, TSample>* front,
                                              Run<Channels, TSample>* gain, Run<Channels, TSample>* enhance,
                                              double guard)
    {
        Run<Channels, TSample>& any = enhance ? *enhance : (gain ? *gain : *front);
        Run<Channels, TSample>& g = gain ? *gain : any;
        Run<Channels, TSample>& h = enhance ? *enhance : any;
        Stages<Channels> v{{e, front ? *front : any, guard},
                           {e.gainComputer, g.s.gain},
                           g.level,
                           g.gain,
                           {e.enhance, h.s.curve},
                           h.envelope,
                           {e.dither, h.s.dither},
                           h.tail};
        const bool dither = enhance && enhance->s.ditherOn && !enhance->s.reconstruct;
        const int ends[3] = {front ? front->n : 0, gain ? gain->n - 1 : 0, enhance ? enhance->n : 0};
        if (gain)
            v.gain.start(gain->level[0]);
        for (int begin = 0;;)
        {
            int end = kRun + 1, mask = 0;
            for (int k = 0; k < 3; ++k)
                end = ends[k] > begin && ends[k] < end ? ends[k] : end;
            if (end > kRun)
                break;
            for (int k = 0; k < 3; ++k)
                mask |= ends[k] >= end ? 1 << k : 0;
            segment(v, mask, dither, begin, end);
            begin = end;
        }
        if (front)
            v.front.commit(e);
        if (gain)
        {
            gain->gain[gain->n - 1] = v.gain.finish();
            v.gain.commit();
        }
        if (enhance)
            v.enhance.commit();
        if (dither)
            finishDither(v.dither, *enhance);
    }

    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void gains(Engine& e, Run<Channels, TSample>& r)
    {
        const int n = r.n;
        r.m.gainMinimum = extremeOf<false>(r.gain, n);

        LogUnitRuns::limitedGainsOf(r.gain, r.gain, n); // CGainComputer::gainFor
        for (int c = 0; c < Channels; ++c)
            for (int j = 0; j < n; ++j)
                r.x[c][j] *= r.gain[j];
        if constexpr (Channels == 2)
        {
            for (int j = 0; j < n; ++j)
                r.envelope[j] = 4.0 * larger(std::fabs(r.x[0][j]), std::fabs(r.x[1][j]));
            e.enhanceDelay.processRun(r.x[0], r.x[1], n);
        }
        else
        {
            for (int j = 0; j < n; ++j)
                r.envelope[j] = 4.0 * std::fabs(r.x[0][j]);
            e.enhanceDelay.processRun(r.x[0], n);
        }
    }

    // Without the estimate: the run's over-delay output, which earlier runs wrote, to the output (and with
    // dither to the tail).
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void peekOverDelay(Engine& e, Run<Channels, TSample>& r)
    {
        const int n = r.n;
        e.overDelay.peekRun(r.y[0], Channels == 2 ? r.y[Channels - 1] : nullptr, n);
        if (r.s.ditherOn)
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < n; ++i)
                    r.tail[Channels * i + c] = r.y[c][i];
    }

    // The dither of a run's tail alone (after the estimate).
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void ditherTail(Engine& e, Run<Channels, TSample>& r)
    {
        Stages<Channels> v{{e, r, 0.0}, {e.gainComputer, r.s.gain}, nullptr, nullptr, {e.enhance, r.s.curve},
                           nullptr,     {e.dither, r.s.dither},     r.tail};
        serial<Channels, false, false, false, true>(v, 0, r.n);
        finishDither(v.dither, r);
    }

    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void finishDither(CDither::Run<Channels>& d, Run<Channels, TSample>& r)
    {
        d.commit();
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < r.n; ++i)
                r.y[c][i] = r.tail[Channels * i + c];
    }

    template <int Channels, class TSample, class Between>
    static ENGINE_RUNS_INLINE void output(Engine& e, Run<Channels, TSample>& r, bool bypass,
                                          Between&& between)
    {
        const int n = r.n;
        const CEnhanceShaper::Curve& curve = r.s.curve;
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < n; ++i)
                r.x[c][i] = CEnhanceShaper::shape(r.x[c][i], r.envelope[i], curve) * r.scale[i];

        if (!r.s.reconstruct)
        {
            e.overDelay.writeRun(r.x[0], Channels == 2 ? r.x[Channels - 1] : nullptr, n);
            between();
        }
        else
        {
            estimate(e, r, between);
            if constexpr (Channels == 2)
                e.overDelay.processRun(r.x[0], r.x[1], n);
            else
                e.overDelay.processRun(r.x[0], n);
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < n; ++i)
                    r.y[c][i] = r.s.autoComp ? r.x[c][i] * r.gain[i] : r.x[c][i];
            if (r.s.ditherOn)
            {
                for (int c = 0; c < Channels; ++c)
                    for (int i = 0; i < n; ++i)
                        r.tail[Channels * i + c] = r.y[c][i];
                ditherTail(e, r);
            }
        }
        for (int c = 0; c < Channels; ++c)
            r.m.peak[kMeterOutputL + c] = largestMagnitude(r.y[c], n);

        // Settled processing takes only this test; the bypass delay stays idle.
        if (bypass || e.bypassFill != 0)
            switchRun(e, r, bypass);
        else
            e.publish(r.m);
    }

    // The next run of a block of count frames from frame started: its snapshot and its admitted input.
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void open(Engine& e, Run<Channels, TSample>& r, const TSample* const* in,
                                        int& started, int count, bool bypass, double guard)
    {
        const int n = count - started < kRun ? count - started : kRun;
        begin(e, r, in, started, n, bypass);
        admit(r, guard);
        started += n;
    }

    // A block of count frames (any number, at least 1), in runs that move through the stages three at a
    // time. blockLoop: called as a block loop (the guard flips with the frame count, the hooks run, the
    // output slots take the last frame); otherwise a single per-sample call, which writes only its outputs.
    template <int Channels, class TSample>
    static ENGINE_RUNS_INLINE void process(Engine& e, const TSample* const* in, TSample* const* out,
                                           int count, bool replacing, bool bypass, bool blockLoop)
    {
        Run<Channels, TSample> slots[3];
        const double guard = e.denormalGuard;
        const int runs = (count + kRun - 1) / kRun;
        int started = 0;

        // Before the first run's enhance stage: the input stage of runs 0 and 1, the gain computer of run 0.
        open(e, slots[0], in, started, count, bypass, guard);
        serialStep<Channels, TSample>(e, &slots[0], nullptr, nullptr, guard);
        inputPasses(e, slots[0]);
        if (runs > 1)
            open(e, slots[1], in, started, count, bypass, guard);
        serialStep<Channels, TSample>(e, runs > 1 ? &slots[1] : nullptr, &slots[0], nullptr, guard);
        if (runs > 1)
            inputPasses(e, slots[1]);
        gains(e, slots[0]);

        for (int r = 0, written = 0; r < runs; ++r)
        {
            Run<Channels, TSample>& current = slots[r % 3];
            Run<Channels, TSample>* second = r + 1 < runs ? &slots[(r + 1) % 3] : nullptr;
            Run<Channels, TSample>* third = r + 2 < runs ? &slots[(r + 2) % 3] : nullptr;
            if (!current.s.reconstruct)
                peekOverDelay(e, current);
            if (third)
                open(e, *third, in, started, count, bypass, guard);
            serialStep<Channels, TSample>(e, third, second, &current, guard);
            // The rest of the next runs' input and gain stages beside the output stage's recursions (always
            // inlined: a body of its own would not take the variant's instruction set).
            output(e, current, bypass,
                   [&]() __attribute__((always_inline))
                   {
                       if (third)
                           inputPasses(e, *third);
                       if (second)
                           gains(e, *second);
                   });
            write(e, current, out, written, replacing, bypass, blockLoop);
            written += current.n;
        }
        if (blockLoop && (count & 1))
            e.denormalGuard = -guard;
    }

    template <int Channels, class TSample>
    __attribute__((target("avx512f,avx512vl,avx512dq"))) static void processAvx512(
        Engine& e, const TSample* const* in, TSample* const* out, int count, bool replacing, bool bypass,
        bool blockLoop)
    {
        process<Channels>(e, in, out, count, replacing, bypass, blockLoop);
    }

    template <int Channels, class TSample>
    __attribute__((target("avx2"))) static void processAvx2(Engine& e, const TSample* const* in,
                                                            TSample* const* out, int count, bool replacing,
                                                            bool bypass, bool blockLoop)
    {
        process<Channels>(e, in, out, count, replacing, bypass, blockLoop);
    }

    template <int Channels, class TSample>
    static void processBaseline(Engine& e, const TSample* const* in, TSample* const* out, int count,
                                bool replacing, bool bypass, bool blockLoop)
    {
        process<Channels>(e, in, out, count, replacing, bypass, blockLoop);
    }

    template <int Channels, class TSample>
    static void dispatch(Engine& e, const TSample* const* in, TSample* const* out, int count, bool replacing,
                         bool bypass, bool blockLoop)
    {
        if (count <= 0)
            return;
        if (CpuDispatch::useAvx512())
            processAvx512<Channels>(e, in, out, count, replacing, bypass, blockLoop);
        else if (CpuDispatch::useAvx2())
            processAvx2<Channels>(e, in, out, count, replacing, bypass, blockLoop);
        else
            processBaseline<Channels>(e, in, out, count, replacing, bypass, blockLoop);
    }
};

#undef ENGINE_RUNS_INLINE
