/*
 * Runs the limiter and its editor inside the test program, with a recording host in place of a
 * real one. SetUp redirects the user folders before the plug-in exists, and createPlugin then
 * starts it and clears what the host recorded meanwhile. Tests queue mouse and key events through
 * script(), and these take effect in idle(), after which the host's records and the controls can
 * be checked. TearDown closes an open window before it releases the host.
 */
#include "EditorTestSupport.h"

#include "gui/CFrame.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "platform/Clock.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Shared by the whole program, as the tick source is a plain function without an object. Time
// stands still until a test moves it.
uint32_t fakeNow = 1000;

uint32_t fakeTickSource()
{
    return fakeNow;
}
} // namespace

void isolateUserFolders()
{
    static const bool done = []
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "merlow-editor-XXXXXX").string();
        const char* folder = mkdtemp(pattern.data());
        if (folder)
        {
            setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
        }
        // The editor's first size comes from the screen; the suites expect CI's 96-dpi server's 100 %.
        unsetenv("GDK_SCALE");
        return folder != nullptr;
    }();
    // The outcome is kept, so if the folder could not be made, every later call fails here too.
    ASSERT_TRUE(done);
}

CFakeTick::CFakeTick()
{
    fakeNow = 1000;
    platform::setTickSource(&fakeTickSource);
}

CFakeTick::~CFakeTick()
{
    platform::setTickSource(nullptr);
}

void CFakeTick::set(uint32_t ms)
{
    fakeNow = ms;
}

void CFakeTick::advance(uint32_t ms)
{
    fakeNow += ms;
}

uint32_t CFakeTick::now()
{
    return fakeNow;
}

AEffect* limiterEntry(audioMasterCallback audioMaster)
{
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // Only the AEffect leaves this function; the host ends the instance through effClose.
    return (new CMerlowLimiter(audioMaster))->getAeffect();
}

std::filesystem::path settingsFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return std::filesystem::path(config ? config : "") / "Vela Plugins" / "Limiter (Native).conf";
}

void EditorTest::SetUp()
{
    isolateUserFolders();
    createPlugin();
}

void EditorTest::createPlugin()
{
    host = std::make_unique<CTestHost>(&limiterEntry);
    ASSERT_NE(host->effect(), nullptr);
    host->start(48000.0f, 512);
    host->automated.clear(); // the defaults set by effOpen
    host->editCalls.clear();
    plugin = static_cast<CMerlowLimiter*>(host->effect()->object);
    editor = static_cast<CMerlowLimiterEditor*>(plugin->getEditor());
    ASSERT_NE(editor, nullptr);
}

void EditorTest::TearDown()
{
    // The editor is null when a test has already released the host itself.
    if (editor && editor->isOpen())
        host->dispatch(effEditClose);
    host.reset();
}

void EditorTest::openEditor(int channels)
{
    // Set before the open, so that the window is built in the requested layout.
    editor->setChannelLayout(channels);
    ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, nullptr), 1);
    ASSERT_NE(frame(), nullptr);
    ASSERT_TRUE(frame()->isHeadless());
}

void EditorTest::idle()
{
    host->dispatch(effEditIdle);
}

CInputScript& EditorTest::script()
{
    // The script belongs to the current window, so fetch it again after a reopen.
    return window().getScript();
}

CHeadlessWindow& EditorTest::window()
{
    return *static_cast<CHeadlessWindow*>(frame()->getPlatformWindow());
}

CFrame* EditorTest::frame()
{
    return editor->getFrame();
}

bool EditorTest::onFrame(const CView* view)
{
    return frame()->isChild(view);
}

void EditorTest::processBlock(float peak, int frames)
{
    const size_t channels = size_t(host->effect()->numInputs);
    std::vector<std::vector<float>> in(channels, std::vector<float>(size_t(frames), 0.0f));
    for (auto& channel : in)
        for (int i = 0; i < frames; ++i)
            channel[size_t(i)] = peak * float(std::sin(0.05 * i));
    std::vector<std::vector<float>> out(channels, std::vector<float>(size_t(frames), 0.0f));
    host->process(in, out);
}

int EditorTest::automatedCount(VstInt32 index) const
{
    int count = 0;
    for (const auto& entry : host->automated)
        count += entry.first == index;
    return count;
}
