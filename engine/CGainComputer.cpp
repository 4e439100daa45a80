#include "engine/CGainComputer.h"

namespace
{
// The envelopes' time unit: a time in milliseconds times this and 0.001 is the span the coefficients take.
constexpr double kTimeScale = 19.26591972;
} // namespace

CGainComputer::CGainComputer()
{
    setSampleRate(44100.0);
    reset();
}

void CGainComputer::setSampleRate(double sampleRate)
{
    const double d = 1.0 / sampleRate;
    inverseRate = d;
    mainEnvelope.setAccelerationStep(50.0 * d);
    slowEnvelope.setAccelerationStep(0.5 * d);
    slowRise = d * 4.545454545454546 * kTimeScale;
    slowFall = -d * 0.03333333333333333 * kTimeScale;
}

void CGainComputer::reset()
{
    const double silence = levelOf(0.0);
    for (double& level : history)
        level = silence;
    mainEnvelope.clear();
    startOnSilence(loadSettings());
}

void CGainComputer::startOnSilence(const Settings& settings)
{
    // Silence puts the window at the level floor, far below the threshold (an over of 0 at any knee), so the
    // slow envelope settles at the release offset below zero. From 0 the first overs would build the Auto
    // Gain base from a higher start than after any stretch of silence.
    const double silentOver = overFor(levelOf(0.0) + kThresholdOffset, settings);
    slowEnvelope.start(silentOver + settings.slowOffset);
}

void CGainComputer::setAttack(double ms)
{
    const double t = ms * kTimeScale * 0.001;
    attack = inverseRate / t * kTimeScale;
}

void CGainComputer::setRelease(double ms, double offsetDb)
{
    const double t = ms * kTimeScale * 0.001;
    release = -inverseRate / t * kTimeScale;
    slowOffset = offsetDb * -0.00519051;
}

void CGainComputer::setSoftKnee(double kneeDb)
{
    double a = kneeDb * 0.005190513;
    if (!(a > 1e-9))
        a = 1e-9;
    double slope = (1.0 / a) * 1.52587890625e-05;
    if (slope > 0.9999999)
        slope = 0.9999999;
    kneeHalfWidth = a;
    kneeScale = 65536.0 * slope;
}
