/*
 * Turns a selector command into one of three OS dialog calls and hands back the chosen path. The
 * string version of run() does the work; the buffer version calls it and copies the result only
 * when it fits.
 */
#include "gui/CFileSelector.h"

#include "platform/FileDialogs.h"

#include <cstring>

bool CFileSelector::run(Command command, const char* title, const char* initialPath,
                        const std::vector<CFileExtension>& types, std::string& returnPath)
{
    const char* t = title ? title : "";
    const char* folder = initialPath ? initialPath : "";
    std::string chosen;
    bool ok = false;
    if (command == kDirectorySelect)
    {
        ok = platform::chooseFolder(t, folder, chosen);
    }
    else
    {
        platform::FileType type;
        if (!types.empty())
        {
            const CFileExtension& e = types.front();
#if defined(_WIN32)
            // Either extension field stands in for the other, so a type that fills in just one
            // still filters.
            type.extension = e.dosType.empty() ? e.unixType : e.dosType;
#else
            type.extension = e.unixType.empty() ? e.dosType : e.unixType;
#endif
            type.name = e.name;
            type.macType = e.macType;
            type.mimeType = e.mimeType1;
            type.mimeType2 = e.mimeType2;
        }
        ok = command == kFileSave ? platform::chooseSaveFile(t, folder, type, chosen)
                                  : platform::chooseOpenFile(t, folder, type, chosen);
    }
    // An empty path counts as a cancel, even if the dialog reported success.
    if (!ok || chosen.empty())
        return false;
    returnPath = chosen;
    return true;
}

bool CFileSelector::run(Command command, const char* title, const char* initialPath,
                        const std::vector<CFileExtension>& types, char* returnPath, size_t size)
{
    if (!returnPath || size == 0)
        return false;
    std::string chosen;
    // The size must exceed the length to leave room for the terminating zero: a 10-byte path needs
    // 11.
    if (!run(command, title, initialPath, types, chosen) || chosen.size() >= size)
        return false;
    std::memcpy(returnPath, chosen.c_str(), chosen.size() + 1);
    return true;
}
