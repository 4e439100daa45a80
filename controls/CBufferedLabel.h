// A text label drawn through an off-screen buffer of its own size, so its text never flickers over what
// lies behind it. User-interface thread, except setText (see CTextLabel).
#pragma once

#include "gui/CParamDisplay.h"

class COffscreenContext;

class CBufferedLabel : public CTextLabel
{
  public:
    CBufferedLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
                   long style = 0);
    ~CBufferedLabel() override;

    void draw(CDrawContext* context) override;

  private:
    COffscreenContext* buffer = nullptr;
};
