// The bypass path of the engine and the crossfade between it and the processed signal.
#include "engine/CLimiterEngine.h"

#include "engine/RunPeaks.h"

#include <cstring>

using RunPeaks::largestMagnitude;

void CLimiterEngine::fadePositions(double* t, int n, bool bypass)
{
    const int length = bypassDelay.getLength();
    for (int i = 0; i < n; ++i)
    {
        if (bypassFill >= length)
            stepFade(bypass);
        else
            ++bypassFill;
        t[i] = fadePosition;
    }
    if (!bypass && fadePosition == 0.0)
        bypassFill = 0; // back to settled processing: the bypass delay goes idle and its content stale
}

// Bypass output: the input one latency earlier, exactly. The fade toward bypass waits until the bypass delay
// holds a whole latency of input; the fade toward processing can start at once, the chain having run all
// along. The weights of the two paths are never negative and sum to 1, so no output sample exceeds the larger
// of the two paths' samples. Meters follow the state asked for, with the output peaks taken on what is
// output. Settled bypass is a few passes that run in vector lanes; the fade goes sample by sample.
template <class TSample>
void CLimiterEngine::switchRunStereo(const TSample* inL, const TSample* inR, double* outL, double* outR,
                                     int n, bool bypass, RunMeters& m)
{
    double bL[kRunLength], bR[kRunLength];
    for (int i = 0; i < n; ++i)
    {
        bL[i] = admitBypassed(inL[i]);
        bR[i] = admitBypassed(inR[i]);
    }
    const double inPeakL = largestMagnitude(bL, n), inPeakR = largestMagnitude(bR, n);
    bypassDelay.processRun(bL, bR, n);
    if (bypass && fadePosition == 1.0)
    {
        std::memcpy(outL, bL, sizeof(double) * static_cast<unsigned>(n));
        std::memcpy(outR, bR, sizeof(double) * static_cast<unsigned>(n));
    }
    else
    {
        double t[kRunLength];
        fadePositions(t, n, bypass);
        for (int i = 0; i < n; ++i)
        {
            outL[i] = mix(outL[i], bL[i], t[i]);
            outR[i] = mix(outR[i], bR[i], t[i]);
        }
    }
    const double outPeakL = largestMagnitude(outL, n), outPeakR = largestMagnitude(outR, n);
    if (bypass)
    {
        RunMeters bypassed; // x 0.125 is exact, so the post-gain peak is the input peak scaled
        bypassed.peak[kMeterInputL] = inPeakL;
        bypassed.peak[kMeterInputR] = inPeakR;
        bypassed.peak[kMeterPostGainL] = inPeakL * 0.125;
        bypassed.peak[kMeterPostGainR] = inPeakR * 0.125;
        bypassed.peak[kMeterOutputL] = outPeakL;
        bypassed.peak[kMeterOutputR] = outPeakR;
        publishBypassed(bypassed);
    }
    else
    {
        m.peak[kMeterOutputL] = outPeakL;
        m.peak[kMeterOutputR] = outPeakR;
        publish(m);
    }
}

// The same for one channel; the right meters stay at zero.
template <class TSample>
void CLimiterEngine::switchRunMono(const TSample* in, double* out, int n, bool bypass, RunMeters& m)
{
    double b[kRunLength];
    for (int i = 0; i < n; ++i)
        b[i] = admitBypassed(in[i]);
    const double inPeak = largestMagnitude(b, n);
    bypassDelay.processRun(b, n);
    if (bypass && fadePosition == 1.0)
    {
        std::memcpy(out, b, sizeof(double) * static_cast<unsigned>(n));
    }
    else
    {
        double t[kRunLength];
        fadePositions(t, n, bypass);
        for (int i = 0; i < n; ++i)
            out[i] = mix(out[i], b[i], t[i]);
    }
    const double outPeak = largestMagnitude(out, n);
    if (bypass)
    {
        RunMeters bypassed;
        bypassed.peak[kMeterInputL] = inPeak;
        bypassed.peak[kMeterPostGainL] = inPeak * 0.125;
        bypassed.peak[kMeterOutputL] = outPeak;
        publishBypassed(bypassed);
    }
    else
    {
        m.peak[kMeterOutputL] = outPeak;
        publish(m);
    }
}

template void CLimiterEngine::switchRunStereo<float>(const float*, const float*, double*, double*, int, bool,
                                                     RunMeters&);
template void CLimiterEngine::switchRunStereo<double>(const double*, const double*, double*, double*, int,
                                                      bool, RunMeters&);
template void CLimiterEngine::switchRunMono<float>(const float*, double*, int, bool, RunMeters&);
template void CLimiterEngine::switchRunMono<double>(const double*, double*, int, bool, RunMeters&);
