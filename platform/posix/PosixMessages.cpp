#if !defined(_WIN32)

#include "platform/Messages.h"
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
