#if !defined(_WIN32)

#include "platform/Messages.h"
#include "platform/WindowDialogs.h"
#include "platform/posix/DialogTool.h"

namespace platform
{

namespace
{
// zenity answers 1 when its window is closed without a choice; any other failure means the dialog did not
// appear and the user has not seen the text.
bool dialogWasShown(const posix::ToolRun& run)
{
    return run.started && (run.exitCode == 0 || run.exitCode == 1);
}

// A desktop tool first, then the plug-in's own window, then stderr.
class CPosixMessageBackend final : public IMessageBackend
{
  public:
    void showMessage(const char* caption, const char* text) override
    {
        if (const auto tool = posix::findDialogTool())
        {
            if (dialogWasShown(
                    posix::runDialogTool(*tool, posix::messageArguments(tool->kind, caption, text))))
            {
                return;
            }
        }
        if (IWindowDialogs* window = windowDialogs();
            window != nullptr && window->showMessage(caption, text) != IWindowDialogs::kNotShown)
        {
            return;
        }
        posix::writeToStderr(std::string(caption) + ": " + text + "\n");
    }

    bool askOkCancel(const char* caption, const char* text) override
    {
        if (const auto tool = posix::findDialogTool())
        {
            const posix::ToolRun run =
                posix::runDialogTool(*tool, posix::questionArguments(tool->kind, caption, text));
            if (dialogWasShown(run))
            {
                return run.exitCode == 0;
            }
        }
        if (IWindowDialogs* window = windowDialogs())
        {
            const IWindowDialogs::Answer answer = window->askOkCancel(caption, text);
            if (answer != IWindowDialogs::kNotShown)
            {
                return answer == IWindowDialogs::kOk;
            }
        }
        posix::writeToStderr(std::string(caption) + ": " + text +
                             "\n(no dialog could be shown: answered Cancel)\n");
        return false;
    }
};
} // namespace

IMessageBackend& systemMessageBackend()
{
    static CPosixMessageBackend backend;
    return backend;
}

} // namespace platform

#endif
