// The Win32 window backend in real windows (Wine's null driver under CI): the editor as a child of a host
// window, clicks and drags through the window procedure, keys into a text field, the wheel, the idle timer,
// painting, and closing in the orders a host may choose.
#include "Win32TestSupport.h"

#include "gui/CSlider.h"
#include "gui/CTextEdit.h"

#include <string>
#include <vector>

namespace
{

using namespace Win32Test;

constexpr CColor kBackground{12, 34, 56, 255};

TEST_F(Win32Host, OpensAChildOfTheHostWindowAndUnregistersItsClassAfterTheLastClose)
{
    CRecordingEditor first;
    ASSERT_TRUE(first.open(parent));
    EXPECT_FALSE(first.getFrame()->isHeadless());
    const HWND window = child();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), parent);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 511);
    EXPECT_EQ(client.bottom - client.top, 337);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE((style & WS_CHILD) && (style & WS_VISIBLE) && (style & WS_CLIPSIBLINGS));
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_EQ(std::wstring(className), Win32Support::windowClassName());

    // A second editor shares the class; it stays registered until both are closed.
    CRecordingEditor second(100, 50);
    ASSERT_TRUE(second.open(parent));
    first.close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(classRegistered());
    second.close();
    EXPECT_EQ(child(), nullptr);
    EXPECT_FALSE(classRegistered());

    // A handle that names no window: open fails and the frame runs in memory.
    CRecordingEditor stray;
    EXPECT_FALSE(stray.open(reinterpret_cast<void*>(uintptr_t(0x7ff0))));
    ASSERT_NE(stray.getFrame(), nullptr);
    EXPECT_TRUE(stray.getFrame()->isHeadless());
    stray.close();
    EXPECT_FALSE(classRegistered());
}

TEST_F(Win32Host, ClicksReachTheViewWithTheirButtonAndModifiers)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    auto* probe = new CProbe(CRect(100, 100, 200, 200));
    editor.getFrame()->addView(probe);
    const HWND window = child();

    struct Case
    {
        UINT down;
        UINT up;
        WPARAM keys;
        long expected;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, kLButton},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, kRButton},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, kMButton},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT | MK_CONTROL, kLButton | kShift | kControl},
    };
    int clicks = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        SendMessageW(window, c.down, c.keys, at(150, 120));
        EXPECT_EQ(probe->clicks, ++clicks);
        EXPECT_EQ(probe->lastWhere, CPoint(150, 120));
        EXPECT_EQ(probe->lastButtons, c.expected);
        EXPECT_EQ(GetCapture(), window); // held until the button is up
        SendMessageW(window, c.up, 0, at(150, 120));
        EXPECT_EQ(editor.getFrame()->getCurrentMouseButtons(), 0);
        EXPECT_NE(GetCapture(), window);
    }
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20)); // beside the probe
    SendMessageW(window, WM_LBUTTONUP, 0, at(20, 20));
    EXPECT_EQ(probe->clicks, clicks);
    editor.close();
}

TEST_F(Win32Host, ADragInsideTheClickMovesTheSlider)
{
    struct Move
    {
        int x;
        WPARAM keys;
    };
    struct Case
    {
        const char* name;
        WPARAM downKeys;
        std::vector<Move> moves;
        float expected;
    };
    // The slider's travel is 100 pixels from x = 100; the handle (10 wide) is grabbed 5 pixels in.
    const Case cases[] = {
        {"plain drag", MK_LBUTTON, {{130, MK_LBUTTON}, {155, MK_LBUTTON}}, 0.5f},
        {"fine drag with Shift",
         MK_LBUTTON,
         {{105, MK_LBUTTON | MK_SHIFT}, {155, MK_LBUTTON | MK_SHIFT}},
         0.05f},
        {"Control click sets the default", MK_LBUTTON | MK_CONTROL, {}, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingEditor editor;
        ASSERT_TRUE(editor.open(parent));
        CRecordingListener listener;
        CBitmap* handle = makeBitmap(10, 10, kWhiteCColor);
        auto* slider = new CHorizontalSlider(CRect(100, 50, 210, 60), &listener, 3, 0, 100, handle, nullptr);
        handle->forget();
        slider->setDefaultValue(0.25f);
        editor.getFrame()->addView(slider);
        const HWND window = child();

        // The tracking loop inside the click finds the rest of the gesture queued.
        for (const Move& m : c.moves)
            PostMessageW(window, WM_MOUSEMOVE, m.keys, at(m.x, 55));
        PostMessageW(window, WM_LBUTTONUP, 0, at(c.moves.empty() ? 105 : c.moves.back().x, 55));
        SendMessageW(window, WM_LBUTTONDOWN, c.downKeys, at(105, 55));

        EXPECT_NEAR(slider->getValue(), c.expected, 1e-4f);
        EXPECT_EQ(editor.log, (std::vector<std::string>{"begin 3", "end 3"}));
        drain(); // the release, when no tracking loop took it
        EXPECT_EQ(editor.getFrame()->getCurrentMouseButtons(), 0);
        EXPECT_NE(GetCapture(), window);
        editor.close();
        drain();
    }
}

TEST_F(Win32Host, InputDuringATrackingLoopOnlyUpdatesTheMouseState)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    auto* probe = new CProbe(CRect(0, 0, 300, 300));
    editor.getFrame()->addView(probe);
    CFrame* frame = editor.getFrame();
    std::vector<long> seen;
    probe->onClick = [&]
    {
        for (int i = 0; i < 50 && (frame->getCurrentMouseButtons() & kLButton); ++i)
        {
            frame->doIdleStuff();
            seen.push_back(frame->getCurrentMouseButtons());
        }
    };
    const HWND window = child();
    PostMessageW(window, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at(40, 40)); // a second click
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON | MK_RBUTTON, WHEEL_DELTA), at(40, 40));
    PostMessageW(window, WM_RBUTTONUP, MK_LBUTTON, at(40, 40));
    PostMessageW(window, WM_LBUTTONUP, 0, at(40, 40));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20));

    EXPECT_EQ(probe->clicks, 1);
    EXPECT_EQ(probe->wheel, 0.f);
    // One change of the mouse state per poll: both buttons, then the left one alone, then none.
    EXPECT_EQ(seen, (std::vector<long>{kLButton | kRButton, kLButton | kRButton, kLButton, 0}));
    EXPECT_EQ(frame->getCurrentMouseButtons(), 0);
    EXPECT_NE(GetCapture(), window);
    editor.close();
}

TEST_F(Win32Host, AQuitTakenInsideADragEndsItAndIsLeftForTheHost)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    auto* probe = new CProbe(CRect(0, 0, 300, 300));
    editor.getFrame()->addView(probe);
    CFrame* frame = editor.getFrame();
    int polls = 0;
    probe->onClick = [&]
    {
        while (polls < 1000 && (frame->getCurrentMouseButtons() & kLButton))
        {
            frame->doIdleStuff();
            ++polls;
        }
    };
    PostQuitMessage(7);
    SendMessageW(child(), WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20));
    EXPECT_LT(polls, 1000);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    editor.close();
}

TEST_F(Win32Host, KeysEditATextFieldThatHoldsTheKeyboardFocus)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    CRecordingListener listener;
    auto* field = new CTextEdit(CRect(10, 10, 200, 30), &listener, 4, "");
    editor.getFrame()->addView(field);
    const HWND window = child();
    SetFocus(parent);
    ASSERT_EQ(GetFocus(), parent);

    PostMessageW(window, WM_LBUTTONUP, 0, at(20, 20));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20));
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(GetFocus(), window);

    // Keys the kit names arrive as key downs (the window translates them; Backspace's character is not
    // typed), the others as the characters a host's TranslateMessage made of them.
    auto key = [&](WPARAM vk, UINT scan, wchar_t c)
    {
        const LPARAM l = LPARAM(1 | (scan << 16));
        if (c)
            PostMessageW(window, WM_CHAR, c, l);
        else
            PostMessageW(window, WM_KEYDOWN, vk, l);
        PostMessageW(window, WM_KEYUP, vk, LPARAM(l | (3u << 30)));
    };
    key('4', 0x05, L'4');
    key('2', 0x03, L'2');
    key(VK_BACK, 0x0E, 0);
    key('5', 0x06, L'5');
    key(0, 0x12, 0x00E9); // e acute
    key(0, 0x12, 0x20AC); // the euro sign, 0x80 in the kit's code page
    key(0, 0x12, 0x4E00); // no place in the code page: dropped
    key(VK_HOME, 0x47, 0);
    key(VK_OEM_MINUS, 0x0C, L'-');
    editor.idle(); // takes the window's queued messages
    EXPECT_EQ(field->getEditText(), "-45\xE9\x80");
    EXPECT_TRUE(field->isEditing());

    key(VK_RETURN, 0x1C, 0);
    editor.idle();
    EXPECT_FALSE(field->isEditing());
    EXPECT_STREQ(field->getText(), "-45\xE9\x80");
    EXPECT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(GetFocus(), parent); // given back
    editor.close();
}

TEST_F(Win32Host, TheWheelReachesTheViewUnderTheMouseAndUntakenNotchesGoToTheHost)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    auto* probe = new CProbe(CRect(100, 100, 200, 200));
    editor.getFrame()->addView(probe);
    const HWND window = child();
    auto wheelAt = [&](int x, int y, short delta)
    {
        POINT p{x, y};
        ClientToScreen(window, &p);
        SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), at(p.x, p.y));
    };
    wheelAt(150, 120, 2 * WHEEL_DELTA);
    wheelAt(150, 120, -WHEEL_DELTA / 2);
    EXPECT_FLOAT_EQ(probe->wheel, 1.5f);
    EXPECT_EQ(editor.getFrame()->getPlatformWindow()->getMouseLocation(), CPoint(150, 120));
    EXPECT_EQ(hostWheelMessages, 0);
    wheelAt(20, 20, WHEEL_DELTA); // no view there
    EXPECT_FLOAT_EQ(probe->wheel, 1.5f);
    EXPECT_EQ(hostWheelMessages, 1);
    editor.close();
}

class CIdleCountingEditor : public CRecordingEditor
{
  public:
    void idle() override
    {
        ++idles;
        CRecordingEditor::idle();
    }
    int idles = 0;
};

TEST_F(Win32Host, TheTimerIdlesTheEditorOnlyWhileTheHostDoesNot)
{
    fakeNow = 0xFFFFFFC0u; // the clock wraps during the test
    CIdleCountingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    const HWND window = child();
    struct Step
    {
        uint32_t advance;
        bool hostIdles;
        int expected; // idles so far, the host's included
    };
    const Step steps[] = {
        {50, false, 0},  // just opened: the host may still come
        {60, false, 1},  // 110 ms without the host: the timer takes over
        {40, false, 2},  // and goes on at every tick
        {0, true, 3},    // the host is back
        {60, false, 3},  // it idled 60 ms ago
        {100, false, 4}, // gone again
    };
    for (const Step& s : steps)
    {
        fakeNow += s.advance;
        if (s.hostIdles)
            editor.idle();
        SendMessageW(window, WM_TIMER, 1, 0);
        EXPECT_EQ(editor.idles, s.expected) << "at " << fakeNow.load();
    }

    // Not from inside a click's handler.
    auto* probe = new CProbe(CRect(0, 0, 50, 50));
    editor.getFrame()->addView(probe);
    int inside = -1;
    probe->onClick = [&]
    {
        fakeNow += 1000;
        SendMessageW(window, WM_TIMER, 1, 0);
        inside = editor.idles;
    };
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    SendMessageW(window, WM_LBUTTONUP, 0, at(10, 10));
    EXPECT_EQ(inside, 4);
    editor.close();
}

TEST_F(Win32Host, PresentAndPaintPutTheFrameBufferOnTheWindow)
{
    CRecordingEditor editor(200, 100);
    ASSERT_TRUE(editor.open(parent));
    editor.getFrame()->setBackgroundColor(kBackground);
    editor.idle(); // draws and presents
    const HWND window = child();
    auto pixel = [&](int x, int y)
    {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    };
    const COLORREF expected = RGB(kBackground.red, kBackground.green, kBackground.blue);
    EXPECT_EQ(pixel(100, 50), expected);
    EXPECT_EQ(pixel(199, 99), expected);

    // Paint over the window, then let it repaint: the frame buffer comes back and the update is done.
    HDC dc = GetDC(window);
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
    ASSERT_NE(pixel(100, 50), expected);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(pixel(100, 50), expected);
    EXPECT_EQ(pixel(0, 0), expected);

    // Areas reaching past the buffer are cut to it.
    editor.getFrame()->getPlatformWindow()->present(editor.getFrame()->getBuffer(),
                                                    CRect(-50, -50, 500, 500));
    editor.close();
}

TEST_F(Win32Host, SurvivesTheHostDestroyingItsWindowFirst)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    const HWND window = child();
    editor.idle();
    DestroyWindow(parent);
    parent = nullptr;
    EXPECT_FALSE(IsWindow(window));
    editor.getFrame()->invalidRect(CRect(0, 0, 50, 50));
    editor.idle();
    editor.close();
    EXPECT_FALSE(classRegistered());
}

TEST_F(Win32Host, AnEditorClosedInsideAClickKeepsItsFrameUntilTheClickReturns)
{
    CRecordingEditor editor;
    ASSERT_TRUE(editor.open(parent));
    auto* probe = new CProbe(CRect(0, 0, 100, 100));
    editor.getFrame()->addView(probe);
    bool destroyed = false;
    bool frameKept = false;
    probe->destroyed = &destroyed;
    probe->onClick = [&]
    {
        editor.close();
        // The view's code is still running (a tracking loop would go on using its frame): the frame stays.
        frameKept = !destroyed && probe->isAttached();
    };
    const HWND window = child();
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at(30, 30));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    EXPECT_TRUE(frameKept);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(editor.getFrame(), nullptr);
    drain(); // the move queued for the gone window
    EXPECT_FALSE(classRegistered());
}

} // namespace
