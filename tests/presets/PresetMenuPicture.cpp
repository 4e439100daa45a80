// Draws the editor with its preset menu open on a small example library, for the documentation:
//     merlow_preset_menu_picture <file.png>
// The headless window shows no pop-up of its own, so the menu panels are drawn over the rendered editor.
#include "CommonPluginCode/CPresetBar.h"
#include "CommonPluginCode/CPresetBarButtons.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CMenuPanel.h"
#include "gui/COptionMenu.h"
#include "gui/PngCodec.h"
#include "PresetPluginSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    CPrivateUserFolders users;
    CTestLimiter limiter;
    CMerlowLimiter& plugin = *limiter.plugin;
    const std::filesystem::path folder = users.presetsFolder();
    for (const char* relative : {"Transparent.vpt", "Loud.vpt", "Broadcast Safe.vpt",
                                 "Mastering/16-bit Master.vpt", "Mastering/24-bit Master.vpt",
                                 "Mastering/Vinyl Cut.vpt", "Stems/Drum Bus.vpt", "Stems/Vocal Bus.vpt"})
    {
        const std::filesystem::path path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        char error[CMerlowAudioEffectX::kErrorTextSize] = {};
        if (!plugin.savePresetFile(path.c_str(), error))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error);
            return 1;
        }
    }

    CMerlowEditor& editor = limiter.editor();
    if (!editor.open(nullptr))
        return 1;
    CPresetBar& bar = *editor.getPresetBar();
    bar.showPresetName("Loud");
    CFrame& frame = *editor.getFrame();
    CDrawContext& context = *frame.getContext();
    frame.draw(&context);

    // The top menu under the Load button, with the "Mastering" submenu open beside it.
    int menus = 0;
    COptionMenu* menu = CPresetMenuButton::buildMenu(*bar.getTree(), menus);
    const CRect load = bar.getControl(CPresetBar::kLoadTag)->getViewSize();
    CMenuPanel top(menu);
    long mastering = -1;
    for (long i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getSubMenu(i) != nullptr && std::string(menu->getEntry(i)) == "Mastering")
            mastering = i;
    const CPoint topAt(load.left, load.bottom);
    context.setOffset(topAt);
    top.draw(&context, mastering);
    if (mastering >= 0)
    {
        CMenuPanel sub(menu->getSubMenu(mastering));
        context.setOffset(CPoint(topAt.h + top.getWidth() - 2, topAt.v + top.itemRect(mastering).top));
        sub.draw(&context, 0);
    }
    context.setOffset(CPoint(0, 0));
    menu->forget();

    const bool written = PngCodec::writeFile(frame.getBuffer(), argv[1]);
    editor.close();
    return written ? 0 : 1;
}
