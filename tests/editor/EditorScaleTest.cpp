// The 200 % editor through the plug-in's binary interface, headless: choosing the size in the options menu,
// the rectangle the host is told, the stored setting, the window drawn from the pictures at twice the size,
// and the mouse mapped back so every control behaves as at 100 %.
#include "EditorTestSupport.h"

#include "CommonPluginCode/CMerlowSettings.h"
#include "CommonPluginCode/COptionsMenu.h"
#include "controls/CFader.h"
#include "controls/CStateButton.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"
#include "vst/MerlowExtensions.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
const CPoint kOptions(50, 39); // the options menu, left of its status text
constexpr long kSize100Entry = 6;
constexpr long kSize200Entry = 7;

std::pair<int, int> hostRect(CTestHost& host)
{
    ERect* r = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &r) != 1 || !r)
        return {0, 0};
    return {r->right - r->left, r->bottom - r->top};
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CPoint doubled(const CPoint& p)
{
    return CPoint(2 * p.h, 2 * p.v);
}

class EditorScaleTest : public EditorTest
{
  protected:
    void TearDown() override
    {
        EditorTest::TearDown();
        // The suite's settings folder is shared by the tests of one run.
        std::filesystem::remove(settingsFile());
    }

    // A new plug-in instance, as a host's next project would make one.
    void recreate()
    {
        if (editor && editor->isOpen())
            host->dispatch(effEditClose);
        host.reset();
        createPlugin();
    }
};
} // namespace

TEST_F(EditorScaleTest, TheOptionsMenuChoosesTheSizeForTheNextOpenAndTheSettingKeepsIt)
{
    EXPECT_EQ(hostRect(*host), std::make_pair(511, 337));
    openEditor();
    COptionsMenu* menu = editor->getOptionsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->getEntry(kSize100Entry), "Editor Size 100 %");
    EXPECT_STREQ(menu->getEntry(kSize200Entry), "Editor Size 200 %");
    EXPECT_TRUE(menu->isCheckEntry(kSize100Entry));

    // This host cannot resize its window: the open window keeps its size and tells the host so.
    script().moveTo(kOptions).press().chooseMenuEntry({kSize200Entry}).release();
    idle();
    EXPECT_TRUE(menu->isCheckEntry(kSize200Entry));
    EXPECT_FALSE(menu->isCheckEntry(kSize100Entry));
    EXPECT_EQ(editor->getWindowScale(), 1);
    EXPECT_EQ(hostRect(*host), std::make_pair(511, 337));
    EXPECT_EQ(host->sizeWindowCalls, (std::vector<std::pair<VstInt32, VstInt32>>{{1022, 674}}));

    host->dispatch(effEditClose);
    EXPECT_EQ(hostRect(*host), std::make_pair(1022, 674));
    openEditor();
    EXPECT_EQ(editor->getWindowScale(), 2);
    EXPECT_EQ(frame()->getBuffer().getWidth(), 1022);
    EXPECT_EQ(frame()->getBuffer().getHeight(), 674);
    EXPECT_TRUE(editor->getOptionsMenu()->isCheckEntry(kSize200Entry));

    recreate();
    EXPECT_NE(readText(settingsFile()).find("\"EditorScale\"=dword:000000c8"), std::string::npos);
    EXPECT_EQ(hostRect(*host), std::make_pair(1022, 674));
}

TEST_F(EditorScaleTest, AHostThatResizesItsWindowGetsTheNewSizeAtOnce)
{
    host->resizesWindow = true;
    openEditor();
    script().moveTo(kOptions).press().chooseMenuEntry({kSize200Entry}).release();
    idle();
    EXPECT_EQ(editor->getWindowScale(), 2);
    EXPECT_NE(editor->getFader(kInputGain), nullptr);
    EXPECT_EQ(frame()->getBuffer().getWidth(), 1022);
    EXPECT_EQ(hostRect(*host), std::make_pair(1022, 674));
    // The window was built anew at the new size; its menu is at twice the old place now.
    script().moveTo(doubled(kOptions)).press().chooseMenuEntry({kSize100Entry}).release();
    idle();
    EXPECT_EQ(editor->getWindowScale(), 1);
    EXPECT_EQ(host->sizeWindowCalls, (std::vector<std::pair<VstInt32, VstInt32>>{{1022, 674}, {511, 337}}));
}

TEST_F(EditorScaleTest, OnFirstUseTheScreenDecidesAndGdkScaleTwoMeans200)
{
    setenv("GDK_SCALE", "2", 1);
    recreate();
    EXPECT_EQ(hostRect(*host), std::make_pair(1022, 674));
    unsetenv("GDK_SCALE");
    recreate(); // the size found on first use became the setting
    EXPECT_EQ(hostRect(*host), std::make_pair(1022, 674));
}

TEST_F(EditorScaleTest, At200PercentTheWindowIsDrawnFromThePicturesAtTwiceTheSizeAndControlsBehaveTheSame)
{
    editor->getSettings().editorScale = 200;
    openEditor();
    idle();
    CBitmap background(CMerlowLimiterEditor::kStereoBackgroundId);
    const CPixelBuffer& crisp = background.pixelsFor(2);
    ASSERT_TRUE(background.hasOwnPicture(2));
    for (const CPoint& p : {CPoint(250, 40), CPoint(300, 70), CPoint(100, 325), CPoint(505, 330)})
        for (const CPoint& d : {doubled(p), CPoint(2 * p.h + 1, 2 * p.v + 1)})
            EXPECT_EQ(frame()->getBuffer().getPixel(d.h, d.v), crisp.getPixel(d.h, d.v)) << d.h << "," << d.v;

    // A click on Safe Mode at window pixels twice its layout position turns it off.
    ASSERT_FLOAT_EQ(host->getParameter(kSafeMode), 1.0f);
    script().click(doubled(centre(editor->getButton(1)->getViewSize())));
    // A drag of the Input Gain knob by 148 window pixels is 74 layout pixels: half the travel.
    const CPoint grab = doubled(centre(editor->getFader(kInputGain)->knobRect()));
    script().drag(grab, CPoint(grab.h, grab.v - 148));
    // The wheel over Release.
    script().moveTo(doubled(centre(editor->getFader(kRelease)->getViewSize()))).wheel(1.f);
    idle();
    EXPECT_FLOAT_EQ(host->getParameter(kSafeMode), 0.0f);
    EXPECT_NEAR(host->getParameter(kInputGain), 1.0f, 1e-6f);
    EXPECT_NEAR(host->getParameter(kRelease), 0.01f, 1e-6f);
    // The knob is drawn where the value puts it, from the knob's own picture at twice the size.
    const CRect knob = editor->getFader(kInputGain)->knobRect();
    CBitmap knobBitmap(CMerlowLimiterEditor::kKnobId);
    const CPoint inside(knob.left + 13, knob.top + 19);
    EXPECT_EQ(frame()->getBuffer().getPixel(2 * inside.h, 2 * inside.v) | 0xFF000000u,
              knobBitmap.pixelsFor(2).getPixel(26, 38) | 0xFF000000u);
}

TEST_F(EditorScaleTest, APictureCanBeTakenAtEitherSizeWhateverTheSetting)
{
    processBlock(0.9f);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "merlow-editor-scale.png";
    for (const auto& [percent, width] : {std::pair{200, 1022}, std::pair{100, 511}, std::pair{0, 511}})
    {
        std::filesystem::remove(path);
        ASSERT_EQ(host->dispatch(effVendorSpecific, kMerlowVendorIndex, kMerlowScreenshot,
                                 const_cast<char*>(path.string().c_str()), float(percent)),
                  1);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CBitmap picture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EXPECT_EQ(picture.getWidth(), width) << percent;
        EXPECT_FALSE(editor->isOpen());
    }
    std::filesystem::remove(path);
    EXPECT_EQ(editor->getSettings().editorScale, 0) << "a picture is no first use";
}
