// Pop-up menus under X11: each open level is an override-redirect top-level window (so no window, the
// editor's included, clips it), drawn by CMenuPanel. The menu runs modally with the pointer and keyboard
// grabbed until an entry is chosen (button released on it, or Return), or it is dismissed (a click outside
// every level, or Escape). Hovering a submenu entry opens its level to the right. Each level is drawn at the
// editor's scale, so a 200 % editor gets a 200 % menu.
#if defined(MERLOW_GUI_X11)

#include "gui/CMenuPanel.h"
#include "gui/COffscreenContext.h"
#include "gui/COptionMenu.h"
#include "gui/CPlatformWindow.h"
#include "gui/x11/X11Support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>
#include <vector>

namespace
{

// One open menu level: its panel, its window and the means to draw it. The constructor creates and
// maps the window, and the destructor destroys it, so removing a Level from the session's list
// takes it off the screen.
struct Level
{
    Level(Display* aDisplay, COptionMenu* menu, int x, int y, int aScale)
        : panel(menu), display(aDisplay), scale(aScale), width(panel.getWidth() * aScale),
          height(panel.getHeight() * aScale)
    {
        const int screen = DefaultScreen(aDisplay);
        const int sw = DisplayWidth(aDisplay, screen);
        const int sh = DisplayHeight(aDisplay, screen);
        // Keep the whole level on the screen.
        left = std::max(0, std::min(x, sw - width));
        // The inner min pulls the level back from the far edge, and the outer max wins when the
        // level is larger than the screen, so its start stays visible. With sh 1080, height 300
        // and y 900 the top becomes 780.
        top = std::max(0, std::min(y, sh - height));
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.event_mask =
            ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
        // Depth and visual are copied from the root window, which has the screen's defaults. The
        // writer made below uses those same defaults and must keep matching the window.
        window = XCreateWindow(aDisplay, RootWindow(aDisplay, screen), left, top, unsigned(width),
                               unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
        gc = XCreateGC(aDisplay, window, 0, nullptr);
        writer = std::make_unique<X11Support::CImageWriter>(aDisplay, DefaultVisual(aDisplay, screen),
                                                            DefaultDepth(aDisplay, screen));
        XMapRaised(aDisplay, window);
    }
    ~Level()
    {
        writer.reset();
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    bool contains(int rx, int ry) const
    {
        // Half-open on both axes: the pixel at left + width already lies outside.
        return rx >= left && rx < left + width && ry >= top && ry < top + height;
    }
    long itemAtRoot(int rx, int ry) const
    {
        // Root pixels become unscaled panel units: at scale 2, a point 50 pixels below the top is
        // row coordinate 25. Callers check contains() first, so the offsets are not negative.
        return panel.itemAt(CPoint((rx - left) / scale, (ry - top) / scale));
    }
    void draw()
    {
        // The context gets the unscaled size plus the scale, while the put uses the scaled size: a
        // 100 x 60 panel at scale 2 fills 200 x 120 pixels.
        COffscreenContext off(nullptr, panel.getWidth(), panel.getHeight(), kBlackCColor, scale);
        panel.draw(&off, highlighted);
        writer->put(window, gc, off.getPixels(), CRect(0, 0, width, height));
    }

    // Must stay declared before width and height, because members are initialised in declaration
    // order and those two ask the panel for its size.
    CMenuPanel panel;
    Display* display;
    int scale;
    int width, height; // device pixels
    Window window = 0;
    GC gc = nullptr;
    std::unique_ptr<X11Support::CImageWriter> writer;
    int left = 0;
    int top = 0;
    // Entry index within this level, or -1 for none.
    long highlighted = -1;
};

// Holds the chain of open levels: levels[0] is the menu asked for, and each further level is the
// submenu of the entry highlighted in the one before it. The list is not empty while run() handles
// events.
class CPopupSession
{
  public:
    CPopupSession(Display* aDisplay, COptionMenu* menu, int x, int y, int aScale)
        : display(aDisplay), scale(aScale)
    {
        levels.push_back(std::make_unique<Level>(aDisplay, menu, x, y, aScale));
    }

    bool run(CMenuChoice& choice);

  private:
    // Deepest level under the root position, or -1.
    int levelAt(int rx, int ry) const
    {
        // Searches from the deepest level because a submenu overlaps the edge of its parent, and
        // there the submenu must win.
        for (int i = int(levels.size()) - 1; i >= 0; --i)
            if (levels[size_t(i)]->contains(rx, ry))
                return i;
        return -1;
    }
    // Keeps levels 0 to depth and closes the deeper ones, last first. Level 0 always survives.
    void closeAbove(size_t depth)
    {
        while (levels.size() > depth + 1)
            levels.pop_back();
    }
    // Makes index the current entry of a level, closes what was open beyond it and opens the
    // entry's submenu if that has entries. An index of -1 just clears the highlight and closes the
    // deeper levels.
    void highlight(size_t depth, long index)
    {
        // The reference survives the push_back below, since the vector holds pointers and growing
        // it does not move the levels.
        Level& level = *levels[depth];
        if (level.highlighted != index)
        {
            level.highlighted = index;
            level.draw();
        }
        closeAbove(depth);
        COptionMenu* sub = index >= 0 ? level.panel.getMenu()->getSubMenu(index) : nullptr;
        if (sub && sub->getNbEntries() > 0)
        {
            const CRect row = level.panel.itemRect(index);
            // level.width is already in device pixels, but the row is in panel units and needs the
            // scale. With left 100, width 200 and scale 2 the submenu starts at 296, overlapping
            // its parent by 4 pixels.
            levels.push_back(std::make_unique<Level>(display, sub, level.left + level.width - 2 * scale,
                                                     level.top + (row.top - 2) * scale, scale));
        }
    }
    bool choose(size_t depth, CMenuChoice& choice)
    {
        Level& level = *levels[depth];
        const long index = level.highlighted;
        COptionMenu* menu = level.panel.getMenu();
        // A submenu entry is never a choice itself, even when its submenu is empty. On false the
        // caller's choice is left untouched.
        if (index < 0 || !menu->isEntryEnabled(index) || menu->getSubMenu(index))
            return false;
        choice.menu = menu;
        choice.index = index;
        // The path lists the highlighted entry of each level from the root down: {2, 0} is the
        // first entry of the submenu under the root's third entry.
        choice.path.clear();
        for (size_t i = 0; i <= depth; ++i)
            choice.path.push_back(levels[i]->highlighted);
        return true;
    }

    Display* display;
    int scale;
    std::vector<std::unique_ptr<Level>> levels;
};

bool CPopupSession::run(CMenuChoice& choice)
{
    // The grabs are tied to the root level, which stays open for the whole loop while deeper
    // levels come and go.
    const Window grabWindow = levels[0]->window;
    XSync(display, False);
    // With owner_events False, grabbed pointer events are reported against the grab window
    // whichever level they happen over, so the handlers below work from root coordinates.
    const bool pointerGrabbed =
        XGrabPointer(display, grabWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    XGrabKeyboard(display, grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);

    std::vector<XEvent> foreign; // events of other windows, handed back afterwards
    bool moved = false;
    bool done = false;
    bool chosen = false;
    while (!done)
    {
        XEvent event;
        XNextEvent(display, &event);
        int depth = -1;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i]->window == event.xany.window)
                depth = int(i);
        const bool ours =
            depth >= 0 || (pointerGrabbed && (event.type == ButtonPress || event.type == ButtonRelease ||
                                              event.type == MotionNotify || event.type == KeyPress));
        if (!ours)
        {
            if (event.type == ButtonPress)
                done = true; // without a grab, a click in the editor dismisses
            else if (event.type != KeyRelease)
                foreign.push_back(event);
            continue;
        }
        switch (event.type)
        {
        case Expose:
            // Draws once, on the last Expose of a series, because draw() repaints the whole level.
            if (depth >= 0 && event.xexpose.count == 0)
                levels[size_t(depth)]->draw();
            break;
        case MotionNotify:
        {
            moved = true;
            // Outside every level nothing changes, so open submenus stay while the pointer crosses
            // a gap.
            const int at = levelAt(event.xmotion.x_root, event.xmotion.y_root);
            if (at >= 0)
                highlight(size_t(at),
                          levels[size_t(at)]->itemAtRoot(event.xmotion.x_root, event.xmotion.y_root));
            break;
        }
        case ButtonPress:
            if (levelAt(event.xbutton.x_root, event.xbutton.y_root) < 0)
                done = true; // a click outside dismisses
            // A press inside the menu also counts, so its release chooses even if the pointer
            // never moved.
            moved = true;
            break;
        case ButtonRelease:
        {
            if (!moved)
                break; // the release of the click that opened the menu
            const int at = levelAt(event.xbutton.x_root, event.xbutton.y_root);
            if (at >= 0)
            {
                // Highlights again first, so that choose() judges the entry under the release
                // point and not an older highlight.
                highlight(size_t(at),
                          levels[size_t(at)]->itemAtRoot(event.xbutton.x_root, event.xbutton.y_root));
                if (choose(size_t(at), choice))
                    done = chosen = true;
            }
            break;
        }
        case KeyPress:
        {
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            Level& deepest = *levels.back();
            const size_t d = levels.size() - 1;
            if (sym == XK_Escape)
                done = true;
            else if (sym == XK_Down || sym == XK_Up)
            {
                // Set directly and not through highlight(), so the arrow keys pass over a submenu
                // entry without opening it.
                deepest.highlighted =
                    deepest.panel.nextSelectable(deepest.highlighted, sym == XK_Down ? 1 : -1);
                deepest.draw();
            }
            else if (sym == XK_Right && deepest.highlighted >= 0)
            {
                highlight(d, deepest.highlighted);
            }
            else if (sym == XK_Left && levels.size() > 1)
            {
                levels.pop_back();
            }
            else if (sym == XK_Return || sym == XK_KP_Enter)
            {
                // Return on a submenu entry is refused by choose() and opens the submenu instead.
                if (choose(d, choice))
                    done = chosen = true;
                else if (deepest.highlighted >= 0)
                    highlight(d, deepest.highlighted);
            }
            break;
        }
        default:
            break;
        }
    }
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    levels.clear();
    // XPutBackEvent pushes onto the head of the queue, so going backwards restores the order: for
    // A, B, C it pushes C, B, A and A is read first.
    for (auto it = foreign.rbegin(); it != foreign.rend(); ++it)
        XPutBackEvent(display, &*it);
    XFlush(display);
    return chosen;
}

} // namespace

bool runX11PopupMenu(Display* display, Window, int rootX, int rootY, COptionMenu* menu, int scale,
                     CMenuChoice& choice)
{
    if (!menu || menu->getNbEntries() == 0)
        return false;
    // The scale is held at 1 or more because itemAtRoot() divides by it.
    CPopupSession session(display, menu, rootX, rootY, std::max(1, scale));
    return session.run(choice);
}

#endif
