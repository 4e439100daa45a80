// The kit's values and texts set from a thread other than the one that draws.
#include "GuiTestSupport.h"

#include "gui/CParamDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{

// A host may set parameters from a thread of its own while the user-interface thread redraws: values and
// texts are stored whole and drawn later (the thread sanitizer build checks this).
TEST(Frame, ValuesAndTextsMayBeSetFromAnotherThreadWhileTheFrameRedraws)
{
    CHeadlessFixture f;
    auto* control = new CView(CRect(0, 0, 10, 10));
    auto* label = new CTextLabel(CRect(20, 20, 120, 40), "0.0 dB");
    f.frame()->addView(control);
    f.frame()->addView(label);
    std::atomic<bool> stop{false};
    std::thread host(
        [&]
        {
            char text[32];
            for (int i = 0; !stop.load(); ++i)
            {
                std::snprintf(text, sizeof(text), "%d.0 dB", i % 100);
                label->setText(text);
                label->setValue(float(i % 7));
                control->setDirty(true);
            }
        });
    for (int i = 0; i < 200; ++i)
        f.frame()->updateDirty();
    stop = true;
    host.join();
    f.frame()->updateDirty();
    char last[256];
    label->getText(last);
    EXPECT_NE(std::strstr(last, " dB"), nullptr);
}

} // namespace
