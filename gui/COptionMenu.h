// A menu control: entries with check marks, "-" separators and submenus, shown as a pop-up that runs
// modally inside mouse (or popup) until the user picks an entry or dismisses it. The pop-up opens at the
// mouse position under kPopupStyle and under the control otherwise; it is a window of its own (never clipped
// by the editor's size) under a window system, and answered by the input script when headless.
// After a choice: getLastResult is the entry's index in the menu it came from, getLastItemMenu that menu
// (this one or a submenu), getLastResultPath the indices from this menu down; the value becomes the index;
// check marks follow kCheckStyle (one mark, moved to the choice) or kMultipleCheckStyle (the choice's mark
// toggles); then the listener gets valueChanged. Dismissing changes nothing and reports nothing.
// The closed control draws like a CParamDisplay with the current entry's text (none under kNoTextStyle).
// User-interface thread only.
#pragma once

#include "gui/CParamDisplay.h"
#include "gui/CPlatformWindow.h"

#include <string>
#include <vector>

class COptionMenu : public CParamDisplay
{
  public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, long style = 0);
    ~COptionMenu() override;

    // Appends (index -1) or inserts an entry; "-" makes a separator.
    bool addEntry(const char* text, long index = -1);
    // Appends a submenu under the given text; the menu remembers it.
    bool addEntry(COptionMenu* subMenu, const char* text);
    bool removeEntry(long index);
    bool removeAllEntry();
    long getNbEntries() const { return long(entries.size()); }
    // The entry's text copied into a buffer of 256 characters; false for a bad index.
    bool getEntry(long index, char* text) const;
    const char* getEntry(long index) const;
    // Replaces an entry's text.
    bool setEntry(long index, const char* text);
    COptionMenu* getSubMenu(long index) const;
    bool isSeparator(long index) const;
    bool isEntryEnabled(long index) const;
    bool setEntryEnabled(long index, bool state);

    bool checkEntry(long index, bool state);
    // Checks the entry and unchecks all others.
    bool checkEntryAlone(long index);
    bool isCheckEntry(long index) const;

    // The current entry (the value) and its text; with countSeparator false, separators are not counted.
    long getCurrent(char* text = nullptr, bool countSeparator = true) const;
    bool setCurrent(long index, bool countSeparator = true);
    void setValue(float v) override;

    long getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(long& indexInMenu) const;
    const std::vector<long>& getLastResultPath() const { return lastPath; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // Shows the menu at where (frame coordinates) on the given frame (its own when nullptr) and handles the
    // answer as described above. true when an entry was chosen.
    bool popup(const CPoint& where, CFrame* frame = nullptr);

  protected:
    struct Entry
    {
        std::string text;
        COptionMenu* subMenu = nullptr;
        bool checked = false;
        bool enabled = true;
    };
    bool validIndex(long index) const { return index >= 0 && index < long(entries.size()); }
    void applyChoice(const CMenuChoice& choice);

    std::vector<Entry> entries;
    CBitmap* bgWhenClick;
    long lastResult = -1;
    COptionMenu* lastMenu = nullptr;
    std::vector<long> lastPath;
};
