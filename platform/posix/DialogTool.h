#pragma once

#include "platform/FileDialogs.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Desktop dialog tools (zenity, kdialog) run as child processes. They are started directly with an argument
// vector, never through a shell, so nothing in a caption, a text or a path can become a command. Everything
// here blocks until the tool ends and allocates; user-interface thread only.

namespace platform::posix
{

enum class DialogToolKind
{
    zenity,
    kdialog
};

struct DialogTool
{
    DialogToolKind kind;
    std::string path; // absolute path of the executable
};

// Finds a dialog tool on PATH (zenity first, then kdialog) at call time. None when neither DISPLAY nor
// WAYLAND_DISPLAY is set (a desktop tool could show nothing) or no tool is installed. Relative and empty
// PATH entries are skipped, so a tool is never picked up from the current directory.
std::optional<DialogTool> findDialogTool();

// Argument vectors, argv[0] included. Texts are converted for display with toDisplayText.
std::vector<std::string> messageArguments(DialogToolKind kind, const char* caption, const char* text);
std::vector<std::string> questionArguments(DialogToolKind kind, const char* caption, const char* text);
std::vector<std::string> saveFileArguments(DialogToolKind kind, const char* title, const char* initialFolder,
                                           const FileType& type);
std::vector<std::string> openFileArguments(DialogToolKind kind, const char* title, const char* initialFolder,
                                           const FileType& type);
std::vector<std::string> folderArguments(DialogToolKind kind, const char* title, const char* initialFolder);

struct ToolRun
{
    bool started = false; // the process ran and was waited for
    int exitCode = -1;    // its exit status; -1 when it did not exit normally
    std::string output;   // what it wrote to stdout
};

// Runs the tool with the arguments and waits for it. Its stdin and stderr are /dev/null, the host's other
// descriptors are not passed on, its signal mask and dispositions are reset.
ToolRun runDialogTool(const DialogTool& tool, const std::vector<std::string>& arguments);

// The chosen path from a tool's output: the first line, without its line end. Empty when there is none.
std::string chosenPath(const ToolRun& run);

// Our texts are Windows Latin-1 ("»" is the byte 0xBB) while the desktop expects UTF-8; paths from the file
// system are already UTF-8. Valid UTF-8 is passed unchanged, anything else is read as Windows-1252.
std::string toDisplayText(const char* text);

// Writes to stderr without ever raising SIGPIPE or failing when stderr is closed. Returns whether all of it
// was written.
bool writeToStderr(std::string_view text);

} // namespace platform::posix
