#include "engine/CGainComputer.h"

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
    slowRise = d * 4.545454545454546 * 19.26591972;
    slowFall = -d * 0.03333333333333333 * 19.26591972;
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

void CGainComputer::setAttack(double t)
{
    attack = inverseRate / t * 19.26591972;
}

void CGainComputer::setRelease(double t, double offsetDb)
{
    release = -inverseRate / t * 19.26591972;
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
