// The X11 window backend: a child window of the host's window, on a connection of its own, showing the frame
// buffer and delivering mouse and keyboard input to the frame. Runs on the host's idle calls; nothing here
// starts a thread. The dirty areas go to the server through shared memory where it takes that (MIT-SHM),
// else with XPutImage, each area by itself.
#if defined(MERLOW_GUI_X11)

#include "gui/CFrame.h"
#include "gui/CPlatformWindow.h"
#include "gui/x11/X11SharedImage.h"
#include "gui/x11/X11Support.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

// Declared by hand here, so the parameter types must be changed together with the definition in
// X11PopupMenu.cpp or the link fails.
bool runX11PopupMenu(Display* display, Window owner, int rootX, int rootY, COptionMenu* menu, int scale,
                     CMenuChoice& choice);

namespace
{

// Longest wait of a tracking loop for input before it looks at the clock again.
constexpr int kPollTimeoutMs = 10;

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;

// Input reaches the frame in two ways: dispatchEvents() and dispatchModalInput() call its
// handlers, while pollInput() only refreshes the position, buttons and modifiers that a tracking
// loop reads back. Both go through handle(), whose dispatch flag makes the difference.
class CX11Window : public CPlatformWindow
{
  public:
    ~CX11Window() override { close(); }

    bool open(CFrame* f, void* parent, int width, int height) override;
    void close() override;
    bool isHeadless() const override { return false; }
    void dispatchEvents() override;
    void pollInput() override;
    // The state after the last event handled, not a fresh query of the server, so a loop that
    // waits for a release has to keep calling pollInput().
    long getMouseButtons() override { return buttons | modifiers; }
    CPoint getMouseLocation() override { return location; }
    using CPlatformWindow::present;
    void present(const CPixelBuffer& buffer, const CRect* areas, size_t count) override;
    bool popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice) override;
    void takeKeyboardFocus() override;
    void releaseKeyboardFocus() override;
    bool waitForInput(int timeoutMs) override;
    bool dispatchModalInput(int timeoutMs) override;
    void sync() override
    {
        if (display)
            XSync(display, False);
    }

  private:
    void handle(XEvent& event, bool dispatch);
    void keyEvent(XKeyEvent& event, bool press, bool dispatch);

    // Not owned. Set by open() and cleared by close().
    CFrame* frame = nullptr;
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    std::unique_ptr<X11Support::CImageWriter> writer;
#if defined(MERLOW_GUI_XSHM)
    std::unique_ptr<X11Support::CSharedImage> sharedImage;
#endif
    Window previousFocus = 0; // who had the keyboard before a text field took it
    int previousRevert = RevertToParent;
    CPoint location;
    long buttons = 0;
    long modifiers = 0;
};

// Connects, creates the child with the parent's visual, makes the drawing helpers and maps the
// window. Failures after the connection is made go through close(), which releases whatever exists
// so far.
bool CX11Window::open(CFrame* f, void* parent, int width, int height)
{
    frame = f;
    // The pointer carries the X window id itself and is not an address to read from.
    const Window parentWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    if (!parentWindow || width <= 0 || height <= 0)
        return false;
    display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Registered before the first request, so that a bad parent id is counted here and does not
    // reach the host's error handler.
    X11Support::registerConnection(display);

    // Take the parent's visual and depth, so a host window of any visual accepts the child.
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display, parentWindow, &parentAttributes) || X11Support::takeErrors(display))
    {
        close();
        return false;
    }
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    // Without a background the server does not clear exposed areas, which would flicker before the
    // frame buffer arrives.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = parentAttributes.colormap;
    window = XCreateWindow(display, parentWindow, 0, 0, unsigned(width), unsigned(height), 0,
                           parentAttributes.depth, InputOutput, parentAttributes.visual,
                           CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
    // XCreateWindow picks the id on the client side and returns it even if the server refuses, so
    // only the error count tells. The id is then zeroed so that close() does not destroy a window
    // that was never made.
    if (!window || X11Support::takeErrors(display))
    {
        window = 0;
        close();
        return false;
    }
    gc = XCreateGC(display, window, 0, nullptr);
    writer =
        std::make_unique<X11Support::CImageWriter>(display, parentAttributes.visual, parentAttributes.depth);
#if defined(MERLOW_GUI_XSHM)
    sharedImage =
        std::make_unique<X11Support::CSharedImage>(display, parentAttributes.visual, parentAttributes.depth);
#endif
    XMapWindow(display, window);
    if (X11Support::takeErrors(display))
    {
        close();
        return false;
    }
    // Marks the whole window dirty for its first painting.
    frame->invalidDeviceRect(CRect(0, 0, width, height));
    return true;
}

// May be called again at no cost, as the destructor does, since a null display ends it at once.
// Everything that needs the connection is released before XCloseDisplay().
void CX11Window::close()
{
    if (!display)
        return;
#if defined(MERLOW_GUI_XSHM)
    sharedImage.reset();
#endif
    writer.reset();
    if (gc)
        XFreeGC(display, gc);
    gc = nullptr;
    if (window)
        XDestroyWindow(display, window); // a BadWindow if the host destroyed its window first is swallowed
    window = 0;
    // Waits for the errors of the requests above while the connection is still registered; after
    // the next line they would go to the previous handler.
    X11Support::takeErrors(display);
    X11Support::unregisterConnection(display);
    XCloseDisplay(display);
    display = nullptr;
    frame = nullptr;
}

void CX11Window::dispatchEvents()
{
    if (!display)
        return;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        handle(event, true);
        // A frame handler may have closed this window, and then the loop condition must not touch
        // the connection again.
        if (!display)
            return;
    }
}

// Waits briefly for input and takes in what has arrived without calling the frame's mouse or key
// handlers. Exposed areas are still marked dirty.
void CX11Window::pollInput()
{
    if (!display)
        return;
    // Xlib may already have read events into its own queue, where poll() on the socket cannot see
    // them, so the queue is asked first.
    if (XPending(display) == 0)
    {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, kPollTimeoutMs);
    }
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        handle(event, false);
    }
}

void CX11Window::handle(XEvent& event, bool dispatch)
{
#if defined(MERLOW_GUI_XSHM)
    if (sharedImage && sharedImage->takeCompletion(event))
        return;
#endif
    // Drops events of other windows on this connection, such as those left over from a closed menu
    // level.
    if (event.xany.window != window)
        return;
    switch (event.type)
    {
    case Expose:
        frame->invalidDeviceRect(CRect(event.xexpose.x, event.xexpose.y,
                                       event.xexpose.x + event.xexpose.width,
                                       event.xexpose.y + event.xexpose.height));
        break;
    case MotionNotify:
    {
        // Only the latest position matters.
        while (XCheckTypedWindowEvent(display, window, MotionNotify, &event))
        {
        }
        // The loop overwrites event with each newer motion and leaves it alone when none is left,
        // so this is the latest position. The frame is not called; it can ask getMouseLocation().
        location = CPoint(event.xmotion.x, event.xmotion.y);
        modifiers = X11Support::modifiersFromState(event.xmotion.state);
        break;
    }
    case ButtonPress:
    {
        location = CPoint(event.xbutton.x, event.xbutton.y);
        modifiers = X11Support::modifiersFromState(event.xbutton.state);
        const unsigned int b = event.xbutton.button;
        // The wheel arrives as presses of buttons 4 and 5. They leave before the button mask is
        // touched, so a wheel step never looks like a held button.
        if (b == Button4 || b == Button5)
        {
            if (dispatch)
                frame->onMouseWheel(b == Button4 ? 1.f : -1.f);
            break;
        }
        const long bit = b == Button1 ? kLButton : b == Button2 ? kMButton : b == Button3 ? kRButton : 0;
        // X reports the state from before the press, so the new button is added here: a left click
        // with Shift held arrives as kLButton | kShift.
        buttons |= bit;
        if (dispatch && bit)
            frame->onMouseDown(location, buttons | modifiers);
        break;
    }
    case ButtonRelease:
    {
        location = CPoint(event.xbutton.x, event.xbutton.y);
        modifiers = X11Support::modifiersFromState(event.xbutton.state);
        const unsigned int b = event.xbutton.button;
        // A release only clears its bit and calls nothing on the frame; code following a drag sees
        // it through getMouseButtons().
        buttons &= ~(b == Button1 ? kLButton : b == Button2 ? kMButton : b == Button3 ? kRButton : 0);
        break;
    }
    case KeyPress:
        keyEvent(event.xkey, true, dispatch);
        break;
    case KeyRelease:
        keyEvent(event.xkey, false, dispatch);
        break;
    default:
        break;
    }
}

// Updates the modifiers first, then turns the key into a virtual key or a character for the frame.
// Modifier keys end here and are not reported as keys.
void CX11Window::keyEvent(XKeyEvent& event, bool press, bool dispatch)
{
    char text[8] = {0};
    KeySym sym = NoSymbol;
    const int n = XLookupString(&event, text, sizeof(text), &sym, nullptr);
    modifiers = X11Support::modifiersFromState(event.state);
    // The state is that before the event: account for the modifier key itself.
    long own = 0;
    switch (sym)
    {
    case XK_Shift_L:
    case XK_Shift_R:
        own = kShift;
        break;
    case XK_Control_L:
    case XK_Control_R:
        own = kControl;
        break;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        own = kAlt;
        break;
    case XK_Super_L:
    case XK_Super_R:
        own = kApple;
        break;
    default:
        break;
    }
    if (own)
    {
        // Pressing Shift arrives with no Shift in the state, so it is added; its release arrives
        // with Shift still set, so it is taken out.
        modifiers = press ? (modifiers | own) : (modifiers & ~own);
        return;
    }
    if (!dispatch)
        return;
    CKeyCode key{};
    switch (sym)
    {
    case XK_BackSpace:
        key.virt = CVirtualKey::kBack;
        break;
    case XK_Tab:
        key.virt = CVirtualKey::kTab;
        break;
    case XK_Return:
        key.virt = CVirtualKey::kReturn;
        break;
    case XK_KP_Enter:
        key.virt = CVirtualKey::kEnter;
        break;
    case XK_Escape:
        key.virt = CVirtualKey::kEscape;
        break;
    case XK_End:
        key.virt = CVirtualKey::kEnd;
        break;
    case XK_Home:
        key.virt = CVirtualKey::kHome;
        break;
    case XK_Left:
        key.virt = CVirtualKey::kLeft;
        break;
    case XK_Up:
        key.virt = CVirtualKey::kUp;
        break;
    case XK_Right:
        key.virt = CVirtualKey::kRight;
        break;
    case XK_Down:
        key.virt = CVirtualKey::kDown;
        break;
    case XK_Delete:
        key.virt = CVirtualKey::kDelete;
        break;
    default:
        // Keys not listed above count only if they give one printable byte. Ctrl+A gives byte 1
        // and is dropped. The cast keeps bytes above 127 positive: 0xE9 becomes 233, where a
        // signed char would fail the test.
        if (n == 1 && static_cast<unsigned char>(text[0]) >= 32)
            key.character = static_cast<unsigned char>(text[0]);
        else
            return;
        break;
    }
    key.modifiers = modifiers;
    if (press)
        frame->onKeyDown(key);
    else
        frame->onKeyUp(key);
}

void CX11Window::present(const CPixelBuffer& buffer, const CRect* areas, size_t count)
{
    if (!display || !writer)
        return;
#if defined(MERLOW_GUI_XSHM)
    const bool shared = sharedImage && sharedImage->put(window, gc, buffer, areas, count);
#else
    const bool shared = false;
#endif
    // put() answers false only with nothing sent, so sending all areas again here draws none
    // twice.
    if (!shared)
        for (size_t i = 0; i < count; ++i)
            writer->put(window, gc, buffer, areas[i]);
    // The puts are only queued until now; without the flush the picture could wait for the next
    // call that talks to the server.
    XFlush(display);
}

bool CX11Window::popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice)
{
    if (!display || !menu)
        return false;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The menu levels are children of the root window, so the position is translated from this
    // window to root coordinates.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), where.h, where.v, &rootX, &rootY,
                          &child);
    // The button that opened the menu is up once the menu has run.
    const bool chosen = runX11PopupMenu(display, window, rootX, rootY, menu, frame->getScale(), choice);
    // The menu's own loop takes the release, so handle() never sees it and the button would seem
    // held from then on.
    buttons = 0;
    X11Support::takeErrors(display);
    return chosen;
}

// Only reports whether an event is waiting and leaves it in the queue for the dispatching calls.
bool CX11Window::waitForInput(int timeoutMs)
{
    if (!display)
        return false;
    if (XPending(display) > 0)
        return true;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    // A readable socket may carry just a reply or an error, so XPending() has to confirm that
    // there is an event.
    return ::poll(&fd, 1, timeoutMs) > 0 && XPending(display) > 0;
}

// One turn of a modal loop: waits up to timeoutMs, then dispatches everything queued. False tells
// the caller to stop, because the window is closed, gone or not viewable.
bool CX11Window::dispatchModalInput(int timeoutMs)
{
    if (!display)
        return false;
    // A panel nobody can see would wait for an answer for ever: a hidden window takes none.
    XWindowAttributes attributes;
    // IsViewable also requires every ancestor to be mapped, so a host that hides its own window
    // counts as hidden too.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    {
        X11Support::takeErrors(display);
        return false;
    }
    if (XPending(display) == 0)
    {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, timeoutMs);
    }
    // The display is tested on each round because a handler may close the window.
    while (display && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        handle(event, true);
    }
    return display != nullptr;
}

void CX11Window::takeKeyboardFocus()
{
    if (!display)
        return;
    Window current = 0;
    int revert = RevertToParent;
    XGetInputFocus(display, &current, &revert);
    // When the window already has the focus, the remembered holder is kept; otherwise a second
    // call would make the window its own previous holder.
    if (current != window)
    {
        previousFocus = current;
        previousRevert = revert;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    X11Support::takeErrors(display); // refused focus (window not viewable) is not an error for us
}

void CX11Window::releaseKeyboardFocus()
{
    if (!display || !previousFocus)
        return;
    Window current = 0;
    int revert = RevertToParent;
    XGetInputFocus(display, &current, &revert);
    // Gives the keyboard back only while this window still holds it, so a focus the user has since
    // moved elsewhere is not pulled away.
    if (current == window && previousFocus != PointerRoot)
        XSetInputFocus(display, previousFocus, previousRevert, CurrentTime);
    previousFocus = 0;
    X11Support::takeErrors(display); // the previous holder may be gone
}

} // namespace

std::unique_ptr<CPlatformWindow> createX11Window()
{
    return std::make_unique<CX11Window>();
}

int x11ScalePercent()
{
    constexpr double kDoubleDpi = 192.0;
    // atoi() gives 0 for text that is no number, so such a value, like 1, falls through to the
    // next source.
    if (const char* gdkScale = std::getenv("GDK_SCALE"); gdkScale && std::atoi(gdkScale) >= 2)
        return 200;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 100;
    // What desktops set for their scaling first (the Xft.dpi resource), else the screen's own size.
    double dpi = 0.0;
    if (const char* resources = XResourceManagerString(display))
    {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources))
        {
            char* type = nullptr;
            XrmValue value{};
            // The value points into the database, so it is converted before the database is
            // destroyed.
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                dpi = std::atof(value.addr);
            XrmDestroyDatabase(database);
        }
    }
    if (dpi <= 0.0)
    {
        const int screen = DefaultScreen(display);
        const int millimetres = DisplayWidthMM(display, screen);
        // Some displays report no physical size, and the test avoids dividing by zero. Otherwise
        // 3840 pixels over 340 mm give about 287 dpi and so 200, while 1920 over 510 mm give about
        // 96 and so 100.
        if (millimetres > 0)
            dpi = DisplayWidth(display, screen) * 25.4 / millimetres;
    }
    XCloseDisplay(display);
    return dpi >= kDoubleDpi ? 200 : 100;
}

#endif
