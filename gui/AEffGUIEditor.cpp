#include "gui/AEffGUIEditor.h"

#include "gui/CFrame.h"
#include "vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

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

bool AEffGUIEditor::onKeyDown(VstKeyCode& key)
{
    return frame && frame->onKeyDown(key) == kKeyConsumed;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key)
{
    return frame && frame->onKeyUp(key) == kKeyConsumed;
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
    return effect->getAudioMaster()(effect->getAeffect(), audioMasterSizeWindow, width, height, nullptr,
                                    0.0f) != 0;
}
