/*
 * Queues scripted input and plays it into a simulated mouse, modifier and clock state. The builder
 * calls append events and return the script so that calls can be chained; nothing changes until an
 * event taken from the front with take() is passed to apply(). A script can also serve as the
 * kit's tick source, which makes time move by its wait events. That role is shared through the
 * globals below, so taking it over also updates the script that held it.
 */
#include "gui/CInputScript.h"

#include "platform/Clock.h"

#include <cstring>

namespace
{
// The script whose clock is the kit's tick source; one at a time.
CInputScript* clockScript = nullptr;
// The source to put back when the last script gives up the clock.
platform::TickSource previousSource = nullptr;

uint32_t scriptTick()
{
    return clockScript ? clockScript->now() : 0;
}
} // namespace

// Gives up the clock, so that scriptTick() does not read a destroyed script.
CInputScript::~CInputScript()
{
    useAsClock(false);
}

void CInputScript::useAsClock(bool state)
{
    if (state == isClock)
        return;
    if (state)
    {
        // When another script holds the clock, the saved source is kept; saving again would store
        // scriptTick() as its own predecessor.
        if (clockScript)
            clockScript->isClock = false;
        else
            previousSource = platform::setTickSource(&scriptTick);
        clockScript = this;
    }
    else if (clockScript == this)
    {
        clockScript = nullptr;
        platform::setTickSource(previousSource);
        previousSource = nullptr;
    }
    isClock = state;
}

CInputScript& CInputScript::moveTo(const CPoint& where)
{
    Event e;
    e.kind = Event::kMove;
    e.where = where;
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::press(long b)
{
    Event e;
    e.kind = Event::kPress;
    // Only button bits pass, so a modifier in b cannot end up in the button state.
    e.buttons = b & (kLButton | kMButton | kRButton);
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::release(long b)
{
    Event e;
    e.kind = Event::kRelease;
    e.buttons = b & (kLButton | kMButton | kRButton);
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::setModifiers(long m)
{
    Event e;
    e.kind = Event::kModifiers;
    // The mask travels in the event's buttons field, and apply() replaces the old modifiers with
    // it, so 0 lets go of them all.
    e.buttons = m & kModifierMask;
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::wait(uint32_t ms)
{
    Event e;
    e.kind = Event::kWait;
    e.ms = ms;
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::key(int32_t character, CVirtualKey virtualKey, long mods)
{
    Event e;
    e.kind = Event::kKey;
    e.key.character = character;
    e.key.virt = virtualKey;
    e.key.modifiers = mods;
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::type(const char* text)
{
    // Null text adds nothing. The cast keeps bytes above 0x7F positive: 0xBB arrives as 187.
    for (const char* p = text; p && *p; ++p)
        key(static_cast<unsigned char>(*p));
    return *this;
}

CInputScript& CInputScript::wheel(float distance)
{
    Event e;
    e.kind = Event::kWheel;
    e.wheel = distance;
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::chooseMenuEntry(std::initializer_list<long> path)
{
    Event e;
    e.kind = Event::kMenuChoice;
    // Copied, because the list's storage does not outlive the caller's expression.
    e.path.assign(path.begin(), path.end());
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::dismissMenu()
{
    Event e;
    e.kind = Event::kMenuDismiss;
    events.push_back(e);
    return *this;
}

CInputScript& CInputScript::click(const CPoint& where, long mods)
{
    moveTo(where);
    // Set before the press and cleared after the release, so the modifiers hold for the whole
    // click.
    if (mods)
        setModifiers(mods);
    press(kLButton);
    release(kLButton);
    if (mods)
        setModifiers(0);
    return *this;
}

CInputScript& CInputScript::drag(const CPoint& from, const CPoint& to, int steps, long mods)
{
    moveTo(from);
    if (mods)
        setModifiers(mods);
    press(kLButton);
    steps = std::max(1, steps);
    // Multiplies before dividing, so the last step lands exactly on the end point: 0 to 10 in 4
    // steps visits 2, 5, 7 and 10.
    for (int i = 1; i <= steps; ++i)
        moveTo(CPoint(from.h + (to.h - from.h) * i / steps, from.v + (to.v - from.v) * i / steps));
    release(kLButton);
    if (mods)
        setModifiers(0);
    return *this;
}

CInputScript::Event CInputScript::take()
{
    // The queue must not be empty; front() on an empty one is undefined.
    Event e = events.front();
    events.pop_front();
    return e;
}

void CInputScript::clear()
{
    events.clear();
    releaseAll();
}

void CInputScript::apply(const Event& e)
{
    switch (e.kind)
    {
    case Event::kMove:
        location = e.where;
        break;
    case Event::kPress:
        buttons |= e.buttons;
        break;
    case Event::kRelease:
        buttons &= ~e.buttons;
        break;
    case Event::kModifiers:
        modifiers = e.buttons;
        break;
    case Event::kWait:
        clock += e.ms;
        break;
    // Keys, wheel turns and menu answers leave this state as it is.
    default:
        break;
    }
}
