// The limiter editor's traffic with the plug-in object: parameters to the controls, meter readings to the
// meters, and the modes that follow the buttons (hold times, alternate strip, the Dither Depth selector).
#include "limiter/CMerlowLimiterEditor.h"

#include "controls/CClipLight.h"
#include "controls/CFader.h"
#include "controls/CLevelMeter.h"
#include "controls/COutputMeter.h"
#include "controls/CStateButton.h"
#include "controls/CValueDisplay.h"
#include "controls/HoldTime.h"
#include "engine/EMeter.h"
#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/LimiterParameters.h"

#include <cmath>

namespace
{
// The engine's meters, per channel: the input meter shows the post-gain peak, the clip light the input peak.
struct ChannelMeters
{
    EMeter input, clip, output, recon;
};
constexpr ChannelMeters kChannelMeters[2] = {
    {kMeterPostGainL, kMeterInputL, kMeterOutputL, kMeterReconstructionL},
    {kMeterPostGainR, kMeterInputR, kMeterOutputR, kMeterReconstructionR}};
// The gain reading is in the engine's log unit: the linear gain is 2 to the power 32 times it.
constexpr float kLogUnitsPerOctave = 32.f;

// Dither Mode's middle value ("None") switches dither off.
bool ditherOff(float mode)
{
    return mode > 0.33f && mode < 0.66f;
}
} // namespace

void CMerlowLimiterEditor::setParameter(VstInt32 index, float v)
{
    if (!windowOpen || !frame)
        return;
    const float p = plugin->getPlainValue(index);
    switch (index)
    {
    case kInputGain:
    case kAttack:
    case kRelease:
    case kSoftKnee:
    case kEnhance:
    case kOutputGain:
        faders[index]->setValue(v);
        displays[index]->setValue(v);
        displays[index]->setPlainValue(p);
        break;
    case kAutoGain:
    case kSafeMode:
        buttons[index - kAutoGain]->setValue(v);
        break;
    case kMeterMode:
        buttons[index - kAutoGain]->setValue(v);
        flushMeterSource(v != 0.f);
        break;
    case kAutoComp:
        buttons[index - kAutoGain]->setValue(v);
        updateAltStrip();
        break;
    case kPeakHold:
        buttons[index - kAutoGain]->setValue(v);
        for (COutputMeter* meter : outputMeters)
            meter->setPeakHold(v > 0.5f);
        applyHoldSetting();
        break;
    case kDitherMode:
        selectors[0]->setValue(v);
        updateAltStrip();
        break;
    case kDitherType:
    {
        const int type = int(p);
        selectors[1]->setValue(float(type) * 0.25f);
        setDitherDepthShown(type != 0);
        break;
    }
    case kDitherDepth:
        selectors[2]->setValue(float(int(p)) * 0.1f);
        break;
    default:
        break;
    }
}

void CMerlowLimiterEditor::flushMeterSource(bool recon)
{
    // The newly chosen source has been collecting peaks unread; they are not what the meter should show.
    // A window opened for a picture shows what waits: the peaks of the end of the render.
    if (openForPicture)
        return;
    const int channels = channelLayout == 2 ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch)
        plugin->getMeterValue(recon ? kChannelMeters[ch].recon : kChannelMeters[ch].output);
}

void CMerlowLimiterEditor::updateAltStrip()
{
    const bool alternate =
        buttons[kAutoComp - kAutoGain]->getValue() > 0.5f && !ditherOff(selectors[0]->getValue());
    for (COutputMeter* meter : outputMeters)
        meter->setAltStrip(alternate);
}

void CMerlowLimiterEditor::setDitherDepthShown(bool shown)
{
    if (shown && !ditherDepthShown)
        attachControl(selectors[2]);
    else if (!shown && ditherDepthShown)
        detachControl(selectors[2]);
    ditherDepthShown = shown;
    frame->invalidRect(selectors[2]->getViewSize());
    selectors[1]->invalid();
    selectors[2]->invalid();
}

void CMerlowLimiterEditor::setReconControlsHidden(bool hidden)
{
    reconControlsShown = !hidden;
    if (!windowOpen || !frame)
        return;
    for (CStateButton* button : {buttons[kMeterMode - kAutoGain], buttons[kAutoComp - kAutoGain]})
    {
        if (hidden)
            detachControl(button);
        else
            attachControl(button);
    }
}

void CMerlowLimiterEditor::applyHoldSetting()
{
    if (!windowOpen || !frame)
        return;
    const bool peakHold = buttons[kPeakHold - kAutoGain]->getValue() != 0.f;
    for (CClipLight* light : clipLights)
        light->setHoldIndex(peakHold ? hold::kForever : settings.overMode);
    for (COutputMeter* meter : outputMeters)
        meter->setHoldIndex(settings.overMode);
}

void CMerlowLimiterEditor::layoutChanged(int channels)
{
    clipLights[0]->relayout();
    const bool stereo = channels == 2;
    outputMeters[0]->linkPartner(stereo ? outputMeters[1] : nullptr);
    outputMeters[1]->linkPartner(stereo ? outputMeters[0] : nullptr);
}

void CMerlowLimiterEditor::idle()
{
    CMerlowEditor::idle();
    if (windowOpen && ready)
        updateMeters();
}

void CMerlowLimiterEditor::updateMeters()
{
    if (!windowOpen || !frame)
        return;
    const bool recon = plugin->getParameter(kMeterMode) == 1.0f;
    if (!isMeterUpdateDue())
        return;
    const float decay = meterDecayFactor();
    const int channels = channelLayout == 2 ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch)
    {
        const ChannelMeters& m = kChannelMeters[ch];
        inputMeters[ch]->setDecayFactor(decay);
        outputMeters[ch]->setDecayFactor(decay);
        inputMeters[ch]->setValue(plugin->getMeterValue(m.input));
        clipLights[ch]->updateOver(plugin->getMeterValue(m.clip) != 0.f);
        // The over light always follows the output samples, whichever source the bar shows.
        bool over = false;
        float level = plugin->getMeterValue(m.output, &over);
        if (recon)
            level = plugin->getMeterValue(m.recon);
        outputMeters[ch]->setLevelAndOver(level, over);
    }
    reductionMeter->setDecayFactor(decay);
    reductionMeter->setValue(std::exp2(kLogUnitsPerOctave * plugin->getMeterValue(kMeterGainMinimum)));
}
