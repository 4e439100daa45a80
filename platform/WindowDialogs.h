#pragma once

#include <string>

// Dialogs that the plug-in draws inside its own window, for when the system can show none: no desktop
// dialog tool is installed, or the one found could not show its window. The message boxes and file dialogs
// of the OS services fall back on them before they give up (a line on stderr). The editor installs them for
// its user-interface thread while its window is open, and again around each action of the user, so that a
// message reaches the window the user works in. Installed dialogs belong to the calling thread only: another
// thread (the audio thread above all) never sees them.

namespace platform
{

class IWindowDialogs
{
  public:
    enum Answer
    {
        kOk,
        kCancel,
        kNotShown // the window could not show the dialog (closed, or no input can reach it)
    };

    virtual ~IWindowDialogs() = default;
    virtual Answer showMessage(const char* caption, const char* text) = 0;
    virtual Answer askOkCancel(const char* caption, const char* text) = 0;
    // A line of text under a prompt, starting with text; on kOk text holds what the user typed.
    virtual Answer askText(const char* caption, const char* prompt, std::string& text) = 0;
};

// Makes dialogs available to the calling thread until they are withdrawn (from any thread); the most recently
// installed ones are used. The caller keeps ownership and withdraws them before they go. Allocates and takes
// a lock: never on the audio thread.
void installWindowDialogs(IWindowDialogs* dialogs);
void withdrawWindowDialogs(IWindowDialogs* dialogs);

// The calling thread's window dialogs, or nullptr when none are installed.
IWindowDialogs* windowDialogs();

// Installs dialogs for the life of the object (nothing for nullptr).
class CScopedWindowDialogs
{
  public:
    explicit CScopedWindowDialogs(IWindowDialogs* aDialogs) : dialogs(aDialogs)
    {
        installWindowDialogs(aDialogs);
    }
    ~CScopedWindowDialogs() { withdrawWindowDialogs(dialogs); }
    CScopedWindowDialogs(const CScopedWindowDialogs&) = delete;
    CScopedWindowDialogs& operator=(const CScopedWindowDialogs&) = delete;

  private:
    IWindowDialogs* dialogs;
};

// What the file dialogs ask for when they fall back on the window: a file name to save under, a file to
// open, or a folder.
enum class WindowPathKind
{
    saveFile,
    openFile,
    folder
};

// Asks the calling thread's window dialogs for a path as a line of text: empty to start with for a file to
// save, the initial folder otherwise. A relative answer is taken inside initialFolder. kOk with the full path
// in result (untouched otherwise); an empty answer counts as kCancel; kNotShown when no window dialogs are
// installed or they could not show.
IWindowDialogs::Answer askPathInWindow(WindowPathKind kind, const char* title, const char* initialFolder,
                                       std::string& result);

} // namespace platform
