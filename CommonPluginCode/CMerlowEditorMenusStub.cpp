// Stand-ins for the options menu and the preset bar while their own file is not part of the tree: the
// editor then simply has neither.
#if !__has_include("CommonPluginCode/CMerlowEditorMenus.cpp")

#include "CommonPluginCode/CMerlowEditor.h"

void CMerlowEditor::createOptionsMenu(const CRect&, CControlListener*, long, CBitmap*, const char*, int) {}

void CMerlowEditor::optionsMenuChanged(CControl*) {}

void CMerlowEditor::createPresetBar(CBitmap*, CBitmap*, CBitmap*, CBitmap*) {}

void CMerlowEditor::closePresetBar()
{
    presetBar = nullptr;
}

#endif
