// The editor as a host under X11 sees it: opened through the plug-in's binary interface as a child of a
// parent window, mapped at 511 x 337, clicked with a synthetic event, photographed, closed and opened again.
// Needs an X server (CI runs this suite under xvfb-run -a); skipped when DISPLAY is not set.
#include "CTestHost.h"
#include "gui/CBitmap.h"
#include "resources/MerlowResources.h"

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool, ...) would clash with its names.
#include "TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr VstInt32 kSafeMode = 7;
constexpr int kWidth = 511;
constexpr int kHeight = 337;

class EditorX11Test : public merlow::test::CParentWindowTest
{
  protected:
    void SetUp() override
    {
        CParentWindowTest::SetUp();
        if (!display)
            return;
        // Settings and presets go to a folder of this test's own.
        const std::string pattern = merlow::test::usePrivateUserFolders("merlow-x11");
        ASSERT_FALSE(pattern.empty());
        CBitmap::setResourceProvider(merlowFindResource);
        CBitmap::setScaledResourceProvider(merlowFindScaledResource);
        configFolder = pattern + "/config";
    }

    void TearDown() override
    {
        host.reset();
        CParentWindowTest::TearDown();
    }

    void load(const std::string& path)
    {
        host = std::make_unique<CTestHost>(path);
        ASSERT_NE(host->effect(), nullptr) << host->loadError();
        host->start(48000.0f, 512);
    }

    bool openEditor()
    {
        const bool opened = host->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
        settle();
        return opened;
    }

    // Lets the plug-in's connection and ours both catch up.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            host->dispatch(effEditIdle);
            XSync(display, False);
        }
    }

    Window editorWindow()
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, parent, &root, &parentOfParent, &children, &count);
        const Window child = count == 1 ? children[0] : 0;
        if (children)
            XFree(children);
        return count == 1 ? child : (count == 0 ? 0 : Window(~0ul));
    }

    void sendClick(Window window, int x, int y, unsigned int button = Button1, unsigned int state = 0)
    {
        for (int type : {ButtonPress, ButtonRelease})
        {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = button;
            event.xbutton.state = state | (type == ButtonRelease && button == Button1 ? Button1Mask : 0);
            event.xbutton.same_screen = True;
            XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                       &event);
        }
        XFlush(display);
        settle();
    }

    // The share of the points (layout pixels) at which the window shows the bitmap's own pixels, drawn for
    // the scale.
    double matchingShare(Window window, int resourceId, std::initializer_list<CPoint> points, int scale = 1)
    {
        CBitmap bitmap(resourceId);
        if (!bitmap.isLoaded())
            return 0.0;
        const CPixelBuffer& pixels = bitmap.pixelsFor(scale);
        XImage* image = XGetImage(display, window, 0, 0, unsigned(kWidth * scale), unsigned(kHeight * scale),
                                  AllPlanes, ZPixmap);
        if (!image)
            return 0.0;
        int matching = 0;
        for (const CPoint& p : points)
            matching += (XGetPixel(image, p.h * scale + 1, p.v * scale + 1) & 0xFFFFFF) ==
                        (pixels.getPixel(p.h * scale + 1, p.v * scale + 1) & 0xFFFFFF);
        XDestroyImage(image);
        return double(matching) / double(points.size());
    }

    std::string configFolder;
    std::unique_ptr<CTestHost> host;
};

// Background points that no control covers in either layout, and two that only the mono one leaves bare.
const std::initializer_list<CPoint> kBarePoints = {{250, 40}, {300, 70}, {100, 325}, {505, 330}, {150, 90}};
} // namespace

TEST_F(EditorX11Test, OpensMappedAsAChildTakesAClickAndShowsTheBackground)
{
    load(pluginPath());
    ASSERT_NE(host->effect()->flags & effFlagsHasEditor, 0);
    ASSERT_TRUE(openEditor());
    const Window window = editorWindow();
    ASSERT_NE(window, 0u);
    ASSERT_NE(window, Window(~0ul));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);

    EXPECT_EQ(matchingShare(window, 128, kBarePoints), 1.0);

    ASSERT_EQ(host->getParameter(kSafeMode), 1.0f);
    sendClick(window, 277, 303); // the Safe Mode button: on, so a click turns it off
    EXPECT_EQ(host->getParameter(kSafeMode), 0.0f);

    host->dispatch(effEditClose);
    XSync(display, False);
    EXPECT_EQ(editorWindow(), 0u);

    ASSERT_TRUE(openEditor());
    EXPECT_NE(editorWindow(), 0u);
    host->dispatch(effEditClose);
}

TEST_F(EditorX11Test, TheMonoBuildShowsTheMonoBackground)
{
    load(monoPluginPath());
    ASSERT_TRUE(openEditor());
    const Window window = editorWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(matchingShare(window, 206, {{250, 40}, {100, 325}, {41, 200}, {493, 200}}), 1.0);
    host->dispatch(effEditClose);
}

TEST_F(EditorX11Test, WheelNotchesMoveTheFaderUnderThePointerInFineSteps)
{
    constexpr VstInt32 kInputGain = 0;
    constexpr VstInt32 kRelease = 2;
    load(pluginPath());
    ASSERT_TRUE(openEditor());
    const Window window = editorWindow();
    ASSERT_NE(window, 0u);
    sendClick(window, 74, 170); // the Input Gain knob takes the keyboard focus
    sendClick(window, 181, 200, Button4);
    sendClick(window, 181, 200, Button4);
    sendClick(window, 181, 200, Button4, ShiftMask);
    EXPECT_NEAR(host->getParameter(kRelease), 0.021f, 1e-6f);
    EXPECT_FLOAT_EQ(host->getParameter(kInputGain), 0.5f);
    sendClick(window, 181, 200, Button5);
    EXPECT_NEAR(host->getParameter(kRelease), 0.011f, 1e-6f);
    host->dispatch(effEditClose);
}

TEST_F(EditorX11Test, At200PercentTheWindowIsTwiceAsLargeAndClicksLandOnTheSameControls)
{
    std::filesystem::create_directories(configFolder + "/Vela Plugins");
    {
        std::ofstream settings(configFolder + "/Vela Plugins/Limiter (Native).conf");
        settings << "\"EditorScale\"=dword:000000c8\n";
    }
    load(pluginPath());
    ERect* r = nullptr;
    ASSERT_EQ(host->dispatch(effEditGetRect, 0, 0, &r), 1);
    EXPECT_EQ(r->right - r->left, 2 * kWidth);
    EXPECT_EQ(r->bottom - r->top, 2 * kHeight);
    XResizeWindow(display, parent, unsigned(2 * kWidth), unsigned(2 * kHeight));
    ASSERT_TRUE(openEditor());
    const Window window = editorWindow();
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, 2 * kWidth);
    EXPECT_EQ(attributes.height, 2 * kHeight);
    EXPECT_EQ(matchingShare(window, 128, kBarePoints, 2), 1.0);

    ASSERT_EQ(host->getParameter(kSafeMode), 1.0f);
    sendClick(window, 2 * 277, 2 * 303);
    EXPECT_EQ(host->getParameter(kSafeMode), 0.0f);
    host->dispatch(effEditClose);
}

// Under LeakSanitizer (the address-sanitizer build) a leak of any of these cycles fails the program.
TEST_F(EditorX11Test, OpeningAndClosingAHundredTimesLeavesNothingBehind)
{
    load(pluginPath());
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << i;
        host->dispatch(effEditIdle);
        host->dispatch(effEditClose);
    }
    XSync(display, False);
    EXPECT_EQ(editorWindow(), 0u);
    EXPECT_EQ(host->getParameter(kSafeMode), 1.0f);
}
