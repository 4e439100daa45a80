// A scripted input timeline for the headless window: mouse movement, presses and releases, modifier keys,
// keys, wheel notches, the passing of time and pop-up menu answers, consumed in order.
//
// How the events are consumed: the frame's idle dispatches events one after the other; a press reaches the
// view under the mouse, and a tracking loop inside its mouse handler then consumes one event per
// doIdleStuff (moves, releases, modifier changes, waits; keys, wheel notches and menu answers met there are
// dropped). When the script runs out, every button reads as released, so no loop can wait forever.
// A pop-up menu, while open, takes the moves, releases, modifier changes and waits up to the next menu
// answer (choose or dismiss); a press, a key, a wheel notch or the end of the script dismisses it and is left
// in place. So click(...).chooseMenuEntry({2}) opens a menu and picks its third entry.
//
// Time: wait(ms) advances the script's clock; useAsClock(true) makes it the kit's tick source
// (platform::tickCountMs), so timed behaviour (holds, timeouts) follows the timeline. User-interface thread.
#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

class CInputScript
{
  public:
    struct Event
    {
        enum Kind
        {
            kMove,
            kPress,
            kRelease,
            kModifiers,
            kWait,
            kKey,
            kWheel,
            kMenuChoice,
            kMenuDismiss
        };
        Kind kind = kMove;
        CPoint where;
        long buttons = 0;       // kPress, kRelease: button bits; kModifiers: the new modifier mask
        uint32_t ms = 0;        // kWait
        CKeyCode key{};         // kKey
        float wheel = 0.f;      // kWheel
        std::vector<long> path; // kMenuChoice: entry indices from the top menu down
    };

    CInputScript() = default;
    ~CInputScript();
    CInputScript(const CInputScript&) = delete;
    CInputScript& operator=(const CInputScript&) = delete;

    // Building the timeline; each returns the script for chaining.
    CInputScript& moveTo(const CPoint& where);
    CInputScript& press(long buttons = kLButton);
    CInputScript& release(long buttons = kLButton);
    CInputScript& setModifiers(long modifiers);
    CInputScript& wait(uint32_t ms);
    CInputScript& key(int32_t character, CVirtualKey virtualKey = CVirtualKey::kNone, long modifiers = 0);
    // Each character of the text as a key.
    CInputScript& type(const char* text);
    CInputScript& wheel(float distance);
    CInputScript& chooseMenuEntry(std::initializer_list<long> path);
    CInputScript& dismissMenu();
    // Move, press with the given modifiers held, release (modifiers cleared after).
    CInputScript& click(const CPoint& where, long modifiers = 0);
    // Press at from, steps moves to to, release.
    CInputScript& drag(const CPoint& from, const CPoint& to, int steps = 4, long modifiers = 0);

    bool empty() const { return events.empty(); }
    size_t pending() const { return events.size(); }
    const Event& front() const { return events.front(); }
    Event take();
    // Clears all pending events and releases every button.
    void clear();

    // Mouse state after the events consumed so far.
    long getButtons() const { return buttons | modifiers; }
    CPoint getLocation() const { return location; }
    // Applies an event's effect on the mouse state and the clock.
    void apply(const Event& event);
    // The script has run out: every button reads as released.
    void releaseAll() { buttons = 0; }

    uint32_t now() const { return clock; }
    void setNow(uint32_t ms) { clock = ms; }
    void useAsClock(bool state);

  private:
    std::deque<Event> events;
    CPoint location;
    long buttons = 0;
    long modifiers = 0;
    uint32_t clock = 1000;
    bool isClock = false;
};
