// The Win32 window backend: a child window of the host's HWND showing the frame buffer and delivering mouse
// and keyboard input to the frame. Input arrives in the window procedure whenever the host (or a tracking
// loop through pollInput) pumps the thread's messages. While a frame handler runs (a click's tracking loop,
// a pop-up menu, a key handler), new clicks, keys and wheel notches only update the mouse state and are not
// handed to the frame. A timer idles the editor itself when the host has stopped calling effEditIdle.
#if defined(MERLOW_GUI_WIN32)

#include "gui/CEditorInterface.h"
#include "gui/CFrame.h"
#include "gui/CPlatformWindow.h"
#include "gui/win32/Win32Input.h"
#include "gui/win32/Win32PopupMenu.h"
#include "gui/win32/Win32Support.h"
#include "platform/Clock.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <memory>

namespace
{

// Longest wait of a tracking loop for input before it looks at the clock again.
constexpr DWORD kPollTimeoutMs = 10;
// Messages taken in one go at most, so a stream of posted messages cannot hold a tracking loop.
constexpr int kMaxMessagesPerPump = 256;
constexpr UINT_PTR kIdleTimerId = 1;
constexpr UINT kIdleTimerMs = 40;
// The timer idles the editor only when the host has not done so for this long.
constexpr uint32_t kHostIdleGapMs = 100;

class CWin32Window : public CPlatformWindow
{
  public:
    ~CWin32Window() override { close(); }

    bool open(CFrame* f, void* parent, int width, int height) override;
    void close() override;
    bool isHeadless() const override { return false; }
    void dispatchEvents() override;
    void pollInput() override;
    long getMouseButtons() override { return buttons | modifiers; }
    CPoint getMouseLocation() override { return location; }
    using CPlatformWindow::present;
    void present(const CPixelBuffer& buffer, const CRect* areas, size_t count) override;
    bool popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice) override;
    void takeKeyboardFocus() override;
    void releaseKeyboardFocus() override;
    bool waitForInput(int timeoutMs) override;
    void sync() override { GdiFlush(); }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void mouseDown(long bit, WPARAM wParam, LPARAM lParam);
    void mouseUp(long bit, WPARAM wParam, LPARAM lParam);
    // true when the frame took the key.
    bool keyDown(WPARAM wParam, LPARAM lParam);
    bool keyUp(WPARAM wParam, LPARAM lParam);
    bool character(WPARAM wParam, LPARAM lParam);
    bool wheel(WPARAM wParam, LPARAM lParam);
    void timerIdle();
    // Takes the thread's queued messages; with filter set only those of this window. With untilMouseChange,
    // stops after the first message that changed the mouse state.
    void pump(HWND filter, bool untilMouseChange);
    // Runs a frame handler with new input held back; false when the window was closed meanwhile (nothing
    // of this object may be touched then).
    template <class F> bool deliver(F&& handler);
    void afterDelivery();

    CFrame* frame = nullptr;
    HWND hwnd = nullptr;
    HWND previousFocus = nullptr; // who had the keyboard before a text field took it
    bool classHeld = false;
    std::shared_ptr<bool> alive; // false once closed; handlers on the stack check it after the frame returns
    int busy = 0;                // frame handlers running
    bool timerIdling = false;
    uint32_t lastHostIdle = 0;
    bool quitPending = false; // a WM_QUIT taken inside a handler, posted again once the handlers are done
    int quitCode = 0;
    CPoint location;
    long buttons = 0;
    long modifiers = 0;
    unsigned mouseChanges = 0;           // counts messages that changed location, buttons or modifiers
    int32_t pressedCharacters[256] = {}; // character of each scan code held down, for its key release
};

bool CWin32Window::open(CFrame* f, void* parent, int width, int height)
{
    close();
    HWND parentWindow = static_cast<HWND>(parent);
    if (!f || !parentWindow || !IsWindow(parentWindow) || width <= 0 || height <= 0)
        return false;
    if (!Win32Support::acquireWindowClass(&CWin32Window::windowProc))
        return false;
    classHeld = true;
    frame = f;
    alive = std::make_shared<bool>(true);
    lastHostIdle = platform::tickCountMs();
    const std::wstring className = Win32Support::windowClassName();
    // WM_NCCREATE stores this object in the window and sets hwnd.
    CreateWindowExW(0, className.c_str(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                    parentWindow, nullptr, Win32Support::thisModule(), this);
    if (!hwnd)
    {
        close();
        return false;
    }
    SetTimer(hwnd, kIdleTimerId, kIdleTimerMs, nullptr);
    frame->invalidDeviceRect(CRect(0, 0, width, height));
    return true;
}

void CWin32Window::close()
{
    if (alive)
        *alive = false;
    alive.reset();
    if (hwnd)
    {
        // The host may have destroyed its window, and ours with it; WM_NCDESTROY then cleared hwnd already.
        if (IsWindow(hwnd) && GetWindowLongPtrW(hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        {
            KillTimer(hwnd, kIdleTimerId);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
        hwnd = nullptr;
    }
    if (classHeld)
        Win32Support::releaseWindowClass();
    classHeld = false;
    frame = nullptr;
    previousFocus = nullptr;
    busy = 0;
    timerIdling = false;
    buttons = 0;
    modifiers = 0;
    if (quitPending)
        PostQuitMessage(quitCode);
    quitPending = false;
}

LRESULT CALLBACK CWin32Window::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        auto* self = static_cast<CWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (self)
            self->hwnd = window;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<CWin32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (self && self->hwnd == window)
        {
            self->hwnd = nullptr;
            self->buttons = 0; // a tracking loop running now ends
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (!self || self->hwnd != window || !self->frame)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT CWin32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = hwnd;
    switch (message)
    {
    case WM_ERASEBKGND:
        return 1; // the frame buffer covers the whole window
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc)
            Win32Support::putPixels(
                dc, frame->getBuffer(),
                CRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        mouseDown(kLButton, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        mouseDown(kRButton, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        mouseDown(kMButton, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        mouseUp(kLButton, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        mouseUp(kRButton, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        mouseUp(kMButton, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        ++mouseChanges;
        location = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        buttons = Win32Input::buttonsFromMouseKeys(wParam);
        modifiers = Win32Input::modifiersFromMouseKeys(wParam, GetKeyState(VK_MENU) < 0,
                                                       GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0);
        if (!busy)
            deliver([&] { frame->onMouseMoved(location); });
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: its buttons will not be released here, so a drag ends now.
        if (reinterpret_cast<HWND>(lParam) != window && buttons)
        {
            buttons = 0;
            ++mouseChanges;
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (wheel(wParam, lParam))
            return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (keyDown(wParam, lParam))
            return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (keyUp(wParam, lParam))
            return 0;
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (character(wParam, lParam))
            return 0;
        break;
    case WM_GETDLGCODE:
        // Inside a host's dialog, Tab, Return, Escape and the arrows still reach a text field.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_TIMER:
        if (wParam == kIdleTimerId)
        {
            timerIdle();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

template <class F> bool CWin32Window::deliver(F&& handler)
{
    const std::shared_ptr<bool> token = alive;
    // Tracking loops and menus pump the thread's messages, so the host may close the editor while a handler
    // runs. The frame, and with it the view whose code is on the stack, is kept until the handler returns.
    CFrame* held = frame;
    held->remember();
    ++busy;
    handler();
    if (token && *token)
        --busy;
    held->forget(); // the last reference when the editor was closed: this window goes with the frame
    if (!token || !*token)
        return false;
    afterDelivery();
    return true;
}

void CWin32Window::afterDelivery()
{
    if (busy > 0)
        return;
    if (buttons == 0 && hwnd && GetCapture() == hwnd)
        ReleaseCapture();
    if (quitPending)
    {
        quitPending = false;
        PostQuitMessage(quitCode);
    }
}

void CWin32Window::mouseDown(long bit, WPARAM wParam, LPARAM lParam)
{
    ++mouseChanges;
    location = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    buttons = Win32Input::buttonsFromMouseKeys(wParam) | bit;
    modifiers = Win32Input::modifiersFromMouseKeys(wParam, GetKeyState(VK_MENU) < 0,
                                                   GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0);
    if (GetCapture() != hwnd)
        SetCapture(hwnd);
    if (!busy)
        deliver([&] { frame->onMouseDown(location, buttons | modifiers); });
}

void CWin32Window::mouseUp(long bit, WPARAM wParam, LPARAM lParam)
{
    ++mouseChanges;
    location = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    buttons = Win32Input::buttonsFromMouseKeys(wParam) & ~bit;
    modifiers = Win32Input::modifiersFromMouseKeys(wParam, GetKeyState(VK_MENU) < 0,
                                                   GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0);
    if (buttons == 0 && GetCapture() == hwnd)
        ReleaseCapture();
}

bool CWin32Window::wheel(WPARAM wParam, LPARAM lParam)
{
    // The wheel message carries screen coordinates.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &p);
    ++mouseChanges;
    location = CPoint(p.x, p.y);
    modifiers = Win32Input::modifiersFromMouseKeys(GET_KEYSTATE_WPARAM(wParam), GetKeyState(VK_MENU) < 0,
                                                   GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0);
    if (busy)
        return true;
    const float distance = float(GET_WHEEL_DELTA_WPARAM(wParam)) / float(WHEEL_DELTA);
    bool taken = false;
    if (!deliver([&] { taken = frame->onMouseWheel(distance); }))
        return true;
    return taken; // a notch nobody took goes on to the host's window
}

bool CWin32Window::keyDown(WPARAM wParam, LPARAM lParam)
{
    if (const long own = Win32Input::modifierOfKey(wParam))
    {
        modifiers |= own;
        ++mouseChanges;
        return false;
    }
    const CVirtualKey virt = Win32Input::virtualKeyCode(wParam, lParam);
    if (virt == CVirtualKey::kNone || busy)
        return false; // characters come with WM_CHAR
    CKeyCode key{0, virt, Win32Input::currentModifiers()};
    long result = kKeyNotConsumed;
    if (!deliver([&] { result = frame->onKeyDown(key); }))
        return true;
    return result == kKeyConsumed;
}

bool CWin32Window::character(WPARAM wParam, LPARAM lParam)
{
    const int32_t c = Win32Input::kitCharacter(static_cast<wchar_t>(wParam));
    if (!c || busy)
        return false;
    pressedCharacters[(lParam >> 16) & 0xFF] = c;
    CKeyCode key{c, CVirtualKey::kNone, Win32Input::currentModifiers()};
    long result = kKeyNotConsumed;
    if (!deliver([&] { result = frame->onKeyDown(key); }))
        return true;
    return result == kKeyConsumed;
}

bool CWin32Window::keyUp(WPARAM wParam, LPARAM lParam)
{
    if (const long own = Win32Input::modifierOfKey(wParam))
    {
        modifiers &= ~own;
        ++mouseChanges;
        return false;
    }
    CKeyCode key{0, Win32Input::virtualKeyCode(wParam, lParam), 0};
    int32_t& pressed = pressedCharacters[(lParam >> 16) & 0xFF];
    if (key.virt == CVirtualKey::kNone)
        key.character = pressed;
    pressed = 0;
    if ((key.virt == CVirtualKey::kNone && !key.character) || busy)
        return false;
    key.modifiers = Win32Input::currentModifiers();
    long result = kKeyNotConsumed;
    if (!deliver([&] { result = frame->onKeyUp(key); }))
        return true;
    return result == kKeyConsumed;
}

void CWin32Window::timerIdle()
{
    if (busy || timerIdling)
        return;
    if (platform::tickCountMs() - lastHostIdle < kHostIdleGapMs)
        return;
    // The host has stopped idling the editor (or never did): do it here, as effEditIdle would.
    const std::shared_ptr<bool> token = alive;
    timerIdling = true;
    if (CEditorInterface* editor = frame->getEditor())
        editor->idle();
    else
        frame->idle();
    if (token && *token)
        timerIdling = false;
}

void CWin32Window::pump(HWND filter, bool untilMouseChange)
{
    const std::shared_ptr<bool> token = alive;
    const unsigned changesBefore = mouseChanges;
    MSG message;
    for (int n = 0; n < kMaxMessagesPerPump && !quitPending; ++n)
    {
        if (untilMouseChange && mouseChanges != changesBefore)
            break;
        if (!PeekMessageW(&message, filter, 0, 0, PM_REMOVE))
            break;
        if (message.message == WM_QUIT)
        {
            // The host's loop must still see it; a tracking loop running now ends.
            quitPending = true;
            quitCode = int(message.wParam);
            buttons = 0;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (!*token || !hwnd)
            return;
    }
    afterDelivery();
}

void CWin32Window::dispatchEvents()
{
    if (!hwnd || busy)
        return;
    if (!timerIdling)
        lastHostIdle = platform::tickCountMs();
    pump(hwnd, false);
}

void CWin32Window::pollInput()
{
    if (!hwnd || quitPending)
        return;
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
        MsgWaitForMultipleObjectsEx(0, nullptr, kPollTimeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    pump(nullptr, true);
}

bool CWin32Window::waitForInput(int timeoutMs)
{
    if (!hwnd)
        return false;
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
        return true;
    return MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(timeoutMs > 0 ? timeoutMs : 0), QS_ALLINPUT,
                                       MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

void CWin32Window::present(const CPixelBuffer& buffer, const CRect* areas, size_t count)
{
    if (!hwnd || count == 0)
        return;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    for (size_t i = 0; i < count; ++i)
        Win32Support::putPixels(dc, buffer, areas[i]);
    ReleaseDC(hwnd, dc);
}

bool CWin32Window::popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice)
{
    if (!hwnd || !menu)
        return false;
    POINT screen{where.h, where.v};
    ClientToScreen(hwnd, &screen);
    const HWND owner = hwnd;
    bool chosen = false;
    if (!deliver([&] { chosen = runWin32PopupMenu(owner, screen, menu, choice); }))
        return false;
    // The button that opened the menu is up once the menu has run.
    buttons = 0;
    afterDelivery();
    return chosen;
}

void CWin32Window::takeKeyboardFocus()
{
    if (!hwnd)
        return;
    const HWND current = GetFocus();
    if (current != hwnd)
        previousFocus = current;
    SetFocus(hwnd);
}

void CWin32Window::releaseKeyboardFocus()
{
    const HWND previous = previousFocus;
    previousFocus = nullptr;
    if (hwnd && previous && GetFocus() == hwnd && IsWindow(previous))
        SetFocus(previous);
}

} // namespace

std::unique_ptr<CPlatformWindow> createWin32Window()
{
    return std::make_unique<CWin32Window>();
}

int win32ScalePercent()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 100;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi >= 192 ? 200 : 100;
}

#endif
