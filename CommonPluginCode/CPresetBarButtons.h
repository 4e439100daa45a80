// The preset bar's buttons: selectors with one value, so each shows frame 0 of its four-frame face at rest
// and frame 3 while pressed, with an optional label centred over it. A plain one reports a click to its
// listener (the editor) once the mouse is released over it. The menu buttons open their pop-up menu (tag
// 9006) when pressed and report only a choice; dismissing a menu reports nothing. User-interface thread only.
#pragma once

#include "controls/CStateButton.h"

#include <array>

class COptionMenu;
class CPresetLibrary;
class CPresetList;

class CTextButton : public CStateButton
{
  public:
    static constexpr long kPopupTag = 9006;

    CTextButton(const CRect& size, CControlListener* listener, long tag, CBitmap* face, const char* label);

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

  protected:
    // Shows the pressed face until the mouse button is released; true when it was released over the button.
    bool trackPress(CDrawContext* context);
    void setPressed(bool state);
    // Opens a menu of the texts at the mouse position; the chosen index, or -1 when dismissed.
    long popupChoice(const CPoint& where, const char* const* texts, int count);

    char label[32] = {};
    const char* labelTable[1] = {label};
};

// Load: the preset menu of the library's tree.
class CPresetMenuButton : public CTextButton
{
  public:
    static constexpr int kMaxMenus = 256; // the top menu and one per subfolder

    CPresetMenuButton(const CRect& size, CControlListener* listener, long tag, CBitmap* face,
                      const char* label, CPresetLibrary& library);

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    // Builds the menu of the tree: "Select a preset..", "-", then the root's entries with a submenu per
    // subfolder while the table has room; a folder beyond it shows as a disabled entry. The caller owns the
    // result (forget it). Returns the number of menus built through menuCount.
    static COptionMenu* buildMenu(const CPresetList& tree, int& menuCount);

  protected:
    CPresetLibrary& library;
};

// Save: "Cancel", "Overwrite current preset now!", "Overwrite current preset...", "Save as new preset...".
class CSaveMenuButton : public CTextButton
{
  public:
    using CTextButton::CTextButton;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // The index of the entry last chosen.
    long getChoice() const { return choice; }

  protected:
    long choice = -1;
};

// A/B: a short click swaps; held for 400 ms it opens "Swap A/B", "Copy to Other", "Cancel".
class CCompareButton : public CTextButton
{
  public:
    enum Choice
    {
        kSwap = 0,
        kCopyToOther,
        kCancel
    };
    static constexpr uint32_t kHoldMs = 400;

    using CTextButton::CTextButton;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    long getChoice() const { return choice; }

  protected:
    long choice = -1;
};
