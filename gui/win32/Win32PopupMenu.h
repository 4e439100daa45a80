// Pop-up menus under Win32: a native menu (never clipped by the editor's window) built from a COptionMenu
// and its submenus, run modally with TrackPopupMenu. CWin32MenuTree holds the menu handles and maps the
// command id the menu returns back to the entry: its menu, its index there and the path from the top.
// Windows builds only.
#pragma once

#if defined(_WIN32)

#include "gui/CPlatformWindow.h"

#include <windows.h>

#include <vector>

class COptionMenu;

class CWin32MenuTree
{
  public:
    // Builds the menu tree: entries with check marks, grey disabled entries, separators and submenus.
    // An empty submenu, or one that would contain itself, shows as a grey entry.
    explicit CWin32MenuTree(COptionMenu* menu);
    ~CWin32MenuTree();
    CWin32MenuTree(const CWin32MenuTree&) = delete;
    CWin32MenuTree& operator=(const CWin32MenuTree&) = delete;

    // The top menu; nullptr when it could not be made.
    HMENU handle() const { return root; }
    // The entry of a command id of the tree; false for 0 (dismissed) and ids that are not ours.
    bool choiceFor(UINT id, CMenuChoice& choice) const;

  private:
    struct Command
    {
        COptionMenu* menu;
        long index;
        std::vector<long> path;
    };
    HMENU build(COptionMenu* menu, std::vector<long>& path, std::vector<COptionMenu*>& open);

    HMENU root = nullptr;
    std::vector<Command> commands; // command id n is commands[n - 1]
};

// Runs the menu at the screen point for the owner window; true with the choice, false when dismissed.
bool runWin32PopupMenu(HWND owner, POINT screen, COptionMenu* menu, CMenuChoice& choice);

#endif
