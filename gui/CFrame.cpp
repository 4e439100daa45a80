/*
 * Runs the view tree: it routes input down to views and turns dirty marks into drawn and presented
 * rectangles. Window positions are mapped to layout pixels first, then viewAt() picks the target
 * for presses and the wheel, while keys follow focusView and modalView. Changes collect as
 * rectangles in invalidRects and as dirty flags on the views; updateDirty() merges them, redraws
 * each through drawRect() and passes the device-pixel areas to the backend. Handlers can change
 * the tree while they run, so the dispatch code holds a reference to its target.
 */
#include "gui/CFrame.h"

#include "gui/CEditorInterface.h"
#include "gui/CBitmap.h"
#include "gui/headless/CHeadlessWindow.h"
#include "gui/PngCodec.h"

#include <algorithm>

namespace
{
// Beyond this many separate dirty rectangles one union is redrawn instead.
constexpr size_t kMaxDirtyRects = 8;
// Two dirty rectangles are redrawn and sent as one when the box around them holds at most this many pixels
// more than the two (a transfer costs more than a few pixels; the meters at both edges of a window stay
// apart).
constexpr long kJoinSlackPixels = 2048;

long pixelCount(const CRect& r)
{
    return long(r.width()) * long(r.height());
}

// Joins overlapping and nearby rectangles, so each area is drawn and sent once.
void coalesce(std::vector<CRect>& rects)
{
    // Starts over after each join, because the grown rectangle may now be close to one it was
    // already compared with.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size() && !joined; ++j)
            {
                CRect both = rects[i];
                both.unite(rects[j]);
                // Two 10 by 10 boxes 20 pixels apart join: the box around them holds 400 pixels,
                // below 200 + 2048. Two 20 by 200 meters 580 pixels apart do not: 124000 is far
                // more than 8000 + 2048.
                if (pixelCount(both) <= pixelCount(rects[i]) + pixelCount(rects[j]) + kJoinSlackPixels)
                {
                    rects[i] = both;
                    rects.erase(rects.begin() + long(j));
                    joined = true;
                }
            }
    }
}
} // namespace

// Members are initialised in the order the class declares them, so scale must stay ahead of buffer
// and context, which use it, and buffer ahead of context, which draws into it.
CFrame::CFrame(const CRect& aSize, void* aSystemWindow, CEditorInterface* aEditor, int aScale)
    : CView(aSize), editor(aEditor), scale(std::clamp(aScale, 1, 2)), systemWindow(aSystemWindow),
      platform(createPlatformWindow(aSystemWindow)),
      buffer(aSize.width() * this->scale, aSize.height() * this->scale, 0xFF000000u),
      context(this, &buffer, this->scale)
{
    pParentFrame = this;
    windowOpen = platform && platform->open(this, aSystemWindow, buffer.getWidth(), buffer.getHeight());
    if (!windowOpen)
    {
        // The headless window replaces a backend that is missing or did not open, so platform is
        // set from here on and the other methods use it unchecked.
        platform = std::make_unique<CHeadlessWindow>();
        platform->open(this, nullptr, buffer.getWidth(), buffer.getHeight());
    }
}

CPoint CFrame::toLayout(const CPoint& p) const
{
    // Rounds towards minus infinity, so a drag beyond the window's left or top edge keeps its direction.
    const auto down = [this](CCoord v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
    // At scale 2, 3 becomes 1 and -1 becomes -1, where plain division would give 0.
    return CPoint(down(p.h), down(p.v));
}

// The backend is closed before the views go. The list is emptied first, so a view that calls back
// from removed() finds no children left in the frame.
CFrame::~CFrame()
{
    platform->close();
    modalView = nullptr;
    focusView = nullptr;
    std::vector<CView*> owned;
    owned.swap(views);
    for (CView* view : owned)
    {
        view->removed(this);
        view->forget();
    }
}

// On false (null, the frame itself or a view already here) no reference is taken over, and the
// caller still owns the view.
bool CFrame::addView(CView* view)
{
    if (!view || view == this || isChild(view))
        return false;
    views.push_back(view);
    view->attached(this);
    return true;
}

bool CFrame::removeView(CView* view, bool withForget)
{
    auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end())
        return false;
    // Off the list, and out of the modal and focus pointers, before removed() runs, so the frame
    // no longer refers to the view when forget() may destroy it. A focused view gets no
    // looseFocus() here.
    views.erase(it);
    if (modalView == view)
        modalView = nullptr;
    if (focusView == view)
        focusView = nullptr;
    invalidRect(view->getViewSize());
    view->removed(this);
    if (withForget)
        view->forget();
    return true;
}

void CFrame::removeAll(bool withForget)
{
    while (!views.empty())
        removeView(views.back(), withForget);
}

bool CFrame::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(long index) const
{
    return (index >= 0 && index < long(views.size())) ? views[size_t(index)] : nullptr;
}

// Setting the current modal view again succeeds; replacing it with another needs a nullptr call in
// between.
bool CFrame::setModalView(CView* view)
{
    if (view && modalView && modalView != view)
        return false;
    modalView = view;
    return true;
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    // Changed before the callbacks, so the old view already sees the new focus when looseFocus()
    // runs.
    focusView = view;
    if (old)
        old->looseFocus();
    if (focusView)
        focusView->takeFocus();
}

CView* CFrame::viewAt(const CPoint& where) const
{
    // A press outside the modal view finds nothing; it does not fall through to the views behind.
    if (modalView)
        return (modalView->isVisible() && modalView->getMouseEnabled() && modalView->hitTest(where))
                   ? modalView
                   : nullptr;
    // Backwards, because the last view added is drawn on top.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
    {
        CView* view = *it;
        if (view->isVisible() && view->getMouseEnabled() && view->hitTest(where))
            return view;
    }
    return nullptr;
}

void CFrame::mouse(CDrawContext* ctx, CPoint& where, long buttons)
{
    if (buttons == -1)
        buttons = getCurrentMouseButtons();
    CView* target = viewAt(where);
    if (!target)
    {
        // A press on empty background drops the keyboard focus, but one beside a modal view leaves
        // it alone.
        if (!modalView)
            setFocusView(nullptr);
        return;
    }
    // The handler may take its own view off the frame; keep it alive until it returns.
    target->remember();
    setFocusView(target->wantsFocus() ? target : nullptr);
    // Checked again because the focus callbacks just above may have removed the target.
    if (isChild(target))
        target->mouse(ctx, where, buttons);
    target->forget();
}

void CFrame::onMouseDown(const CPoint& where, long buttons)
{
    CPoint p = toLayout(where);
    mouse(&context, p, buttons);
}

void CFrame::onMouseMoved(const CPoint&) {}

long CFrame::onKeyDown(CKeyCode& key)
{
    if (focusView && focusView->onKeyDown(key) == kKeyConsumed)
        return kKeyConsumed;
    // The modal view is skipped when it also has the focus, or it would be offered the same key
    // twice.
    if (modalView && modalView != focusView && modalView->onKeyDown(key) == kKeyConsumed)
        return kKeyConsumed;
    return kKeyNotConsumed;
}

// Unlike a key press, a release is not passed on to the modal view.
long CFrame::onKeyUp(CKeyCode& key)
{
    return (focusView && focusView->onKeyUp(key) == kKeyConsumed) ? kKeyConsumed : kKeyNotConsumed;
}

bool CFrame::onMouseWheel(float distance)
{
    CPoint where;
    getCurrentMouseLocation(where);
    // The wheel belongs to what the pointer is over, whatever has the keyboard.
    CView* target = viewAt(where);
    if (!target)
        return false;
    // Holds a reference for the same reason as mouse(): the handler may remove its own view.
    target->remember();
    const bool taken = target->onWheel(&context, where, distance);
    target->forget();
    return taken;
}

void CFrame::idle()
{
    // A handler running inside dispatchEvents() can get here again; it may redraw, but must not
    // start a second dispatch.
    if (inIdle)
    {
        updateDirty();
        return;
    }
    inIdle = true;
    platform->dispatchEvents();
    updateDirty();
    inIdle = false;
}

void CFrame::doIdleStuff()
{
    platform->pollInput();
    updateDirty();
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect r = rect;
    // Clipped to the frame, so a rectangle wholly outside leaves nothing to record.
    r.normalize().bound(layoutBounds());
    if (!r.isEmpty())
        invalidRects.push_back(r);
}

void CFrame::invalidDeviceRect(const CRect& rect)
{
    CRect r = rect;
    r.normalize();
    const CPoint topLeft = toLayout(CPoint(r.left, r.top));
    // Rounds the far edges up while the near ones round down, so partly touched layout pixels are
    // included: at scale 2, device columns 3 to 5 become layout columns 1 to 3.
    const CPoint bottomRight = toLayout(CPoint(r.right + scale - 1, r.bottom + scale - 1));
    invalidRect(CRect(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v));
}

bool CFrame::popupMenu(COptionMenu* menu, const CPoint& where, CMenuChoice& choice)
{
    return platform->popupMenu(menu, CPoint(where.h * scale, where.v * scale), choice);
}

CRect CFrame::updateDirty()
{
    std::vector<CRect> rects;
    // Taken over in one go, so rectangles invalidated while drawing wait for the next update.
    rects.swap(invalidRects);
    // A dirty frame replaces the separate rectangles with one that covers everything.
    if (CView::isDirty())
    {
        rects.assign(1, layoutBounds());
        CView::setDirty(false);
    }
    else
    {
        for (CView* view : views)
            if (view->isVisible() && view->isDirty())
            {
                CRect r = view->getViewSize();
                r.normalize().bound(layoutBounds());
                if (!r.isEmpty())
                    rects.push_back(r);
            }
    }
    if (rects.empty())
        return CRect();
    CRect area;
    for (const CRect& r : rects)
        area.unite(r);
    coalesce(rects);
    // Counted after joining, so many small neighbours do not by themselves force the large redraw.
    if (rects.size() > kMaxDirtyRects)
        rects.assign(1, area);
    presentedAreas.clear();
    for (const CRect& r : rects)
    {
        drawRect(&context, r);
        presentedAreas.emplace_back(r.left * scale, r.top * scale, r.right * scale, r.bottom * scale);
    }
    platform->present(buffer, presentedAreas.data(), presentedAreas.size());
    return area;
}

void CFrame::drawRect(CDrawContext* ctx, const CRect& rect)
{
    CRect clip = rect;
    clip.bound(layoutBounds());
    if (clip.isEmpty())
        return;
    ctx->setClipRect(clip);
    if (pBackground && pBackground->isLoaded())
    {
        ctx->setFillColor(backgroundColor);
        ctx->fillRect(clip); // where the bitmap does not reach
        // The source offset equals the clip's corner, which keeps the bitmap fixed to the frame's
        // origin whichever part is redrawn.
        pBackground->draw(ctx, clip, CPoint(clip.left, clip.top));
    }
    else
    {
        ctx->setFillColor(backgroundColor);
        ctx->fillRect(clip);
    }
    // A view drawn only in part (it overlaps the rectangle but is not dirty itself) stays dirty if it was.
    std::vector<CView*> snapshot(views);
    // Loops over a copy, so a draw() that adds or removes views does not invalidate the iteration.
    for (CView* view : snapshot)
    {
        if (!view->isVisible() || !view->getViewSize().rectOverlap(clip))
            continue;
        const bool wasDirty = view->isDirty();
        CRect area = view->getViewSize();
        area.normalize().bound(layoutBounds());
        // Compared with the part of the view inside the frame: a view from -10 to 50 counts as
        // whole once 0 to 50 is covered.
        const bool whole = clip.left <= area.left && clip.top <= area.top && clip.right >= area.right &&
                           clip.bottom >= area.bottom;
        // Set again for each view, since the one before may have changed the clip, mode or line
        // width.
        ctx->setClipRect(clip);
        ctx->setDrawMode(kCopyMode);
        ctx->setLineWidth(1);
        view->draw(ctx);
        // Restores the mark in case draw() cleared it, because the part outside the clip is still
        // out of date.
        if (!whole && wasDirty)
            view->setDirty(true);
        else if (whole)
            view->setDirty(false);
    }
    ctx->resetClipRect();
}

void CFrame::draw(CDrawContext* ctx)
{
    drawRect(ctx ? ctx : &context, layoutBounds());
    // Also clears hidden views, which drawRect() skips.
    for (CView* view : views)
        view->setDirty(false);
    CView::setDirty(false);
}

void CFrame::setBackground(CBitmap* bitmap)
{
    CView::setBackground(bitmap);
    CView::setDirty(true);
}

void CFrame::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    CView::setDirty(true);
}

bool CFrame::renderToPng(const char* path)
{
    // The full draw below covers whatever these rectangles asked for.
    invalidRects.clear();
    draw(&context);
    return PngCodec::writeFile(buffer, path);
}

void CFrame::beginEdit(long tag)
{
    // Without an editor the gesture brackets are dropped.
    if (editor)
        editor->beginEdit(int32_t(tag));
}

void CFrame::endEdit(long tag)
{
    if (editor)
        editor->endEdit(int32_t(tag));
}
