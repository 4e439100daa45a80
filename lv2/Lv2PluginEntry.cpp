// The DSP library's entry point: the descriptors of the stereo and the mono plug-in and the C functions a
// host calls, each of which keeps any exception from reaching the host (an instance that cannot be made is
// none; a failed call does nothing).
#include "lv2/CLv2Plugin.h"
#include "lv2/Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

namespace
{
using merlow::lv2::CLv2Plugin;

// The handle is the pointer that instantiateWith returned, so the cast only restores its type.
CLv2Plugin* self(LV2_Handle instance)
{
    return static_cast<CLv2Plugin*>(instance);
}

LV2_Handle instantiateWith(int channels, double rate, const LV2_Feature* const* features)
{
    try
    {
        // If the constructor throws, new releases the memory itself before the handler returns
        // null.
        return new CLv2Plugin(channels, rate, features);
    }
    catch (...)
    {
        return nullptr;
    }
}

// The bundle path is ignored, and the channel count is all that differs from the mono version.
LV2_Handle instantiateStereo(const LV2_Descriptor*, double rate, const char*,
                             const LV2_Feature* const* features)
{
    return instantiateWith(2, rate, features);
}

LV2_Handle instantiateMono(const LV2_Descriptor*, double rate, const char*,
                           const LV2_Feature* const* features)
{
    return instantiateWith(1, rate, features);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    // Only the pointer is kept; the data behind it is read or written during run, so a port
    // connected anew takes effect at the next one.
    self(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance)
{
    try
    {
        self(instance)->activate();
    }
    catch (...)
    {
    }
}

void run(LV2_Handle instance, uint32_t frames)
{
    try
    {
        // An exception ends the run at that step: the steps after it, such as the meters and the
        // latency, are left out for this run.
        self(instance)->run(frames);
    }
    catch (...)
    {
    }
}

void deactivate(LV2_Handle instance)
{
    try
    {
        self(instance)->deactivate();
    }
    catch (...)
    {
    }
}

void cleanup(LV2_Handle instance)
{
    try
    {
        // The destructor closes the plug-in object; the host must not use the handle afterwards.
        delete self(instance);
    }
    catch (...)
    {
    }
}

// The flags and features of the call are not used: the URID map is the one given at instantiation.
LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*)
{
    try
    {
        return self(instance)->save(store, handle);
    }
    catch (...)
    {
        // Unlike the calls above, this one has a result, so the host learns of the failure.
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*)
{
    try
    {
        return self(instance)->restore(retrieve, handle);
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

const LV2_State_Interface kStateInterface = {save, restore};

const void* extensionData(const char* uri)
{
    // The interface is a constant with static storage, so the host may keep the pointer while the
    // library is loaded. Any other URI gives null, which means not supported.
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

// Both entries share everything but the instantiate function; the instance itself remembers its
// channel count.
const LV2_Descriptor kDescriptors[] = {
    {merlow::lv2::kPluginUriStereo, instantiateStereo, connectPort, activate, run, deactivate, cleanup,
     extensionData},
    {merlow::lv2::kPluginUriMono, instantiateMono, connectPort, activate, run, deactivate, cleanup,
     extensionData},
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get null: here 0 is stereo, 1 is mono and 2 ends the list.
    // The limit follows the array's size, so a new entry needs no change here.
    return index < sizeof(kDescriptors) / sizeof(kDescriptors[0]) ? &kDescriptors[index] : nullptr;
}
