/*
 * Passes each chooser call to the installed backend, or to the system one while none is installed.
 * The backend's answer and the result string go through unchanged.
 */
#include "platform/FileDialogs.h"

#include <atomic>

namespace platform
{

namespace
{
std::atomic<IFileDialogBackend*> installedBackend{nullptr};

IFileDialogBackend& activeBackend()
{
    // A single load, so the pointer checked is the pointer used even if the backend is replaced
    // meanwhile.
    IFileDialogBackend* backend = installedBackend.load(std::memory_order_relaxed);
    return backend != nullptr ? *backend : systemFileDialogBackend();
}

// Spares backends a null check on titles and folders.
const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

bool chooseSaveFile(const char* title, const char* initialFolder, const FileType& type, std::string& result)
{
    return activeBackend().chooseSaveFile(orEmpty(title), orEmpty(initialFolder), type, result);
}

bool chooseOpenFile(const char* title, const char* initialFolder, const FileType& type, std::string& result)
{
    return activeBackend().chooseOpenFile(orEmpty(title), orEmpty(initialFolder), type, result);
}

bool chooseFolder(const char* title, const char* initialFolder, std::string& result)
{
    return activeBackend().chooseFolder(orEmpty(title), orEmpty(initialFolder), result);
}

IFileDialogBackend* setFileDialogBackend(IFileDialogBackend* backend)
{
    // Swaps in one step and hands back the old pointer, which the caller can install again later.
    return installedBackend.exchange(backend, std::memory_order_relaxed);
}

} // namespace platform
