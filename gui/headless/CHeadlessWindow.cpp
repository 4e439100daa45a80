/*
 * Feeds a frame from a queue of scripted events and records what was presented and where menus
 * opened. dispatchEvents and dispatchModalInput take an event, apply it to the script's mouse
 * state and then call the frame, while pollInput and popupMenu apply events without calling it.
 * All four draw on the same script, so a loop nested in a frame handler uses up events the outer
 * loop would have delivered.
 */
#include "gui/headless/CHeadlessWindow.h"

#include "gui/CFrame.h"
#include "gui/COptionMenu.h"

bool CHeadlessWindow::open(CFrame* f, void*, int, int)
{
    frame = f;
    return true;
}

void CHeadlessWindow::close()
{
    frame = nullptr;
}

void CHeadlessWindow::dispatchEvents()
{
    // A handler that calls back in here returns at once; the outer loop delivers the remaining
    // events in order.
    if (!frame || dispatching)
        return;
    dispatching = true;
    while (!script.empty())
    {
        const CInputScript::Event e = script.take();
        // Must come before dispatch, which reads the location and buttons from the script and not
        // from the event.
        script.apply(e);
        dispatch(e);
    }
    dispatching = false;
}

void CHeadlessWindow::dispatch(const CInputScript::Event& e)
{
    switch (e.kind)
    {
    case CInputScript::Event::kPress:
        frame->onMouseDown(script.getLocation(), script.getButtons());
        break;
    case CInputScript::Event::kMove:
        frame->onMouseMoved(script.getLocation());
        break;
    case CInputScript::Event::kKey:
    {
        CKeyCode key = e.key;
        frame->onKeyDown(key);
        break;
    }
    case CInputScript::Event::kWheel:
        frame->onMouseWheel(e.wheel);
        break;
    // Releases, modifier changes and waits make no frame call; they show only in the script's
    // state.
    default:
        break;
    }
}

bool CHeadlessWindow::dispatchModalInput(int)
{
    if (!frame || script.empty())
    {
        // With the script at its end nothing else would let go of a held button, so a loop waiting
        // for the release could not finish.
        script.releaseAll();
        return false;
    }
    const CInputScript::Event e = script.take();
    script.apply(e);
    dispatch(e);
    // The handler may have closed the window, which ends the modal loop even with events left.
    return frame != nullptr;
}

void CHeadlessWindow::pollInput()
{
    if (script.empty())
    {
        script.releaseAll();
        return;
    }
    script.apply(script.take());
}

void CHeadlessWindow::present(const CPixelBuffer&, const CRect* areas, size_t count)
{
    ++presentCount;
    lastAreas.assign(areas, areas + count);
    for (const CRect& area : lastAreas)
        presented.unite(area);
}

void CHeadlessWindow::resetPresented()
{
    presentCount = 0;
    presented = CRect();
    lastAreas.clear();
}

bool CHeadlessWindow::popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice)
{
    lastPopup = where;
    ++popupCount;
    if (!menu)
        return false;
    // Mouse movement, releases, modifier changes and waits on the way to the answer happen while the menu
    // is open; a press, a key, a wheel notch or the end of the script dismisses it.
    while (!script.empty())
    {
        const CInputScript::Event::Kind k = script.front().kind;
        if (k != CInputScript::Event::kMove && k != CInputScript::Event::kRelease &&
            k != CInputScript::Event::kModifiers && k != CInputScript::Event::kWait)
            break;
        script.apply(script.take());
    }
    if (script.empty())
        return false;
    const CInputScript::Event::Kind kind = script.front().kind;
    // The event that dismissed the menu stays in the script for the next reader.
    if (kind != CInputScript::Event::kMenuChoice && kind != CInputScript::Event::kMenuDismiss)
        return false;
    const CInputScript::Event e = script.take();
    if (kind == CInputScript::Event::kMenuDismiss || e.path.empty())
        return false;
    // Walk the path: every step but the last must name a submenu, the last a selectable entry.
    COptionMenu* current = menu;
    // With path {2, 0}, entry 2 must have a submenu and entry 0 of that submenu must be enabled
    // and have none; the choice is then the submenu with index 0. A path that fails is used up all
    // the same and leaves choice untouched.
    for (size_t i = 0; i < e.path.size(); ++i)
    {
        const long index = e.path[i];
        if (index < 0 || index >= current->getNbEntries() || current->isSeparator(index))
            return false;
        COptionMenu* sub = current->getSubMenu(index);
        if (i + 1 < e.path.size())
        {
            if (!sub)
                return false;
            current = sub;
        }
        else if (sub || !current->isEntryEnabled(index))
        {
            return false;
        }
    }
    choice.menu = current;
    choice.index = e.path.back();
    choice.path = e.path;
    return true;
}

CInputScript* CHeadlessWindow::scriptOf(CFrame* frame)
{
    CHeadlessWindow* window = frame ? dynamic_cast<CHeadlessWindow*>(frame->getPlatformWindow()) : nullptr;
    return window ? &window->getScript() : nullptr;
}
