/*
 * Asks the user for a save path, an open path or a folder. The three public methods differ only in
 * the window kind and the argument builder they hand to choose, which tries a desktop tool, then
 * the plug-in's window, and last leaves a line on stderr. The backend keeps no state between
 * calls; the path travels back through result.
 */
#if !defined(_WIN32)

#include "platform/FileDialogs.h"
#include "platform/WindowDialogs.h"
#include "platform/posix/DialogTool.h"

namespace platform
{

namespace
{
class CPosixFileDialogBackend final : public IFileDialogBackend
{
  public:
    bool chooseSaveFile(const char* title, const char* initialFolder, const FileType& type,
                        std::string& result) override
    {
        return choose(
            WindowPathKind::saveFile, title, initialFolder,
            [&](posix::DialogToolKind kind)
            { return posix::saveFileArguments(kind, title, initialFolder, type); },
            result);
    }

    bool chooseOpenFile(const char* title, const char* initialFolder, const FileType& type,
                        std::string& result) override
    {
        return choose(
            WindowPathKind::openFile, title, initialFolder,
            [&](posix::DialogToolKind kind)
            { return posix::openFileArguments(kind, title, initialFolder, type); },
            result);
    }

    bool chooseFolder(const char* title, const char* initialFolder, std::string& result) override
    {
        return choose(
            WindowPathKind::folder, title, initialFolder,
            [&](posix::DialogToolKind kind) { return posix::folderArguments(kind, title, initialFolder); },
            result);
    }

  private:
    // A desktop tool first; where there is none, or it could not show its window, the plug-in's window.
    template <typename BuildArguments>
    static bool choose(WindowPathKind kind, const char* title, const char* initialFolder,
                       BuildArguments buildArguments, std::string& result)
    {
        if (const auto tool = posix::findDialogTool())
        {
            const posix::ToolRun run = posix::runDialogTool(*tool, buildArguments(tool->kind));
            // Exit codes 0 and 1 both mean the user saw the dialog, so the answer stands and no
            // second window opens. Anything else, such as -1 after a crash, falls through to the
            // plug-in's window.
            if (run.started && (run.exitCode == 0 || run.exitCode == 1))
            {
                std::string path = posix::chosenPath(run);
                // The output decides, not the exit code: 0 with no path also counts as cancelled,
                // and result keeps its old content.
                if (path.empty())
                {
                    return false; // cancelled
                }
                result = std::move(path);
                return true;
            }
        }
        const IWindowDialogs::Answer answer = askPathInWindow(kind, title, initialFolder, result);
        if (answer == IWindowDialogs::kNotShown)
        {
            // Without this line the user would click and see nothing happen.
            posix::writeToStderr(std::string(title) +
                                 ": no file dialog can be shown (install zenity or kdialog)\n");
        }
        // Cancelled and not shown both come back as false; the caller cannot tell them apart.
        return answer == IWindowDialogs::kOk;
    }
};
} // namespace

IFileDialogBackend& systemFileDialogBackend()
{
    static CPosixFileDialogBackend backend;
    return backend;
}

} // namespace platform

#endif
