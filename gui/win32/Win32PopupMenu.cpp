/*
 * Turns a COptionMenu into a native menu, runs it and translates the returned command id back into
 * an entry. build walks the menus depth first and records a Command for each entry that can be
 * picked, so ids follow that order across all submenus. The tree has to outlive TrackPopupMenu and
 * the lookup in choiceFor; the choice itself refers to the COptionMenu and not to native handles.
 */
#if defined(MERLOW_GUI_WIN32)

#include "gui/win32/Win32PopupMenu.h"

#include "gui/COptionMenu.h"
#include "gui/win32/Win32Input.h"

#include <algorithm>
#include <string>

namespace
{

// Menu command ids are 16 bits wide; entries beyond that many show grey.
constexpr size_t kMaxCommands = 0xFFFF;

// Entry text for a menu item: "&" would mark a mnemonic, so it is doubled to show as itself.
std::wstring itemText(const char* text)
{
    std::wstring out;
    for (wchar_t c : Win32Input::widen(text))
    {
        out.push_back(c);
        if (c == L'&')
            out.push_back(L'&');
    }
    return out;
}

} // namespace

CWin32MenuTree::CWin32MenuTree(COptionMenu* menu)
{
    std::vector<long> path;
    std::vector<COptionMenu*> open;
    if (menu)
        root = build(menu, path, open);
}

CWin32MenuTree::~CWin32MenuTree()
{
    if (root)
        DestroyMenu(root); // destroys the submenus with it
}

// path holds the indexes from the top menu to the current entry, and open the menus from the top
// to this one. Both are pushed and popped in step with the recursion.
HMENU CWin32MenuTree::build(COptionMenu* menu, std::vector<long>& path, std::vector<COptionMenu*>& open)
{
    HMENU handle = CreatePopupMenu();
    if (!handle)
        return nullptr;
    open.push_back(menu);
    const long n = menu->getNbEntries();
    for (long i = 0; i < n; ++i)
    {
        if (menu->isSeparator(i))
        {
            AppendMenuW(handle, MF_SEPARATOR, 0, nullptr);
            // A separator gets no id but still uses up an index, so recorded indexes match those
            // of the COptionMenu.
            continue;
        }
        const std::wstring text = itemText(menu->getEntry(i));
        UINT flags = MF_STRING | (menu->isCheckEntry(i) ? MF_CHECKED : 0u);
        const bool enabled = menu->isEntryEnabled(i);
        if (!enabled)
            flags |= MF_GRAYED;
        path.push_back(i);
        COptionMenu* sub = menu->getSubMenu(i);
        if (sub)
        {
            // Only menus being built right now count as a loop; the same submenu may appear under
            // two different entries.
            const bool looped = std::find(open.begin(), open.end(), sub) != open.end();
            HMENU child = (enabled && !looped && sub->getNbEntries() > 0) ? build(sub, path, open) : nullptr;
            if (child)
                AppendMenuW(handle, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(child), text.c_str());
            else
                AppendMenuW(handle, flags | MF_GRAYED, 0, text.c_str());
        }
        else if (enabled && commands.size() < kMaxCommands)
        {
            // Stored before the append so that the new size is the id. For an entry, a separator
            // and a submenu with one entry, the first gets id 1 with path {0} and the nested one
            // id 2 with path {2, 0}.
            commands.push_back(Command{menu, i, path});
            AppendMenuW(handle, flags, UINT_PTR(commands.size()), text.c_str());
        }
        else
        {
            AppendMenuW(handle, flags | MF_GRAYED, 0, text.c_str());
        }
        path.pop_back();
    }
    open.pop_back();
    return handle;
}

bool CWin32MenuTree::choiceFor(UINT id, CMenuChoice& choice) const
{
    // Ids start at 1 because TrackPopupMenu returns 0 when nothing was picked.
    if (id == 0 || id > commands.size())
        return false;
    const Command& command = commands[id - 1];
    choice.menu = command.menu;
    choice.index = command.index;
    choice.path = command.path;
    return true;
}

bool runWin32PopupMenu(HWND owner, POINT screen, COptionMenu* menu, CMenuChoice& choice)
{
    if (!menu || menu->getNbEntries() == 0)
        return false;
    CWin32MenuTree tree(menu);
    if (!tree.handle())
        return false;
    // Either button picks an entry: the menu opens on left and right clicks alike.
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON;
    // TPM_RETURNCMD makes the result the command id instead of a success flag, and TPM_NONOTIFY
    // keeps the menu from sending notifications to the owner window.
    const UINT id = UINT(TrackPopupMenu(tree.handle(), flags, screen.x, screen.y, 0, owner, nullptr));
    return tree.choiceFor(id, choice);
}

#endif
