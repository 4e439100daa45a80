// The about view: the about picture with the version and build lines, covering the middle of the editor
// until it is clicked. Closed, it sits in its own (1 x 1) rectangle; open, it takes the display rectangle
// and is the frame's modal view. The options menu creates it, sets the version text and opens it with
// setValue(1) (setValue(0) leaves an open view open); a click closes it. User-interface thread only.
#pragma once

#include "gui/CSplashScreen.h"

class CAboutSplash : public CSplashScreen
{
  public:
    // picture: the about picture drawn into toDisplay from offset. buttonBitmap (optional, 4 frames stacked)
    // is drawn into the view's own rectangle. The view keeps a reference on both.
    CAboutSplash(const CRect& size, CControlListener* listener, long tag, CBitmap* picture,
                 const CRect& toDisplay, const CPoint& offset, CBitmap* buttonBitmap);
    ~CAboutSplash() override;

    // The first text line; owned by the caller, which must keep it alive as long as the view.
    void setVersionText(const char* text)
    {
        versionText = text;
        setDirty(true);
    }
    const char* getVersionText() const { return versionText; }
    const char* getBuildText() const { return buildText; }
    void setValueScale(float scale) { valueScale = scale; }
    bool isPressed() const { return pressed; }
    const CRect& getVersionRect() const { return versionRect; }
    const CRect& getBuildRect() const { return buildRect; }

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    void draw(CDrawContext* context) override;

  private:
    CBitmap* buttonBitmap;
    CCoord frameHeight;
    CRect ownRect;
    bool pressed = false;
    float valueScale = 1.f;
    const char* versionText = nullptr;
    CRect versionRect;
    CRect buildRect;
    char buildText[64] = {};
};
