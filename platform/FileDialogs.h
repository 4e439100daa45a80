#pragma once

#include <string>

// File dialogs of the file selector: save with a file type, open, choose a folder. They block the calling
// thread (the user-interface thread) until the user answers and allocate; never call them from the audio
// thread. Every chooser returns true with the chosen full path in result, or false (result untouched) when
// the user cancelled or no dialog can be shown. Where the system has no file dialog, the path is asked as a
// line of text in the plug-in's window (WindowDialogs.h).

namespace platform
{

struct FileType
{
    std::string name;      // shown in the filter, "Vela Preset File"
    std::string macType;   // four-character type code, kept for the Mac backend
    std::string extension; // without the dot, "vpt"
    std::string mimeType;  // "audio/vpt"
    std::string mimeType2; // second MIME type or empty
};

bool chooseSaveFile(const char* title, const char* initialFolder, const FileType& type, std::string& result);
bool chooseOpenFile(const char* title, const char* initialFolder, const FileType& type, std::string& result);
bool chooseFolder(const char* title, const char* initialFolder, std::string& result);

class IFileDialogBackend
{
  public:
    virtual ~IFileDialogBackend() = default;
    virtual bool chooseSaveFile(const char* title, const char* initialFolder, const FileType& type,
                                std::string& result) = 0;
    virtual bool chooseOpenFile(const char* title, const char* initialFolder, const FileType& type,
                                std::string& result) = 0;
    virtual bool chooseFolder(const char* title, const char* initialFolder, std::string& result) = 0;
};

// Replaces the backend for the whole process (tests install a stand-in); nullptr restores the system
// backend. Returns the previous one. The caller keeps ownership and keeps the backend alive while installed.
IFileDialogBackend* setFileDialogBackend(IFileDialogBackend* backend);

// The backend chosen for this platform (never nullptr).
IFileDialogBackend& systemFileDialogBackend();

} // namespace platform
