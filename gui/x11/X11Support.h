// Shared pieces of the X11 backend (window and pop-up menus): putting kit pixels on a drawable whatever the
// visual, mapping modifier state, and keeping X errors on our own connections away from the host.
// Compiled only into the X11 backend.
#pragma once

#if defined(MERLOW_GUI_X11)

#include "gui/CPixelBuffer.h"
#include "gui/GuiTypes.h"

#include <X11/Xlib.h>

#include <vector>

namespace X11Support
{

// Converts and puts kit pixels into a drawable of the given visual and depth.
class CImageWriter
{
  public:
    CImageWriter(Display* display, Visual* visual, int depth);
    ~CImageWriter();
    CImageWriter(const CImageWriter&) = delete;
    CImageWriter& operator=(const CImageWriter&) = delete;

    // Puts area (buffer coordinates) of buffer at the same place of the drawable.
    void put(Drawable drawable, GC gc, const CPixelBuffer& buffer, const CRect& area);

  private:
    Display* display;
    Visual* visual;
    int depth;
    bool direct; // the visual takes the kit's pixel words as they are
    int redShift = 0, greenShift = 0, blueShift = 0;
    int redBits = 8, greenBits = 8, blueBits = 8;
    std::vector<uint32_t> scratch;
};

// Kit button and modifier mask of an X event state.
long modifiersFromState(unsigned int state);
long buttonsFromState(unsigned int state);

// While a connection is registered, X errors on it are swallowed (recorded for errorsOn) instead of reaching
// the host's handler or the default one, which would end the process. Errors on other connections go to
// the handler that was installed before.
void registerConnection(Display* display);
void unregisterConnection(Display* display);
// Synchronises and returns the number of errors recorded on the connection since the previous call.
int takeErrors(Display* display);

} // namespace X11Support

#endif
