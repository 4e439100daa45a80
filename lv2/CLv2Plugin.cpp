/*
 * Drives the limiter's plug-in object from LV2 calls. A run takes the control ports and the UI's
 * messages first, then the audio, and last writes the meters, the name message and the latency, so
 * that a changed setting already acts on the audio of the same run. The control values last
 * applied are shared by run and restore: a port that merely repeats a known value leaves the
 * program alone. The audio ports must be connected before a run with frames; the other ports may
 * stay unconnected.
 */
#include "lv2/CLv2Plugin.h"

#include "limiter/CMerlowLimiter.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace merlow::lv2
{

namespace
{
// Restore accepts program numbers 0 to 15 and refuses any other.
constexpr VstInt32 kProgramCount = 16;

// Hosts keep port values as text with fewer digits than a float has: a value that comes back within this
// of the one applied names the same setting, and leaves the program as it is.
bool sameSetting(float value, float applied)
{
    // The tolerance is absolute up to 1 and relative above it: 0.000001 for an applied 0.5, 0.0002
    // for an applied 200. An applied NaN makes the comparison false, so a port's first finite
    // value always counts as new.
    return std::fabs(value - applied) <= 1e-6f * std::max(1.0f, std::fabs(applied));
}

LV2_URID_Map* findMap(const LV2_Feature* const* features)
{
    // A null entry ends the host's array; a null array counts as an empty one.
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            return static_cast<LV2_URID_Map*>(features[i]->data);
    return nullptr;
}
} // namespace

CLv2Plugin::CLv2Plugin(int channels, double sampleRate, const LV2_Feature* const* features)
    : layout(channels), bridge(channels), spareOutput(new float[kMaxPiece]()), map(findMap(features)),
      messages(map)
{
    std::fill(std::begin(appliedControls), std::end(appliedControls),
              std::numeric_limits<float>::quiet_NaN());
    // Without a map the four ids stay 0, and save and restore return before they would use them.
    if (map)
    {
        bankKey = map->map(map->handle, kStateBankUri);
        programKey = map->map(map->handle, kStateProgramUri);
        chunkType = map->map(map->handle, LV2_ATOM__Chunk);
        intType = map->map(map->handle, LV2_ATOM__Int);
    }
    effect = std::make_unique<CMerlowLimiter>(&CLv2HostBridge::callback);
    // Attached before open, so that the bridge already knows the object when open makes calls to
    // its host.
    bridge.attach(*effect);
    effect->open();
    effect->setSampleRate(static_cast<float>(sampleRate));
    effect->setBlockSize(static_cast<VstInt32>(kMaxPiece));
    // A twentieth of a second in frames: 2400 at 48000 Hz. The lower bound of 1 covers rates below
    // 20, where the division is cut to 0.
    windowLength = std::max<uint32_t>(1, static_cast<uint32_t>(sampleRate / 20.0));
}

CLv2Plugin::~CLv2Plugin()
{
    // Closed while the bridge still exists. The members then go in reverse order of declaration,
    // so the object is also destroyed before the bridge its callback uses.
    effect->close();
}

void CLv2Plugin::connectPort(uint32_t port, void* data)
{
    // The port's description supplies the array indexes used below, so a number outside the layout
    // is dropped before it is looked up.
    if (port >= layout.count())
        return;
    const CPortInfo info = layout.port(port);
    switch (info.kind)
    {
    case EPortKind::kAudioIn:
        audioIn[info.channel] = static_cast<float*>(data);
        break;
    case EPortKind::kAudioOut:
        audioOut[info.channel] = static_cast<float*>(data);
        break;
    case EPortKind::kControl:
        controls[info.parameter] = static_cast<const float*>(data);
        break;
    case EPortKind::kEnabled:
        enabledPort = static_cast<const float*>(data);
        break;
    case EPortKind::kLatency:
        latencyPort = static_cast<float*>(data);
        break;
    case EPortKind::kMeter:
        meterPorts[info.meter] = static_cast<float*>(data);
        break;
    case EPortKind::kControlMessages:
        controlMessages = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case EPortKind::kNotifyMessages:
        notifyMessages = static_cast<LV2_Atom_Sequence*>(data);
        break;
    }
}

void CLv2Plugin::activate()
{
    effect->resume();
    // Peaks from before the activation must not show up in the new one. The applied control values
    // are kept, since the object keeps its parameters too.
    std::fill(std::begin(windowReading), std::end(windowReading), 0.0f);
    std::fill(std::begin(previousReading), std::end(previousReading), 0.0f);
    windowFrames = 0;
}

void CLv2Plugin::deactivate()
{
    effect->suspend();
}

void CLv2Plugin::applyControls()
{
    for (int p = 0; p < kControlCount; ++p)
    {
        if (!controls[p])
            continue;
        const float value = *controls[p];
        // A value that is not a number is not a setting; the previous one stays.
        if (!std::isfinite(value) || sameSetting(value, appliedControls[p]))
            continue;
        // Kept in the port's display units, as the next comparison is with a port value and not
        // with the normalised one that the object receives.
        appliedControls[p] = value;
        effect->setParameter(p, toNormalised(p, value));
    }
    // The port says enabled and the object wants bypass, so the sense turns round: 1 gives no
    // bypass, 0 gives bypass. An unconnected port means enabled. The object is told only when the
    // state changes.
    const bool bypass = enabledPort && *enabledPort < 0.5f;
    if (bypass != bypassed)
    {
        bypassed = bypass;
        effect->setBypass(bypass);
    }
}

void CLv2Plugin::run(uint32_t frames)
{
    applyControls();
    readMessages();
    processPieces(frames);
    publishMeters(frames);
    writeMessages();
    // Read after processing, so that a delay changed during this run is reported by the same run.
    if (latencyPort)
        *latencyPort = static_cast<float>(effect->getAeffect()->initialDelay);
}

void CLv2Plugin::readMessages()
{
    if (!controlMessages || !messages.available())
        return;
    // The events' frame times are not used: a message anywhere in the run takes effect before its
    // first sample. If several names arrive, the last one stays.
    LV2_ATOM_SEQUENCE_FOREACH(controlMessages, event)
    {
        char name[kNameField];
        if (messages.readProgramName(&event->body, name))
            effect->setProgramName(name);
        else if (messages.isStateRequest(&event->body))
            nameWanted = true;
    }
}

void CLv2Plugin::writeMessages()
{
    // A connected port is written on each run, with or without a name: the host hands it over
    // holding its capacity, and a sequence has to replace that.
    if (!notifyMessages)
        return;
    char name[kNameField] = {};
    if (nameWanted)
        effect->getProgramName(name);
    // A name that does not fit the host's buffer is offered again at the next run.
    if (messages.writeNotifications(notifyMessages, nameWanted ? name : nullptr))
        nameWanted = false;
}

void CLv2Plugin::processPieces(uint32_t frames)
{
    const int channels = layout.channels();
    for (uint32_t done = 0; done < frames;)
    {
        // A run of 10000 frames goes through as 4096, 4096 and 1808. A run of 0 frames skips the
        // loop, while the controls, messages and meters are still handled.
        const uint32_t piece = std::min(kMaxPiece, frames - done);
        // The object takes two channels in either layout, so mono feeds its one input to both.
        float* inputs[2] = {audioIn[0] + done, channels == 2 ? audioIn[1] + done : audioIn[0] + done};
        // The spare buffer holds kMaxPiece floats and is overwritten by each piece, which is why
        // it is not advanced by done.
        float* outputs[2] = {audioOut[0] + done, channels == 2 ? audioOut[1] + done : spareOutput.get()};
        effect->processReplacing(inputs, outputs, static_cast<VstInt32>(piece));
        done += piece;
    }
}

void CLv2Plugin::publishMeters(uint32_t frames)
{
    for (int n = 0; n < layout.meterPortCount(); ++n)
    {
        const int meter = layout.meterAt(n);
        const float reading = effect->getMeterValue(meter);
        // The port shows the stronger of this window and the one before. A peak is thus held to
        // the end of its own window and through the whole next one, then drops out when the
        // windows move on.
        windowReading[meter] = strongerReading(meter, windowReading[meter], reading);
        if (meterPorts[meter])
            *meterPorts[meter] =
                meterToPort(meter, strongerReading(meter, windowReading[meter], previousReading[meter]));
    }
    windowFrames += frames;
    // Windows end only at the end of a run. With 1024 frames at 48000 Hz the count goes 1024,
    // 2048, 3072, so a window takes three runs; a run of 2400 frames or more is a window by
    // itself.
    if (windowFrames >= windowLength)
    {
        windowFrames = 0;
        std::copy(std::begin(windowReading), std::end(windowReading), std::begin(previousReading));
        std::fill(std::begin(windowReading), std::end(windowReading), 0.0f);
    }
}

LV2_State_Status CLv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (!map)
        return LV2_STATE_ERR_NO_FEATURE;
    void* bank = nullptr;
    // False asks for the whole bank and not just the current program. The memory remains the
    // object's and is not freed here.
    const VstInt32 size = effect->getChunk(&bank, false);
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // The bank record is the VST build's chunk: big-endian words, so it travels between machines.
    LV2_State_Status status = store(handle, bankKey, bank, static_cast<size_t>(size), chunkType, flags);
    if (status != LV2_STATE_SUCCESS)
        return status;
    const int32_t program = effect->getProgram();
    return store(handle, programKey, &program, sizeof(program), intType, flags);
}

LV2_State_Status CLv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (!map)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t bankSize = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* bank = retrieve(handle, bankKey, &bankSize, &type, &flags);
    if (!bank)
        return LV2_STATE_SUCCESS; // a state without our bank (a host's own default state) keeps ours
    // The object takes the size as a signed 32-bit number, so a larger record is refused before
    // the cast below could change its value.
    if (type != chunkType || bankSize > static_cast<size_t>(std::numeric_limits<VstInt32>::max()))
        return LV2_STATE_ERR_BAD_TYPE;

    // The current number is the fallback when the state has no program record, or one of another
    // type or size.
    int32_t program = effect->getProgram();
    size_t programSize = 0;
    const void* stored = retrieve(handle, programKey, &programSize, &type, &flags);
    if (stored && type == intType && programSize == sizeof(program))
        std::memcpy(&program, stored, sizeof(program));
    // Checked before the bank is read, so that a state that is refused changes nothing.
    if (program < 0 || program >= kProgramCount)
        return LV2_STATE_ERR_UNKNOWN;

    // setChunk reads a copy; the host's data stays as it is.
    if (effect->setChunk(const_cast<void*>(bank), static_cast<VstInt32>(bankSize), false) != 1)
        return LV2_STATE_ERR_UNKNOWN;
    // The order matters: the number selects a program from the bank just read, and the control
    // values are then taken from that program.
    effect->setProgram(program);
    takeControlsFromProgram();
    nameWanted = true; // an open UI shows the restored program's name
    return LV2_STATE_SUCCESS;
}

void CLv2Plugin::takeControlsFromProgram()
{
    // If the program holds 3.0 for a control and its port still says 3.0, the next run sees the
    // same setting and does not call setParameter. A port that holds something else is applied
    // over the restored value.
    for (int p = 0; p < kControlCount; ++p)
        appliedControls[p] = toDisplay(p, effect->getParameter(p));
}

} // namespace merlow::lv2
