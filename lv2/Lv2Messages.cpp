/*
 * Builds and recognises the atom messages that the UI and the DSP exchange. A message is an object
 * whose type id says what it means; the name message adds one string property, the state request
 * has none. All writers share one forge, which each call points at its caller's buffer, so two
 * writes on the same instance must not overlap. The readers do not touch the forge.
 */
#include "lv2/Lv2Messages.h"

#include <lv2/atom/util.h>

#include <cstring>

namespace merlow::lv2
{

CMessages::CMessages(LV2_URID_Map* urids) : map(urids)
{
    // The ids stay 0 without a map, and each read or write method tests the map before it uses
    // one.
    if (!map)
        return;
    lv2_atom_forge_init(&forge, map);
    objectType = map->map(map->handle, LV2_ATOM__Object);
    stringType = map->map(map->handle, LV2_ATOM__String);
    eventTransferType = map->map(map->handle, LV2_ATOM__eventTransfer);
    programName = map->map(map->handle, kProgramNameUri);
    stateRequest = map->map(map->handle, kStateRequestUri);
    nameKey = map->map(map->handle, kNameUri);
}

size_t CMessages::writeProgramName(void* buffer, size_t capacity, const char* name)
{
    if (!map)
        return 0;
    lv2_atom_forge_set_buffer(&forge, static_cast<uint8_t*>(buffer), capacity);
    LV2_Atom_Forge_Frame frame;
    if (!lv2_atom_forge_object(&forge, &frame, 0, programName))
        return 0;
    lv2_atom_forge_key(&forge, nameKey);
    // Cut to 23 characters; the forge adds the terminating zero itself. The result is 0 when the
    // string does not fit.
    const LV2_Atom_Forge_Ref text =
        lv2_atom_forge_string(&forge, name, static_cast<uint32_t>(strnlen(name, kNameField - 1)));
    // The forge holds a pointer to this local frame, so it is popped even after a failed string;
    // otherwise the pointer would outlive the function.
    lv2_atom_forge_pop(&forge, &frame);
    return text ? lv2_atom_total_size(static_cast<const LV2_Atom*>(buffer)) : 0;
}

size_t CMessages::writeStateRequest(void* buffer, size_t capacity)
{
    if (!map)
        return 0;
    lv2_atom_forge_set_buffer(&forge, static_cast<uint8_t*>(buffer), capacity);
    LV2_Atom_Forge_Frame frame;
    if (!lv2_atom_forge_object(&forge, &frame, 0, stateRequest))
        return 0;
    lv2_atom_forge_pop(&forge, &frame);
    return lv2_atom_total_size(static_cast<const LV2_Atom*>(buffer));
}

bool CMessages::writeNotifications(LV2_Atom_Sequence* port, const char* nameOrNull)
{
    if (!map || !port)
        return false;
    // The capacity is read here, before the sequence head is written over the same bytes and
    // replaces it with the sequence's own size.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(port), port->atom.size);
    LV2_Atom_Forge_Frame sequence;
    if (!lv2_atom_forge_sequence_head(&forge, &sequence, 0))
        return false;
    bool written = true;
    if (nameOrNull)
    {
        LV2_Atom_Forge_Frame frame;
        // An event is a time stamp followed by its atom, so the object is begun only if the stamp
        // fitted.
        written =
            lv2_atom_forge_frame_time(&forge, 0) && lv2_atom_forge_object(&forge, &frame, 0, programName);
        if (written)
        {
            lv2_atom_forge_key(&forge, nameKey);
            written = lv2_atom_forge_string(&forge, nameOrNull,
                                            static_cast<uint32_t>(strnlen(nameOrNull, kNameField - 1))) != 0;
            lv2_atom_forge_pop(&forge, &frame);
        }
    }
    // Reached with or without a name: an empty sequence is closed in the same way.
    lv2_atom_forge_pop(&forge, &sequence);
    return written;
}

bool CMessages::readProgramName(const LV2_Atom* atom, char* name) const
{
    if (!map || !atom || atom->type != objectType)
        return false;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype != programName)
        return false;
    const LV2_Atom* text = nullptr;
    // The 0 ends the list of keys to look up. If the object lacks the key, text stays null.
    lv2_atom_object_get(object, nameKey, &text, 0);
    if (!text || text->type != stringType)
        return false;
    // The string's body is its bytes and a terminating zero; a longer name is cut as the plug-in cuts it.
    const auto* bytes = static_cast<const char*>(LV2_ATOM_BODY_CONST(text));
    // A body of 5 bytes holding "Loud" and its zero gives 4. One of 40 bytes is searched for 23 at
    // most, which leaves room for the terminator. A body without a zero is bounded by its size.
    const size_t length = strnlen(bytes, text->size < kNameField ? text->size : kNameField - 1);
    std::memcpy(name, bytes, length);
    name[length] = 0;
    return true;
}

bool CMessages::isStateRequest(const LV2_Atom* atom) const
{
    // The object's type alone decides, since the request carries no properties.
    return map && atom && atom->type == objectType &&
           reinterpret_cast<const LV2_Atom_Object*>(atom)->body.otype == stateRequest;
}

} // namespace merlow::lv2
