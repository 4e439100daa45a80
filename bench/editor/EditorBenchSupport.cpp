/*
 * Plays the host for a limiter plug-in: it opens the effect, sets rate and block size, switches it
 * on and then opens the editor, headless or inside a parent window it made on the X server. The
 * environment is redirected before the plug-in is created, so that folders looked up from then on
 * are the temporary ones. A failed step sets the error text and returns early; without an X server
 * the plug-in pointers stay null, which the destructor and waitForServer check. processBlock needs
 * a created effect.
 */
#include "EditorBenchSupport.h"

#include "gui/CFrame.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
constexpr int kBlock = 512;
// Xvfb now and then drops a connection it has just accepted when connections come quickly one after
// another; a benchmark retries instead of failing one repetition (which ends the whole run).
constexpr int kOpenAttempts = 5;

// Answers the version question with 2400, for VST 2.4, and any other opcode with 0.
VstIntPtr VSTCALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

Display* openDisplay()
{
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt)
        if (Display* d = XOpenDisplay(nullptr))
            return d;
    return nullptr;
}

void useTemporaryFolders()
{
    // A static initialiser runs once per process, so all editors opened in one run share the same
    // folder.
    static const bool done = []
    {
        std::string folder = (std::filesystem::temp_directory_path() / "merlow-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so folder holds the real name afterwards.
        if (!mkdtemp(folder.data()))
            return false;
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        return true;
    }();
    (void)done;
}
} // namespace

COpenEditor::COpenEditor(EWindow where)
{
    useTemporaryFolders();
    if (where == EWindow::x11)
    {
        Display* d = std::getenv("DISPLAY") ? openDisplay() : nullptr;
        if (!d)
        {
            error = "no X server (run under Xvfb: bench/editor/run-x11.sh)";
            return;
        }
        display = d;
        parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 600, 400, 0, 0, 0);
        XMapWindow(d, parent);
        // The editor draws over a connection of its own, so the server must have created the
        // parent before its id is handed over.
        XSync(d, False);
    }
    plugin = new CMerlowLimiter(&hostCallback);
    effect = plugin->getAeffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.f);
    effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.f);
    editor = static_cast<CMerlowLimiterEditor*>(plugin->getEditor());
    void* window = where == EWindow::x11 ? reinterpret_cast<void*>(parent) : nullptr;
    CFrame* frame = nullptr;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt)
    {
        effect->dispatcher(effect, effEditOpen, 0, 0, window, 0.f);
        frame = editor->getFrame();
        // Headless accepts the first attempt; on X11 a frame that exists only in memory counts as
        // a failure and is closed before the next try.
        if (where != EWindow::x11 || (frame && frame->isWindowOpen() && !frame->isHeadless()))
            break;
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.f); // the window's connection was refused
        frame = nullptr;
    }
    if (!frame)
    {
        error = "the editor window did not open on the X server";
        return;
    }
    // The first picture and the map requests, before anything is timed.
    for (int i = 0; i < 3; ++i)
    {
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.f);
        waitForServer();
    }
}

COpenEditor::~COpenEditor()
{
    if (effect)
    {
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.f);
    }
    if (display)
    {
        auto* d = static_cast<Display*>(display);
        XDestroyWindow(d, parent);
        XCloseDisplay(d);
    }
}

void COpenEditor::waitForServer()
{
    // A sync covers one connection only, so the frame's and the host's are waited for separately.
    if (CFrame* frame = editor ? editor->getFrame() : nullptr)
        frame->getPlatformWindow()->sync();
    if (display)
        XSync(static_cast<Display*>(display), False);
}

void COpenEditor::processBlock()
{
    static std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    // sample runs on across calls, so the waves continue without a jump between blocks. The swell
    // moves between 0.2 and 1.8, which keeps the left channel within 1.44 and the right within
    // 0.9.
    for (int i = 0; i < kBlock; ++i, ++sample)
    {
        const double t = double(sample) / 48000.0;
        const double swell = 1.0 + 0.8 * std::sin(2.0 * M_PI * 0.7 * t);
        left[size_t(i)] =
            float(swell * (0.5 * std::sin(2.0 * M_PI * 110.0 * t) + 0.3 * std::sin(2.0 * M_PI * 1375.0 * t)));
        right[size_t(i)] = float(swell * 0.5 * std::sin(2.0 * M_PI * 110.0 * t + 1.0));
    }
    float* in[] = {left.data(), right.data()};
    float* out[] = {outLeft.data(), outRight.data()};
    effect->processReplacing(effect, in, out, kBlock);
}

double processCpuSeconds(long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f)
        return 0.0;
    // Fields 14 and 15 are user and system time; the name in field 2 is in parentheses and may hold spaces.
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The last parenthesis is searched for because the name may contain one itself.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    unsigned long user = 0, system = 0;
    // close + 2 is field 3; eleven skipped fields lead to field 14. Skipped fields are not counted
    // in the result, hence 2.
    if (!close ||
        std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0.0;
    // With 100 ticks a second, 250 ticks give 2.5 seconds.
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}
