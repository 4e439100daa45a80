#include "engine/CGainComputer.h"

#include "engine/LogUnits.h"

CGainComputer::CGainComputer()
{
    setSampleRate(44100.0);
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
    slowEnvelope.clear();
    mainEnvelope.clear();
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

double CGainComputer::overFor(double d) const
{
    const double a = kneeHalfWidth;
    if (d - a >= 0.0)
        return d;
    const double e = (d + a) * 0.5;
    if (e < 0.0)
        return 0.0;
    return (e + e * d * kneeScale) * 0.5;
}

double CGainComputer::computeGain(double peak, double& gainValue)
{
    const double level = LogUnits::levelOf(peak > 1e-8 ? peak : 1e-8);

    double window = level;
    for (double h : history)
        window = h > window ? h : window;
    history[4] = history[3];
    history[3] = history[2];
    history[2] = history[1];
    history[1] = history[0];
    history[0] = level;

    const double over = overFor(window + kThresholdOffset);

    const double slow = slowEnvelope.stepOnePoleProportional(over + slowOffset, slowRise, slowFall, kEnvelopeBias);
    double target = over > 0.0 ? over : 0.0;
    if (autoGain)
        target = over > slow ? over : slow;
    const double main = mainEnvelope.stepOnePoleProportional(target, attack, release, kEnvelopeBias);

    gainValue = -main;
    const double gain = LogUnits::gainOf(gainValue);
    return gain < 1.0 ? gain : 1.0;
}
