// The host the plug-in object sees when an LV2 wrapper drives it: the wrapper stands in for a VST host and
// answers the object's few questions (version, identity, which pins are connected) and forwards what the
// object tells its host (automation, gesture brackets, a window size) to the wrapper's own hooks.
//
// The object reaches its bridge through the user field of its AEffect record, set by attach before anything
// but the constructor's identity questions is asked. The callback runs on whatever thread the object calls
// from; it never allocates, and the hooks it forwards to must not either when that is the audio thread.
#pragma once

#include "vst/VstAbi.h"

class AudioEffect;

namespace merlow::lv2
{

class CLv2HostBridge
{
  public:
    explicit CLv2HostBridge(int channels) : channelCount(channels == 1 ? 1 : 2) {}
    virtual ~CLv2HostBridge() = default;
    CLv2HostBridge(const CLv2HostBridge&) = delete;
    CLv2HostBridge& operator=(const CLv2HostBridge&) = delete;

    // The callback to construct the plug-in object with.
    static VstIntPtr VSTCALL callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* ptr, float opt);
    // Makes effect report to this bridge. Before the object is opened.
    void attach(AudioEffect& effect);

    // The channels the wrapper connects: pins from this number on read as not connected, so the object makes
    // its one-channel engine for the mono plug-in.
    int channels() const { return channelCount; }

  protected:
    // The object set a parameter itself (the editor, a preset file): index and normalised value.
    virtual void automate(int /*index*/, float /*value*/) {}
    virtual void beginEdit(int /*index*/) {}
    virtual void endEdit(int /*index*/) {}
    // The editor asks for a window of width x height pixels; true when the wrapper gave it.
    virtual bool sizeWindow(int /*width*/, int /*height*/) { return false; }

  private:
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    int channelCount;
};

} // namespace merlow::lv2
