// Scanning a presets folder into a tree: what is listed, what is left out, and the bounds that keep a wrong
// folder choice from stalling the editor.
#include "CommonPluginCode/CPresetFolder.h"
#include "CommonPluginCode/CPresetList.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace
{
std::set<std::string> entryNames(const CPresetList& node)
{
    std::set<std::string> names;
    for (int i = 0; i < node.getEntryCount(); ++i)
        names.insert(node.getEntryName(i));
    return names;
}

std::vector<std::string> entryList(const CPresetList& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.getEntryCount(); ++i)
        names.push_back(node.getEntryName(i));
    return names;
}

int indexOf(const CPresetList& node, const std::string& name)
{
    for (int i = 0; i < node.getEntryCount(); ++i)
        if (name == node.getEntryName(i))
            return i;
    return -1;
}

// A link named link that leads to the folder target; false when this system will not make one.
bool linkFolder(const std::string& target, const std::string& link)
{
#if defined(_WIN32)
    // std::filesystem cannot make links here; the system call can, where the user may (and Wine 8 only
    // pretends to).
    CreateSymbolicLinkA(link.c_str(), target.c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesA(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    fs::create_directory_symlink(target, link);
    return true;
#endif
}
} // namespace

TEST(PresetTree, ListsPresetFilesAndFoldersThatLeadToPresetsInNameOrder)
{
    CTempTree tree;
    tree.file("Warm.vpt.bak");
    tree.file("loud.vpt");
    tree.file("Loud.VPT");
    tree.file("notes.txt");
    tree.file("Ambient.vpt");
    tree.folder("Empty");
    tree.folder("Hollow/AlsoEmpty");
    tree.folder("Folder.vpt"); // a folder, not a preset
    tree.file("drums/Kick.vpt");
    tree.file("Deep/Er/Bass.vpt");
#if !defined(_WIN32)
    // Neither is a file to read: a named pipe would hang the editor, a link to nothing cannot be opened.
    ASSERT_EQ(mkfifo(tree.path("Pipe.vpt").c_str(), 0600), 0);
    fs::create_symlink(tree.path("gone"), tree.path("Gone.vpt"));
#endif

    auto root = CPresetList::scan(tree.root());
    ASSERT_NE(root, nullptr);
    // Sorted as a person reads a list: case does not count, folders and files share one order.
    EXPECT_EQ(entryList(*root), (std::vector<std::string>{"Ambient", "Deep", "drums", "loud", "Warm"}));
    EXPECT_EQ(root->getFileCount(), 3);
    EXPECT_EQ(root->getDepth(), 0);
    EXPECT_STREQ(root->getFileName(indexOf(*root, "Warm")), "Warm.vpt.bak") << "opened under its own name";

    const CPresetList* drums = root->getSubfolder(indexOf(*root, "drums"));
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(drums->getEntryCount(), 1);
    EXPECT_STREQ(drums->getEntryName(0), "Kick");
    EXPECT_TRUE(drums->isFile(0));
    EXPECT_EQ(drums->getParent(), root.get());
    EXPECT_EQ(drums->getDepth(), 1);

    const CPresetList* deep = root->getSubfolder(indexOf(*root, "Deep"));
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(deep->getSubfolder(0), nullptr);
    EXPECT_EQ(deep->getSubfolder(0)->getDepth(), 2);
}

TEST(PresetTree, FolderWithoutPresetsOrMissingGivesNoTree)
{
    CTempTree tree;
    tree.file("readme.txt");
    tree.folder("Sub/Sub");
    EXPECT_EQ(CPresetList::scan(tree.root()), nullptr);
    EXPECT_EQ(CPresetList::scan(tree.path("missing")), nullptr);
    EXPECT_EQ(CPresetList::scan(""), nullptr);
}

TEST(PresetTree, KeepsTheFirst128EntriesInNameOrderAndCutsLongNames)
{
    CTempTree tree;
    for (int i = 0; i < 140; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%c%03d.vpt", i % 2 ? 'P' : 'p', i);
        tree.file(name);
    }
    CTempTree longTreeFolder;
    const std::string longName(200, 'n');
    longTreeFolder.file(longName + ".vpt");

    auto root = CPresetList::scan(tree.root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getEntryCount(), CPresetList::kMaxEntries);
    EXPECT_STREQ(root->getEntryName(0), "p000");
    EXPECT_STREQ(root->getEntryName(CPresetList::kMaxEntries - 1), "P127") << "whatever order the disk lists";

    auto longTree = CPresetList::scan(longTreeFolder.root());
    ASSERT_NE(longTree, nullptr);
    EXPECT_EQ(std::string(longTree->getEntryName(0)), longName.substr(0, CPresetList::kMaxNameLength));
    EXPECT_EQ(std::string(longTree->getFileName(0)), longName + ".vpt");
}

TEST(PresetTree, LinksBackUpTheTreeAreNotFollowed)
{
    CTempTree tree;
    tree.file("A/One.vpt");
    if (!linkFolder(tree.root(), tree.path("A/Loop")))
        GTEST_SKIP() << "this system makes no links to folders";
    ASSERT_TRUE(linkFolder(tree.path("A"), tree.path("A/Self")));
    // A link to a folder elsewhere is an ordinary folder.
    CTempTree other;
    other.file("Two.vpt");
    ASSERT_TRUE(linkFolder(other.root(), tree.path("Elsewhere")));

    auto root = CPresetList::scan(tree.root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(entryNames(*root), (std::set<std::string>{"A", "Elsewhere"}));
    const CPresetList* a = root->getSubfolder(indexOf(*root, "A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(entryNames(*a), (std::set<std::string>{"One"}));
}

TEST(PresetTree, DescentStopsAtTheDepthLimit)
{
    CTempTree tree;
    std::string reachable, tooDeep;
    for (int level = 0; level < CPresetList::kMaxDepth; ++level)
        reachable += "d/";
    tooDeep = reachable + "d/";
    tree.file(reachable + "Last.vpt");
    tree.file(tooDeep + "Lost.vpt");

    auto root = CPresetList::scan(tree.root());
    ASSERT_NE(root, nullptr);
    const std::vector<std::string> files = filesInOrder(*root, tree.root());
    EXPECT_EQ(files, std::vector<std::string>{tree.path(reachable + "Last.vpt")});
}

TEST(PresetTree, AHugeTreeIsListedOnlyUpToTheFolderBudget)
{
    CTempTree tree;
    const int folders = 60, subfolders = 40; // 2460 folders, one preset in each leaf
    for (int i = 0; i < folders; ++i)
        for (int j = 0; j < subfolders; ++j)
            tree.file(std::to_string(i) + "f/" + std::to_string(j) + "g/p.vpt");

    auto root = CPresetList::scan(tree.root());
    ASSERT_NE(root, nullptr);
    const size_t listed = filesInOrder(*root, tree.root()).size();
    EXPECT_GT(listed, 1000u);
    EXPECT_LT(listed, size_t(folders * subfolders));
}

TEST(PresetFolder, FirstUseCreatesTheFolderWithTheFactoryPresetsAndLeavesAnExistingOneAlone)
{
    CTempTree factory;
    factory.file("Transparent.vpt");
    factory.file("Loud.vpt");
    factory.file("README");
    CTempTree home;
    const std::string folder = home.path("Presets/Native/Merlow Limiter");

    EXPECT_TRUE(CPresetFolder::prepare(folder, factory.root()));
    auto root = CPresetList::scan(folder);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(entryNames(*root), (std::set<std::string>{"Transparent", "Loud"}));
    EXPECT_FALSE(fs::exists(join(folder, "README")));

    // The user removed a factory preset: it stays removed.
    fs::remove(join(folder, "Loud.vpt"));
    EXPECT_TRUE(CPresetFolder::prepare(folder, factory.root()));
    EXPECT_FALSE(fs::exists(join(folder, "Loud.vpt")));

    // A plain file where the folder should be is no folder.
    home.file("Blocked");
    EXPECT_FALSE(CPresetFolder::prepare(home.path("Blocked"), factory.root()));
    EXPECT_FALSE(CPresetFolder::prepare("", factory.root()));
}
