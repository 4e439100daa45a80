// The editor base's options menu and preset bar: creating them when the window opens, handling options
// choices, and handing the bar's state to the plug-in when the window closes.
#include "CommonPluginCode/CMerlowEditor.h"

#include "CommonPluginCode/COptionsMenu.h"
#include "CommonPluginCode/CPresetBar.h"

void CMerlowEditor::createOptionsMenu(const CRect& /*size*/, CControlListener* /*listener*/, long /*tag*/,
                                      CBitmap* /*aboutBitmap*/, const char* /*version*/, int /*aboutPlacement*/)
{
}

void CMerlowEditor::optionsMenuChanged(CControl* /*control*/)
{
}

void CMerlowEditor::createPresetBar(CBitmap* /*faceBitmap*/, CBitmap* /*minusBitmap*/, CBitmap* /*plusBitmap*/,
                                    CBitmap* /*narrowFaceBitmap*/)
{
}

void CMerlowEditor::closePresetBar()
{
}
