// The editor's LV2 UI as a host drives it under X11: the UI library loaded from the bundle, instantiated in a
// parent window with the resize and touch features, fed port events, idled, clicked with a synthetic event
// (which must come back as a port write in display units), and cleaned up. Needs an X server (scripts/test
// starts one); skipped when DISPLAY is not set, unless MERLOW_REQUIRE_DISPLAY says the run has one.
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>
// After the test framework: Xlib's macros (None, Bool, ...) would clash with its names.
#include "TestDisplay.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace merlow::lv2;

constexpr int kWidth = 511;
constexpr int kHeight = 337;

class Lv2Ui : public merlow::test::CParentWindowTest
{
  protected:
    void SetUp() override
    {
        CParentWindowTest::SetUp();
        if (!display)
            return;
        folder = merlow::test::usePrivateUserFolders("merlow-lv2ui");
        ASSERT_FALSE(folder.empty());
        // One size, whatever the screen of the machine running the test says.
        unsetenv("GDK_SCALE");

        library = dlopen(MERLOW_LV2_BUNDLE "/MerlowLimiterUI.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        using Entry = const LV2UI_Descriptor* (*)(uint32_t);
        auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(entry(1), nullptr);

        resize = {this, [](LV2UI_Feature_Handle h, int width, int height)
                  {
                      static_cast<Lv2Ui*>(h)->sizes.emplace_back(width, height);
                      return 0;
                  }};
        touch = {this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                 { static_cast<Lv2Ui*>(h)->touches.emplace_back(port, grabbed); }};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
        resizeFeature = {LV2_UI__resize, &resize};
        touchFeature = {LV2_UI__touch, &touch};
        idleFeature = {LV2_UI__idleInterface, nullptr};
        map = {this,
               [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID
               {
                   auto& known = static_cast<Lv2Ui*>(h)->uris;
                   for (size_t i = 0; i < known.size(); ++i)
                       if (known[i] == uri)
                           return static_cast<LV2_URID>(i + 1);
                   known.emplace_back(uri);
                   return static_cast<LV2_URID>(known.size());
               }};
        mapFeature = {LV2_URID__map, &map};
    }

    void TearDown() override
    {
        if (handle)
            descriptor->cleanup(handle);
        CParentWindowTest::TearDown();
        if (library)
            dlclose(library);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    void instantiate(const char* pluginUri)
    {
        const LV2_Feature* features[] = {&parentFeature, &resizeFeature, &touchFeature,
                                         &idleFeature,   &mapFeature,    nullptr};
        handle = descriptor->instantiate(
            descriptor, pluginUri, MERLOW_LV2_BUNDLE "/",
            [](LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
            {
                auto* self = static_cast<Lv2Ui*>(controller);
                float value = 0.0f;
                if (format == 0 && size == sizeof(value))
                {
                    std::memcpy(&value, buffer, sizeof(value));
                    self->writes.emplace_back(port, value);
                }
                else
                {
                    const auto* bytes = static_cast<const uint8_t*>(buffer);
                    self->messageWrites.push_back({port, format, std::vector<uint8_t>(bytes, bytes + size)});
                }
            },
            this, &widget, features);
        ASSERT_NE(handle, nullptr);
        idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        settle();
    }

    void portEvent(uint32_t port, float value)
    {
        descriptor->port_event(handle, port, sizeof(value), 0, &value);
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(idleInterface->idle(handle), 0);
            XSync(display, False);
        }
    }

    // The kit's own window inside the widget.
    Window editorWindow()
    {
        const std::vector<Window> inside =
            tree(static_cast<Window>(reinterpret_cast<uintptr_t>(widget))).second;
        return inside.size() == 1 ? inside[0] : 0;
    }

    // A window's parent and children.
    std::pair<Window, std::vector<Window>> tree(Window window)
    {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &up, &children, &count);
        std::vector<Window> inside(children, children + count);
        if (children)
            XFree(children);
        return {up, inside};
    }

    void click(int x, int y)
    {
        const Window window = editorWindow();
        ASSERT_NE(window, 0u);
        for (int type : {ButtonPress, ButtonRelease})
        {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                       &event);
        }
        XFlush(display);
        settle();
    }

    std::vector<std::pair<uint32_t, float>> writesTo(uint32_t port) const
    {
        std::vector<std::pair<uint32_t, float>> found;
        for (const auto& write : writes)
            if (write.first == port)
                found.push_back(write);
        return found;
    }

    std::string folder;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
    LV2_Feature parentFeature{}, resizeFeature{}, touchFeature{}, idleFeature{};
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<uint32_t, bool>> touches;
    std::vector<std::pair<uint32_t, float>> writes;
    struct CMessageWrite
    {
        uint32_t port, format;
        std::vector<uint8_t> bytes;
    };
    std::vector<CMessageWrite> messageWrites;
    std::vector<std::string> uris;
    LV2_URID_Map map{};
    LV2_Feature mapFeature{};
};

TEST_F(Lv2Ui, OpensInTheParentAsksForItsSizeAndWritesAClickAsAPortValue)
{
    instantiate(kPluginUriStereo);
    const Window window = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    ASSERT_NE(window, 0u);
    EXPECT_EQ(tree(window).first, parent);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, editorWindow(), &attributes));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), std::make_pair(kWidth, kHeight));
    // Opening writes nothing: the DSP's values are the host's, not the editor's defaults.
    EXPECT_TRUE(writes.empty());

    const CPortLayout layout(2);
    const uint32_t safeMode = layout.control(7);
    click(277, 303); // the Safe Mode button, on by default: the click turns it off
    ASSERT_EQ(writesTo(safeMode).size(), 1u);
    EXPECT_EQ(writesTo(safeMode).back().second, 0.0f);

    // The host says it is off; the next click turns it on again, in display units (a toggle's 1).
    portEvent(safeMode, 0.0f);
    settle();
    click(277, 303);
    ASSERT_EQ(writesTo(safeMode).size(), 2u);
    EXPECT_EQ(writesTo(safeMode).back().second, 1.0f);

    // Meter ports, bypass and the latency port are taken without a write coming back.
    portEvent(static_cast<uint32_t>(layout.meterPort(kMeterOutputL)), 0.0f);
    portEvent(static_cast<uint32_t>(layout.meterPort(kMeterGainMinimum)), 6.0f);
    portEvent(layout.enabled(), 0.0f);
    portEvent(layout.latency(), 104.0f);
    portEvent(layout.count() + 5, 1.0f); // no such port
    settle();
    EXPECT_EQ(writes.size(), 2u);
    for (const auto& [port, grabbed] : touches)
        EXPECT_EQ(port, safeMode);
}

TEST_F(Lv2Ui, AsksForTheProgramNameAndTakesItWithoutSendingItBack)
{
    instantiate(kPluginUriStereo);
    const CPortLayout layout(2);
    CMessages messages(&map);
    ASSERT_EQ(messageWrites.size(), 1u);
    EXPECT_EQ(messageWrites[0].port, layout.controlMessages());
    EXPECT_EQ(messageWrites[0].format, map.map(this, LV2_ATOM__eventTransfer));
    EXPECT_TRUE(messages.isStateRequest(reinterpret_cast<const LV2_Atom*>(messageWrites[0].bytes.data())));

    alignas(8) uint8_t name[128];
    const size_t size = messages.writeProgramName(name, sizeof(name), "Late Night");
    descriptor->port_event(handle, layout.notifyMessages(), static_cast<uint32_t>(size),
                           messages.eventTransfer(), name);
    descriptor->port_event(handle, layout.notifyMessages(), 3, messages.eventTransfer(), name); // cut short
    settle();
    EXPECT_EQ(messageWrites.size(), 1u);
    EXPECT_TRUE(writes.empty());
}

TEST_F(Lv2Ui, AFaderGestureIsBracketedWithTouch)
{
    instantiate(kPluginUriStereo);
    const uint32_t inputGain = CPortLayout(2).control(0);
    // Press and release on the Input Gain knob (at 0 dB, half way up its track): a gesture without a move.
    click(74, 224);
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches.front(), std::make_pair(inputGain, true));
    EXPECT_EQ(touches.back(), std::make_pair(inputGain, false));
    EXPECT_TRUE(writesTo(inputGain).empty());
}

TEST_F(Lv2Ui, TheMonoPlugInGetsTheSameEditorInItsMonoLayout)
{
    instantiate(kPluginUriMono);
    ASSERT_NE(editorWindow(), 0u);
    // Port numbers of the mono layout: Safe Mode is two ports earlier than in stereo.
    click(277, 303);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.back().first, CPortLayout(1).control(7));
    descriptor->cleanup(handle);
    handle = nullptr;
    XSync(display, False);
    EXPECT_TRUE(tree(parent).second.empty()); // nothing left in the host's window
}

} // namespace
