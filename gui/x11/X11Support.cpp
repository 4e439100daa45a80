/*
 * Converts frame buffer pixels to the form a visual needs and sends them with XPutImage,
 * translates X state masks to kit masks, and counts X errors per connection. The image writer
 * settles in its constructor whether pixel words can go out unchanged; otherwise each put repacks
 * the clipped area in a scratch buffer. Error counting works through one process-wide handler,
 * installed with the first registered connection and removed with the last. A caller registers its
 * display before making requests, asks takeErrors() after those that may fail, and unregisters
 * before closing the display.
 */
#if defined(MERLOW_GUI_X11)

#include "gui/x11/X11Support.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace X11Support
{

namespace
{

// Position of a channel in the pixel: 0xF800 gives 11. The test for a zero mask keeps the loop
// from running for ever and yields 0.
int lowestBit(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Width of a channel: 0x07E0 gives 6.
int bitCount(unsigned long mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += int(mask & 1);
    return n;
}

std::mutex errorLock;
std::vector<std::pair<Display*, int>> connections; // our connections and their error counts
XErrorHandler previousHandler = nullptr;

int errorHandler(Display* display, XErrorEvent* event)
{
    {
        // The lock ends with this block, so a foreign handler is called without it.
        std::lock_guard<std::mutex> guard(errorLock);
        for (auto& c : connections)
            if (c.first == display)
            {
                ++c.second;
                return 0;
            }
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

} // namespace

CImageWriter::CImageWriter(Display* aDisplay, Visual* aVisual, int aDepth)
    : display(aDisplay), visual(aVisual), depth(aDepth)
{
    // Needs 32-bit words with red, green and blue at the kit's own positions and the low byte
    // first; anything else goes through the conversion in put().
    direct = (aDepth == 24 || aDepth == 32) && aVisual->red_mask == 0xFF0000 &&
             aVisual->green_mask == 0xFF00 && aVisual->blue_mask == 0xFF &&
             ImageByteOrder(aDisplay) == LSBFirst;
    redShift = lowestBit(aVisual->red_mask);
    greenShift = lowestBit(aVisual->green_mask);
    blueShift = lowestBit(aVisual->blue_mask);
    redBits = bitCount(aVisual->red_mask);
    greenBits = bitCount(aVisual->green_mask);
    blueBits = bitCount(aVisual->blue_mask);
}

CImageWriter::~CImageWriter() = default;

void CImageWriter::put(Drawable drawable, GC gc, const CPixelBuffer& buffer, const CRect& area)
{
    // Clipping comes first, since both paths below read the buffer at these coordinates without
    // further checks.
    CRect r = area;
    r.bound(buffer.bounds());
    if (r.isEmpty())
        return;
    if (direct)
    {
        // The image points straight into the frame buffer; Xlib only reads it.
        XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<uint32_t*>(buffer.data())),
                                     unsigned(buffer.getWidth()), unsigned(buffer.getHeight()), 32,
                                     buffer.getWidth() * 4);
        if (!image)
            return;
        XPutImage(display, drawable, gc, image, r.left, r.top, r.left, r.top, unsigned(r.width()),
                  unsigned(r.height()));
        image->data = nullptr; // not ours to free
        XDestroyImage(image);
        return;
    }
    // Any other true-colour visual: convert the area into pixel values of the visual.
    const int w = r.width();
    const int h = r.height();
    XImage* image =
        XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
    if (!image)
        return;
    // Xlib has worked out the padded row length by now. Rounding up to whole words per row gives
    // room for at least bytes_per_line * h bytes.
    scratch.assign(size_t(image->bytes_per_line / 4 + 1) * size_t(h), 0);
    image->data = reinterpret_cast<char*>(scratch.data());
    for (int y = 0; y < h; ++y)
    {
        const uint32_t* src = buffer.row(r.top + y) + r.left;
        for (int x = 0; x < w; ++x)
        {
            const uint32_t p = src[x];
            // Each channel drops its low bits and moves to its place. For a 5-6-5 visual, 0xFF8040
            // gives 31 << 11, 32 << 5 and 8, together 0xFC08.
            const unsigned long value = ((((p >> 16) & 0xFF) >> (8 - std::min(8, redBits))) << redShift) |
                                        ((((p >> 8) & 0xFF) >> (8 - std::min(8, greenBits))) << greenShift) |
                                        (((p & 0xFF) >> (8 - std::min(8, blueBits))) << blueShift);
            XPutPixel(image, x, y, value);
        }
    }
    // The source starts at 0, 0 because this image holds only the clipped area, unlike the direct
    // one that spans the buffer.
    XPutImage(display, drawable, gc, image, 0, 0, r.left, r.top, unsigned(w), unsigned(h));
    // The pixels belong to scratch, and XDestroyImage would free them.
    image->data = nullptr;
    XDestroyImage(image);
}

long modifiersFromState(unsigned int state)
{
    long m = 0;
    if (state & ShiftMask)
        m |= kShift;
    if (state & ControlMask)
        m |= kControl;
    if (state & Mod1Mask)
        m |= kAlt;
    if (state & Mod4Mask)
        m |= kApple;
    return m;
}

long buttonsFromState(unsigned int state)
{
    long b = 0;
    if (state & Button1Mask)
        b |= kLButton;
    if (state & Button2Mask)
        b |= kMButton;
    if (state & Button3Mask)
        b |= kRButton;
    return b;
}

void registerConnection(Display* display)
{
    std::lock_guard<std::mutex> guard(errorLock);
    // Only the first connection installs the handler; doing it again would record our own handler
    // as the previous one, and it would then call itself.
    if (connections.empty())
        previousHandler = XSetErrorHandler(&errorHandler);
    connections.emplace_back(display, 0);
}

void unregisterConnection(Display* display)
{
    std::lock_guard<std::mutex> guard(errorLock);
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [display](const auto& c) { return c.first == display; }),
                      connections.end());
    if (connections.empty())
    {
        // Give the handler back only if nobody replaced ours in the meantime.
        XErrorHandler current = XSetErrorHandler(previousHandler);
        if (current != &errorHandler)
            XSetErrorHandler(current);
        previousHandler = nullptr;
    }
}

int takeErrors(Display* display)
{
    // The sync must come before the lock: it delivers outstanding errors to errorHandler(), which
    // takes the same mutex.
    XSync(display, False);
    std::lock_guard<std::mutex> guard(errorLock);
    for (auto& c : connections)
        if (c.first == display)
            return std::exchange(c.second, 0);
    return 0;
}

} // namespace X11Support

#endif
