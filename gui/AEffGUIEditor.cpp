/*
 * Stands between the host's editor calls and the kit frame, which a derived editor supplies. Idle,
 * key, wheel and rendering calls go through the frame pointer, and while it is null they do
 * nothing or return false, so they may arrive before open or after close. Edit gestures and window
 * resizing go the other way, out to the plug-in object and the host, and need no frame.
 */
#include "gui/AEffGUIEditor.h"

#include "gui/CFrame.h"
#include "vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* aEffect) : AEffEditor(aEffect) {}

// Covers an editor deleted without close. After close the pointer is already null, so the frame is
// not released twice.
AEffGUIEditor::~AEffGUIEditor()
{
    if (frame)
    {
        frame->forget();
        frame = nullptr;
    }
}

bool AEffGUIEditor::getRect(ERect** r)
{
    if (!r)
        return false;
    *r = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent)
{
    // Builds no frame: a derived open has to set one, or later input and drawing calls find
    // nothing to act on.
    systemWindow = parent;
    opened = true;
    return true;
}

void AEffGUIEditor::close()
{
    if (frame)
    {
        frame->forget();
        frame = nullptr;
    }
    systemWindow = nullptr;
    opened = false;
}

void AEffGUIEditor::idle()
{
    if (frame)
        frame->idle();
}

CKeyCode AEffGUIEditor::kitKey(const VstKeyCode& key)
{
    CKeyCode kit;
    kit.character = key.character;
    switch (key.virt)
    {
    case VKEY_BACK:
        kit.virt = CVirtualKey::kBack;
        break;
    case VKEY_TAB:
        kit.virt = CVirtualKey::kTab;
        break;
    case VKEY_RETURN:
        kit.virt = CVirtualKey::kReturn;
        break;
    case VKEY_ENTER:
        kit.virt = CVirtualKey::kEnter;
        break;
    case VKEY_ESCAPE:
        kit.virt = CVirtualKey::kEscape;
        break;
    case VKEY_HOME:
        kit.virt = CVirtualKey::kHome;
        break;
    case VKEY_END:
        kit.virt = CVirtualKey::kEnd;
        break;
    case VKEY_LEFT:
        kit.virt = CVirtualKey::kLeft;
        break;
    case VKEY_UP:
        kit.virt = CVirtualKey::kUp;
        break;
    case VKEY_RIGHT:
        kit.virt = CVirtualKey::kRight;
        break;
    case VKEY_DOWN:
        kit.virt = CVirtualKey::kDown;
        break;
    case VKEY_DELETE:
        kit.virt = CVirtualKey::kDelete;
        break;
    default:
        break;
    }
    // Each host flag is translated by itself, so combinations survive: shift with control gives
    // kShift | kControl.
    kit.modifiers =
        ((key.modifier & MODIFIER_SHIFT) ? kShift : 0) | ((key.modifier & MODIFIER_ALTERNATE) ? kAlt : 0) |
        ((key.modifier & MODIFIER_COMMAND) ? kApple : 0) | ((key.modifier & MODIFIER_CONTROL) ? kControl : 0);
    return kit;
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key)
{
    // The frame gets a converted copy, so the host's record stays unchanged. Any result other than
    // kKeyConsumed reports the key as unused.
    CKeyCode kit = kitKey(key);
    return frame && frame->onKeyDown(kit) == kKeyConsumed;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key)
{
    CKeyCode kit = kitKey(key);
    return frame && frame->onKeyUp(kit) == kKeyConsumed;
}

bool AEffGUIEditor::onWheel(float distance)
{
    return frame && frame->onMouseWheel(distance);
}

void AEffGUIEditor::setParameter(VstInt32, float) {}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    beginEditOnEffect(index);
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    endEditOnEffect(index);
}

void AEffGUIEditor::doIdleStuff()
{
    if (frame)
        frame->doIdleStuff();
}

bool AEffGUIEditor::renderToPng(const char* path)
{
    return frame && frame->renderToPng(path);
}

bool AEffGUIEditor::sizeHostWindow(int width, int height)
{
    if (!effect || !effect->getAudioMaster())
        return false;
    // The callback's index argument carries the width and its value argument the height; any
    // nonzero answer counts as success.
    return effect->getAudioMaster()(effect->getAeffect(), audioMasterSizeWindow, width, height, nullptr,
                                    0.0f) != 0;
}
