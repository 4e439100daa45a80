/*
 * Gives bitmaps their pixels late and shares them where it can. A resource bitmap keeps just the
 * byte pointer from the provider; getPixels fetches the scale 1 picture through
 * SharedPictures::find, and pixelsFor caches one more picture for a larger scale. The draw methods
 * ask pixelsFor for the context's scale and hand the result to the context's blit. editPixels ends
 * the sharing by giving the bitmap a private copy and dropping the scaled picture. The store holds
 * weak pointers behind a mutex, so it keeps no picture alive itself.
 */
#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"
#include "gui/PngCodec.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
CBitmap::ResourceProvider resourceProvider = nullptr;
CBitmap::ScaledResourceProvider scaledResourceProvider = nullptr;

// Every pixel becomes a block of scale x scale.
CPixelBuffer enlarged(const CPixelBuffer& pixels, int scale)
{
    CPixelBuffer out(pixels.getWidth() * scale, pixels.getHeight() * scale, 0);
    for (int y = 0; y < out.getHeight(); ++y)
    {
        // With scale 2, output columns 0 and 1 read in[0] and columns 2 and 3 read in[1]; rows
        // repeat the same way.
        const uint32_t* in = pixels.row(y / scale);
        uint32_t* row = out.row(y);
        for (int x = 0; x < out.getWidth(); ++x)
            row[x] = in[x / scale];
    }
    return out;
}

const CPixelBuffer& noPixels()
{
    // Static, so getPixels can return a reference to it when a bitmap has no picture.
    static const CPixelBuffer empty;
    return empty;
}

// The shared pictures: which PNG bytes at which enlargement, and the picture while somebody holds it.
struct CStoreEntry
{
    // Matched by address and size, not by content, so the bytes must stay in place and unchanged
    // while a picture of them is in use.
    const unsigned char* png;
    size_t size;
    int enlarge;
    std::weak_ptr<const CPixelBuffer> picture;
};

struct CStore
{
    std::mutex lock;
    std::vector<CStoreEntry> entries;
};

CStore& store()
{
    static CStore instance;
    return instance;
}
} // namespace

namespace SharedPictures
{

std::shared_ptr<const CPixelBuffer> find(const unsigned char* png, size_t size, int enlarge)
{
    if (!png || size == 0 || enlarge < 1)
        return nullptr;
    CStore& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // Dropping the entries whose last holder is gone keeps the list from growing as windows open
    // and close.
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(),
                                   [](const CStoreEntry& e) { return e.picture.expired(); }),
                    s.entries.end());
    for (const CStoreEntry& e : s.entries)
        if (e.png == png && e.size == size && e.enlarge == enlarge)
            if (auto held = e.picture.lock())
                return held;
    // Decoded under the lock: a second editor opening meanwhile waits for this picture rather than
    // decoding it again.
    CPixelBuffer pixels;
    // A failed decode leaves no entry, so a later call with the same bytes tries again.
    if (!PngCodec::decode(png, size, pixels))
        return nullptr;
    auto picture =
        std::make_shared<const CPixelBuffer>(enlarge > 1 ? enlarged(pixels, enlarge) : std::move(pixels));
    s.entries.push_back({png, size, enlarge, picture});
    return picture;
}

size_t liveCount()
{
    CStore& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    // Expired entries stay in the list until the next find, so the size of the list would count
    // too many.
    return size_t(std::count_if(s.entries.begin(), s.entries.end(),
                                [](const CStoreEntry& e) { return !e.picture.expired(); }));
}

} // namespace SharedPictures

void CBitmap::setResourceProvider(ResourceProvider provider)
{
    resourceProvider = provider;
}

void CBitmap::setScaledResourceProvider(ScaledResourceProvider provider)
{
    scaledResourceProvider = provider;
}

CBitmap::CBitmap(int aResourceId) : resourceId(aResourceId)
{
    if (resourceProvider)
        png = resourceProvider(aResourceId, &pngSize);
    if (!png || pngSize == 0)
    {
        // Counts as decoded with no picture: getPixels then returns the empty buffer without
        // asking the store, and the size getters give 0.
        png = nullptr;
        pngSize = 0;
        decoded = true;
    }
}

CBitmap::CBitmap(CCoord width, CCoord height)
    : decoded(true), ownPixels(std::make_shared<CPixelBuffer>(width, height, 0xFF000000u))
{
    // Both pointers name one buffer, so what is written through editPixels shows in getPixels.
    picture = ownPixels;
}

CBitmap::CBitmap(const unsigned char* pngData, size_t size) : decoded(true)
{
    auto pixels = std::make_shared<CPixelBuffer>();
    if (PngCodec::decode(pngData, size, *pixels))
    {
        ownPixels = std::move(pixels);
        picture = ownPixels;
    }
}

void CBitmap::readHeader() const
{
    int w = 0;
    int h = 0;
    // An unreadable header is stored as 0 x 0, not -1, so it is not parsed again on the next call.
    if (!PngCodec::readSize(png, pngSize, w, h))
        w = h = 0;
    headerWidth = w;
    headerHeight = h;
}

CCoord CBitmap::getWidth() const
{
    if (decoded)
        return getPixels().getWidth();
    if (headerWidth < 0)
        readHeader();
    return headerWidth;
}

CCoord CBitmap::getHeight() const
{
    if (decoded)
        return getPixels().getHeight();
    if (headerHeight < 0)
        readHeader();
    return headerHeight;
}

const CPixelBuffer& CBitmap::getPixels() const
{
    if (!decoded)
    {
        // Set before the lookup, so bytes that fail to decode are tried once per bitmap and not at
        // every draw.
        decoded = true;
        picture = SharedPictures::find(png, pngSize);
    }
    return picture ? *picture : noPixels();
}

CPixelBuffer& CBitmap::editPixels()
{
    if (!ownPixels)
    {
        ownPixels = std::make_shared<CPixelBuffer>(getPixels());
        picture = ownPixels;
    }
    // The scaled picture was made from the old pixels. Call editPixels again before later writes,
    // since writing through a kept reference does not clear it.
    scaledFor = 0;
    scaled.reset();
    return *ownPixels;
}

const CPixelBuffer& CBitmap::pixelsFor(int scale) const
{
    const CPixelBuffer& pixels = getPixels();
    if (scale <= 1 || pixels.isEmpty())
        return pixels;
    // The returned reference lasts until another scale above 1 is asked for or editPixels is
    // called, as one scaled picture is kept at a time.
    if (scaledFor == scale && scaled)
        return *scaled;
    scaledFor = scale;
    scaledFromResource = false;
    scaled.reset();
    size_t size = 0;
    const unsigned char* data = resourceId >= 0 && scaledResourceProvider
                                    ? scaledResourceProvider(resourceId, scale, &size)
                                    : nullptr;
    if (data && size > 0)
    {
        Picture own = SharedPictures::find(data, size);
        // blit multiplies source offsets by the scale, so the sizes must match exactly: a 10 x 4
        // bitmap at scale 2 takes a 20 x 8 picture and refuses 20 x 9.
        if (own && own->getWidth() == pixels.getWidth() * scale &&
            own->getHeight() == pixels.getHeight() * scale)
        {
            scaledFromResource = true;
            scaled = std::move(own);
            return *scaled;
        }
    }
    // No picture of that size: doubled pixels, shared too while they are the resource's own.
    if (!ownPixels && png)
        scaled = SharedPictures::find(png, pngSize, scale);
    // Reached by in-memory and edited bitmaps, whose enlargement stays private to them.
    if (!scaled)
        scaled = std::make_shared<const CPixelBuffer>(enlarged(pixels, scale));
    return *scaled;
}

bool CBitmap::hasOwnPicture(int scale) const
{
    if (scale <= 1)
        return isLoaded();
    // Called for its effect on scaledFromResource; the picture it makes stays cached for the next
    // draw.
    pixelsFor(scale);
    return scaledFromResource;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (!context || !isLoaded())
        return;
    const CPixelBuffer& source = pixelsFor(context->getScale());
    if (noAlpha)
        context->blit(source, rect, offset, CDrawContext::kBlitCopyOpaque);
    else
        context->blit(source, rect, offset, CDrawContext::kBlitBlend, 0, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context && isLoaded())
        context->blit(pixelsFor(context->getScale()), rect, offset, CDrawContext::kBlitColorKey,
                      transparentColor.toPixel());
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                             unsigned char alpha)
{
    if (!context || !isLoaded())
        return;
    context->blit(pixelsFor(context->getScale()), rect, offset,
                  noAlpha ? CDrawContext::kBlitBlendOpaqueSource : CDrawContext::kBlitBlend, 0, alpha);
}
