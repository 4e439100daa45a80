/*
 * Translates Win32 key flags, virtual keys and characters into the kit's masks and codes. The
 * mouse functions work from a message's own flags, while currentModifiers asks the thread's key
 * state. Named keys go through virtualKeyCode and typed text through kitCharacter, and the two are
 * kept apart so that one keystroke is not reported twice. kitCharacter and widen share the kHigh
 * table, one searching it and the other indexing it.
 */
#if defined(MERLOW_GUI_WIN32)

#include "gui/win32/Win32Input.h"

#include "gui/GuiTypes.h"

namespace Win32Input
{

namespace
{
// Bytes 0x80 to 0x9F of the Windows Latin-1 code page; the rest of the page is ISO 8859-1. The five unused
// bytes map to themselves, as the font renderer draws them.
constexpr wchar_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool held(int virtualKey)
{
    // The high bit means down; the low bit is the toggle state and has to be masked off.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}
} // namespace

long buttonsFromMouseKeys(WPARAM keys)
{
    return ((keys & MK_LBUTTON) ? kLButton : 0) | ((keys & MK_MBUTTON) ? kMButton : 0) |
           ((keys & MK_RBUTTON) ? kRButton : 0);
}

// The MK_ flags have no bit for Alt or the Windows key, so the caller supplies both.
long modifiersFromMouseKeys(WPARAM keys, bool alt, bool windowsKey)
{
    return ((keys & MK_SHIFT) ? kShift : 0) | ((keys & MK_CONTROL) ? kControl : 0) | (alt ? kAlt : 0) |
           (windowsKey ? kApple : 0);
}

long currentModifiers()
{
    return (held(VK_SHIFT) ? kShift : 0) | (held(VK_CONTROL) ? kControl : 0) | (held(VK_MENU) ? kAlt : 0) |
           ((held(VK_LWIN) || held(VK_RWIN)) ? kApple : 0);
}

long modifierOfKey(WPARAM virtualKey)
{
    switch (virtualKey)
    {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return kShift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return kControl;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return kAlt;
    case VK_LWIN:
    case VK_RWIN:
        return kApple;
    default:
        return 0;
    }
}

CVirtualKey virtualKeyCode(WPARAM virtualKey, LPARAM lParam)
{
    switch (virtualKey)
    {
    case VK_BACK:
        return CVirtualKey::kBack;
    case VK_TAB:
        return CVirtualKey::kTab;
    case VK_RETURN:
        // Bit 24 of lParam is the extended-key flag.
        return (lParam & (1 << 24)) ? CVirtualKey::kEnter
                                    : CVirtualKey::kReturn; // the keypad's Enter is an extended key
    case VK_ESCAPE:
        return CVirtualKey::kEscape;
    case VK_END:
        return CVirtualKey::kEnd;
    case VK_HOME:
        return CVirtualKey::kHome;
    case VK_LEFT:
        return CVirtualKey::kLeft;
    case VK_UP:
        return CVirtualKey::kUp;
    case VK_RIGHT:
        return CVirtualKey::kRight;
    case VK_DOWN:
        return CVirtualKey::kDown;
    case VK_DELETE:
        return CVirtualKey::kDelete;
    default:
        return CVirtualKey::kNone;
    }
}

int32_t kitCharacter(wchar_t c)
{
    // Backspace, Tab, Return and Escape also arrive as characters 8, 9, 13 and 27; virtualKeyCode
    // already names them, so they give 0 here.
    if (c < 32 || c == 127)
        return 0;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int32_t(c);
    // The euro sign 0x20AC is found at index 0 and gives 0x80. Code units 0x80 to 0x9F are control
    // characters in UTF-16, so the entries that map to themselves must not match: 0x81 gives 0,
    // although widen turns byte 0x81 into 0x0081.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c && !(c >= 0x80 && c < 0xA0))
            return int32_t(0x80 + i);
    return 0;
}

std::wstring widen(const char* text)
{
    std::wstring out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p)
    {
        // Where char is signed, byte 0x80 would be negative, miss the range test and widen to the
        // wrong code unit.
        const unsigned char c = static_cast<unsigned char>(*p);
        out.push_back((c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : wchar_t(c));
    }
    return out;
}

} // namespace Win32Input

#endif
