// The logic of the preset bar without its controls: the presets folder and its tree, the selection in it,
// stepping, loading, saving and deleting through the plug-in link, the name display's text and the two A/B
// compare marks. CPresetBar adds the controls; tests drive this class directly.
// Questions and messages go through platform::askOkCancel and platform::showMessage, dialogs through the
// kit's file selector. User-interface thread only; most operations allocate and touch the
// file system.
#pragma once

#include "CommonPluginCode/CCompareMarks.h"
#include "CommonPluginCode/CPresetList.h"

#include <memory>
#include <string>
#include <vector>

class CPresetBarLink;
struct CMerlowSettings;

class CPresetLibrary
{
  public:
    static constexpr int kMaxSelectionDepth = CPresetList::kMaxDepth;
    static constexpr int kDisplayTextSize = 260;
    static constexpr int kMatchLength = 23; // a program name holds 23 characters
    // Between the folders of a path in the name display: blank, the Latin-1 guillemet 0xBB, blank.
    static constexpr const char* kPathSeparator = " \xBB ";

    // The Save menu's entries, in menu order.
    enum SaveChoice
    {
        kSaveCancel = 0,
        kSaveOverwriteNow,
        kSaveOverwriteAsk,
        kSaveAsNew
    };

    // folder is the presets folder to use (the "PresetPath" setting); settings receives a newly chosen
    // folder. Both link and settings must outlive the library. Scans the folder.
    CPresetLibrary(CPresetBarLink& link, CMerlowSettings& settings, const char* folder);
    virtual ~CPresetLibrary();

    // Library operations.
    void scanFolder();
    // The selected file's full path; false when the tree is empty or nothing is selected.
    bool buildPresetPath(std::string& path) const;
    bool findPreset(const char* name);
    // Step one file forward or back and load it. A file that fails to load is reported once and stays
    // selected, so that the next step goes past it.
    void selectNextPreset();
    void selectPreviousPreset();
    // Loads the selected file; on failure reports it and returns to the selection remembered before.
    void loadSelectedPreset();
    // Saves the current program to the path; a failure is reported with the plug-in's error text and
    // changes nothing else.
    void savePresetTo(const char* path);
    void saveAsNewPreset();
    void deleteSelectedPreset();
    void chooseFolder();
    void saveMenuChoice(int choice);

    // Name display.
    std::string presetDisplayText(bool withPath, bool withMark) const;
    void showPresetName(const char* name);
    void markModified();
    void clearModifiedMark();
    void setShowPath(bool on);
    bool getShowPath() const { return showPath; }
    // The text the name display shows now, which a save or a deletion may set apart from the composed one.
    const char* getShownText() const { return shownText; }

    // A/B compare.
    void setCompareMarks(const bool marks[2], int slot);
    void getCompareMarks(bool marks[2], int& slot) const;
    int getActiveSlot() const { return marks.activeSlot; }
    bool isModified() const { return marks.isActiveModified(); }
    void swapCompareSlots();
    void copyToOtherSlot();

    // Selection.
    const CPresetList* getTree() const { return tree.get(); }
    const std::string& getFolder() const { return folder; }
    bool hasSelection() const { return tree != nullptr && index[depth] >= 0; }
    int getSelectionDepth() const { return depth; }
    int getSelectionIndex(int level) const { return index[level]; }
    void clearSelection();
    // Selects the file reached by the indices from the root down (a menu choice); false, selection kept, when
    // they do not lead to a file.
    bool selectPath(const std::vector<long>& path);
    void rememberSelection();
    bool isFilePresetLoaded() const { return filePresetLoaded; }
    // The name of the file whose values the program holds (the last loaded or saved, even when a later step
    // met a file that did not load); empty when there is none in the tree on show.
    std::string loadedPresetName() const;

  protected:
    // Called whenever the name display's text changes; the bar shows it.
    virtual void shownTextChanged() {}
    void setShownText(const char* text);
    void setFolder(const char* path);
    void restoreSelection();
    // Steps the selection one file forward or back without loading.
    void stepSelection(int direction);
    void loadSteppedPreset();
    bool loadSelectedPreset(bool restoreOnFailure);
    bool findShownPresetPath(std::string& path);
    // True when the indices lead to a file of that name.
    bool selectionNames(int aDepth, const int* aIndex, const char* name) const;
    // Selects the file at path, named name in the tree; false, selection cleared, when there is none.
    bool selectFile(const std::string& path, const char* name);
    // The selection is the file preset now loaded (or just saved).
    void rememberLoadedFile();

    CPresetBarLink& link;
    CMerlowSettings& settings;
    std::string folder;
    std::unique_ptr<CPresetList> tree;

    int depth = 0;
    int index[kMaxSelectionDepth + 1] = {-1};
    // The selection before a step or a menu, restored when loading fails. Kept whole: a step may have moved
    // the indices of every level.
    int previousDepth = 0;
    int previousIndex[kMaxSelectionDepth + 1] = {-1};
    bool filePresetLoaded = false;
    // The file last loaded or saved, while the tree it indexes stands; loadedDepth -1: none.
    int loadedDepth = -1;
    int loadedIndex[kMaxSelectionDepth + 1] = {-1};

    char displayText[kDisplayTextSize] = "Default";
    char shownText[kDisplayTextSize] = "Default";
    bool showPath = false;
    CCompareMarks& marks; // the plug-in's, through the link: one copy that outlasts the bar
};
