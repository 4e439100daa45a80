/*
 * Builds the row of preset controls, lays them out and turns their events into calls on the preset
 * library it derives from. A button records what was chosen and reports its tag to the listener;
 * valueChanged picks the library action, then brings the Delete button and the name display into
 * line with the result. Frame and bar each hold a reference to a control on screen, so taking one
 * off the frame leaves the bar's pointer valid until the destructor drops it.
 */
#include "CommonPluginCode/CPresetBar.h"

#include "CommonPluginCode/CPresetBarButtons.h"
#include "CommonPluginCode/CPresetBarLink.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/CParamDisplay.h"

namespace
{
constexpr CCoord kBarTop = 5;
constexpr CCoord kBarBottom = 19;
constexpr CCoord kDefaultFaceWidth = 41;

// Adds a view to the frame while the bar keeps a reference of its own, so that the view outlives its removal
// from the frame (the Delete button comes and goes) and the frame's destruction.
void place(CFrame* frame, CView* view)
{
    view->remember();
    if (frame != nullptr)
        frame->addView(view);
}

// Undoes place. A view that is not on the frame, such as a hidden Delete button, has only the
// bar's reference left to drop; asking the frame to remove it would give up a reference the frame
// does not hold.
void release(CFrame* frame, CView* view)
{
    if (view == nullptr)
        return;
    if (frame != nullptr && view->getFrame() == frame)
        frame->removeView(view, true);
    view->forget();
}
} // namespace

// The library base is constructed before the members, so *aLink is still valid there. The later
// move into ownedLink changes the owner but not the link's address, and the reference handed to
// the base stays good.
CPresetBar::CPresetBar(CFrame* aFrame, CControlListener* listener, std::unique_ptr<CPresetBarLink> aLink,
                       CMerlowSettings& aSettings, const char* aFolder, CBitmap* faceBitmap,
                       CBitmap* minusBitmap, CBitmap* plusBitmap, CBitmap* narrowFaceBitmap,
                       CCoord backgroundWidth)
    : CPresetLibrary(*aLink, aSettings, aFolder), ownedLink(std::move(aLink)), frame(aFrame),
      windowDialogs(aFrame)
{
    // The controls start with an empty rectangle; layout sets their real position and mouse area
    // before they join the frame.
    const CRect none;
    compareButton = new CCompareButton(none, listener, kCompareTag, narrowFaceBitmap, "A/B");
    loadButton = new CPresetMenuButton(none, listener, kLoadTag, faceBitmap, "Load", *this);
    nextButton = new CTextButton(none, listener, kNextTag, plusBitmap, nullptr);
    previousButton = new CTextButton(none, listener, kPreviousTag, minusBitmap, nullptr);
    nameDisplay = new CTextLabel(none, "Default", nullptr, kNoFrame);
    saveButton = new CSaveMenuButton(none, listener, kSaveTag, faceBitmap, "Save");
    browseButton = new CTextButton(none, listener, kBrowseTag, faceBitmap, "Browse");
    deleteButton = new CTextButton(none, listener, kDeleteTag, faceBitmap, "Delete");

    nextButton->setFont(kNormalFont);
    previousButton->setFont(kNormalFont);
    nameDisplay->setFont(kNormalFontSmall);
    nameDisplay->setFontColor(kWhiteCColor);
    nameDisplay->setBackColor(kBlackCColor);

    const CCoord faceWidth = faceBitmap != nullptr ? faceBitmap->getWidth() : kDefaultFaceWidth;
    // A face narrower than the standard 41 pixels leaves less room for text, so the longer labels
    // and the name display use a smaller font.
    if (faceWidth < kDefaultFaceWidth)
    {
        nameDisplay->setFont(kNormalFontVerySmall);
        browseButton->setFont(kNormalFontVerySmall);
        deleteButton->setFont(kNormalFontVerySmall);
    }
    layout(backgroundWidth, faceWidth);

    place(aFrame, compareButton);
    place(aFrame, loadButton);
    place(aFrame, nextButton);
    place(aFrame, previousButton);
    place(aFrame, nameDisplay);
    place(aFrame, saveButton);
    place(aFrame, browseButton);
    // The Delete button goes on the frame only while a loaded file is selected (updateDeleteButton).
}

CPresetBar::~CPresetBar()
{
    release(frame, compareButton);
    release(frame, loadButton);
    release(frame, nextButton);
    release(frame, previousButton);
    release(frame, nameDisplay);
    release(frame, saveButton);
    release(frame, browseButton);
    release(frame, deleteButton);
}

void CPresetBar::layout(CCoord backgroundWidth, CCoord faceWidth)
{
    // The four face buttons take the face's width, the bar ends 7 pixels from the right edge and the name
    // display takes what is left.
    const CCoord d = kDefaultFaceWidth - faceWidth;
    // Example: a 35-pixel face on a 480-pixel background gives d = 6 and D = 31. Load spans 48 to
    // 83, the name 132 to 347, Save 354 to 389, Browse 396 to 431 and Delete 438 to 473, with
    // 7-pixel gaps and 7 pixels left at the right edge. The A/B button keeps its fixed place.
    const CCoord D = kDefaultWidth - backgroundWidth;
    const auto set = [](CView* view, CCoord left, CCoord right)
    {
        const CRect rect(left, kBarTop, right, kBarBottom);
        view->setViewSize(rect);
        view->setMouseableArea(rect);
    };
    set(compareButton, 6, 41);
    set(loadButton, 48, 89 - d);
    set(nextButton, 96 - d, 110 - d);
    set(previousButton, 117 - d, 131 - d);
    set(nameDisplay, 138 - d, 360 + 3 * d - D);
    set(saveButton, 367 + 3 * d - D, 408 + 2 * d - D);
    set(browseButton, 415 + 2 * d - D, 456 + d - D);
    set(deleteButton, 463 + d - D, 504 - D);
}

CControl* CPresetBar::getControl(long tag) const
{
    switch (tag)
    {
    case kCompareTag:
        return compareButton;
    case kLoadTag:
        return loadButton;
    case kNextTag:
        return nextButton;
    case kPreviousTag:
        return previousButton;
    case kSaveTag:
        return saveButton;
    case kBrowseTag:
        return browseButton;
    case kDeleteTag:
        return deleteButton;
    default:
        return nullptr;
    }
}

bool CPresetBar::valueChanged(CControl* /*control*/, long tag)
{
    // This relies on kLoadTag being the lowest and kCompareTag the highest of the bar's tags; a
    // tag added outside that range would never reach the switch.
    if (tag < kLoadTag || tag > kCompareTag)
        return false;
    // Whatever this action asks or reports goes to the window the user works in.
    const platform::CScopedWindowDialogs dialogsHere(&windowDialogs);
    switch (tag)
    {
    case kLoadTag:
        // The preset menu has already stored its choice in the library through selectPath, so only
        // the loading remains to be done.
        if (hasSelection())
            loadSelectedPreset();
        break;
    case kSaveTag:
        // The choice is the entry's index in the button's menu, so the order of the entries there
        // and the meaning of the numbers in saveMenuChoice must change together.
        saveMenuChoice(static_cast<int>(saveButton->getChoice()));
        break;
    case kNextTag:
        selectNextPreset();
        break;
    case kPreviousTag:
        selectPreviousPreset();
        break;
    case kBrowseTag:
        chooseFolder();
        break;
    case kDeleteTag:
        deleteSelectedPreset();
        break;
    case kCompareTag:
        // Any other choice, such as the menu's Cancel entry, leaves both slots alone.
        if (compareButton->getChoice() == CCompareButton::kSwap)
            swapCompareSlots();
        else if (compareButton->getChoice() == CCompareButton::kCopyToOther)
            copyToOtherSlot();
        break;
    default: // the pop-up menus' own tags
        break;
    }
    // Done after every action, since loading, stepping, browsing or deleting can change whether a
    // loaded file is selected.
    updateDeleteButton();
    nameDisplay->setDirty(true);
    return true;
}

void CPresetBar::updateDeleteButton()
{
    // Acts only when the state changes. Each reference taken on showing is thus matched by one
    // that removeView gives up on hiding, and the button is not added to the frame twice.
    const bool show = isFilePresetLoaded() && hasSelection();
    if (show == deleteShown || frame == nullptr)
        return;
    if (show)
    {
        deleteButton->remember(); // the frame's reference
        frame->addView(deleteButton);
    }
    else
    {
        frame->removeView(deleteButton, true);
    }
    deleteShown = show;
}

void CPresetBar::shownTextChanged()
{
    // The display is null until the constructor body has created it, so a notice arriving earlier
    // is dropped.
    if (nameDisplay != nullptr)
        nameDisplay->setText(getShownText());
}
