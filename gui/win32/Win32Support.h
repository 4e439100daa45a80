// Shared pieces of the Win32 backend: the module holding this code, the window class of the kit's windows
// (registered once per module while windows exist, so unloading the plug-in leaves no class pointing into
// freed code), and putting kit pixels on a device context. Windows builds only.
#pragma once

#if defined(_WIN32)

#include "gui/CPixelBuffer.h"
#include "gui/GuiTypes.h"

#include <windows.h>

#include <string>

namespace Win32Support
{

// The module (the plug-in DLL, or the program it is linked into) that holds this code.
HMODULE thisModule();

// Name of the kit's window class of this module; two modules of ours loaded at once have different names.
std::wstring windowClassName();
// Registers the window class on the first call and counts the holders; false when it cannot be registered.
bool acquireWindowClass(WNDPROC procedure);
// Drops one hold; the last one unregisters the class.
void releaseWindowClass();

// Puts area (buffer coordinates) of buffer at the same place of the device context. The kit's pixel words
// are the byte order of a 32-bit DIB, so rows go out as they are.
void putPixels(HDC dc, const CPixelBuffer& buffer, const CRect& area);

} // namespace Win32Support

#endif
