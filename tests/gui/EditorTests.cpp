// The editor base: rectangle, headless open and close, rendering to PNG.
#include "GuiTestSupport.h"

#include "gui/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Editor, HeadlessOpenRendersThePngOfTheWholeWindow)
{
    CRecordingEditor editor;
    ERect* r = nullptr;
    ASSERT_TRUE(editor.getRect(&r));
    EXPECT_EQ(r->right - r->left, 511);
    EXPECT_EQ(r->bottom - r->top, 337);
    EXPECT_FALSE(editor.renderToPng("/tmp/never.png")); // no frame yet

    ASSERT_TRUE(editor.open(nullptr));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_TRUE(editor.getFrame()->isHeadless());
    CBitmap* back = makeBitmap(511, 337, CColor{90, 100, 110, 255});
    editor.getFrame()->setBackground(back);
    back->forget();
    CBitmap* meter = makeBitmap(11, 206, kGreenCColor);
    auto* view = new CView(CRect(464, 110, 475, 316));
    view->setBackground(meter);
    meter->forget();
    editor.getFrame()->addView(view);

    const std::string path = ::testing::TempDir() + "merlow-gui-editor.png";
    ASSERT_TRUE(editor.renderToPng(path.c_str()));
    const std::vector<unsigned char> bytes = readFile(path);
    CBitmap shot(bytes.data(), bytes.size());
    ASSERT_TRUE(shot.isLoaded());
    EXPECT_EQ(shot.getWidth(), 511);
    EXPECT_EQ(shot.getHeight(), 337);
    EXPECT_EQ(shot.getPixels().getColor(0, 0), (CColor{90, 100, 110, 255}));
    EXPECT_EQ(shot.getPixels().getColor(470, 200), kGreenCColor);
    std::remove(path.c_str());

    EXPECT_FALSE(editor.renderToPng("/nonexistent-folder/shot.png"));
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);
    editor.idle(); // harmless while closed
    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onWheel(1.f));

    // And it opens again.
    ASSERT_TRUE(editor.open(nullptr));
    EXPECT_NE(editor.getFrame(), nullptr);
}

} // namespace
