#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"
#include "gui/PngCodec.h"

namespace
{
CBitmap::ResourceProvider resourceProvider = nullptr;
CBitmap::ScaledResourceProvider scaledResourceProvider = nullptr;
} // namespace

void CBitmap::setResourceProvider(ResourceProvider provider)
{
    resourceProvider = provider;
}

void CBitmap::setScaledResourceProvider(ScaledResourceProvider provider)
{
    scaledResourceProvider = provider;
}

const CPixelBuffer& CBitmap::pixelsFor(int scale) const
{
    if (scale <= 1 || pixels.isEmpty())
        return pixels;
    if (scaledFor == scale)
        return scaled;
    scaledFor = scale;
    scaledFromResource = false;
    size_t size = 0;
    const unsigned char* data = resourceId >= 0 && scaledResourceProvider
                                    ? scaledResourceProvider(resourceId, scale, &size)
                                    : nullptr;
    if (data && size > 0 && PngCodec::decode(data, size, scaled) &&
        scaled.getWidth() == pixels.getWidth() * scale && scaled.getHeight() == pixels.getHeight() * scale)
    {
        scaledFromResource = true;
        return scaled;
    }
    // No picture of that size: every pixel becomes a block of scale x scale.
    scaled.resize(pixels.getWidth() * scale, pixels.getHeight() * scale);
    for (int y = 0; y < scaled.getHeight(); ++y)
    {
        const uint32_t* in = pixels.row(y / scale);
        uint32_t* out = scaled.row(y);
        for (int x = 0; x < scaled.getWidth(); ++x)
            out[x] = in[x / scale];
    }
    return scaled;
}

bool CBitmap::hasOwnPicture(int scale) const
{
    if (scale <= 1)
        return isLoaded();
    pixelsFor(scale);
    return scaledFromResource;
}

CBitmap::CBitmap(int aResourceId) : resourceId(aResourceId)
{
    if (!resourceProvider)
        return;
    size_t size = 0;
    const unsigned char* data = resourceProvider(aResourceId, &size);
    if (data && size > 0)
        PngCodec::decode(data, size, pixels);
}

CBitmap::CBitmap(CCoord width, CCoord height) : pixels(width, height, 0xFF000000u) {}

CBitmap::CBitmap(const unsigned char* pngData, size_t size)
{
    PngCodec::decode(pngData, size, pixels);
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
