#pragma once

#include "TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace testsupport
{

// A stand-in for a desktop dialog tool: a script on a private PATH that records its arguments, prints a
// given answer and exits with a given code. Never shows anything. DISPLAY is set so that the tool is used.
class CFakeDialogTool
{
  public:
    explicit CFakeDialogTool(const char* toolName = "zenity")
        : script(folder.path() / toolName), pathVariable("PATH", folder.path().c_str()),
          display("DISPLAY", ":77"), wayland("WAYLAND_DISPLAY", nullptr)
    {
        writeFile(script, "#!/bin/sh\n"
                          "PATH=/usr/bin:/bin\n" // its own PATH holds only the tool
                          "printf '%s\\0' \"$0\" \"$@\" > \"$0.args\"\n"
                          "[ -f \"$0.answer\" ] && cat \"$0.answer\"\n"
                          "exit $(cat \"$0.code\" 2>/dev/null || echo 0)\n");
        chmod(script.c_str(), 0755);
    }

    void answer(const std::string& output, int exitCode)
    {
        writeFile(script.string() + ".answer", output);
        writeFile(script.string() + ".code", std::to_string(exitCode));
    }

    bool ran() const { return std::filesystem::exists(script.string() + ".args"); }

    // The arguments of the last run, the tool's own path first.
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> args;
        const std::string raw = readFile(script.string() + ".args");
        size_t start = 0;
        for (size_t end; (end = raw.find('\0', start)) != std::string::npos; start = end + 1)
        {
            args.push_back(raw.substr(start, end - start));
        }
        return args;
    }

    const std::filesystem::path& path() const { return script; }
    const std::filesystem::path& home() const { return folder.path(); }

  private:
    CTempFolder folder;
    std::filesystem::path script;
    CScopedEnv pathVariable;
    CScopedEnv display;
    CScopedEnv wayland;
};

// Sends fd 2 to a file for the life of the object, so that what goes to stderr can be read.
class CCapturedStderr
{
  public:
    CCapturedStderr() : saved(dup(2))
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        ::close(fd);
    }
    ~CCapturedStderr()
    {
        dup2(saved, 2);
        ::close(saved);
        std::filesystem::remove(file);
    }
    std::string text() const { return readFile(file); }

  private:
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("merlow-stderr-" + std::to_string(getpid()));
    int saved;
};

} // namespace testsupport

#include "platform/WindowDialogs.h"

namespace testsupport
{

// Window dialogs that record what they were asked and answer as told; installed for their lifetime on the
// thread that made them.
class CRecordingWindowDialogs : public platform::IWindowDialogs
{
  public:
    CRecordingWindowDialogs() { platform::installWindowDialogs(this); }
    ~CRecordingWindowDialogs() override { platform::withdrawWindowDialogs(this); }
    Answer showMessage(const char* caption, const char* text) override
    {
        asked.push_back(std::string("message ") + caption + ": " + text);
        return answer;
    }
    Answer askOkCancel(const char* caption, const char* text) override
    {
        asked.push_back(std::string("question ") + caption + ": " + text);
        return answer;
    }
    Answer askText(const char* caption, const char* prompt, std::string& text) override
    {
        asked.push_back(std::string("text ") + caption + ": " + prompt + " [" + text + "]");
        if (answer == kOk)
        {
            text = typed;
        }
        return answer;
    }
    std::vector<std::string> asked;
    Answer answer = kOk;
    std::string typed;
};

} // namespace testsupport
