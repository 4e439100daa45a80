// Fixtures of the Win32 window suites: a host's top-level window to open editors into, a fake clock, a
// view that records what reaches it, and helpers that build mouse messages. Under Wine the null graphics
// driver gives real windows and message queues without a display.
#pragma once

#include "tests/gui/GuiTestSupport.h"

#include "gui/win32/Win32Support.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Win32Test
{

inline std::atomic<uint32_t> fakeNow{1000};
inline int hostWheelMessages = 0;

inline uint32_t fakeTick()
{
    return fakeNow.load();
}

inline LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL)
        ++hostWheelMessages;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A view that records clicks and wheel notches; onClick runs inside the click's handler.
class CProbe : public CView
{
  public:
    using CView::CView;
    ~CProbe() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void mouse(CDrawContext*, CPoint& where, long buttons) override
    {
        ++clicks;
        lastWhere = where;
        lastButtons = buttons;
        if (onClick)
            onClick();
    }
    bool onWheel(CDrawContext*, const CPoint&, float distance) override
    {
        wheel += distance;
        return true;
    }
    int clicks = 0;
    float wheel = 0.f;
    CPoint lastWhere;
    long lastButtons = 0;
    std::function<void()> onClick;
    bool* destroyed = nullptr; // set when the view is deleted
};

inline LPARAM at(int x, int y)
{
    return MAKELPARAM(x, y);
}

inline bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(Win32Support::thisModule(), Win32Support::windowClassName().c_str(), &info) != 0;
}

class Win32Host : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        drain();
        static const bool registered = []
        {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &hostProcedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"MerlowTestHost";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        hostWheelMessages = 0;
        parent = CreateWindowExW(0, L"MerlowTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                                 500, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        fakeNow = 1000;
        previousTick = platform::setTickSource(&fakeTick);
    }
    void TearDown() override
    {
        platform::setTickSource(previousTick);
        if (parent && IsWindow(parent))
            DestroyWindow(parent);
        drain();
    }
    HWND child() const { return GetWindow(parent, GW_CHILD); }
    // Dispatches everything queued for the thread.
    static void drain()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    HWND parent = nullptr;
    platform::TickSource previousTick = nullptr;
};

} // namespace Win32Test
