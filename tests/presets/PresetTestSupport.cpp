/*
 * Builds throwaway folder trees and replaces message boxes, file dialogs and the plug-in link with
 * scripted ones. A test fills the public queues and flags, runs the code and then reads the
 * recorded calls. The two backends install themselves on construction and put the previous one
 * back on destruction, so nested objects must end in reverse order.
 */
#include "PresetTestSupport.h"

#include "platform/SpecialFolders.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{
int processId()
{
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}
} // namespace

std::string join(const std::string& folder, const std::string& name)
{
    return folder + platform::pathSeparator() + name;
}

CTempTree::CTempTree()
{
    // The name holds the process id and a counter; a folder that is already there (left by an earlier
    // process of the same id, or made by someone else) is never taken over: the next number is tried.
    static unsigned counter = 0;
    const fs::path base = fs::temp_directory_path();
    const std::string prefix = "merlow-presets-" + std::to_string(processId()) + "-";
    std::error_code error;
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        fs::path candidate = base / (prefix + std::to_string(counter++));
        // A folder that already exists gives false without an error, so only true means that this
        // object made it and may delete it later.
        if (fs::create_directory(candidate, error))
        {
            fs::permissions(candidate, fs::perms::owner_all, error); // this user's only
            // One separator style throughout lets tests compare these paths as plain strings with
            // those from join.
            rootPath = candidate.make_preferred().string();
            return;
        }
        // Any other error, such as a missing write permission, would recur with the next number,
        // so the loop ends at once.
        if (error && error != std::errc::file_exists)
            break;
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string() + ": " + error.message());
}

std::string CTempTree::path(const std::string& relative) const
{
    std::string native = relative;
    std::replace(native.begin(), native.end(), '/', platform::pathSeparator());
    return join(rootPath, native);
}

CTempTree::~CTempTree()
{
    std::error_code error;
    // The error_code form keeps the destructor from throwing. Symbolic links are removed, not
    // followed, so a link back to the root does no harm.
    fs::remove_all(rootPath, error);
}

void CTempTree::file(const std::string& relative, const std::string& content) const
{
    const fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // scan starts.
    std::ofstream(target) << content;
}

void CTempTree::folder(const std::string& relative) const
{
    fs::create_directories(path(relative));
}

// previous is declared after messages and answers, so both exist before this object is installed.
CMessageRecorder::CMessageRecorder() : previous(platform::setMessageBackend(this)) {}

CMessageRecorder::~CMessageRecorder()
{
    platform::setMessageBackend(previous);
}

void CMessageRecorder::showMessage(const char* caption, const char* text)
{
    messages.push_back({caption, text, false});
}

bool CMessageRecorder::askOkCancel(const char* caption, const char* text)
{
    // The question is recorded even when no answer is left. With answers {true}, the first
    // question gets OK and the second Cancel.
    messages.push_back({caption, text, true});
    if (answers.empty())
        return false;
    const bool ok = answers.front();
    answers.pop_front();
    return ok;
}

CDialogStandIn::CDialogStandIn() : previous(platform::setFileDialogBackend(this)) {}

CDialogStandIn::~CDialogStandIn()
{
    platform::setFileDialogBackend(previous);
}

bool CDialogStandIn::answer(std::string& result)
{
    if (answers.empty())
        return false;
    std::string next = answers.front();
    answers.pop_front();
    // An empty answer is used up as well: {"", "a.vpt"} cancels the first dialog and gives a.vpt
    // to the second. result changes only on success.
    if (next.empty())
        return false;
    result = next;
    return true;
}

bool CDialogStandIn::chooseSaveFile(const char* title, const char* initialFolder,
                                    const platform::FileType& type, std::string& result)
{
    calls.push_back({"save", title, initialFolder, type});
    return answer(result);
}

bool CDialogStandIn::chooseOpenFile(const char* title, const char* initialFolder,
                                    const platform::FileType& type, std::string& result)
{
    calls.push_back({"open", title, initialFolder, type});
    return answer(result);
}

bool CDialogStandIn::chooseFolder(const char* title, const char* initialFolder, std::string& result)
{
    calls.push_back({"folder", title, initialFolder, {}});
    return answer(result);
}

void CRecordingLink::getProgramName(char* name)
{
    // The caller's buffer must hold 24 bytes; a name of 30 characters is cut to 23 and the
    // terminator.
    std::snprintf(name, 24, "%s", programName.c_str());
}

bool CRecordingLink::loadPresetFile(const char* path, char* errorText)
{
    // Failed loads are recorded too. The file itself is not opened, so a path to nothing loads
    // unless it is told to fail.
    loaded.push_back(path);
    if (failLoads || std::find(failingPaths.begin(), failingPaths.end(), path) != failingPaths.end())
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to read preset file");
        return false;
    }
    return true;
}

bool CRecordingLink::savePresetFile(const char* path, char* errorText)
{
    saved.push_back(path);
    std::ofstream out;
    // With failSaves the stream stays closed and no file appears. A real failure, such as a
    // missing folder, takes the same error branch below.
    if (!failSaves)
        out.open(path);
    if (failSaves || !out)
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to write to preset file");
        return false;
    }
    out << "preset";
    return true;
}

void CRecordingLink::deletePresetFile(const char* path)
{
    deleted.push_back(path);
    std::remove(path);
}

namespace
{
void collect(const CPresetList& node, const std::string& prefix, std::vector<std::string>& files)
{
    for (int i = 0; i < node.getEntryCount(); ++i)
    {
        // File names keep their extension, unlike entry names, so the result is a real path:
        // prefix /t with A/One.vpt gives /t/A, then /t/A/One.vpt.
        const std::string name = join(prefix, node.getFileName(i));
        if (const CPresetList* sub = node.getSubfolder(i))
            collect(*sub, name, files);
        else
            files.push_back(name);
    }
}
} // namespace

std::vector<std::string> filesInOrder(const CPresetList& tree, const std::string& folder)
{
    std::vector<std::string> files;
    collect(tree, folder, files);
    return files;
}
