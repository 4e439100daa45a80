#if defined(_WIN32)

#include "platform/FileDialogs.h"
#include "platform/WindowDialogs.h"

#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cwchar>

namespace platform
{

namespace
{
// "Vela Preset File (*.vpt)\0*.vpt\0\0"; no filter at all for a type without an extension.
std::string filterFor(const FileType& type)
{
    if (type.extension.empty())
    {
        return {};
    }
    const std::string pattern = "*." + type.extension;
    std::string filter = type.name + " (" + pattern + ")";
    filter += '\0';
    filter += pattern;
    filter += '\0'; // std::string adds the final terminator
    return filter;
}

// The current directory belongs to the host. OFN_NOCHANGEDIR keeps it for the save dialog only, so it is
// also put back by hand; the wide form keeps folder names the ANSI code page cannot spell.
class CCurrentDirectoryKeeper
{
  public:
    CCurrentDirectoryKeeper()
    {
        const DWORD size = GetCurrentDirectoryW(0, nullptr);
        if (size != 0)
        {
            saved.resize(size);
            const DWORD length = GetCurrentDirectoryW(size, saved.data());
            saved.resize(length < size ? length : 0);
        }
    }
    ~CCurrentDirectoryKeeper()
    {
        if (saved.empty())
        {
            return;
        }
        wchar_t now[MAX_PATH + 1];
        const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, now);
        if (length == 0 || length > MAX_PATH || saved != std::wstring_view(now, length))
        {
            SetCurrentDirectoryW(saved.c_str());
        }
    }
    CCurrentDirectoryKeeper(const CCurrentDirectoryKeeper&) = delete;
    CCurrentDirectoryKeeper& operator=(const CCurrentDirectoryKeeper&) = delete;

  private:
    std::wstring saved;
};

bool runFileDialog(bool save, const char* title, const char* initialFolder, const FileType& type,
                   std::string& result)
{
    const std::string filter = filterFor(type);
    char path[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = filter.empty() ? 0 : 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = initialFolder[0] != '\0' ? initialFolder : nullptr;
    dialog.lpstrTitle = title[0] != '\0' ? title : nullptr;
    dialog.lpstrDefExt = type.extension.empty() ? nullptr : type.extension.c_str();
    dialog.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);

    BOOL chosen = FALSE;
    {
        const CCurrentDirectoryKeeper keeper;
        chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    }
    if (!chosen && CommDlgExtendedError() != 0)
    {
        // The dialog could not be made: the plug-in's window asks instead, where it can.
        return askPathInWindow(save ? WindowPathKind::saveFile : WindowPathKind::openFile, title,
                               initialFolder, result) == IWindowDialogs::kOk;
    }
    if (!chosen || path[0] == '\0')
    {
        return false; // cancelled
    }
    result.assign(path, strnlen(path, sizeof path));
    return true;
}

int CALLBACK selectInitialFolder(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data != 0)
    {
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

// The folder browser's new style needs a single-threaded apartment on this thread. A thread the host already
// made multi-threaded keeps its apartment and gets the old-style browser.
class CApartment
{
  public:
    CApartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~CApartment()
    {
        if (SUCCEEDED(result))
        {
            CoUninitialize(); // S_FALSE (already initialised here) also counts once
        }
    }
    CApartment(const CApartment&) = delete;
    CApartment& operator=(const CApartment&) = delete;

    bool singleThreaded() const { return SUCCEEDED(result); }

  private:
    HRESULT result;
};

class CWin32FileDialogBackend final : public IFileDialogBackend
{
  public:
    bool chooseSaveFile(const char* title, const char* initialFolder, const FileType& type,
                        std::string& result) override
    {
        return runFileDialog(true, title, initialFolder, type, result);
    }

    bool chooseOpenFile(const char* title, const char* initialFolder, const FileType& type,
                        std::string& result) override
    {
        return runFileDialog(false, title, initialFolder, type, result);
    }

    bool chooseFolder(const char* title, const char* initialFolder, std::string& result) override
    {
        const CApartment apartment;
        char displayName[MAX_PATH] = {};
        BROWSEINFOA browse{};
        browse.hwndOwner = nullptr;
        browse.pidlRoot = nullptr;
        browse.pszDisplayName = displayName;
        browse.lpszTitle = title;
        browse.ulFlags = BIF_RETURNONLYFSDIRS | (apartment.singleThreaded() ? BIF_NEWDIALOGSTYLE : 0);
        browse.lpfn = &selectInitialFolder;
        browse.lParam = initialFolder[0] != '\0' ? reinterpret_cast<LPARAM>(initialFolder) : 0;

        PIDLIST_ABSOLUTE chosen = nullptr;
        {
            const CCurrentDirectoryKeeper keeper;
            chosen = SHBrowseForFolderA(&browse);
        }
        if (chosen == nullptr)
        {
            return false;
        }
        char path[MAX_PATH] = {};
        const bool found = SHGetPathFromIDListA(chosen, path) != FALSE && path[0] != '\0';
        CoTaskMemFree(chosen);
        if (!found)
        {
            return false; // a place that is not a file-system folder
        }
        result.assign(path, strnlen(path, sizeof path));
        return true;
    }
};
} // namespace

IFileDialogBackend& systemFileDialogBackend()
{
    static CWin32FileDialogBackend backend;
    return backend;
}

} // namespace platform

#endif
