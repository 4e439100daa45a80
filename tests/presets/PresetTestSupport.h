// Stand-ins for the preset tests: a temporary folder tree, message boxes and file dialogs that record what
// they were asked and answer from a script, and a plug-in link that records file operations.
#pragma once

#include "CommonPluginCode/CPresetBarLink.h"
#include "CommonPluginCode/CPresetList.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"

#include <deque>
#include <string>
#include <vector>

// folder + the platform's separator + name: a path as the preset library builds it.
std::string join(const std::string& folder, const std::string& name);

// A new folder of this process in the system's temporary folder, removed with everything in it when the
// object goes. Relative paths are written with '/' between their parts, which stands for the platform's
// separator.
class CTempTree
{
  public:
    CTempTree();
    ~CTempTree();
    CTempTree(const CTempTree&) = delete;
    CTempTree& operator=(const CTempTree&) = delete;

    const std::string& root() const { return rootPath; }
    std::string path(const std::string& relative) const;
    // Creates a file (and its folders) below the root.
    void file(const std::string& relative, const std::string& content = "preset") const;
    void folder(const std::string& relative) const;

  private:
    std::string rootPath;
};

struct CRecordedMessage
{
    std::string caption;
    std::string text;
    bool question;
};

// Installed for its lifetime; questions are answered from answers (Cancel when none are left).
class CMessageRecorder : public platform::IMessageBackend
{
  public:
    CMessageRecorder();
    ~CMessageRecorder() override;
    void showMessage(const char* caption, const char* text) override;
    bool askOkCancel(const char* caption, const char* text) override;

    std::vector<CRecordedMessage> messages;
    std::deque<bool> answers;

  private:
    platform::IMessageBackend* previous;
};

struct CDialogCall
{
    std::string kind; // "save", "open" or "folder"
    std::string title;
    std::string initialFolder;
    platform::FileType type;
};

// Installed for its lifetime; each dialog takes the next answer, an empty answer (or none) cancels.
class CDialogStandIn : public platform::IFileDialogBackend
{
  public:
    CDialogStandIn();
    ~CDialogStandIn() override;
    bool chooseSaveFile(const char* title, const char* initialFolder, const platform::FileType& type,
                        std::string& result) override;
    bool chooseOpenFile(const char* title, const char* initialFolder, const platform::FileType& type,
                        std::string& result) override;
    bool chooseFolder(const char* title, const char* initialFolder, std::string& result) override;

    std::vector<CDialogCall> calls;
    std::deque<std::string> answers;

  private:
    bool answer(std::string& result);
    platform::IFileDialogBackend* previous;
};

// Records the file operations; saving writes a small file so that a rescan finds it.
class CRecordingLink : public CPresetBarLink
{
  public:
    CRecordingLink() : CPresetBarLink(nullptr) {}
    void getProgramName(char* name) override;
    void setProgramName(const char* name) override { programName = name; }
    bool loadPresetFile(const char* path, char* errorText) override;
    bool savePresetFile(const char* path, char* errorText) override;
    void deletePresetFile(const char* path) override;
    void swapAB() override { ++swaps; }
    void copyToOther() override { ++copies; }

    std::vector<std::string> loaded, saved, deleted;
    bool failLoads = false;
    std::vector<std::string> failingPaths; // loads of these fail too
    bool failSaves = false;
    int swaps = 0;
    int copies = 0;
    std::string programName = "Init";
};

// Every file path of the tree in depth-first order, the order in which stepping visits them.
std::vector<std::string> filesInOrder(const CPresetList& tree, const std::string& folder);
