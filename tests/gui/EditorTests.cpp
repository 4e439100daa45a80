// The editor base: rectangle, headless open and close, rendering to PNG.
#include "GuiTestSupport.h"

#include "gui/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{

// Checks an editor opened with a null parent and the file selector. The editor test reads the
// rectangle before opening, fills the frame with bitmaps, writes it to a temporary PNG, decodes
// that file and samples pixels, then closes and opens again. The selector test installs a scripted
// backend, sends requests through the selector and compares the recorded text and the returned
// path. That backend is set through a free function and not on the selector, so the test has to
// put the previous one back before its local object goes.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Editor, HeadlessOpenRendersThePngOfTheWholeWindow)
{
    CRecordingEditor editor;
    // The rectangle is asked for before open, which works because the editor's constructor already
    // fills in its right and bottom edges.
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
    // The frame holds its own reference after setBackground, so the test gives up the one it got
    // from new; without this the bitmap would leak.
    back->forget();
    CBitmap* meter = makeBitmap(11, 206, kGreenCColor);
    // The rectangle matches the bitmap: 475 - 464 = 11 wide and 316 - 110 = 206 high. The pixel
    // (470, 200) sampled below lies inside it, while (0, 0) shows the background alone.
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

    // A frame exists now, so this false comes from the file that cannot be written, not from the
    // missing frame as in the first call.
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

#include "gui/CFileSelector.h"
#include "platform/FileDialogs.h"

namespace
{

// Answers dialogs from a script and records what was asked.
struct CScriptedDialogs : platform::IFileDialogBackend
{
    bool chooseSaveFile(const char* title, const char* folder, const platform::FileType& type,
                        std::string& result) override
    {
        asked = std::string("save|") + title + "|" + folder + "|" + type.name + "|" + type.extension + "|" +
                type.mimeType + "|" + type.mimeType2;
        return answer(result);
    }
    bool chooseOpenFile(const char* title, const char* folder, const platform::FileType& type,
                        std::string& result) override
    {
        asked = std::string("open|") + title + "|" + folder + "|" + type.extension;
        return answer(result);
    }
    bool chooseFolder(const char* title, const char* folder, std::string& result) override
    {
        asked = std::string("folder|") + title + "|" + folder;
        return answer(result);
    }
    // An empty reply plays the user cancelling: the result is false and the caller's string stays
    // as it was.
    bool answer(std::string& result)
    {
        if (reply.empty())
            return false;
        result = reply;
        return true;
    }
    std::string asked;
    std::string reply;
};

TEST(FileSelector, PassesTheRequestOnAndReturnsTheAnswer)
{
    CScriptedDialogs dialogs;
    platform::IFileDialogBackend* previous = platform::setFileDialogBackend(&dialogs);
    CFileSelector selector;
    const std::vector<CFileExtension> types{
        {"Vela Preset File", "WAVE", "vpt", "vpt", "audio/vpt", "audio/vela-preset"}};

    std::string path = "unchanged";
    EXPECT_FALSE(
        selector.run(CFileSelector::kFileSave, "Save Preset...", "/presets", types, path)); // cancelled
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(dialogs.asked, "save|Save Preset...|/presets|Vela Preset File|vpt|audio/vpt|audio/vela-preset");

    dialogs.reply = "/presets/Warm.vpt";
    EXPECT_TRUE(selector.run(CFileSelector::kFileSave, "Save Preset...", "/presets", types, path));
    EXPECT_EQ(path, "/presets/Warm.vpt");
    // The null folder has to reach the backend as an empty string, since the backend joins it to a
    // std::string and a null pointer there is undefined. The record therefore has nothing between
    // its second and third bar.
    EXPECT_TRUE(selector.run(CFileSelector::kFileLoad, "Open", nullptr, types, path));
    EXPECT_EQ(dialogs.asked, "open|Open||vpt");
    dialogs.reply = "/new/folder";
    EXPECT_TRUE(
        selector.run(CFileSelector::kDirectorySelect, "Choose new presets folder", "/presets", {}, path));
    EXPECT_EQ(dialogs.asked, "folder|Choose new presets folder|/presets");

    // A caller's buffer too small for the answer gets nothing.
    char small[8] = "x";
    // The answer "/new/folder" needs 11 characters and a terminator, 12 bytes, so 8 are too few
    // and 64 are plenty.
    EXPECT_FALSE(selector.run(CFileSelector::kDirectorySelect, "t", "", {}, small, sizeof(small)));
    EXPECT_STREQ(small, "x");
    char large[64];
    EXPECT_TRUE(selector.run(CFileSelector::kDirectorySelect, "t", "", {}, large, sizeof(large)));
    EXPECT_STREQ(large, "/new/folder");
    platform::setFileDialogBackend(previous);
}

} // namespace
