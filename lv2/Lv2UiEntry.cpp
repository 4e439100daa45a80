// The UI library's entry point: the descriptor of the editor's X11 UI and the C functions a host calls, each
// of which keeps any exception from reaching the host.
#include "lv2/CLv2Ui.h"
#include "lv2/Lv2Ports.h"

#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
using merlow::lv2::CLv2Ui;

// The handle given to the host is the CLv2Ui itself, which the other callbacks cast back and
// cleanup deletes. A constructor that throws ends in a null handle, which tells the host that
// there is no UI, and *widget stays unwritten.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    try
    {
        auto* ui = new CLv2Ui(pluginUri, bundlePath, write, controller, features);
        *widget = ui->widget();
        return ui;
    }
    catch (...)
    {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle)
{
    try
    {
        delete static_cast<CLv2Ui*>(handle);
    }
    catch (...)
    {
    }
}

// An exception costs only this one port event; the UI stays usable for the next.
void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    try
    {
        static_cast<CLv2Ui*>(handle)->portEvent(port, size, format, buffer);
    }
    catch (...)
    {
    }
}

int idle(LV2UI_Handle handle)
{
    try
    {
        return static_cast<CLv2Ui*>(handle)->idle();
    }
    catch (...)
    {
        // Nonzero means the UI has closed, so a host stops calling idle after a failure.
        return 1;
    }
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri)
{
    // Compared by content, since the host's URI string has its own address.
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {merlow::lv2::kUiUri, instantiate, cleanup, portEvent, extensionData};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get null.
    return index == 0 ? &kDescriptor : nullptr;
}
