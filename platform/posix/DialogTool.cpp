/*
 * Shows dialogs on POSIX desktops by running zenity or kdialog as a child process.
 * findDialogTool() picks the program, an argument builder makes the list for that kind of tool,
 * runDialogTool() starts it and blocks until it exits while collecting its standard output, and
 * chosenPath() takes the path from the result. Titles and messages pass through toDisplayText()
 * and arrive as valid UTF-8, while folder names go in byte for byte. writeToStderr() stands apart
 * from this path and starts no tool.
 */
#if !defined(_WIN32)

#include "platform/posix/DialogTool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// POSIX leaves this declaration to the program. The tool is given the whole environment, the
// display variables included.
extern char** environ;

namespace platform::posix
{

namespace
{
// A path never comes near this; a tool that writes more is not answering with a path.
constexpr size_t kMaxToolOutput = 64 * 1024;

// A variable that is set but empty counts as missing. No connection is tried, so a tool can still
// fail to open its window after this returns true.
bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// The regular-file test is needed because access() with X_OK also succeeds for folders that can be
// searched.
bool isExecutableFile(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string findOnPath(const char* program)
{
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr)
    {
        return {};
    }
    std::string_view rest(searchPath);
    while (!rest.empty())
    {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // Empty and relative entries depend on the current directory, which belongs to the host.
        // With /usr/bin::bin only /usr/bin is searched, and a result is always an absolute path.
        if (folder.empty() || folder.front() != '/')
        {
            continue;
        }
        std::string candidate(folder);
        candidate += '/';
        candidate += program;
        if (isExecutableFile(candidate))
        {
            return candidate;
        }
    }
    return {};
}

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the five unassigned bytes keep their Latin-1 value.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t minimum = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            minimum = 0x10000;
        }
        else
        {
            return false;
        }
        if (i + length > text.size())
        {
            return false;
        }
        // Keeps the payload bits of the lead byte: for length 3 the mask is 0x7F >> 3 = 0x0F. The
        // bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
        uint32_t code = lead & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Refuses codes written longer than necessary (C0 80 decodes to 0, below the minimum
        // 0x80), codes beyond the Unicode range and UTF-16 surrogates.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            return false;
        }
        i += length;
    }
    return true;
}

// Three bytes at most, which covers codes up to 0xFFFF. The caller passes single bytes or entries
// of kWindows1252High, the largest of which is 0x2122.
void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string startFolder(const char* initialFolder)
{
    std::string folder = initialFolder != nullptr ? initialFolder : "";
    if (!folder.empty() && folder.back() != '/')
    {
        folder += '/'; // the tools open a folder only when the name ends with a separator
    }
    return folder;
}

std::string zenityFilter(const FileType& type)
{
    return "--file-filter=" + toDisplayText(type.name.c_str()) + " | *." + type.extension;
}

// The reverse order of zenity's filter: extension abc named Presets gives *.abc|Presets here and
// Presets | *.abc there.
std::string kdialogFilter(const FileType& type)
{
    return "*." + type.extension + "|" + toDisplayText(type.name.c_str());
}

// The first element of the list is the program's argv[0]; the file that is run comes from
// DialogTool::path. An empty extension leaves the filter out.
std::vector<std::string> fileArguments(DialogToolKind kind, const char* title, const char* initialFolder,
                                       const FileType& type, bool save)
{
    const std::string folder = startFolder(initialFolder);
    if (kind == DialogToolKind::zenity)
    {
        std::vector<std::string> args{"zenity", "--file-selection", "--title=" + toDisplayText(title)};
        if (save)
        {
            args.emplace_back("--save");
            args.emplace_back("--confirm-overwrite");
        }
        if (!folder.empty())
        {
            args.push_back("--filename=" + folder);
        }
        if (!type.extension.empty())
        {
            args.push_back(zenityFilter(type));
        }
        return args;
    }
    // kdialog takes the start folder and the filter by position, so an empty folder becomes "." to
    // stop the filter from being read as the folder.
    std::vector<std::string> args{"kdialog", "--title", toDisplayText(title),
                                  save ? "--getsavefilename" : "--getopenfilename",
                                  folder.empty() ? std::string(".") : folder};
    if (!type.extension.empty())
    {
        args.push_back(kdialogFilter(type));
    }
    return args;
}

// Ties the clean-up to the scope, so that each return of runDialogTool() after this point releases
// the actions.
struct FileActions
{
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes
{
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};
} // namespace

// zenity is preferred when both tools are installed.
std::optional<DialogTool> findDialogTool()
{
    if (!hasDisplay())
    {
        return std::nullopt;
    }
    if (std::string path = findOnPath("zenity"); !path.empty())
    {
        return DialogTool{DialogToolKind::zenity, std::move(path)};
    }
    if (std::string path = findOnPath("kdialog"); !path.empty())
    {
        return DialogTool{DialogToolKind::kdialog, std::move(path)};
    }
    return std::nullopt;
}

std::vector<std::string> messageArguments(DialogToolKind kind, const char* caption, const char* text)
{
    if (kind == DialogToolKind::zenity)
    {
        // Without --no-markup zenity would read the text as Pango markup and undo backslash escapes.
        return {"zenity", "--info", "--no-markup", "--title=" + toDisplayText(caption),
                "--text=" + toDisplayText(text)};
    }
    return {"kdialog", "--title", toDisplayText(caption), "--msgbox", toDisplayText(text)};
}

std::vector<std::string> questionArguments(DialogToolKind kind, const char* caption, const char* text)
{
    if (kind == DialogToolKind::zenity)
    {
        // Both tools get explicit button labels, so the question reads OK / Cancel whatever their
        // own defaults are. The answer comes back as the exit code, 0 for OK.
        return {"zenity",
                "--question",
                "--no-markup",
                "--title=" + toDisplayText(caption),
                "--text=" + toDisplayText(text),
                "--ok-label=OK",
                "--cancel-label=Cancel"};
    }
    return {"kdialog", "--title", toDisplayText(caption), "--yes-label", "OK", "--no-label",
            "Cancel",  "--yesno", toDisplayText(text)};
}

std::vector<std::string> saveFileArguments(DialogToolKind kind, const char* title, const char* initialFolder,
                                           const FileType& type)
{
    return fileArguments(kind, title, initialFolder, type, true);
}

std::vector<std::string> openFileArguments(DialogToolKind kind, const char* title, const char* initialFolder,
                                           const FileType& type)
{
    return fileArguments(kind, title, initialFolder, type, false);
}

std::vector<std::string> folderArguments(DialogToolKind kind, const char* title, const char* initialFolder)
{
    const std::string folder = startFolder(initialFolder);
    if (kind == DialogToolKind::zenity)
    {
        std::vector<std::string> args{"zenity", "--file-selection", "--directory",
                                      "--title=" + toDisplayText(title)};
        if (!folder.empty())
        {
            args.push_back("--filename=" + folder);
        }
        return args;
    }
    return {"kdialog", "--title", toDisplayText(title), "--getexistingdirectory",
            folder.empty() ? std::string(".") : folder};
}

ToolRun runDialogTool(const DialogTool& tool, const std::vector<std::string>& arguments)
{
    ToolRun run;
    if (arguments.empty())
    {
        return run;
    }
    // Borrows the text of arguments, which must stay unchanged until posix_spawn has returned. The
    // null pointer at the end marks the end of the list for the new program.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec from the start: a process that another host thread starts at this moment could
    // otherwise inherit the write end and hold back the end of file the read loop waits for.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        return run;
    }
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate does not carry close-on-exec, so the tool keeps its standard output while both
    // original pipe ends close when it starts.
    posix_spawn_file_actions_adddup2(&files.actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Closes descriptors from 3 up that the host opened without close-on-exec. Actions run in the
    // order added, so this has to follow the dup2, which still needs the pipe.
    posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1);
#endif
    SpawnAttributes attributes;
    sigset_t signals;
    // A blocked or ignored signal stays so across exec. The empty mask and the default actions
    // keep the host's signal settings out of the tool.
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes.attributes, &signals);
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, tool.path.c_str(), &files.actions, &attributes.attributes, argv.data(), environ);
    // Has to happen before reading: while this process holds a write end, read() would not report
    // the end of file even after the tool has gone.
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        return run;
    }

    bool overflow = false;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        // With 65000 bytes held, 1000 more make 66000, above the limit of 65536, and the block is
        // dropped.
        if (run.output.size() + static_cast<size_t>(got) > kMaxToolOutput)
        {
            overflow = true; // keep draining so that the tool is never blocked on a full pipe
            continue;
        }
        run.output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);

    // Collected only after the pipe is drained: a tool with more output than the pipe holds would
    // block in its write and never exit.
    int status = 0;
    pid_t waited;
    do
    {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD leaves no status to collect; the answer then counts as Cancel.
    run.started = waited == child;
    // A tool ended by a signal has no exit code, so exitCode keeps its initial value.
    if (run.started && WIFEXITED(status))
    {
        run.exitCode = WEXITSTATUS(status);
    }
    // Smaller blocks may have been added after a dropped one, leaving a gap, so the whole output
    // goes. The exit code -1 makes chosenPath() answer with an empty path.
    if (overflow)
    {
        run.output.clear();
        run.exitCode = -1;
    }
    return run;
}

// An empty result covers a cancelled dialog, a failed run and a tool that printed nothing. Only
// the first line counts; output without a line break is taken whole.
std::string chosenPath(const ToolRun& run)
{
    if (!run.started || run.exitCode != 0)
    {
        return {};
    }
    std::string path = run.output.substr(0, run.output.find('\n'));
    if (!path.empty() && path.back() == '\r')
    {
        path.pop_back();
    }
    return path;
}

std::string toDisplayText(const char* text)
{
    if (text == nullptr)
    {
        return {};
    }
    const std::string_view source(text);
    if (isValidUtf8(source))
    {
        return std::string(source);
    }
    std::string out;
    out.reserve(source.size() * 2);
    for (const char c : source)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Text that is not valid UTF-8 is read as Windows-1252. Byte 0x80 maps through the table
        // to 0x20AC and becomes E2 82 AC; 0xE9 stands for itself and becomes C3 A9.
        appendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    }
    return out;
}

bool writeToStderr(std::string_view text)
{
    // Block SIGPIPE for this thread while writing: a host whose stderr is a pipe with no reader must not be
    // killed by a message. A SIGPIPE raised meanwhile is taken off the thread before the mask is restored.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // Standard signals do not queue, so a SIGPIPE that was already waiting could not be told from
    // one raised below. It is noted here and then left for the host.
    const bool wasPending = []
    {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }();

    bool complete = true;
    while (!text.empty())
    {
        const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            complete = false;
            if (written < 0 && errno == EPIPE && !wasPending)
            {
                const timespec noWait{0, 0};
                // The zero timeout makes this return at once, even when no signal is waiting.
                sigtimedwait(&pipeSignal, nullptr, &noWait);
            }
            break;
        }
        // write() may accept only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<size_t>(written));
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return complete;
}

} // namespace platform::posix

#endif
