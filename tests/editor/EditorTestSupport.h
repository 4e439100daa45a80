// The limiter with its editor linked into the test program, opened headless, with a fake millisecond tick
// and the per-user settings and presets kept in a temporary folder.
#pragma once

#include "CTestHost.h"
#include "gui/headless/CHeadlessWindow.h"
#include "gui/GuiTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class CFrame;
class CMerlowLimiter;
class CMerlowLimiterEditor;
class CView;

// Points the settings store and the presets folder at a temporary folder, once per test program.
void isolateUserFolders();
// The settings file of the limiter in that folder.
std::filesystem::path settingsFile();

// A tick the test moves by hand; installed as the platform tick source while alive.
class CFakeTick
{
  public:
    CFakeTick();
    ~CFakeTick();
    static void set(uint32_t ms);
    static void advance(uint32_t ms);
    static uint32_t now();
};

AEffect* limiterEntry(audioMasterCallback audioMaster);

class EditorTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the host and the plug-in, started (SetUp does this once).
    void createPlugin();

    // Opens the editor window headless (after setChannelLayout(channels) as the plug-in would).
    void openEditor(int channels = 2);
    // One host idle: deferred parameters, scripted input, redraws, meters.
    void idle();
    CInputScript& script();
    CHeadlessWindow& window();
    CFrame* frame();
    bool onFrame(const CView* view);
    // Processes one block of a sine at the given peak through the plug-in.
    void processBlock(float peak = 0.5f, int frames = 512);
    int automatedCount(VstInt32 index) const;

    CFakeTick tick;
    std::unique_ptr<CTestHost> host;
    CMerlowLimiter* plugin = nullptr;
    CMerlowLimiterEditor* editor = nullptr;
};

// Centre of a rectangle.
inline CPoint centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
