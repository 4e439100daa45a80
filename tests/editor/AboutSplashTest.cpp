// The about view on a frame of its own: opening, modality, closing by a click, and its two text lines.
#include "controls/CAboutSplash.h"
#include "controls/CStateButton.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/headless/CHeadlessWindow.h"

#include <gtest/gtest.h>

namespace
{
struct CCountingListener : CControlListener
{
    void valueChanged(CDrawContext*, CControl* control) override
    {
        ++events;
        last = control;
    }
    int events = 0;
    CControl* last = nullptr;
};

constexpr CColor kPictureColour{10, 40, 120, 255};

class AboutSplashTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 511, 337), nullptr, nullptr);
        picture = new CBitmap(410, 230);
        // One flat colour over the whole picture lets a single sampled pixel tell whether the
        // picture is showing.
        for (int y = 0; y < 230; ++y)
            for (int x = 0; x < 410; ++x)
                picture->editPixels().setPixel(x, y, kPictureColour.toPixel());
        // The button lies wholly inside the rectangle the view opens to, so a click at (120, 110)
        // falls on both.
        under = CStateButton::makeOnOff(CRect(100, 100, 140, 120), &buttonListener, 6, nullptr);
        frame->addView(under);
        // Closed, the view takes up one pixel; the open rectangle is 410 x 230, exactly the
        // picture's size.
        splash = new CAboutSplash(CRect(0, 0, 1, 1), &splashListener, 15, picture, CRect(50, 53, 460, 283),
                                  CPoint(0, 0), nullptr);
        frame->addView(splash);
    }
    void TearDown() override
    {
        // The frame goes first, then the reference to the picture that the test got from new.
        frame->forget();
        picture->forget();
    }
    void click(const CPoint& where)
    {
        CHeadlessWindow::scriptOf(frame)->click(where);
        // Idling after the click lets the frame repaint, so a following pixel() sees the new
        // state.
        frame->idle();
    }
    CColor pixel(int x, int y) { return frame->getBuffer().getColor(x, y); }

    CFrame* frame = nullptr;
    CBitmap* picture = nullptr;
    CStateButton* under = nullptr;
    CAboutSplash* splash = nullptr;
    CCountingListener buttonListener, splashListener;
};
} // namespace

TEST_F(AboutSplashTest, OpensModallyAndAClickInsideClosesIt)
{
    splash->setValue(1.f);
    EXPECT_EQ(splash->getViewSize(), CRect(50, 53, 460, 283));
    EXPECT_EQ(frame->getModalView(), splash);
    frame->idle();
    EXPECT_EQ(pixel(200, 60), kPictureColour);

    click(CPoint(120, 110)); // on the button under the view: the view takes it and closes
    EXPECT_EQ(buttonListener.events, 0);
    EXPECT_EQ(splashListener.events, 1);
    EXPECT_EQ(splash->getValue(), 0.f);
    EXPECT_EQ(splash->getViewSize(), CRect(0, 0, 1, 1));
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FALSE(splash->isPressed());
    EXPECT_NE(pixel(200, 60), kPictureColour);

    click(CPoint(120, 110)); // closed: the button gets the click again
    // The total is still 1 because the earlier click at the same point never reached the button.
    EXPECT_EQ(buttonListener.events, 1);
}

TEST_F(AboutSplashTest, WhileOpenClicksOutsideReachNoControl)
{
    splash->setValue(1.f);
    // This point is left of and above the open rectangle's corner at (50, 53), and the view must
    // stay modal after it.
    click(CPoint(20, 20));
    EXPECT_EQ(buttonListener.events, 0);
    EXPECT_EQ(splashListener.events, 0);
    EXPECT_EQ(frame->getModalView(), splash);
}

// Setting the value to 0 from code is not a way to close the view; the click in the first test is.
TEST_F(AboutSplashTest, SetValueZeroLeavesAnOpenViewOpen)
{
    splash->setValue(1.f);
    splash->setValue(0.f);
    EXPECT_EQ(splash->getViewSize(), CRect(50, 53, 460, 283));
    EXPECT_EQ(frame->getModalView(), splash);
}

TEST_F(AboutSplashTest, DrawsTheTextLinesOnlyWhenOpenAndGivenAVersion)
{
    constexpr CColor kTextBack{8, 24, 82, 255};
    const CRect version = splash->getVersionRect();
    // Both text rectangles are read while the view is still closed, yet they are already placed
    // within the open rectangle: rows 213 to 237, then 238 to 252.
    EXPECT_EQ(version, CRect(50, 213, 460, 238));
    EXPECT_EQ(splash->getBuildRect(), CRect(50, 238, 460, 253));
    // rfind with position 0 matches only at the start, so the text after the prefix is free to
    // vary.
    EXPECT_EQ(std::string(splash->getBuildText()).rfind("Built on ", 0), 0u);

    splash->setValue(1.f);
    frame->idle();
    EXPECT_EQ(pixel(52, 215), kPictureColour); // no version text: no lines

    splash->setVersionText("Version: 1.1.1 for VST Native");
    frame->idle();
    EXPECT_EQ(pixel(52, 215), kTextBack);
    // Row 250 belongs to the build line, so setting the version text alone brings up both lines.
    EXPECT_EQ(pixel(52, 250), kTextBack);
}
