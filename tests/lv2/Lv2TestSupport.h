// A small in-process LV2 host for the DSP instance class: a URID map, the port buffers of one instance, and
// the state interface's store and retrieve over a map of keys.
#pragma once

#include "lv2/CLv2Plugin.h"
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <cstring>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lv2Test
{
using namespace merlow::lv2;

// Numbers URIs in the order they are first seen, starting at 1, because LV2 keeps 0 for "no URID";
// a URI seen before gets its old number back. The map handle, the feature and the feature list all
// hold pointers into the object itself, so it has to stay at one address while a plug-in uses
// them.
class CUridMap
{
  public:
    CUridMap()
    {
        map.handle = this;
        map.map = [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
        {
            auto& known = static_cast<CUridMap*>(handle)->ids;
            auto found = known.find(uri);
            if (found != known.end())
                return found->second;
            // The size is read before the insertion: the first URI finds an empty map and gets 0 +
            // 1 = 1, the second gets 2.
            const LV2_URID id = static_cast<LV2_URID>(known.size() + 1);
            known.emplace(uri, id);
            return id;
        };
        feature = {LV2_URID__map, &map};
    }
    const LV2_Feature* const* features() { return list; }
    LV2_URID_Map* urids() { return &map; }
    LV2_URID id(const std::string& uri) { return map.map(this, uri.c_str()); }

  private:
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{};
    LV2_Feature feature{};
    const LV2_Feature* list[2] = {&feature, nullptr};
};

// The properties of one saved state.
struct CSavedState
{
    struct CValue
    {
        std::vector<uint8_t> bytes;
        uint32_t type = 0;
        uint32_t flags = 0;
    };
    std::map<uint32_t, CValue> values;

    // Copies the bytes, because the plug-in's pointer need only last for the call. Storing a key
    // again replaces its value, type and flags.
    static LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t flags)
    {
        auto* self = static_cast<CSavedState*>(handle);
        const auto* bytes = static_cast<const uint8_t*>(value);
        self->values[key] = {std::vector<uint8_t>(bytes, bytes + size), type, flags};
        return LV2_STATE_SUCCESS;
    }
    // Returns a pointer into the stored copy, good until the key is stored again or the state is
    // destroyed. An unknown key gives null and leaves size, type and flags untouched.
    static const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags)
    {
        auto* self = static_cast<CSavedState*>(handle);
        auto found = self->values.find(key);
        if (found == self->values.end())
            return nullptr;
        *size = found->second.bytes.size();
        *type = found->second.type;
        *flags = found->second.flags;
        return found->second.bytes.data();
    }
};

// One instance with every port connected to a buffer of its own.
class CInstance
{
  public:
    static constexpr uint32_t kCapacity = 8192;

    // Takes at most two channels, as there are two input and two output buffers. The message ports
    // stay unconnected until connectMessages.
    CInstance(int channels, double rate, const LV2_Feature* const* features)
        : layout(channels), values(layout.count(), 0.0f), plugin(channels, rate, features)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            input[ch].assign(kCapacity, 0.0f);
            output[ch].assign(kCapacity, 0.0f);
            plugin.connectPort(layout.audioIn(ch), input[ch].data());
            plugin.connectPort(layout.audioOut(ch), output[ch].data());
        }
        // The ports point straight into values, so the vector must not be resized from here on.
        // Latency and meter ports start at 0.
        for (uint32_t i = 0; i < layout.count(); ++i)
        {
            const CPortInfo info = layout.port(i);
            if (info.kind == EPortKind::kControl)
                values[i] = displayDefault(info.parameter);
            if (info.kind == EPortKind::kEnabled)
                values[i] = 1.0f;
            if (info.kind == EPortKind::kControl || info.kind == EPortKind::kEnabled ||
                info.kind == EPortKind::kLatency || info.kind == EPortKind::kMeter)
                plugin.connectPort(i, &values[i]);
        }
    }

    // The message ports, with sequences as a host hands them over; map is the host's.
    void connectMessages(LV2_URID_Map* map)
    {
        urids = map;
        // Both type numbers must be known before clearMessages, which writes them into the buffer
        // headers.
        sequenceType = map->map(map->handle, LV2_ATOM__Sequence);
        chunkType = map->map(map->handle, LV2_ATOM__Chunk);
        plugin.connectPort(layout.controlMessages(), toPlugin);
        plugin.connectPort(layout.notifyMessages(), fromPlugin);
        clearMessages();
    }

    // Before each run, as a host does: no messages in, the output port offering its whole buffer.
    void clearMessages()
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(toPlugin);
        in->atom.type = sequenceType;
        // A size of just the body header means a sequence without events; send grows it from
        // there.
        in->atom.size = sizeof(LV2_Atom_Sequence_Body);
        in->body = {0, 0};
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(fromPlugin);
        out->atom.type = chunkType;
        // The size is the room after the atom header, 1024 - 8 = 1016 bytes. The Chunk type lets
        // notifiedNames tell an untouched buffer from one in which a sequence was written.
        out->atom.size = sizeof(fromPlugin) - sizeof(LV2_Atom);
    }
    void send(const LV2_Atom* message)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, urids);
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(toPlugin);
        LV2_Atom_Event* event = lv2_atom_sequence_end(&in->body, in->atom.size);
        event->time.frames = 0;
        std::memcpy(&event->body, message, lv2_atom_total_size(message));
        // The size grows by the event header and the padded body, so that the next event starts on
        // an 8-byte boundary. A message with a 5-byte body adds 16 + 8 = 24, which takes an empty
        // sequence from 8 to 32.
        in->atom.size += static_cast<uint32_t>(sizeof(LV2_Atom_Event) + lv2_atom_pad_size(message->size));
    }
    // The names the plug-in told the UI in the last run.
    std::vector<std::string> notifiedNames(CMessages& messages) const
    {
        std::vector<std::string> names;
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*>(fromPlugin);
        if (out->atom.type != sequenceType)
            return names;
        LV2_ATOM_SEQUENCE_FOREACH(out, event)
        {
            char name[kNameField];
            if (messages.readProgramName(&event->body, name))
                names.emplace_back(name);
        }
        return names;
    }

    // Gives a reference into the connected buffer, so a value assigned here is what the port holds
    // at the next run.
    float& control(int parameter) { return values[layout.control(parameter)]; }
    float& enabled() { return values[layout.enabled()]; }
    float latency() const { return values[layout.latency()]; }
    float meter(int meter) const { return values[static_cast<size_t>(layout.meterPort(meter))]; }

    CPortLayout layout;
    std::vector<float> values;
    std::vector<float> input[2], output[2];
    // Declared after the buffers, so it is destroyed before the memory its ports point to.
    CLv2Plugin plugin;
    // LV2 atoms need 64-bit alignment, and both buffers are accessed as atom sequences.
    alignas(8) uint8_t toPlugin[1024] = {};
    alignas(8) uint8_t fromPlugin[1024] = {};
    LV2_URID_Map* urids = nullptr;
    LV2_URID sequenceType = 0, chunkType = 0;
};

} // namespace Lv2Test
