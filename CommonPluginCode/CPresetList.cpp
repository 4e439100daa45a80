#include "CommonPluginCode/CPresetList.h"

#include "platform/FolderListing.h"
#include "platform/SpecialFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
constexpr const char kPresetExtension[] = ".vpt";
} // namespace

// What one scan carries down the tree: the resolved folders on the way from the root to the folder being
// listed (a link back to one of them would loop), and the number of folders listed so far.
struct CPresetList::ScanState
{
    std::vector<std::string> resolvedPath;
    int foldersListed = 0;
};

bool CPresetList::addFile(const std::string& name)
{
    if (isFull())
        return false;
    entries.push_back(Entry{name.substr(0, kMaxNameLength), nullptr});
    ++fileCount;
    return true;
}

bool CPresetList::addFolder(const std::string& name, std::unique_ptr<CPresetList> node)
{
    if (isFull() || node == nullptr)
        return false;
    node->parent = this;
    entries.push_back(Entry{name.substr(0, kMaxNameLength), std::move(node)});
    return true;
}

std::unique_ptr<CPresetList> CPresetList::scan(const std::string& folder)
{
    ScanState state;
    return scanLevel(folder, 0, state);
}

std::unique_ptr<CPresetList> CPresetList::scanLevel(const std::string& folder, int depth, ScanState& state)
{
    if (state.foldersListed >= kMaxFoldersPerScan)
        return nullptr;
    std::error_code error;
    const std::string resolved = std::filesystem::canonical(folder, error).string();
    if (error)
        return nullptr;
    if (std::find(state.resolvedPath.begin(), state.resolvedPath.end(), resolved) != state.resolvedPath.end())
        return nullptr;

    std::vector<platform::FolderEntry> listed;
    ++state.foldersListed;
    if (!platform::listFolder(folder, listed))
        return nullptr;

    auto node = std::make_unique<CPresetList>(depth, nullptr);
    state.resolvedPath.push_back(resolved);
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != platform::pathSeparator())
        prefix += platform::pathSeparator();
    for (const platform::FolderEntry& entry : listed)
    {
        if (node->isFull())
            break;
        const std::size_t extension = entry.name.find(kPresetExtension);
        if (extension != std::string::npos)
            node->addFile(entry.name.substr(0, extension));
        else if (entry.isDirectory && depth < kMaxDepth)
            node->addFolder(entry.name, scanLevel(prefix + entry.name, depth + 1, state));
    }
    state.resolvedPath.pop_back();

    if (node->entries.empty())
        return nullptr;
    return node;
}
