#if !defined(_WIN32)

#include "platform/FileDialogs.h"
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
            title,
            [&](posix::DialogToolKind kind)
            { return posix::saveFileArguments(kind, title, initialFolder, type); },
            result);
    }

    bool chooseOpenFile(const char* title, const char* initialFolder, const FileType& type,
                        std::string& result) override
    {
        return choose(
            title,
            [&](posix::DialogToolKind kind)
            { return posix::openFileArguments(kind, title, initialFolder, type); },
            result);
    }

    bool chooseFolder(const char* title, const char* initialFolder, std::string& result) override
    {
        return choose(
            title,
            [&](posix::DialogToolKind kind) { return posix::folderArguments(kind, title, initialFolder); },
            result);
    }

  private:
    template <typename BuildArguments>
    static bool choose(const char* title, BuildArguments buildArguments, std::string& result)
    {
        const auto tool = posix::findDialogTool();
        if (!tool)
        {
            // Without this line the user would click and see nothing happen.
            posix::writeToStderr(std::string(title) +
                                 ": no file dialog can be shown (install zenity or kdialog)\n");
            return false;
        }
        std::string path = posix::chosenPath(posix::runDialogTool(*tool, buildArguments(tool->kind)));
        if (path.empty())
        {
            return false;
        }
        result = std::move(path);
        return true;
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
