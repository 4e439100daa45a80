// The preset bar along the top edge of the editor: A/B, Load with the preset menu, '+' and '-', the name
// display, Save with its menu, Browse and Delete. A controller, not a view: it creates its controls, adds
// them to the frame and hears their events through the editor, which offers every control event to
// valueChanged first. Created when the editor window opens, destroyed when it closes (taking its controls off
// the frame). User-interface thread only.
#pragma once

#include "CommonPluginCode/CPresetLibrary.h"
#include "gui/CModalPanel.h"
#include "gui/GuiTypes.h"

#include <memory>

class CBitmap;
class CControl;
class CControlListener;
class CFrame;
class CTextLabel;
class CTextButton;
class CPresetMenuButton;
class CSaveMenuButton;
class CCompareButton;

class CPresetBar : public CPresetLibrary
{
  public:
    enum Tags
    {
        kLoadTag = 9000,
        kSaveTag = 9001,
        kNextTag = 9002,
        kPreviousTag = 9003,
        kBrowseTag = 9004,
        kMenuTag = 9005,
        kPopupTag = 9006,
        kDeleteTag = 9007,
        kCompareTag = 9008
    };
    static constexpr CCoord kDefaultWidth = 511;

    // Builds the controls for a background of backgroundWidth pixels and adds all but Delete to the frame.
    // The bitmaps are the editor's; the controls keep their own references. folder is the presets folder
    // (the editor creates it on first use). The bar owns the link.
    CPresetBar(CFrame* frame, CControlListener* listener, std::unique_ptr<CPresetBarLink> link,
               CMerlowSettings& settings, const char* folder, CBitmap* faceBitmap, CBitmap* minusBitmap,
               CBitmap* plusBitmap, CBitmap* narrowFaceBitmap, CCoord backgroundWidth);
    ~CPresetBar() override;

    // Handles the bar's tags 9000 to 9008 and returns true for them; false for any other tag. Messages,
    // questions and the Save as name appear on the bar's frame where the system can show no dialog.
    bool valueChanged(CControl* control, long tag);

    bool isDeleteShown() const { return deleteShown; }
    CTextLabel* getNameDisplay() const { return nameDisplay; }
    CControl* getControl(long tag) const;

  protected:
    void shownTextChanged() override;
    void updateDeleteButton();
    void layout(CCoord backgroundWidth, CCoord faceWidth);

    std::unique_ptr<CPresetBarLink> ownedLink;
    CFrame* frame;
    CCompareButton* compareButton = nullptr;
    CPresetMenuButton* loadButton = nullptr;
    CTextButton* nextButton = nullptr;
    CTextButton* previousButton = nullptr;
    CTextLabel* nameDisplay = nullptr;
    CSaveMenuButton* saveButton = nullptr;
    CTextButton* browseButton = nullptr;
    CTextButton* deleteButton = nullptr;
    bool deleteShown = false;
    CModalPanelDialogs windowDialogs;
};
