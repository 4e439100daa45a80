// Sending kit pixels to the X server through shared memory (the MIT-SHM extension): the dirty areas are
// copied into a segment the server has attached, and each put carries only the request, not the pixels.
// Used by the window backend where the server offers the extension and accepts the segment (a local server)
// and the visual takes the kit's pixel words as they are; anywhere else put() answers false and the caller
// sends with XPutImage. Compiled only into the X11 backend built with the extension's headers.
// The connection must be registered with X11Support (errors of a refused segment are swallowed there).
// User-interface thread only.
#pragma once

#if defined(MERLOW_GUI_X11) && defined(MERLOW_GUI_XSHM)

#include "gui/CPixelBuffer.h"
#include "gui/GuiTypes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace X11Support
{

class CSharedImage
{
  public:
    // Sets nothing up yet: the segment is made by the first put, at the size of the buffer put.
    CSharedImage(Display* display, Visual* visual, int depth);
    // Detaches the segment once the server no longer reads it.
    ~CSharedImage();
    CSharedImage(const CSharedImage&) = delete;
    CSharedImage& operator=(const CSharedImage&) = delete;

    // Puts each area (buffer coordinates) of buffer at the same place of the drawable; the requests are
    // queued, not flushed. false, with nothing sent, when shared memory cannot be used (then or ever after).
    // Waits first if the server may still be reading the segment for the previous put.
    bool put(Drawable drawable, GC gc, const CPixelBuffer& buffer, const CRect* areas, size_t count);
    // For the window's event loop: true for the server's report that it has read the segment (the event is
    // then the image's and needs no further handling).
    bool takeCompletion(const XEvent& event);
    // Whether the puts so far went through shared memory.
    bool isActive() const { return image != nullptr; }

  private:
    bool attach(int width, int height);
    void detach();
    void waitUntilRead();

    Display* display;
    Visual* visual;
    int depth;
    bool usable; // the server offers the extension and the visual fits; cleared on any refusal
    int completionType = -1;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool reading = false; // a put is out whose completion has not been seen
};

} // namespace X11Support

#endif
