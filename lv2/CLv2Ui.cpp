/*
 * Opens the limiter's editor in the host's window and relays changes between it and the ports.
 * Port events go into the model, from which the editor draws; edits return through the overridden
 * bridge calls and leave through the host's write function. Control writes and touches pass only
 * while forwarding is set, from the end of the constructor to the start of the destructor. Program
 * names have no such call: idle compares the model's name with the last one shown, so the host has
 * to keep calling it.
 */
#include "lv2/CLv2Ui.h"

#include "CommonPluginCode/CPresetFolder.h"
#include "vst/AEffEditor.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace merlow::lv2
{

namespace
{
// The editor runs on a nominal rate and block size: its meter fall is set by the rate of processing calls,
// which here is the rate of the host's port events, well above 20 a second.
constexpr float kModelSampleRate = 48000.0f;
constexpr VstInt32 kModelBlockSize = 512;

const void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    return nullptr;
}

int channelsOf(const char* pluginUri)
{
    // Any URI other than the mono one, a null one included, is taken as stereo.
    return pluginUri && std::strcmp(pluginUri, kPluginUriMono) == 0 ? 1 : 2;
}

// Room for one message: an object with a name of at most 23 characters.
constexpr size_t kMessageCapacity = 128;
} // namespace

// Our window inside the host's: the host embeds and sizes it, the editor opens its own window inside it.
struct CLv2Ui::CWindow
{
    Display* display = nullptr;
    Window window = 0;

    CWindow(Window parent, int width, int height)
    {
        // A connection of our own, so that closing it in the destructor ends nothing that belongs
        // to the host or the editor.
        display = XOpenDisplay(nullptr);
        if (!display)
            throw std::runtime_error("no X display");
        window = XCreateSimpleWindow(display, parent, 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
        XMapWindow(display, window);
        // Waits until the server has handled the requests. The host and the editor get only the
        // window's id and use it over other connections, where it might otherwise not exist yet.
        XSync(display, False);
    }
    ~CWindow()
    {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void setSize(int width, int height)
    {
        XResizeWindow(display, window, unsigned(width), unsigned(height));
        // Nothing here reads events from this connection, so without a flush the request could
        // wait in Xlib's buffer.
        XFlush(display);
    }
};

CLv2Ui::CLv2Ui(const char* pluginUri, const char* bundlePath, LV2UI_Write_Function writeFunction,
               LV2UI_Controller hostController, const LV2_Feature* const* features)
    : CLv2HostBridge(channelsOf(pluginUri)), layout(channelsOf(pluginUri)), write(writeFunction),
      controller(hostController),
      messages(static_cast<LV2_URID_Map*>(const_cast<void*>(findFeature(features, LV2_URID__map))))
{
    // The feature's data is the window id itself, carried in a pointer; it is converted and never
    // dereferenced.
    const auto parent = reinterpret_cast<uintptr_t>(findFeature(features, LV2_UI__parent));
    if (!parent)
        throw std::runtime_error("no parent window");
    // Both features are optional. A null pointer here turns the matching calls off later on.
    resize = static_cast<LV2UI_Resize*>(const_cast<void*>(findFeature(features, LV2_UI__resize)));
    touch = static_cast<LV2UI_Touch*>(const_cast<void*>(findFeature(features, LV2_UI__touch)));
    // Relaxed order is enough, as each meter value stands alone and announces no other data.
    for (auto& field : meterFields)
        field.store(0.0, std::memory_order_relaxed);

    // The bundle carries the factory presets that the preset bar gives a new presets folder.
    const std::filesystem::path factory = std::filesystem::path(bundlePath ? bundlePath : "") / "presets";
    if (std::filesystem::is_directory(factory))
        CPresetFolder::setFactoryFolder(factory.string().c_str());

    model = std::make_unique<CLv2UiModel>(&CLv2HostBridge::callback, meterFields);
    // The callback is a static function, so the model has to be attached before open for its calls
    // to reach this object.
    attach(*model);
    model->open();
    model->setSampleRate(kModelSampleRate);
    model->setBlockSize(kModelBlockSize);
    model->resume();

    AEffEditor* editor = model->getEditor();
    ERect* rect = nullptr;
    // The editor must give its size before it opens, because the window that holds it is created
    // with that size.
    if (!editor || !editor->getRect(&rect) || !rect)
        throw std::runtime_error("no editor");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    window = std::make_unique<CWindow>(static_cast<Window>(parent), width, height);
    if (!editor->open(reinterpret_cast<void*>(static_cast<uintptr_t>(window->window))))
        throw std::runtime_error("the editor did not open");
    if (resize)
        resize->ui_resize(resize->handle, width, height);
    forwarding = true;

    // The DSP answers with the current program's name; until then the editor shows its own.
    model->getProgramName(shownName);
    // Atoms need 8-byte alignment, which a plain byte array does not promise. Without a URID map
    // the size is 0 and no request goes out.
    alignas(8) uint8_t request[kMessageCapacity];
    if (const size_t size = messages.writeStateRequest(request, sizeof(request)))
        write(controller, layout.controlMessages(), static_cast<uint32_t>(size), messages.eventTransfer(),
              request);
}

CLv2Ui::~CLv2Ui()
{
    // Cleared first, so that whatever the editor or the model reports while closing is not sent to
    // the host as an edit.
    forwarding = false;
    if (AEffEditor* editor = model ? model->getEditor() : nullptr; editor && editor->isOpen())
        editor->close();
    if (model)
        model->close();
    // Reset by hand because the window is declared after the model and would otherwise be
    // destroyed first, although the editor was opened inside it.
    model.reset();
    window.reset();
}

LV2UI_Widget CLv2Ui::widget() const
{
    return reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(window->window));
}

void CLv2Ui::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (port == layout.notifyMessages() && messages.available() && format == messages.eventTransfer() &&
        buffer && size >= sizeof(LV2_Atom))
    {
        char name[kNameField];
        if (messages.readProgramName(static_cast<const LV2_Atom*>(buffer), name))
        {
            // Recorded as shown before the next idle compares names; otherwise the DSP's own name
            // would be sent back to it as a change.
            std::memcpy(shownName, name, sizeof(shownName));
            model->setProgramName(name);
        }
        // Any other atom on this port ends here too and is not tried as a float.
        return;
    }
    // Format 0 is LV2's plain float for a control port; other formats and sizes are ignored.
    if (format != 0 || size != sizeof(float) || !buffer || port >= layout.count())
        return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof(value));
    const CPortInfo info = layout.port(port);
    switch (info.kind)
    {
    case EPortKind::kControl:
        // Ignored while the user drags that control, as host automation is in the VST build.
        model->setParameter(info.parameter, toNormalised(info.parameter, value));
        break;
    case EPortKind::kEnabled:
        model->setBypass(value < 0.5f);
        break;
    case EPortKind::kMeter:
        // Converted from the port's units into those of the meter field, since the editor reads it
        // as if an engine had measured it.
        meterFields[info.meter].store(portToMeterField(info.meter, value), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

int CLv2Ui::idle()
{
    AEffEditor* editor = model->getEditor();
    // A nonzero result tells the host that the UI has closed.
    if (!editor->isOpen())
        return 1;
    editor->idle();
    // Runs after the editor, so a name changed by the input just handled goes out in the same
    // call.
    sendProgramName();
    return 0;
}

void CLv2Ui::sendProgramName()
{
    char name[kNameField] = {};
    model->getProgramName(name);
    if (!messages.available() || std::strncmp(name, shownName, sizeof(name)) == 0)
        return;
    // The longest name needs 56 bytes: 16 for the object's header, 8 for the property's, 8 for the
    // string's and 24 for 23 characters and the zero.
    alignas(8) uint8_t message[kMessageCapacity];
    if (const size_t size = messages.writeProgramName(message, sizeof(message), name))
    {
        write(controller, layout.controlMessages(), static_cast<uint32_t>(size), messages.eventTransfer(),
              message);
        // Updated only once a message was written; if none could be made, the next idle tries
        // again.
        std::memcpy(shownName, name, sizeof(shownName));
    }
}

void CLv2Ui::automate(int index, float value)
{
    // Parameters without a control port have nowhere to go and are dropped.
    if (!forwarding || index < 0 || index >= kControlCount)
        return;
    const float display = toDisplay(index, value);
    write(controller, layout.control(index), sizeof(display), 0, &display);
}

void CLv2Ui::touchParameter(int index, bool grabbed)
{
    if (forwarding && touch && index >= 0 && index < kControlCount)
        touch->touch(touch->handle, layout.control(index), grabbed);
}

void CLv2Ui::beginEdit(int index)
{
    touchParameter(index, true);
}

void CLv2Ui::endEdit(int index)
{
    touchParameter(index, false);
}

bool CLv2Ui::sizeWindow(int width, int height)
{
    // The model can ask for a size while it starts, before the window exists; false tells it that
    // nothing was resized.
    if (!window)
        return false;
    // Our window and the host's are resized separately: the host is only asked, and only if it
    // offered the resize feature.
    window->setSize(width, height);
    if (resize)
        resize->ui_resize(resize->handle, width, height);
    return true;
}

} // namespace merlow::lv2
