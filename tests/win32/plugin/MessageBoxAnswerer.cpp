/*
 * Windows hands a hook procedure no user data, so a thread-local pointer set by the constructor
 * leads the static procedure back to the living answerer, and the destructor clears it on the same
 * thread.
 */
#include "MessageBoxAnswerer.h"

namespace
{
thread_local CMessageBoxAnswerer* activeAnswerer = nullptr;

std::string windowText(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}
} // namespace

CMessageBoxAnswerer::CMessageBoxAnswerer(int choice) : button(choice)
{
    activeAnswerer = this;
    handle = SetWindowsHookExA(WH_CBT, &CMessageBoxAnswerer::hook, nullptr, GetCurrentThreadId());
}

CMessageBoxAnswerer::~CMessageBoxAnswerer()
{
    if (handle)
        UnhookWindowsHookEx(handle);
    activeAnswerer = nullptr;
}

LRESULT CALLBACK CMessageBoxAnswerer::hook(int code, WPARAM wParam, LPARAM lParam)
{
    CMessageBoxAnswerer* self = activeAnswerer;
    if (code == HCBT_ACTIVATE && self)
    {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[64] = {};
        GetClassNameA(box, className, sizeof className);
        // #32770 is the window class of system dialogs, message boxes among them; other windows
        // being activated go unrecorded.
        if (std::string(className) == "#32770")
        {
            // The message text is the static control with the id 0xFFFF.
            self->seen.push_back({windowText(box), windowText(GetDlgItem(box, 0xFFFF))});
            // Posted, not sent, so the box finishes its activation before the button press is
            // handled.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(self->button, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(self ? self->handle : nullptr, code, wParam, lParam);
}
