// The editor base's options menu and preset bar: creating them when the window opens, handling options
// choices, and handing the bar's state to the plug-in when the window closes.
#include "CommonPluginCode/CMerlowEditor.h"

#include "CommonPluginCode/CMerlowAudioEffectX.h"
#include "CommonPluginCode/COptionsMenu.h"
#include "CommonPluginCode/CPresetBar.h"
#include "CommonPluginCode/CPresetBarLink.h"
#include "CommonPluginCode/CPresetFolder.h"
#include "controls/CAboutSplash.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{
// Entry indices of the options menu.
constexpr long kFirstClipLightEntry = 0;
constexpr long kClipLightEntries = 3;
constexpr long kShowPathEntry = 4;
// The two editor sizes, after a separator below the path entry.
constexpr long kFirstScaleEntry = 6;
constexpr int kScalePercents[] = {100, 200};
constexpr int kCentredPlacement = 1;
} // namespace

void CMerlowEditor::createOptionsMenu(const CRect& size, CControlListener* listener, long tag,
                                      CBitmap* aboutBitmap, const char* version, int aboutPlacement)
{
    if (frame == nullptr)
        return;
    optionsMenu = new COptionsMenu(size, listener, tag, background);
    static const char* const kClipLightTexts[kClipLightEntries] = {
        "Clip Lights Hold Indefinitely", "Clip Lights Hold 2 seconds", "Clip Lights Hold 5 seconds"};
    for (long i = 0; i < kClipLightEntries; ++i)
    {
        optionsMenu->addEntry(kClipLightTexts[i]);
        optionsMenu->checkEntry(kFirstClipLightEntry + i, settings.overMode == i);
    }
    optionsMenu->addEntry("-");
    optionsMenu->addEntry("Show Preset Name Path");
    optionsMenu->checkEntry(kShowPathEntry, settings.showPresetsPath != 0);
    optionsMenu->addEntry("-");
    const int scale = editorScalePercent(false);
    for (long i = 0; i < long(std::size(kScalePercents)); ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "Editor Size %d %%", kScalePercents[i]);
        optionsMenu->addEntry(text);
        optionsMenu->checkEntry(kFirstScaleEntry + i, kScalePercents[i] == scale);
    }

    optionsMenu->setRunState(ready, bypassed, suspended);
    optionsMenu->setBypassText("Byp");

    char versionText[COptionsMenu::kVersionTextSize];
    std::snprintf(versionText, sizeof versionText, "Version: %s for VST Native",
                  version != nullptr ? version : "");
    optionsMenu->setVersionText(versionText);
    char aboutText[256];
    std::snprintf(aboutText, sizeof aboutText, "About Dravik %s...",
                  productName != nullptr ? productName : "");
    optionsMenu->addEntry("-");
    optionsMenu->addEntry(aboutText);

    if (aboutBitmap != nullptr)
    {
        // As large as the picture, centred across the editor; centred or at the bottom edge vertically.
        const CCoord editorWidth = background != nullptr ? background->getWidth() : frame->getWidth();
        const CCoord editorHeight = background != nullptr ? background->getHeight() : frame->getHeight();
        const CCoord width = aboutBitmap->getWidth();
        const CCoord height = aboutBitmap->getHeight();
        const CCoord left = (editorWidth - width) / 2;
        const CCoord top =
            aboutPlacement == kCentredPlacement ? (editorHeight - height) / 2 : editorHeight - height;
        const CRect display(left, top, left + width, top + height);
        // Closed, the view takes no room at all, so no stray click opens it.
        auto* about = new CAboutSplash(CRect(left, top, left, top), listener, tag, aboutBitmap, display,
                                       CPoint(0, 0), nullptr);
        about->setVersionText(optionsMenu->getVersionText());
        frame->addView(about);
        optionsMenu->setAboutView(about);
    }
    frame->addView(optionsMenu);
}

void CMerlowEditor::optionsMenuChanged(CControl* control)
{
    if (optionsMenu == nullptr || optionsMenu->handleAboutEvent(control) || control != optionsMenu)
        return;
    long index = -1;
    if (optionsMenu->getLastItemMenu(index) != optionsMenu)
        return;
    if (index >= kFirstClipLightEntry && index < kFirstClipLightEntry + kClipLightEntries)
    {
        for (long i = 0; i < kClipLightEntries; ++i)
            optionsMenu->checkEntry(kFirstClipLightEntry + i, i == index - kFirstClipLightEntry);
        settings.overMode = static_cast<int32_t>(index - kFirstClipLightEntry);
        applyHoldSetting();
    }
    else if (index == kShowPathEntry)
    {
        // The menu has toggled the entry's mark.
        settings.showPresetsPath = optionsMenu->isCheckEntry(kShowPathEntry) ? 1 : 0;
        if (presetBar != nullptr)
            presetBar->setShowPath(settings.showPresetsPath != 0);
    }
    else if (index >= kFirstScaleEntry && index < kFirstScaleEntry + long(std::size(kScalePercents)))
    {
        for (long i = 0; i < long(std::size(kScalePercents)); ++i)
            optionsMenu->checkEntry(kFirstScaleEntry + i, i == index - kFirstScaleEntry);
        chooseEditorScale(kScalePercents[index - kFirstScaleEntry]);
    }
}

void CMerlowEditor::createPresetBar(CBitmap* faceBitmap, CBitmap* minusBitmap, CBitmap* plusBitmap,
                                    CBitmap* narrowFaceBitmap)
{
    if (frame == nullptr || presetBar != nullptr)
        return;
    // First use: the folder is made and given the factory presets. A folder that still cannot be entered
    // leaves the library empty.
    CPresetFolder::prepare(settings.presetPath, CPresetFolder::factoryFolder());

    const CCoord width = background != nullptr ? background->getWidth() : CPresetBar::kDefaultWidth;
    presetBar =
        new CPresetBar(frame, this, std::make_unique<CPresetBarLink>(plugin), settings, settings.presetPath,
                       faceBitmap, minusBitmap, plusBitmap, narrowFaceBitmap, width);
    // The path setting first, so that a program name matching no file keeps its "(name)" form.
    presetBar->setShowPath(settings.showPresetsPath != 0);
    char name[256] = {};
    plugin->getProgramName(name);
    presetBar->showPresetName(name);
}

void CMerlowEditor::closePresetBar()
{
    if (presetBar == nullptr)
        return;
    // The program takes the name of the preset file it was loaded from (or saved to) in the bar, not that of
    // a file a later step met but could not load. With none the program keeps its own name: closing the
    // window must not rename a setting to "Default" or "No Presets".
    const std::string loaded = presetBar->loadedPresetName();
    const bool rename = !loaded.empty();
    char name[CMerlowProgram::kNameSize] = {};
    if (rename)
        std::snprintf(name, sizeof name, "%s", loaded.c_str());

    // Gone before the name is set, so that the plug-in's notice of the new name finds no bar to update.
    CPresetBar* bar = presetBar;
    presetBar = nullptr;
    delete bar;
    if (rename)
        plugin->setProgramName(name);
}
