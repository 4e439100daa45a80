// One folder of the preset library: its preset files and the subfolders that lead to preset files, in the
// order the file system lists them. A node owns its names and its subfolder nodes; every subfolder node holds
// at least one entry. Built by scan, read by the preset bar. User-interface thread; scanning allocates and
// reads the file system but never changes the process's current directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CPresetList
{
  public:
    static constexpr int kMaxEntries = 128;
    static constexpr int kMaxNameLength = 127;
    // Below this many levels under the presets folder nothing is listed: deeper trees are not a preset
    // library.
    static constexpr int kMaxDepth = 12;
    // Folders listed by one scan at most, so a huge tree (a home folder chosen by mistake) costs a moment
    // only.
    static constexpr int kMaxFoldersPerScan = 2000;

    CPresetList(int depth, CPresetList* parent) : depth(depth), parent(parent) {}

    // The tree of a folder; nullptr when the folder cannot be listed or holds no preset file at any depth
    // within the limits above. A file entry is any name containing ".vpt" (case-sensitive), named by what
    // precedes it; symbolic links back into a folder already on the way down are not followed.
    static std::unique_ptr<CPresetList> scan(const std::string& folder);

    int getEntryCount() const { return static_cast<int>(entries.size()); }
    int getFileCount() const { return fileCount; }
    int getDepth() const { return depth; }
    CPresetList* getParent() const { return parent; }
    // Entry accessors take an index from 0 to getEntryCount() - 1.
    const char* getEntryName(int index) const { return entries[static_cast<size_t>(index)].name.c_str(); }
    // The subfolder's node, or nullptr when the entry is a preset file.
    CPresetList* getSubfolder(int index) const { return entries[static_cast<size_t>(index)].subfolder.get(); }
    bool isFile(int index) const { return getSubfolder(index) == nullptr; }
    bool isFull() const { return getEntryCount() >= kMaxEntries; }

    // Builders; false (nothing added) once the node is full. Names are cut to kMaxNameLength characters.
    bool addFile(const std::string& name);
    bool addFolder(const std::string& name, std::unique_ptr<CPresetList> node);

  private:
    struct Entry
    {
        std::string name;
        std::unique_ptr<CPresetList> subfolder;
    };
    struct ScanState;
    static std::unique_ptr<CPresetList> scanLevel(const std::string& folder, int depth, ScanState& state);

    std::vector<Entry> entries;
    int fileCount = 0;
    int depth;
    CPresetList* parent;
};
