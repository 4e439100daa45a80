// Plain value types of the kit: points, rectangles, colours, and the numbered constants that controls and
// editors use (fonts, text faces, alignment, styles, mouse buttons, modifier keys and keys).
// Rectangles are half-open: a rectangle covers the pixels x in [left, right) and y in [top, bottom).
#pragma once

#include <algorithm>
#include <cstdint>

typedef int CCoord;

struct CPoint
{
    CPoint() = default;
    CPoint(CCoord x, CCoord y) : h(x), v(y) {}

    CPoint& operator()(CCoord x, CCoord y)
    {
        h = x;
        v = y;
        return *this;
    }
    CPoint& offset(CCoord dx, CCoord dy)
    {
        h += dx;
        v += dy;
        return *this;
    }
    bool operator==(const CPoint& o) const { return h == o.h && v == o.v; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    bool isInside(const struct CRect& r) const;

    CCoord h = 0; // x
    CCoord v = 0; // y
};

struct CRect
{
    CRect() = default;
    CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}

    CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    CCoord getWidth() const { return width(); }
    CCoord getHeight() const { return height(); }
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    // Orders the edges so that left <= right and top <= bottom.
    CRect& normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    // Intersection; an empty result keeps left <= right and top <= bottom.
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    // Smallest rectangle holding both; an empty operand does not count.
    CRect& unite(const CRect& r)
    {
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    bool pointInside(const CPoint& p) const
    {
        return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
    }
    bool rectOverlap(const CRect& r) const
    {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }

    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;
};

inline bool CPoint::isInside(const CRect& r) const
{
    return r.pointInside(*this);
}

struct CColor
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 255; // 255 opaque, 0 fully transparent

    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }

    // The kit's pixel word: 0xAARRGGBB in native byte order (on little-endian machines the bytes read B, G,
    // R, A, which is what 24-bit X11 visuals and 32-bit Windows DIBs take directly).
    uint32_t toPixel() const
    {
        return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    }
    static CColor fromPixel(uint32_t p)
    {
        return CColor{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
    }
};

constexpr CColor kTransparentCColor{255, 255, 255, 0};
constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kRedCColor{255, 0, 0, 255};
constexpr CColor kGreenCColor{0, 255, 0, 255};
constexpr CColor kBlueCColor{0, 0, 255, 255};
constexpr CColor kYellowCColor{255, 255, 0, 255};
constexpr CColor kCyanCColor{0, 255, 255, 255};
constexpr CColor kMagentaCColor{255, 0, 255, 255};

// The kit's numbered fonts. Pixel sizes (em size given to the rasteriser, DejaVu Sans):
//   0 kSystemFont           12 px, bold
//   1 kNormalFontVeryBig    16 px, bold
//   2 kNormalFontBig        14 px
//   3 kNormalFont           12 px
//   4 kNormalFontSmall      11 px
//   5 kNormalFontSmaller    10 px (the second-smallest text font)
//   6 kNormalFontVerySmall   9 px (the smallest text font)
//   7 kSymbolFont           12 px (DejaVu's symbol coverage)
enum CFont
{
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,
    kNormalFontSmall,
    kNormalFontSmaller,
    kNormalFontVerySmall,
    kSymbolFont,
    kNumStandardFonts
};

// Text faces, combinable. kCondensedFace sets the text in DejaVu Sans Condensed (narrower letters at the
// same height, for fields that must hold long values); it has no bold of its own, so with kBoldFace the text
// is set in DejaVu Sans Bold.
enum CTxtFace
{
    kNormalFace = 0,
    kBoldFace = 1 << 0,
    kItalicFace = 1 << 1,
    kUnderlineFace = 1 << 2,
    kCondensedFace = 1 << 3
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

enum CDrawMode
{
    kCopyMode = 0, // source replaces (or, with a translucent colour, blends over) the destination
    kOrMode,
    kXorMode
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked
};

// Style bits of controls. Pop-up menus: kPopupStyle opens the menu at the mouse position, kCheckStyle moves a
// single check mark to the chosen entry, kMultipleCheckStyle toggles the chosen entry's check mark,
// kNoTextStyle draws no entry text on the closed control (so the style value 1065 is a pop-up with
// independent check marks and no text of its own). Text controls: kShadowText, k3DIn, k3DOut, kNoFrame,
// kNoDrawStyle (no drawing at all), kDoubleClickStyle (text fields edit on a double click only).
// Sliders: kHorizontal or kVertical with kLeft, kRight, kTop or kBottom for the end that holds the minimum.
enum CControlStyle
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    kPopupStyle = 1 << 3,
    k3DIn = 1 << 4,
    kNoTextStyle = 1 << 5,
    k3DOut = 1 << 6,
    kCheckStyle = 1 << 7,
    kNoDrawStyle = 1 << 8,
    kDoubleClickStyle = 1 << 9,
    kMultipleCheckStyle = 1 << 10,
    kNoFrame = 1 << 11,
    kLeft = 1 << 12,
    kRight = 1 << 13,
    kTop = 1 << 14,
    kBottom = 1 << 15
};

// Mouse buttons and modifier keys as one mask (the "buttons" argument of mouse handlers).
// kApple is the Apple or Windows key (the Super key under X11).
enum CButton
{
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
    kApple = 1 << 6,
    kModifierMask = kShift | kControl | kAlt | kApple
};

// Keys the kit's views understand besides characters.
enum class CVirtualKey : unsigned char
{
    kNone,
    kBack,
    kTab,
    kReturn,
    kEnter, // the numeric keypad's
    kEscape,
    kHome,
    kEnd,
    kLeft,
    kUp,
    kRight,
    kDown,
    kDelete
};

// A key while a view has the keyboard focus: a character of the kit's 8-bit text (0 for a virtual key), the
// virtual key (kNone for a character) and the modifier keys held, as CButton bits (kShift, kControl, kAlt,
// kApple). The window backends make these; AEffGUIEditor translates the host's key records into them.
struct CKeyCode
{
    int32_t character = 0;
    CVirtualKey virt = CVirtualKey::kNone;
    long modifiers = 0;
};

// Results of key handlers: consumed or not.
constexpr long kKeyConsumed = 1;
constexpr long kKeyNotConsumed = -1;
