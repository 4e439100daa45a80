// The kit's file selector: open, save and folder dialogs on top of the OS services' dialogs. A run blocks the
// user-interface thread until the user answers. Never call it from the audio thread.
#pragma once

#include <string>
#include <vector>

class CEditorInterface;

// One file type of a dialog: its name, the Mac type code, the extensions for the Windows and the Unix field
// (without dot) and up to two MIME types.
struct CFileExtension
{
    std::string name;
    std::string macType;
    std::string dosType;
    std::string unixType;
    std::string mimeType1;
    std::string mimeType2;
};

class CFileSelector
{
  public:
    enum Command
    {
        kFileLoad,
        kFileSave,
        kDirectorySelect
    };

    // The editor the dialogs belong to (a host file selector may be asked through it in future builds).
    explicit CFileSelector(CEditorInterface* aEditor = nullptr) : editor(aEditor) {}
    CEditorInterface* getEditor() const { return editor; }

    // Shows the dialog; true with the chosen full path in returnPath, false (returnPath unchanged) when the
    // user cancelled or no dialog could be shown. File dialogs use the first type given (none: all files).
    bool run(Command command, const char* title, const char* initialPath,
             const std::vector<CFileExtension>& types, std::string& returnPath);

    // The same, writing the path into a caller's buffer of size bytes; false also when the path does not fit.
    bool run(Command command, const char* title, const char* initialPath,
             const std::vector<CFileExtension>& types, char* returnPath, size_t size);

  private:
    CEditorInterface* editor;
};
