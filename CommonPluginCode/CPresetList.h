// One folder of the preset library: its preset files and the subfolders that lead to preset files, sorted by
// name as people read a list (case-insensitive, folders and files in one order). A node owns its names and
// its subfolder nodes; every subfolder node holds at least one entry. Built by scan, read by the preset bar.
// User-interface thread; scanning allocates and reads the file system but never changes the process's
// current directory.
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

    CPresetList(int aDepth, CPresetList* aParent) : depth(aDepth), parent(aParent) {}

    // The tree of a folder; nullptr when the folder cannot be listed or holds no preset file at any depth
    // within the limits above. A file entry is any regular file (or link to one) whose name contains ".vpt"
    // (case-sensitive), named by what precedes it; named pipes, devices, sockets and dangling links are left
    // out. Symbolic links back into a folder already on the way down are not followed. When a folder holds
    // more than kMaxEntries, the first ones in name order are kept.
    static std::unique_ptr<CPresetList> scan(const std::string& folder);

    int getEntryCount() const { return static_cast<int>(entries.size()); }
    int getFileCount() const { return fileCount; }
    int getDepth() const { return depth; }
    CPresetList* getParent() const { return parent; }
    // Entry accessors take an index from 0 to getEntryCount() - 1.
    const char* getEntryName(int index) const { return entries[static_cast<size_t>(index)].name.c_str(); }
    // The entry's own name in its folder, uncut: "Warm.vpt.bak" for the entry Warm, "Drums" for a folder.
    const char* getFileName(int index) const { return entries[static_cast<size_t>(index)].fileName.c_str(); }
    // The subfolder's node, or nullptr when the entry is a preset file.
    CPresetList* getSubfolder(int index) const { return entries[static_cast<size_t>(index)].subfolder.get(); }
    bool isFile(int index) const { return getSubfolder(index) == nullptr; }
    bool isFull() const { return getEntryCount() >= kMaxEntries; }

    // Builders; false (nothing added) once the node is full. Entry names are cut to kMaxNameLength
    // characters; the file name is the name on disk (for a file, name + ".vpt" when not given).
    bool addFile(const std::string& name, const std::string& fileName = std::string());
    bool addFolder(const std::string& name, std::unique_ptr<CPresetList> node);

    // The order of entries: case-insensitive (ASCII letters) by entry name, then by the name on disk.
    static bool isListedBefore(const std::string& name, const std::string& fileName,
                               const std::string& otherName, const std::string& otherFileName);

  private:
    struct Entry
    {
        std::string name;
        std::string fileName;
        std::unique_ptr<CPresetList> subfolder;
    };
    struct ScanState;
    static std::unique_ptr<CPresetList> scanLevel(const std::string& folder, int depth, ScanState& state);

    std::vector<Entry> entries;
    int fileCount = 0;
    int depth;
    CPresetList* parent;
};
