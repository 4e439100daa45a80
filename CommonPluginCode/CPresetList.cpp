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

bool CPresetList::addFile(const std::string& name, const std::string& fileName)
{
    if (isFull())
        return false;
    entries.push_back(Entry{name.substr(0, kMaxNameLength),
                            fileName.empty() ? name + kPresetExtension : fileName, nullptr});
    ++fileCount;
    return true;
}

bool CPresetList::addFolder(const std::string& name, std::unique_ptr<CPresetList> node)
{
    if (isFull() || node == nullptr)
        return false;
    node->parent = this;
    entries.push_back(Entry{name.substr(0, kMaxNameLength), name, std::move(node)});
    return true;
}

namespace
{
int compareIgnoringCase(const std::string& a, const std::string& b)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const int difference =
            fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
        if (difference != 0)
            return difference;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
} // namespace

bool CPresetList::isListedBefore(const std::string& name, const std::string& fileName,
                                 const std::string& otherName, const std::string& otherFileName)
{
    if (const int byName = compareIgnoringCase(name, otherName); byName != 0)
        return byName < 0;
    if (const int byFile = compareIgnoringCase(fileName, otherFileName); byFile != 0)
        return byFile < 0;
    return fileName < otherFileName; // names that differ in case only: still one fixed order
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
    // What may be listed, in name order; only then are folders descended into, so that the entries kept
    // when there are too many do not depend on the order the file system lists them in.
    struct Candidate
    {
        std::string name;
        const platform::FolderEntry* entry;
    };
    std::vector<Candidate> candidates;
    for (const platform::FolderEntry& entry : listed)
    {
        const std::size_t extension = entry.name.find(kPresetExtension);
        if (entry.isRegularFile && extension != std::string::npos)
            candidates.push_back(Candidate{entry.name.substr(0, extension), &entry});
        else if (entry.isDirectory && !entry.isRegularFile && depth < kMaxDepth)
            candidates.push_back(Candidate{entry.name, &entry});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b)
              { return isListedBefore(a.name, a.entry->name, b.name, b.entry->name); });
    for (const Candidate& candidate : candidates)
    {
        if (node->isFull())
            break;
        if (candidate.entry->isRegularFile)
            node->addFile(candidate.name, candidate.entry->name);
        else
            node->addFolder(candidate.name, scanLevel(prefix + candidate.entry->name, depth + 1, state));
    }
    state.resolvedPath.pop_back();

    if (node->entries.empty())
        return nullptr;
    return node;
}
