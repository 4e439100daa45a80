/*
 * Measures and draws 8-bit text with glyphs rasterised on first use. A CFontDesc selects a cached
 * SizedFace, each byte of the text selects a glyph in it, and both measuring and drawing add up
 * the same rounded advances, so widths match what is drawn. The FreeType faces are shared by all
 * sizes and styles, so the size and slant are selected again before a glyph is rendered. The
 * public functions take the library's lock once and hold it until they have finished with the
 * cached glyphs.
 */
#include "gui/CFontRenderer.h"

#include "gui/EmbeddedFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace
{

// Indexed by font number, in step with kFontBold below.
constexpr int kFontPixelSizes[kNumStandardFonts] = {12, 16, 14, 12, 11, 10, 9, 12};
constexpr bool kFontBold[kNumStandardFonts] = {true, true, false, false, false, false, false, false};

// Windows Latin-1 code page: bytes 0x80 to 0x9F differ from ISO 8859-1.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps a text byte to the Unicode value FreeType looks up: 0x80 becomes 0x20AC through the table,
// while 0xBB lies outside it and stays 0xBB.
uint32_t codePoint(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c;
}

struct Glyph
{
    // Means that loading was tried, not that it worked: a failed glyph stays empty with advance 0.
    bool loaded = false;
    int advance = 0;
    int left = 0; // bitmap offset from the pen position
    int top = 0;  // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

// One cache entry: the line metrics and a slot for each possible byte, filled when that byte is
// first measured or drawn.
struct SizedFace
{
    CFontRenderer::Metrics metrics;
    std::array<Glyph, 256> glyphs;
};

class CFontLibrary
{
  public:
    static CFontLibrary& instance()
    {
        static CFontLibrary library;
        return library;
    }

    // Guards the cache and also the size and transform set on the shared faces, so it must be held
    // across a selectSize() and the glyph load that depends on it.
    std::mutex lock;

    // Caller holds lock.
    SizedFace* face(const CFontDesc& desc)
    {
        // Underline is left out of the key because drawText() draws it as a line, so underlined
        // and plain text share glyphs.
        const auto key = std::make_tuple(desc.pixelSize, desc.bold, desc.italic, desc.condensed);
        auto it = sized.find(key);
        if (it != sized.end())
            return it->second.get();
        FT_Face f = faceOf(desc);
        if (!f)
            return nullptr;
        auto entry = std::make_unique<SizedFace>();
        // Must come before the metrics are read, since they describe the size currently selected
        // on the face.
        selectSize(f, desc);
        // FreeType gives 26.6 fixed point; adding 63 rounds up to whole pixels, so 700 (10.9
        // pixels) gives 11. The descender is negative below the baseline, hence the sign change in
        // the next line.
        entry->metrics.ascent = int((f->size->metrics.ascender + 63) >> 6);
        entry->metrics.descent = int((-f->size->metrics.descender + 63) >> 6);
        SizedFace* result = entry.get();
        sized.emplace(key, std::move(entry));
        return result;
    }

    // Caller holds lock.
    const Glyph& glyph(SizedFace& face, const CFontDesc& desc, unsigned char c)
    {
        Glyph& g = face.glyphs[c];
        if (g.loaded)
            return g;
        // Set before the attempt, so a glyph that fails is not tried again on each use.
        g.loaded = true;
        // Not null here: face() hands out a SizedFace only when faceOf() found a face for the same
        // description.
        FT_Face f = faceOf(desc);
        selectSize(f, desc);
        const FT_UInt index = FT_Get_Char_Index(f, codePoint(c));
        if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
            return g;
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_GlyphSlot slot = f->glyph;
        // Rounds to the nearest pixel: 480 (7.5 pixels) gives 8.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        // Copied row by row because FreeType's pitch can be larger than the width, while coverage
        // is packed without gaps.
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(g.coverage.data() + size_t(y) * size_t(g.width),
                        slot->bitmap.buffer + y * slot->bitmap.pitch, size_t(g.width));
        return g;
    }

  private:
    CFontLibrary()
    {
        // With no library the faces stay null, face() returns null, and text then measures 0 and
        // draws nothing.
        if (FT_Init_FreeType(&library) != 0)
        {
            library = nullptr;
            return;
        }
        FT_New_Memory_Face(library, kDejaVuSansData, FT_Long(kDejaVuSansSize), 0, &regularFace);
        FT_New_Memory_Face(library, kDejaVuSansBoldData, FT_Long(kDejaVuSansBoldSize), 0, &boldFace);
        FT_New_Memory_Face(library, kDejaVuSansCondensedData, FT_Long(kDejaVuSansCondensedSize), 0,
                           &condensedFace);
    }
    // The faces go before the library, because FT_Done_FreeType destroys any face still open and
    // would leave these pointers dangling.
    ~CFontLibrary()
    {
        sized.clear();
        if (regularFace)
            FT_Done_Face(regularFace);
        if (boldFace)
            FT_Done_Face(boldFace);
        if (condensedFace)
            FT_Done_Face(condensedFace);
        if (library)
            FT_Done_FreeType(library);
    }

    // Bold wins over condensed, and condensed falls back to the regular face when its own did not
    // open. The result can be null.
    FT_Face faceOf(const CFontDesc& desc) const
    {
        if (desc.bold)
            return boldFace;
        return desc.condensed && condensedFace ? condensedFace : regularFace;
    }

    // Changes state on the shared face that lasts until the next call, so the upright case has to
    // clear the transform or it would inherit an earlier slant.
    static void selectSize(FT_Face f, const CFontDesc& desc)
    {
        FT_Set_Pixel_Sizes(f, 0, FT_UInt(desc.pixelSize));
        if (desc.italic)
        {
            // In 16.16 fixed point 0x366A is about 0.213, so a point 10 pixels above the baseline
            // moves about 2 pixels to the right.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
            FT_Set_Transform(f, &shear, nullptr);
        }
        else
        {
            FT_Set_Transform(f, nullptr, nullptr);
        }
    }

    FT_Library library = nullptr;
    FT_Face regularFace = nullptr;
    FT_Face boldFace = nullptr;
    FT_Face condensedFace = nullptr;
    std::map<std::tuple<int, bool, bool, bool>, std::unique_ptr<SizedFace>> sized;
};

} // namespace

CFontDesc CFontDesc::fromFont(CFont font, long size, long style)
{
    // An unknown font number falls back to the normal font.
    const int id = (font >= 0 && font < kNumStandardFonts) ? int(font) : int(kNormalFont);
    CFontDesc desc;
    // A size of 0 or less takes the table's size; larger requests stop at 256, so 300 gives 256.
    desc.pixelSize = size > 0 ? int(std::min(size, 256L)) : kFontPixelSizes[id];
    // The style can add bold but not take it away from a font that is bold in the table.
    desc.bold = kFontBold[id] || (style & kBoldFace);
    desc.italic = (style & kItalicFace) != 0;
    desc.underline = (style & kUnderlineFace) != 0;
    desc.condensed = (style & kCondensedFace) != 0;
    return desc;
}

namespace CFontRenderer
{

Metrics metrics(const CFontDesc& font)
{
    CFontLibrary& lib = CFontLibrary::instance();
    std::lock_guard<std::mutex> guard(lib.lock);
    SizedFace* face = lib.face(font);
    return face ? face->metrics : Metrics{};
}

int textWidth(const char* text, int count, const CFontDesc& font)
{
    if (!text)
        return 0;
    CFontLibrary& lib = CFontLibrary::instance();
    std::lock_guard<std::mutex> guard(lib.lock);
    SizedFace* face = lib.face(font);
    if (!face)
        return 0;
    int width = 0;
    // Stops at the terminating zero even when count is larger, so a count past the end measures
    // the whole text.
    for (int i = 0; i < count && text[i]; ++i)
        width += lib.glyph(*face, font, static_cast<unsigned char>(text[i])).advance;
    return width;
}

int textWidth(const char* text, const CFontDesc& font)
{
    return text ? textWidth(text, int(std::strlen(text)), font) : 0;
}

void drawText(CPixelBuffer& surface, const CRect& clip, int x, int baseline, const char* text,
              const CFontDesc& font, uint32_t color)
{
    if (!text || clip.isEmpty())
        return;
    CFontLibrary& lib = CFontLibrary::instance();
    std::lock_guard<std::mutex> guard(lib.lock);
    SizedFace* face = lib.face(font);
    if (!face)
        return;
    const int penStart = x;
    for (const char* p = text; *p; ++p)
    {
        const Glyph& g = lib.glyph(*face, font, static_cast<unsigned char>(*p));
        const int gx = x + g.left;
        const int gy = baseline - g.top;
        const int x0 = std::max(gx, clip.left);
        const int x1 = std::min(gx + g.width, clip.right);
        const int y0 = std::max(gy, clip.top);
        const int y1 = std::min(gy + g.rows, clip.bottom);
        for (int y = y0; y < y1; ++y)
        {
            uint32_t* dst = surface.row(y);
            // Shifted back by gx so that it can be indexed with the surface column: for a glyph at
            // gx 10, px 12 reads its column 2.
            const uint8_t* cov = g.coverage.data() + size_t(y - gy) * size_t(g.width) - gx;
            for (int px = x0; px < x1; ++px)
            {
                const uint32_t a = cov[px];
                if (a)
                    dst[px] = PixelOps::blendPixel(dst[px], color, a);
            }
        }
        // The pen moves on even when the glyph was clipped away, so later glyphs and the underline
        // keep their places.
        x += g.advance;
    }
    if (font.underline)
    {
        // The distance grows with the size: 2 pixels below the baseline at size 12, 3 at size 24.
        const int y = baseline + 1 + font.pixelSize / 12;
        if (y >= clip.top && y < clip.bottom)
        {
            const int x0 = std::max(penStart, clip.left);
            const int x1 = std::min(x, clip.right);
            if (x1 > x0)
                PixelOps::fillRow(surface.row(y) + x0, x1 - x0, color);
        }
    }
}

} // namespace CFontRenderer
