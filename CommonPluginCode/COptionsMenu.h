// The options control near the top left of the editor: clicked (left of the status limit) it opens the
// options menu; at rest it shows the plug-in's run state ("DISABLED", "Off" or the bypass text) over the
// background. It owns nothing but its texts; the about view it shows is a view of the frame. User-interface
// thread only.
#pragma once

#include "gui/COptionMenu.h"

class CControl;

class COptionsMenu : public COptionMenu
{
  public:
    static constexpr long kStyle = 1065;
    static constexpr int kVersionTextSize = 256;

    COptionsMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background);

    // Run-state display; each change redraws the control.
    void setDisabled(bool state);
    void setBypassed(bool state);
    void setOff(bool state);
    bool isDisabled() const { return disabled; }
    bool isBypassed() const { return bypassed; }
    bool isOff() const { return off; }
    // All three at once from the editor's run-state flags: disabled is the negation of ready, off follows
    // suspended.
    void setRunState(bool ready, bool bypassed, bool suspended);
    void setBypassText(const char* text);

    // Editor coordinate splitting the control: clicks right of it open nothing, and the run state is drawn
    // from it to the right edge. 0 means no split.
    void setStatusLimit(CCoord limit);
    CCoord getStatusLimit() const { return statusLimit; }

    void setVersionText(const char* text);
    const char* getVersionText() const { return versionText; }
    void setAboutView(CControl* view) { aboutView = view; }
    CControl* getAboutView() const { return aboutView; }
    bool isAboutVisible() const { return aboutVisible; }
    // Shows the about view when the chosen entry is the last one and the view is hidden, or notes that the
    // view closed itself. true when the event was the about box's and needs nothing more.
    bool handleAboutEvent(CControl* source);

    // The text the run state shows now, empty when running normally.
    const char* runStateText() const;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

  protected:
    // The index of the last choice when it was made in this menu itself, else -1.
    long getLastItemMenuIndex() const;

    bool disabled = false;
    bool bypassed = false;
    bool off = false;
    char bypassText[16] = "Bypass";
    CCoord statusLimit = 0;
    CControl* aboutView = nullptr; // belongs to the frame
    bool aboutVisible = false;
    char versionText[kVersionTextSize] = {};
};
