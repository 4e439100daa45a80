// What the UI and the DSP instance tell each other besides port values, as atom messages on the control and
// notify ports: the current program's name (which the preset bar shows and the bank record keeps, and which
// no control port carries), and the UI's request for it when it opens.
//
// The URIDs are mapped once, in the instantiation class; writing and reading a message then only copies
// bytes (no allocation, no map call), so the DSP does both in run.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>

namespace merlow::lv2
{

constexpr const char* kProgramNameUri = "urn:vela-merlow:merlow-limiter:message#ProgramName";
constexpr const char* kStateRequestUri = "urn:vela-merlow:merlow-limiter:message#StateRequest";
constexpr const char* kNameUri = "urn:vela-merlow:merlow-limiter:message#name";
// A program name's field: at most 23 characters and the terminating zero.
constexpr size_t kNameField = 24;

class CMessages
{
  public:
    // urids may be null: then there are no messages (every write gives 0, every read false).
    explicit CMessages(LV2_URID_Map* urids);

    bool available() const { return map != nullptr; }
    LV2_URID eventTransfer() const { return eventTransferType; }

    // An atom:Object message into buffer; its whole size in bytes, 0 when it does not fit.
    size_t writeProgramName(void* buffer, size_t capacity, const char* name);
    size_t writeStateRequest(void* buffer, size_t capacity);

    // Starts an event sequence in the output port's buffer (whose atom size is its capacity) and optionally
    // puts the name message at frame 0 in it; false when it does not fit. Audio thread.
    bool writeNotifications(LV2_Atom_Sequence* port, const char* nameOrNull);

    // name receives kNameField bytes, always terminated.
    bool readProgramName(const LV2_Atom* atom, char* name) const;
    bool isStateRequest(const LV2_Atom* atom) const;

  private:
    LV2_URID_Map* map;
    LV2_Atom_Forge forge{};
    LV2_URID objectType = 0, stringType = 0, eventTransferType = 0;
    LV2_URID programName = 0, stateRequest = 0, nameKey = 0;
};

} // namespace merlow::lv2
