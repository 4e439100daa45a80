// Mapping Win32 input to the kit: mouse-message key flags and modifier keys to CButton masks, virtual keys
// to the kit's CVirtualKey, and characters between UTF-16 and the kit's 8-bit text (Windows Latin-1, the
// code page the font renderer draws). Pure functions except currentModifiers, which reads the thread's key
// state. Windows builds only.
#pragma once

#if defined(_WIN32)

#include "gui/GuiTypes.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace Win32Input
{

// kLButton, kMButton and kRButton of the MK_ flags of a mouse message.
long buttonsFromMouseKeys(WPARAM keys);
// kShift and kControl of the MK_ flags, plus kAlt and kApple (the Windows key) as given.
long modifiersFromMouseKeys(WPARAM keys, bool alt, bool windowsKey);
// The modifier keys held as the thread's key state has them now.
long currentModifiers();
// The kit modifier bit of a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU and their sides, VK_LWIN, VK_RWIN),
// or 0 for any other key.
long modifierOfKey(WPARAM virtualKey);
// The kit's code of a virtual key, or CVirtualKey::kNone when the key is not one the kit names. lParam
// tells the numeric keypad's Enter (extended key) from Return.
CVirtualKey virtualKeyCode(WPARAM virtualKey, LPARAM lParam);

// The kit character of a UTF-16 code unit from WM_CHAR: printable Latin-1 code page characters as their
// byte value, 0 for control characters and anything the code page cannot hold.
int32_t kitCharacter(wchar_t c);
// The kit's 8-bit text as UTF-16.
std::wstring widen(const char* text);

} // namespace Win32Input

#endif
