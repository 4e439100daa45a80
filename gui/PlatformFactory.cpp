// The one place that picks the window backend.
#include "gui/headless/CHeadlessWindow.h"
#include "gui/CPlatformWindow.h"

#if defined(MERLOW_GUI_X11)
std::unique_ptr<CPlatformWindow> createX11Window();
int x11ScalePercent();
#elif defined(MERLOW_GUI_WIN32)
std::unique_ptr<CPlatformWindow> createWin32Window();
int win32ScalePercent();
#endif

std::unique_ptr<CPlatformWindow> createPlatformWindow(void* parent)
{
    if (!parent)
        return std::make_unique<CHeadlessWindow>();
#if defined(MERLOW_GUI_X11)
    return createX11Window();
#elif defined(MERLOW_GUI_WIN32)
    return createWin32Window();
#else
    // No window backend in this build: the frame runs in memory.
    return std::make_unique<CHeadlessWindow>();
#endif
}

int systemScalePercent()
{
#if defined(MERLOW_GUI_X11)
    return x11ScalePercent();
#elif defined(MERLOW_GUI_WIN32)
    return win32ScalePercent();
#else
    return 100;
#endif
}
