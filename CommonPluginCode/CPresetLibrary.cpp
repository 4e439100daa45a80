#include "CommonPluginCode/CPresetLibrary.h"

#include "CommonPluginCode/CMerlowSettings.h"
#include "CommonPluginCode/CPresetBarLink.h"
#include "gui/CFileSelector.h"
#include "platform/Messages.h"
#include "platform/SpecialFolders.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char kPresetExtension[] = ".vpt";
// Captions and questions hold 255 characters; a longer path is cut, never written past the buffer.
constexpr std::size_t kMessageSize = 256;
constexpr std::size_t kMaxDialogAnswer = 255;

void copyText(char* target, std::size_t size, const char* text)
{
    std::snprintf(target, size, "%s", text);
}

// Walks the tree depth first in entry order and stops at the first file for which match is true, leaving
// the indices that lead to it in index[0 ... depth].
template <typename Match>
bool findFile(const CPresetList& node, int level, int* index, int& depth, const Match& match)
{
    for (int i = 0; i < node.getEntryCount(); ++i)
    {
        index[level] = i;
        if (const CPresetList* subfolder = node.getSubfolder(i))
        {
            if (level < CPresetLibrary::kMaxSelectionDepth &&
                findFile(*subfolder, level + 1, index, depth, match))
                return true;
        }
        else if (match(node.getEntryName(i)))
        {
            depth = level;
            return true;
        }
    }
    return false;
}
} // namespace

CPresetLibrary::CPresetLibrary(CPresetBarLink& aLink, CMerlowSettings& aSettings, const char* aFolder)
    : link(aLink), settings(aSettings), marks(aLink.compareMarks())
{
    setFolder(aFolder);
    scanFolder();
}

CPresetLibrary::~CPresetLibrary() = default;

void CPresetLibrary::setFolder(const char* path)
{
    folder = path != nullptr ? path : "";
    if (folder.size() > platform::kMaxPathLength)
        folder.resize(platform::kMaxPathLength);
    // A folder typed the other system's way still works on Windows; POSIX names may hold a backslash.
    if (platform::pathSeparator() == '\\')
        for (char& c : folder)
            if (c == '/')
                c = '\\';
    // No trailing separator, but a root keeps its own: "/" and "C:\" ("C:" alone is that drive's current
    // folder).
    const char separator = platform::pathSeparator();
    const size_t root = separator == '\\' && folder.size() >= 3 && folder[1] == ':' ? 3 : 1;
    while (folder.size() > root && folder.back() == separator)
        folder.pop_back();
}

void CPresetLibrary::scanFolder()
{
    // An empty path would list the current directory, which belongs to the host: no library at all instead.
    tree = folder.empty() ? nullptr : CPresetList::scan(folder);
    clearSelection();
    loadedDepth = -1;
}

void CPresetLibrary::rememberLoadedFile()
{
    loadedDepth = depth;
    std::memcpy(loadedIndex, index, sizeof index);
    filePresetLoaded = true;
}

std::string CPresetLibrary::loadedPresetName() const
{
    const CPresetList* node = tree.get();
    for (int level = 0; node != nullptr && loadedDepth >= 0 && level <= loadedDepth; ++level)
    {
        if (loadedIndex[level] < 0 || loadedIndex[level] >= node->getEntryCount())
            return {};
        if (level == loadedDepth)
            return node->isFile(loadedIndex[level]) ? node->getEntryName(loadedIndex[level]) : std::string();
        node = node->getSubfolder(loadedIndex[level]);
    }
    return {};
}

bool CPresetLibrary::selectFile(const std::string& path, const char* name)
{
    // Each file of that name in turn, until one is the file at path.
    for (int skip = 0; tree != nullptr; ++skip)
    {
        int seen = 0;
        int found[kMaxSelectionDepth + 1] = {};
        int foundDepth = 0;
        const auto nthOfName = [&](const char* entry)
        { return std::strncmp(entry, name, kMatchLength) == 0 && seen++ == skip; };
        if (!findFile(*tree, 0, found, foundDepth, nthOfName))
            break;
        depth = foundDepth;
        std::memcpy(index, found, sizeof found);
        std::string candidate;
        if (buildPresetPath(candidate) && candidate == path)
            return true;
    }
    clearSelection();
    return false;
}

void CPresetLibrary::clearSelection()
{
    depth = 0;
    index[0] = -1;
}

void CPresetLibrary::rememberSelection()
{
    previousDepth = depth;
    std::memcpy(previousIndex, index, sizeof index);
}

void CPresetLibrary::restoreSelection()
{
    depth = previousDepth;
    std::memcpy(index, previousIndex, sizeof index);
}

bool CPresetLibrary::buildPresetPath(std::string& path) const
{
    if (!hasSelection())
        return false;
    std::string built = folder;
    const CPresetList* node = tree.get();
    for (int level = 0; level <= depth; ++level)
    {
        if (node == nullptr || index[level] < 0 || index[level] >= node->getEntryCount())
            return false;
        if (built.empty() || built.back() != platform::pathSeparator()) // a root ends in one already
            built += platform::pathSeparator();
        // The names on disk: "Warm.vpt.bak" is opened as itself, never as another file named Warm.vpt.
        built += node->getFileName(index[level]);
        if (level < depth)
            node = node->getSubfolder(index[level]);
        else if (!node->isFile(index[level]))
            return false;
    }
    path = built;
    return true;
}

bool CPresetLibrary::selectionNames(int aDepth, const int* aIndex, const char* name) const
{
    const CPresetList* node = tree.get();
    for (int level = 0; node != nullptr && level <= aDepth; ++level)
    {
        if (aIndex[level] < 0 || aIndex[level] >= node->getEntryCount())
            return false;
        if (level == aDepth)
            return node->isFile(aIndex[level]) &&
                   std::strncmp(node->getEntryName(aIndex[level]), name, kMatchLength) == 0;
        node = node->getSubfolder(aIndex[level]);
    }
    return false;
}

bool CPresetLibrary::findPreset(const char* name)
{
    if (tree == nullptr || name == nullptr)
    {
        clearSelection();
        return false;
    }
    // Names repeat across folders: the file selected, or else the one last loaded or saved, is the one
    // meant when it has that name, never the first of the name in the tree.
    if (hasSelection() && selectionNames(depth, index, name))
        return true;
    if (loadedDepth >= 0 && selectionNames(loadedDepth, loadedIndex, name))
    {
        depth = loadedDepth;
        std::memcpy(index, loadedIndex, sizeof index);
        return true;
    }
    int found[kMaxSelectionDepth + 1] = {};
    int foundDepth = 0;
    const auto matches = [name](const char* entry) { return std::strncmp(entry, name, kMatchLength) == 0; };
    if (findFile(*tree, 0, found, foundDepth, matches))
    {
        depth = foundDepth;
        std::memcpy(index, found, sizeof found);
        return true;
    }
    clearSelection();
    return false;
}

bool CPresetLibrary::selectPath(const std::vector<long>& path)
{
    const CPresetList* node = tree.get();
    if (node == nullptr || path.empty() || path.size() > static_cast<std::size_t>(kMaxSelectionDepth + 1))
        return false;
    for (std::size_t level = 0; level < path.size(); ++level)
    {
        if (node == nullptr || path[level] < 0 || path[level] >= node->getEntryCount())
            return false;
        node = node->getSubfolder(static_cast<int>(path[level]));
    }
    if (node != nullptr)
        return false; // a folder, not a file
    depth = static_cast<int>(path.size()) - 1;
    for (std::size_t level = 0; level < path.size(); ++level)
        index[level] = static_cast<int>(path[level]);
    return true;
}

void CPresetLibrary::stepSelection(int direction)
{
    // The node at the selection depth.
    const CPresetList* node = tree.get();
    for (int level = 0; level < depth; ++level)
        node = node->getSubfolder(index[level]);

    // Every folder in the tree leads to a file, so this ends.
    index[depth] += direction;
    for (;;)
    {
        if (index[depth] < 0 || index[depth] >= node->getEntryCount())
        {
            if (depth == 0)
            {
                index[0] = direction > 0 ? 0 : node->getEntryCount() - 1;
                continue;
            }
            --depth;
            node = node->getParent();
            index[depth] += direction;
            continue;
        }
        const CPresetList* subfolder = node->getSubfolder(index[depth]);
        if (subfolder == nullptr)
            return;
        node = subfolder;
        ++depth;
        index[depth] = direction > 0 ? 0 : node->getEntryCount() - 1;
    }
}

void CPresetLibrary::selectNextPreset()
{
    if (tree == nullptr)
        return;
    rememberSelection();
    stepSelection(+1);
    loadSteppedPreset();
}

void CPresetLibrary::selectPreviousPreset()
{
    if (tree == nullptr)
        return;
    rememberSelection();
    stepSelection(-1);
    loadSteppedPreset();
}

void CPresetLibrary::loadSteppedPreset()
{
    // A file that does not load is reported, and the selection stays on it, so that the next step goes past
    // it instead of meeting it again. The program is still that of the last loaded file, which this one is
    // not: no Delete for it.
    if (!loadSelectedPreset(false))
        filePresetLoaded = false;
}

void CPresetLibrary::loadSelectedPreset()
{
    loadSelectedPreset(true);
}

bool CPresetLibrary::loadSelectedPreset(bool restoreOnFailure)
{
    std::string path;
    if (!buildPresetPath(path))
    {
        platform::showMessage("Error loading preset", "There are no preset files at the current directory");
        restoreSelection();
        return false;
    }
    char errorText[CPresetBarLink::kErrorTextSize] = {};
    if (!link.loadPresetFile(path.c_str(), errorText))
    {
        char caption[kMessageSize];
        std::snprintf(caption, sizeof caption, "Error loading preset file %s", path.c_str());
        platform::showMessage(caption, errorText);
        if (restoreOnFailure)
            restoreSelection();
        return false;
    }
    clearModifiedMark();
    copyText(displayText, sizeof displayText, presetDisplayText(true, false).c_str());
    setShownText(displayText);
    rememberLoadedFile();
    return true;
}

void CPresetLibrary::savePresetTo(const char* path)
{
    char errorText[CPresetBarLink::kErrorTextSize] = {};
    if (!link.savePresetFile(path, errorText))
    {
        // A save that did not happen must not look as if it had: the old file, the tree and the display
        // stay as they were, and the user is told.
        char caption[kMessageSize];
        std::snprintf(caption, sizeof caption, "Error saving preset file %s", path);
        platform::showMessage(caption, errorText);
        return;
    }
    scanFolder();

    // The base name: after the last separator of any system, up to the extension.
    const char* start = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            start = c + 1;
    std::string baseName = start;
    baseName = baseName.substr(0, baseName.find(kPresetExtension));
    // The file just written is selected, not another of the same name in another folder.
    if (selectFile(path, baseName.c_str()))
    {
        copyText(displayText, sizeof displayText, presetDisplayText(true, true).c_str());
        rememberLoadedFile();
    }
    else
    {
        showPresetName(baseName.c_str());
        filePresetLoaded = true;
    }
    setShownText(baseName.c_str());
    clearModifiedMark();
}

bool CPresetLibrary::findShownPresetPath(std::string& path)
{
    const char* name = shownText;
    if (const char* last = std::strrchr(shownText, '\xBB'); last != nullptr && last[1] == ' ')
        name = last + 2;
    std::string stripped = name;
    if (!stripped.empty() && stripped.back() == '*')
        stripped.pop_back();
    return findPreset(stripped.c_str()) && buildPresetPath(path);
}

void CPresetLibrary::saveMenuChoice(int choice)
{
    if (choice == kSaveAsNew)
    {
        saveAsNewPreset();
        return;
    }
    if (choice != kSaveOverwriteNow && choice != kSaveOverwriteAsk)
        return;
    std::string path;
    if (!findShownPresetPath(path))
    {
        saveAsNewPreset();
        return;
    }
    if (choice == kSaveOverwriteAsk)
    {
        char question[kMessageSize];
        std::snprintf(question, sizeof question,
                      "Are you sure you want to overwrite %s?\n\tThis action cannot be undone.",
                      path.c_str());
        if (!platform::askOkCancel("Overwrite Preset?", question))
            return;
    }
    savePresetTo(path.c_str());
}

void CPresetLibrary::saveAsNewPreset()
{
    const std::vector<CFileExtension> types{
        {"Vela Preset File", "WAVE", "vpt", "vpt", "audio/vpt", "audio/vela-preset"}};
    std::string path;
    if (!CFileSelector().run(CFileSelector::kFileSave, "Save Preset...", folder.c_str(), types, path))
        return;
    if (path.find(kPresetExtension) == std::string::npos)
    {
        if (path.size() > kMaxDialogAnswer)
            path.resize(kMaxDialogAnswer);
        path += kPresetExtension;
    }
    savePresetTo(path.c_str());
}

void CPresetLibrary::deleteSelectedPreset()
{
    std::string path;
    if (!buildPresetPath(path))
        return;
    if (!platform::askOkCancel(
            "Delete Preset?",
            "Are you sure you want to delete the current preset?\n\tThis action cannot be undone."))
        return;
    link.deletePresetFile(path.c_str());
    scanFolder();
    setShownText("untitled");
    clearSelection();
    filePresetLoaded = false;
}

void CPresetLibrary::chooseFolder()
{
    std::string chosen;
    if (!CFileSelector().run(CFileSelector::kDirectorySelect, "Choose new presets folder", folder.c_str(), {},
                             chosen))
        return;
    setFolder(chosen.c_str());
    scanFolder();
    settings.setPresetPath(folder.c_str());
}

std::string CPresetLibrary::presetDisplayText(bool withPath, bool withMark) const
{
    if (tree == nullptr)
        return "No Presets";
    if (!hasSelection())
        return "Default";
    std::string text;
    const CPresetList* node = tree.get();
    for (int level = 0; level <= depth && node != nullptr; ++level)
    {
        const bool isSelectedFile = level == depth;
        if (isSelectedFile || (withPath && showPath))
            text += node->getEntryName(index[level]);
        if (!isSelectedFile && withPath && showPath)
            text += kPathSeparator;
        node = node->getSubfolder(index[level]);
    }
    if (withMark && isModified())
        text += '*';
    // Deep trees can compose more than the display holds: keep the end, which names the file.
    if (text.size() >= kDisplayTextSize)
        text.erase(0, text.size() - (kDisplayTextSize - 1));
    return text;
}

void CPresetLibrary::showPresetName(const char* name)
{
    const char* text = name != nullptr ? name : "";
    const char* stripped = text;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == '\xBB' && c[1] == ' ')
            stripped = c + 2;
    std::string lookup = stripped;
    if (!lookup.empty() && lookup.back() == '*')
        lookup.pop_back();

    if (findPreset(lookup.c_str()))
        copyText(displayText, sizeof displayText, presetDisplayText(true, true).c_str());
    else
        std::snprintf(displayText, sizeof displayText, "(%s)", text);
    setShownText(displayText);
}

void CPresetLibrary::markModified()
{
    if (marks.isActiveModified())
        return;
    marks.unmodified[marks.activeSlot] = false;
    showPresetName(presetDisplayText(true, true).c_str());
}

void CPresetLibrary::clearModifiedMark()
{
    if (!marks.isActiveModified())
        return;
    marks.unmodified[marks.activeSlot] = true;
    // A composed text on show loses its mark at once, whichever order the caller shows the name in.
    const std::size_t length = std::strlen(shownText);
    if (length > 0 && shownText[length - 1] == '*' && std::strcmp(shownText, displayText) == 0)
    {
        displayText[length - 1] = '\0';
        setShownText(displayText);
    }
}

void CPresetLibrary::setShowPath(bool on)
{
    if (on == showPath)
        return;
    showPath = on;
    copyText(displayText, sizeof displayText, presetDisplayText(true, true).c_str());
    setShownText(displayText);
}

void CPresetLibrary::setShownText(const char* text)
{
    copyText(shownText, sizeof shownText, text);
    shownTextChanged();
}

void CPresetLibrary::setCompareMarks(const bool unmodified[2], int slot)
{
    marks.set(unmodified, slot);
}

void CPresetLibrary::getCompareMarks(bool unmodified[2], int& slot) const
{
    marks.get(unmodified, slot);
}

void CPresetLibrary::swapCompareSlots()
{
    marks.activeSlot = 1 - marks.activeSlot;
    // The plug-in shows the swapped-in program's name through the editor, which comes back to showPresetName.
    link.swapAB();
}

void CPresetLibrary::copyToOtherSlot()
{
    link.copyToOther();
    marks.unmodified[1 - marks.activeSlot] = marks.unmodified[marks.activeSlot];
}
