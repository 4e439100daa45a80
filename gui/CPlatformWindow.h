// What the kit needs of a window system, in one small interface: a window to show the frame buffer in,
// input delivered to the frame, the mouse state for tracking loops, and modal pop-up menus.
// createPlatformWindow is the one place that picks a backend: a parent window gives the system's backend
// (X11 under Linux, Win32 under Windows), no parent gives the headless one.
// All calls arrive on the user-interface thread.
#pragma once

#include "gui/CPixelBuffer.h"
#include "gui/GuiTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

class CFrame;
class COptionMenu;

// The entry picked in a pop-up menu: the menu it belongs to (the top menu or one of its submenus), its
// index there, and the indices from the top menu down to it.
struct CMenuChoice
{
    COptionMenu* menu = nullptr;
    long index = -1;
    std::vector<long> path;
};

class CPlatformWindow
{
  public:
    virtual ~CPlatformWindow() = default;

    // Creates the window (a child of parent for system backends) of the given size. false on failure.
    virtual bool open(CFrame* frame, void* parent, int width, int height) = 0;
    virtual void close() = 0;
    virtual bool isHeadless() const = 0;

    // Hands queued input to the frame: clicks (whose handlers may run tracking loops), keys and the wheel.
    // Called from the frame's idle, never from inside a tracking loop.
    virtual void dispatchEvents() = 0;
    // Inside tracking loops: takes the next input that changes the mouse state (movement, releases,
    // modifiers, the passing of time) without dispatching new clicks. Waits a few milliseconds at most when
    // nothing is queued, so a loop does not spin.
    virtual void pollInput() = 0;

    // Mouse buttons and modifier keys held, as a CButton mask.
    virtual long getMouseButtons() = 0;
    // Last known mouse position in frame coordinates.
    virtual CPoint getMouseLocation() = 0;

    // Shows the given parts of the frame buffer (device pixels; they may overlap), sending each area by
    // itself rather than one box around them all.
    virtual void present(const CPixelBuffer& buffer, const CRect* areas, size_t count) = 0;
    void present(const CPixelBuffer& buffer, const CRect& area) { present(buffer, &area, 1); }
    // Runs the menu modally at where (frame coordinates): true with the choice, false when dismissed.
    virtual bool popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice) = 0;
    // Asks for the keyboard while a text field edits, and gives it back to whoever had it before.
    virtual void takeKeyboardFocus() {}
    virtual void releaseKeyboardFocus() {}
    // Waits up to timeoutMs for input to arrive without taking it; true when some is waiting. For callers
    // that drive the frame without a host (tests, tools); the headless window never waits.
    virtual bool waitForInput(int /*timeoutMs*/) { return false; }
    // Returns once the window system has carried out everything sent so far.
    virtual void sync() {}
    // For a modal panel's loop, which runs inside a frame handler: hands the input queued now to the frame as
    // dispatchEvents does (the frame sends it to the modal view), waiting up to timeoutMs when none is
    // queued. false when no input can come any more: the window is gone or not on show, a headless script
    // has run out, or the backend runs no modal panels (Win32, where the system's own dialogs are always
    // there).
    virtual bool dispatchModalInput(int /*timeoutMs*/) { return false; }
};

// Picks the backend: nullptr gives the headless window, anything else the system's window backend
// (an X11 window id under Linux, an HWND under Windows).
std::unique_ptr<CPlatformWindow> createPlatformWindow(void* parent);

// The editor size the screen asks for, in percent: 200 on a screen of 192 dpi or more (or, under X11, with
// GDK_SCALE=2 or more, or an Xft.dpi of 192 or more), else 100; 100 without a window system. Connects to
// the window system to find out: call it once, when the answer is first needed.
int systemScalePercent();
