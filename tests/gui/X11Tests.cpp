// The X11 backend against a real X server (CI runs it under xvfb-run): the editor as a child of a parent
// window, synthetic input, a screenshot of the parent, clean closing and reopening. Skips without DISPLAY.
#include "GuiTestSupport.h"

#include "gui/CTextEdit.h"

#include <gtest/gtest.h>

#if defined(MERLOW_GUI_X11)

#include "TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if defined(MERLOW_GUI_XSHM)
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr CColor kBackground{12, 34, 56, 255};

// System V shared-memory segments made by this process that still exist; with attachedTwice, only those
// that another process (the X server) has attached as well.
int sharedSegmentsOfThisProcess(bool attachedTwice = false)
{
    FILE* f = std::fopen("/proc/sysvipc/shm", "r");
    if (!f)
        return 0;
    char line[512];
    int count = 0;
    const long self = long(getpid());
    if (std::fgets(line, sizeof line, f)) // the column headings
        while (std::fgets(line, sizeof line, f))
        {
            long key = 0, id = 0, perms = 0, size = 0, creator = 0, last = 0, attached = 0;
            if (std::sscanf(line, "%ld %ld %lo %ld %ld %ld %ld", &key, &id, &perms, &size, &creator, &last,
                            &attached) == 7 &&
                creator == self && (!attachedTwice || attached >= 2))
                ++count;
        }
    std::fclose(f);
    return count;
}

#if defined(MERLOW_GUI_XSHM)
int refusals = 0;
int countRefusal(Display*, XErrorEvent*)
{
    ++refusals;
    return 0;
}
#endif

// Whether the server offers MIT-SHM and can attach a segment of this process (not when it runs on another
// machine or in another IPC namespace): then the window must send through shared memory.
bool serverTakesOurSegments()
{
#if defined(MERLOW_GUI_XSHM)
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    bool taken = false;
    if (XShmQueryExtension(d))
    {
        XShmSegmentInfo segment{};
        segment.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = True;
        refusals = 0;
        XErrorHandler previous = XSetErrorHandler(&countRefusal);
        XShmAttach(d, &segment);
        XSync(d, False);
        taken = refusals == 0;
        if (taken)
            XShmDetach(d, &segment);
        XSync(d, False);
        XSetErrorHandler(previous);
        shmdt(segment.shmaddr);
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }
    XCloseDisplay(d);
    return taken;
#else
    return false;
#endif
}

class CClickProbe : public CView
{
  public:
    using CView::CView;
    void mouse(CDrawContext*, CPoint& where, long buttons) override
    {
        ++clicks;
        lastWhere = where;
        lastButtons = buttons;
    }
    bool onWheel(CDrawContext*, const CPoint&, float distance) override
    {
        wheel += distance;
        return true;
    }
    int clicks = 0;
    float wheel = 0.f;
    CPoint lastWhere;
    long lastButtons = 0;
};

class X11Editor : public merlow::test::CParentWindowTest
{
  protected:
    X11Editor() { whiteParent = true; }
    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }
    std::vector<Window> children()
    {
        XSync(display, False);
        Window root = 0, up = 0, *list = nullptr;
        unsigned int n = 0;
        std::vector<Window> result;
        if (XQueryTree(display, parent, &root, &up, &list, &n))
        {
            result.assign(list, list + n);
            if (list)
                XFree(list);
        }
        return result;
    }
    // Idles the editor until the condition holds, waiting on the connection between calls (bounded).
    template <class F> bool idleUntil(CRecordingEditor& editor, F condition)
    {
        for (int i = 0; i < 100 && !condition(); ++i)
        {
            editor.getFrame()->getPlatformWindow()->waitForInput(50);
            editor.idle();
        }
        return condition();
    }
    void sendButton(Window target, int type, unsigned int button, int x, int y)
    {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = display;
        e.xbutton.window = target;
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XSync(display, False);
    }

    void sendKey(Window target, KeySym sym)
    {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = display;
        e.xkey.window = target;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.same_screen = True;
        XSendEvent(display, target, True, KeyPressMask, &e);
        XSync(display, False);
    }

};

TEST_F(X11Editor, OpensMappedAsAChildTakesClicksAndShowsTheBackground)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parentHandle()));
    ASSERT_FALSE(editor.getFrame()->isHeadless());
    CBitmap* back = makeBitmap(511, 337, kBackground);
    editor.getFrame()->setBackground(back);
    back->forget();
    auto* probe = new CClickProbe(CRect(100, 100, 200, 200));
    editor.getFrame()->addView(probe);

    const std::vector<Window> kids = children();
    ASSERT_EQ(kids.size(), 1u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, kids[0], &attributes));
    EXPECT_EQ(attributes.width, 511);
    EXPECT_EQ(attributes.height, 337);
    EXPECT_EQ(attributes.map_state, IsViewable);

    sendButton(kids[0], ButtonPress, Button1, 150, 120);
    sendButton(kids[0], ButtonRelease, Button1, 150, 120);
    ASSERT_TRUE(idleUntil(editor, [&] { return probe->clicks == 1; }));
    EXPECT_EQ(probe->lastWhere, CPoint(150, 120));
    EXPECT_TRUE(probe->lastButtons & kLButton);
    sendButton(kids[0], ButtonPress, Button4, 150, 120); // wheel up
    ASSERT_TRUE(idleUntil(editor, [&] { return probe->wheel == 1.f; }));

    // Screenshot of the parent: the editor's background inside, the parent's white outside.
    editor.idle();
    editor.getFrame()->getPlatformWindow()->sync();
    XImage* shot = XGetImage(display, parent, 0, 0, 600, 400, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    const unsigned long inside = XGetPixel(shot, 300, 200);
    const unsigned long corner = XGetPixel(shot, 510, 336);
    const unsigned long outside = XGetPixel(shot, 550, 380);
    XDestroyImage(shot);
    const unsigned long expected = (kBackground.red << 16) | (kBackground.green << 8) | kBackground.blue;
    EXPECT_EQ(inside & 0xFFFFFF, expected);
    EXPECT_EQ(corner & 0xFFFFFF, expected);
    EXPECT_EQ(outside & 0xFFFFFF, 0xFFFFFFu);

    editor.close();
    EXPECT_TRUE(children().empty());
}

class CFilledView : public CView
{
  public:
    CFilledView(const CRect& r, CColor c) : CView(r), color(c) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(color);
        context->fillRect(size);
        setDirty(false);
    }
    CColor color;
};

unsigned long rgb(const CColor& c)
{
    return (unsigned long)(c.red) << 16 | (unsigned long)(c.green) << 8 | c.blue;
}

// Only the dirty areas travel to the server (through shared memory where the server takes it, as Xvfb
// does): what the window shows between them is not sent again.
TEST_F(X11Editor, OnlyTheDirtyAreasAreSentToTheWindow)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parentHandle()));
    CBitmap* back = makeBitmap(511, 337, kBackground);
    editor.getFrame()->setBackground(back);
    back->forget();
    auto* left = new CFilledView(CRect(12, 110, 23, 316), kRedCColor);
    auto* right = new CFilledView(CRect(488, 110, 499, 316), kRedCColor);
    editor.getFrame()->addView(left);
    editor.getFrame()->addView(right);
    for (int i = 0; i < 3; ++i) // the first picture, and the exposure of the mapped window
    {
        editor.getFrame()->getPlatformWindow()->waitForInput(20);
        editor.idle();
    }
    editor.getFrame()->getPlatformWindow()->sync();
    const Window child = children().at(0);
    GC gc = XCreateGC(display, child, 0, nullptr);
    XSetForeground(display, gc, 0xFFFFFF);
    XFillRectangle(display, child, gc, 100, 100, 300, 100); // behind the editor's back
    XFreeGC(display, gc);
    XSync(display, False);

    for (int round = 0; round < 2; ++round) // twice: the second waits for the server to have read the first
    {
        const CColor colour = round == 0 ? kGreenCColor : kBlueCColor;
        left->color = right->color = colour;
        left->setDirty();
        right->setDirty();
        editor.idle();
        editor.getFrame()->getPlatformWindow()->sync();
        XImage* shot = XGetImage(display, child, 0, 0, 511, 337, AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(XGetPixel(shot, 15, 200) & 0xFFFFFF, rgb(colour)) << round;
        EXPECT_EQ(XGetPixel(shot, 490, 315) & 0xFFFFFF, rgb(colour)) << round;
        EXPECT_EQ(XGetPixel(shot, 250, 150) & 0xFFFFFF, 0xFFFFFFu) << round;
        EXPECT_EQ(XGetPixel(shot, 5, 5) & 0xFFFFFF, rgb(kBackground)) << round;
        XDestroyImage(shot);
    }
    if (serverTakesOurSegments())
    {
        EXPECT_EQ(sharedSegmentsOfThisProcess(true), 1); // the window's segment, attached by the server too
    }
    editor.close();
}

TEST_F(X11Editor, KeysTypedIntoTheWindowEditATextField)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parentHandle()));
    CRecordingListener listener;
    auto* field = new CTextEdit(CRect(10, 10, 100, 30), &listener, 4, "");
    editor.getFrame()->addView(field);
    const Window child = children().at(0);
    sendButton(child, ButtonPress, Button1, 20, 20);
    sendButton(child, ButtonRelease, Button1, 20, 20);
    ASSERT_TRUE(idleUntil(editor, [&] { return field->isEditing(); }));
    sendKey(child, XK_5);
    sendKey(child, XK_period);
    sendKey(child, XK_Return);
    ASSERT_TRUE(idleUntil(editor, [&] { return !field->isEditing(); }));
    EXPECT_STREQ(field->getText(), "5.");
    EXPECT_EQ(listener.changes.size(), 1u);
    editor.close();
}

TEST_F(X11Editor, AModalPanelTakesTheWindowsKeysAndClicks)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parentHandle()));
    CFrame* frame = editor.getFrame();
    const Window child = children().at(0);
    // Input sent before the panel runs waits in the queue, as a user's typing would.
    sendKey(child, XK_a);
    sendKey(child, XK_b);
    sendKey(child, XK_Return);
    std::string name;
    EXPECT_EQ(CModalPanel::run(frame, CModalPanel::kTextQuery, "Save Preset...", "Name:", &name),
              CModalPanel::kOk);
    EXPECT_EQ(name, "ab");

    const CPanelGeometry question(frame, CModalPanel::kQuestion, "Delete Preset?", "Sure?");
    const CRect cancel = question.getCancelRect();
    sendButton(child, ButtonPress, Button1, (cancel.left + cancel.right) / 2,
               (cancel.top + cancel.bottom) / 2);
    sendButton(child, ButtonRelease, Button1, (cancel.left + cancel.right) / 2,
               (cancel.top + cancel.bottom) / 2);
    EXPECT_EQ(CModalPanel::run(frame, CModalPanel::kQuestion, "Delete Preset?", "Sure?"),
              CModalPanel::kCancel);
    EXPECT_EQ(frame->getNbViews(), 0);

    // A window the host hides cannot show a panel, which then waits for nobody.
    XUnmapWindow(display, parent);
    XSync(display, False);
    EXPECT_EQ(CModalPanel::run(frame, CModalPanel::kMessage, "Error", "text"), CModalPanel::kNoInput);
    editor.close();
}

TEST_F(X11Editor, OpensAndClosesAHundredTimesWithoutLeaking)
{
    CRecordingEditor editor;
    auto cycle = [&]
    {
        ASSERT_TRUE(editor.open(parentHandle()));
        editor.getFrame()->addView(new CClickProbe(CRect(0, 0, 10, 10)));
        editor.idle();
        editor.close();
    };
    for (int i = 0; i < 5; ++i)
        cycle();
    const size_t before = mallinfo2().uordblks;
    const int segmentsBefore = sharedSegmentsOfThisProcess();
    for (int i = 0; i < 100; ++i)
        cycle();
    const size_t after = mallinfo2().uordblks;
    EXPECT_TRUE(children().empty());
    // Allow allocator noise, not a frame buffer (690 kB) or a connection per cycle.
    EXPECT_LT(after, before + 64 * 1024);
    // Nor a shared-memory segment per window.
    EXPECT_EQ(sharedSegmentsOfThisProcess(), segmentsBefore);
}

TEST_F(X11Editor, SurvivesTheHostDestroyingItsWindowFirstAndABadParent)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parentHandle()));
    editor.idle();
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = 0;
    editor.idle();
    editor.close(); // the X errors of a vanished window must not end the process

    // A parent id that names no window: open reports failure, the frame still works in memory.
    CRecordingEditor other;
    EXPECT_FALSE(other.open(reinterpret_cast<void*>(uintptr_t(0x7ffffff0))));
    ASSERT_NE(other.getFrame(), nullptr);
    EXPECT_TRUE(other.getFrame()->isHeadless());
    other.close();
}

} // namespace

#endif
