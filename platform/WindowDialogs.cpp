/*
 * Keeps a locked list of window dialogs, each tagged with the thread that installed it, and asks
 * the calling thread's newest one for a path. Installing appends and a lookup walks from the back,
 * so withdrawing the newest entry brings the one before it into use again. The lock covers the
 * list only: a dialog runs after it is released, and may therefore install or withdraw dialogs
 * itself.
 */
#include "platform/WindowDialogs.h"

#include "platform/SpecialFolders.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace platform
{

namespace
{
// Each installation with the thread it was made on. One list for all threads, so that dialogs withdrawn from
// another thread (an editor destroyed there) are gone for their own thread too.
struct Installation
{
    IWindowDialogs* dialogs;
    std::thread::id thread;
};
std::mutex installationsLock;
std::vector<Installation> installations;
} // namespace

void installWindowDialogs(IWindowDialogs* dialogs)
{
    if (dialogs == nullptr)
        return;
    const std::lock_guard<std::mutex> hold(installationsLock);
    installations.push_back(Installation{dialogs, std::this_thread::get_id()});
}

void withdrawWindowDialogs(IWindowDialogs* dialogs)
{
    // The latest installation of these dialogs; editors may close in any order.
    const std::lock_guard<std::mutex> hold(installationsLock);
    const auto found = std::find_if(installations.rbegin(), installations.rend(),
                                    [dialogs](const Installation& i) { return i.dialogs == dialogs; });
    // base() of a reverse iterator points one element further on, hence the std::next: for the
    // last element it turns end() into end() - 1.
    if (found != installations.rend())
        installations.erase(std::next(found).base());
}

IWindowDialogs* windowDialogs()
{
    const std::lock_guard<std::mutex> hold(installationsLock);
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = installations.rbegin(); it != installations.rend(); ++it)
        if (it->thread == self)
            return it->dialogs;
    return nullptr;
}

IWindowDialogs::Answer askPathInWindow(WindowPathKind kind, const char* title, const char* initialFolder,
                                       std::string& result)
{
    IWindowDialogs* dialogs = windowDialogs();
    if (dialogs == nullptr)
        return IWindowDialogs::kNotShown;
    const std::string folder = initialFolder != nullptr ? initialFolder : "";
    std::string text = kind == WindowPathKind::saveFile ? std::string() : folder;
    const char* prompt = kind == WindowPathKind::saveFile ? "Name:"
                         : kind == WindowPathKind::folder ? "Folder:"
                                                          : "File:";
    const IWindowDialogs::Answer answer = dialogs->askText(title != nullptr ? title : "", prompt, text);
    if (answer != IWindowDialogs::kOk)
        return answer;
    if (text.empty())
        return IWindowDialogs::kCancel;
    // Folder /home/me and answer a.txt give /home/me/a.txt on POSIX. Without a folder, a relative
    // answer is returned as typed.
    if (!isAbsolutePath(text.c_str()) && !folder.empty())
        text = folder.back() == pathSeparator() ? folder + text : folder + pathSeparator() + text;
    result = text;
    return IWindowDialogs::kOk;
}

} // namespace platform
