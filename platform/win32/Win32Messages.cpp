/*
 * Shows messages and OK/Cancel questions, first in a system message box, then in the plug-in's own
 * window, and last as text on stderr. Each step is taken only when the one before could not show
 * anything. The backend keeps no state, so one shared instance serves every caller.
 */
#if defined(_WIN32)

#include "platform/Messages.h"
#include "platform/WindowDialogs.h"

#include <windows.h>

#include <cstdio>

namespace platform
{

namespace
{
// MessageBoxA answers 0 only when the box could not be shown (no desktop, out of resources).
void reportToStderr(const char* caption, const char* text, const char* note)
{
    std::fprintf(stderr, "%s: %s\n%s", caption, text, note);
    std::fflush(stderr);
}

class CWin32MessageBackend final : public IMessageBackend
{
  public:
    void showMessage(const char* caption, const char* text) override
    {
        if (MessageBoxA(nullptr, text, caption, MB_OK) != 0)
        {
            return;
        }
        if (IWindowDialogs* window = windowDialogs();
            window != nullptr && window->showMessage(caption, text) != IWindowDialogs::kNotShown)
        {
            return;
        }
        reportToStderr(caption, text, "");
    }

    bool askOkCancel(const char* caption, const char* text) override
    {
        const int answer = MessageBoxA(nullptr, text, caption, MB_OKCANCEL);
        if (answer != 0)
        {
            // Closing the box counts as Cancel, as only IDOK answers true.
            return answer == IDOK;
        }
        if (IWindowDialogs* window = windowDialogs())
        {
            const IWindowDialogs::Answer inWindow = window->askOkCancel(caption, text);
            if (inWindow != IWindowDialogs::kNotShown)
            {
                return inWindow == IWindowDialogs::kOk;
            }
        }
        reportToStderr(caption, text, "(no dialog could be shown: answered Cancel)\n");
        // Nobody saw the question, so the caller must not go ahead as if the user had agreed.
        return false;
    }
};
} // namespace

IMessageBackend& systemMessageBackend()
{
    static CWin32MessageBackend backend;
    return backend;
}

} // namespace platform

#endif
