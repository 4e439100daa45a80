#if defined(MERLOW_GUI_WIN32)

#include "gui/win32/Win32Support.h"

#include <cstdint>
#include <cwchar>
#include <mutex>

namespace Win32Support
{

namespace
{
const int moduleAnchor = 0; // any address inside this module
std::mutex classLock;
int classHolders = 0;
} // namespace

HMODULE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleAnchor), &module);
    return module;
}

std::wstring windowClassName()
{
    wchar_t name[64];
    std::swprintf(name, 64, L"MerlowKitWindow%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(thisModule())));
    return name;
}

bool acquireWindowClass(WNDPROC procedure)
{
    std::lock_guard<std::mutex> guard(classLock);
    if (classHolders > 0)
    {
        ++classHolders;
        return true;
    }
    const std::wstring name = windowClassName();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = thisModule();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc))
    {
        // Left over from an earlier load of this module at the same address that was not unregistered:
        // its procedure may point into code that is gone, so take the name over.
        if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS || !UnregisterClassW(name.c_str(), wc.hInstance) ||
            !RegisterClassExW(&wc))
            return false;
    }
    classHolders = 1;
    return true;
}

void releaseWindowClass()
{
    std::lock_guard<std::mutex> guard(classLock);
    if (classHolders <= 0 || --classHolders > 0)
        return;
    UnregisterClassW(windowClassName().c_str(), thisModule());
}

void putPixels(HDC dc, const CPixelBuffer& buffer, const CRect& area)
{
    CRect r = area;
    r.normalize().bound(buffer.bounds());
    if (!dc || r.isEmpty())
        return;
    // A top-down DIB of exactly the rows shown, starting at the area's first row: source row 0 is the top
    // row whichever way the call counts rows.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = buffer.getWidth();
    info.bmiHeader.biHeight = -r.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, r.left, r.top, DWORD(r.width()), DWORD(r.height()), r.left, 0, 0, UINT(r.height()),
                      buffer.row(r.top), &info, DIB_RGB_COLORS);
}

} // namespace Win32Support

#endif
