// One instance of the LV2 plug-in (stereo or mono): the limiter's plug-in object, driven as a VST host
// drives it, behind the LV2 ports. Parameters arrive on the control ports in display units and go into the
// current program through setParameter; lv2:enabled is the object's bypass (the engine's crossfaded one);
// the meters leave through output ports; the state interface saves and restores the bank record and the
// current program number. The message ports carry the current program's name to and from the UI
// (Lv2Messages.h).
//
// Threads (the LV2 threading classes): the constructor, activate, deactivate, the destructor and the state
// interface in the instantiation class; connectPort and run in the audio class. run never allocates, locks
// or calls the system.
#pragma once

#include "lv2/CLv2HostBridge.h"
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>

class CMerlowLimiter;

namespace merlow::lv2
{

class CLv2Plugin
{
  public:
    // The longest run the object is handed at once; longer runs are processed in pieces of this size.
    static constexpr uint32_t kMaxPiece = 4096;

    // channels: 1 or 2. features may be null; without urid:map the state interface reports a missing
    // feature. Throws when the plug-in object cannot be made.
    CLv2Plugin(int channels, double sampleRate, const LV2_Feature* const* features);
    ~CLv2Plugin();
    CLv2Plugin(const CLv2Plugin&) = delete;
    CLv2Plugin& operator=(const CLv2Plugin&) = delete;

    void connectPort(uint32_t port, void* data);
    void activate();
    void run(uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  private:
    void applyControls();
    // The UI's messages: a program name it gave the current program, or its request for the name.
    void readMessages();
    // The name for the UI when it asked or a restore changed it; otherwise an empty sequence.
    void writeMessages();
    void processPieces(uint32_t frames);
    void publishMeters(uint32_t frames);
    // After a restore: the control values that name the restored program, so that the same values coming
    // back from the host's ports change nothing.
    void takeControlsFromProgram();

    CPortLayout layout;
    CLv2HostBridge bridge;
    std::unique_ptr<CMerlowLimiter> effect;

    float* audioIn[2] = {};
    float* audioOut[2] = {};
    const float* controls[kControlCount] = {};
    const float* enabledPort = nullptr;
    float* latencyPort = nullptr;
    float* meterPorts[kMeterCount] = {};
    const LV2_Atom_Sequence* controlMessages = nullptr;
    LV2_Atom_Sequence* notifyMessages = nullptr;

    // The value last taken from each control port (NaN: none yet, so the first run takes every one).
    float appliedControls[kControlCount];
    bool bypassed = false;
    // The mono plug-in object still writes a second output when it is silent; it goes here.
    std::unique_ptr<float[]> spareOutput;

    // Meter readings are held over two windows of about 50 ms, so that a host reading the ports at its own
    // pace (typically 25 to 30 times a second) sees every peak at least once.
    float windowReading[kMeterCount] = {};
    float previousReading[kMeterCount] = {};
    uint32_t windowFrames = 0;
    uint32_t windowLength = 2400;

    LV2_URID_Map* map;
    CMessages messages;
    bool nameWanted = false;
    LV2_URID bankKey = 0;
    LV2_URID programKey = 0;
    LV2_URID chunkType = 0;
    LV2_URID intType = 0;
};

} // namespace merlow::lv2
