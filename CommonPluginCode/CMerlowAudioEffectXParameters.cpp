// Parameter plumbing of the plug-in object: storing values in the current program, applying them, and the
// parameter metadata the host asks for. Any of these may run on any thread; none allocates.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "params/ParameterMapping.h"
#include "params/UnitText.h"

#include <cstring>

void CMerlowAudioEffectX::setParameter(VstInt32 index, float value)
{
    if (!validIndex(index))
        return;
    // Host automation never fights a drag in the editor.
    if (editing[index])
        return;
    setParameterValue(index, value);
}

void CMerlowAudioEffectX::setParameterValue(VstInt32 index, float value)
{
    if (!validIndex(index))
        return;
    storeAndApply(getCurrentProgram(), index, value);
}

float CMerlowAudioEffectX::storeAndApply(CMerlowProgram* program, VstInt32 index, float value)
{
    if (!(value >= 0.0f)) // also catches NaN
        value = 0.0f;
    else if (value > 1.0f)
        value = 1.0f;
    program->setValue(parameterIndexToRow(index), value);
    if (isOpen)
        applyParameter(index, value);
    notifier.parameterChanged(index);
    return value;
}

void CMerlowAudioEffectX::setParameterAutomated(VstInt32 index, float value)
{
    if (!validIndex(index))
        return;
    setParameterValue(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

float CMerlowAudioEffectX::getParameter(VstInt32 index)
{
    if (!validIndex(index))
        return 0.0f;
    return getCurrentProgram()->getValue(parameterIndexToRow(index));
}

void CMerlowAudioEffectX::beginEdit(VstInt32 index)
{
    if (validIndex(index))
        editing[index] = true;
    AudioEffectX::beginEdit(index);
}

void CMerlowAudioEffectX::endEdit(VstInt32 index)
{
    AudioEffectX::endEdit(index);
    if (validIndex(index))
        editing[index] = false;
}

// Each value goes the way of setParameterAutomated, but is stored back into the program being applied: a
// program change made meanwhile on another thread never receives this program's values.
void CMerlowAudioEffectX::applyProgram(CMerlowProgram* program)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = storeAndApply(program, i, program->getValue(parameterIndexToRow(i)));
        callHost(audioMasterAutomate, i, 0, nullptr, value);
    }
}

float CMerlowAudioEffectX::getPlainValue(VstInt32 index) const
{
    return validIndex(index) ? plainValues[index].load(std::memory_order_relaxed) : 0.0f;
}

float CMerlowAudioEffectX::normalisedToPlain(float v, float minimum, float maximum, int curve,
                                             bool widen) const
{
    return normalisedToPlainValue(v, minimum, maximum, curve, widen, switchThreshold);
}

float CMerlowAudioEffectX::widenRange(float v) const
{
    return widenRangeValue(v);
}

float CMerlowAudioEffectX::plainToNormalised(float x, float minimum, float maximum, int curve,
                                             bool shrink) const
{
    return plainToNormalisedValue(x, minimum, maximum, curve, shrink);
}

bool CMerlowAudioEffectX::canParameterBeAutomated(VstInt32 /*index*/)
{
    return true;
}

bool CMerlowAudioEffectX::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    std::memset(properties, 0, sizeof(*properties));
    if (index < 0 || index >= numHostParameters)
        return false;
    const CParameterDescriptor& d = row(index);
    std::strncpy(properties->label, d.name, kVstMaxLabelLen - 1);
    std::strncpy(properties->shortLabel, d.shortName, kVstMaxShortLabelLen - 1);
    properties->displayIndex = static_cast<int16_t>(index);
    properties->flags = kVstParameterSupportsDisplayIndex;
    if (d.isSwitch)
        properties->flags |= kVstParameterIsSwitch;
    return true;
}

// The host's text buffers are nominally 8 bytes, but hosts give far more and the names are copied whole, as
// hosts have always received them. The value texts of this family never exceed 8 characters.
void CMerlowAudioEffectX::getParameterName(VstInt32 index, char* text)
{
    *text = 0;
    if (index < 0 || index >= numHostParameters)
        return;
    std::strcpy(text, row(index).name);
}

void CMerlowAudioEffectX::getParameterLabel(VstInt32 index, char* text)
{
    *text = 0;
    if (index < 0 || index >= numHostParameters)
        return;
    std::strcpy(text, unitLabel(row(index).unit));
}

void CMerlowAudioEffectX::getParameterDisplay(VstInt32 index, char* text)
{
    *text = 0;
    if (index < 0 || index >= numHostParameters)
        return;
    float v = getParameter(index);
    if (getSpecialDisplay(index, v, text))
        return;
    const CParameterDescriptor& d = row(index);
    float plain = normalisedToPlain(v, d.minimum, d.maximum, d.curve, true);
    formatHostValue(d.unit, plain, v, text, kVstMaxParamStrLen * 4);
}
