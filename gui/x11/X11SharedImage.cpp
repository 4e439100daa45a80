#if defined(MERLOW_GUI_X11) && defined(MERLOW_GUI_XSHM)

#include "gui/x11/X11SharedImage.h"

#include "gui/x11/X11Support.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace X11Support
{

CSharedImage::CSharedImage(Display* aDisplay, Visual* aVisual, int aDepth)
    : display(aDisplay), visual(aVisual), depth(aDepth)
{
    // The kit's pixel words go into the segment as they are, so only a visual that takes them unchanged.
    usable = aDisplay && aVisual && (aDepth == 24 || aDepth == 32) && aVisual->red_mask == 0xFF0000 &&
             aVisual->green_mask == 0xFF00 && aVisual->blue_mask == 0xFF &&
             ImageByteOrder(aDisplay) == LSBFirst && XShmQueryExtension(aDisplay);
    if (usable)
        completionType = XShmGetEventBase(aDisplay) + ShmCompletion;
}

CSharedImage::~CSharedImage()
{
    detach();
}

bool CSharedImage::attach(int width, int height)
{
    image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment, unsigned(width),
                            unsigned(height));
    if (!image)
        return false;
    if (image->bits_per_pixel != 32 || image->bytes_per_line != width * 4)
    {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (segment.shmid < 0)
    {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    void* address = shmat(segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1))
    {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = True;
    // A server that cannot reach the segment (another machine, another IPC namespace) refuses it with an
    // error, which the registered connection swallows; the round trip makes it show now.
    takeErrors(display);
    const bool attached = XShmAttach(display, &segment) && takeErrors(display) == 0;
    // From here the segment lives only as long as someone has it attached, even if this process dies.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached)
    {
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        segment = XShmSegmentInfo{};
        return false;
    }
    return true;
}

void CSharedImage::detach()
{
    if (!image)
        return;
    XShmDetach(display, &segment);
    XSync(display, False); // the server has let go of the segment before it goes
    shmdt(segment.shmaddr);
    image->data = nullptr; // not malloc'ed: XDestroyImage must not free it
    XDestroyImage(image);
    image = nullptr;
    segment = XShmSegmentInfo{};
    reading = false;
}

void CSharedImage::waitUntilRead()
{
    if (!reading)
        return;
    XEvent event;
    // Usually the report is waiting already; else one round trip makes sure the server is done.
    if (!XCheckTypedEvent(display, completionType, &event))
    {
        XSync(display, False);
        while (XCheckTypedEvent(display, completionType, &event))
        {
        }
    }
    reading = false;
}

bool CSharedImage::takeCompletion(const XEvent& event)
{
    if (completionType < 0 || event.type != completionType)
        return false;
    reading = false;
    return true;
}

bool CSharedImage::put(Drawable drawable, GC gc, const CPixelBuffer& buffer, const CRect* areas, size_t count)
{
    if (!usable)
        return false;
    const int width = buffer.getWidth();
    const int height = buffer.getHeight();
    if (image && (image->width != width || image->height != height))
        detach();
    if (!image && !attach(width, height))
    {
        usable = false;
        return false;
    }
    waitUntilRead();
    const size_t stride = size_t(image->bytes_per_line);
    // Only the last put asks for the completion report: the server reads the areas in order.
    size_t last = count;
    for (size_t i = 0; i < count; ++i)
    {
        CRect r = areas[i];
        r.normalize().bound(buffer.bounds());
        if (!r.isEmpty())
            last = i;
    }
    for (size_t i = 0; i < count && last < count; ++i)
    {
        CRect r = areas[i];
        r.normalize().bound(buffer.bounds());
        if (r.isEmpty())
            continue;
        const size_t rowBytes = size_t(r.width()) * 4;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(image->data + size_t(y) * stride + size_t(r.left) * 4, buffer.row(y) + r.left,
                        rowBytes);
        XShmPutImage(display, drawable, gc, image, r.left, r.top, r.left, r.top, unsigned(r.width()),
                     unsigned(r.height()), i == last ? True : False);
    }
    reading = last < count;
    return true;
}

} // namespace X11Support

#endif
