#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"
#include "gui/PngCodec.h"

namespace
{
CBitmap::ResourceProvider resourceProvider = nullptr;
}

void CBitmap::setResourceProvider(ResourceProvider provider)
{
    resourceProvider = provider;
}

CBitmap::CBitmap(int resourceId) : resourceId(resourceId)
{
    if (!resourceProvider)
        return;
    size_t size = 0;
    const unsigned char* data = resourceProvider(resourceId, &size);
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
    if (noAlpha)
        context->blit(pixels, rect, offset, CDrawContext::kBlitCopyOpaque);
    else
        context->blit(pixels, rect, offset, CDrawContext::kBlitBlend, 0, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (context && isLoaded())
        context->blit(pixels, rect, offset, CDrawContext::kBlitColorKey, transparentColor.toPixel());
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                             unsigned char alpha)
{
    if (!context || !isLoaded())
        return;
    context->blit(pixels, rect, offset,
                  noAlpha ? CDrawContext::kBlitBlendOpaqueSource : CDrawContext::kBlitBlend, 0, alpha);
}
