// The limiter's editor opened for the editor benchmarks as a host would open it: a started plug-in, its
// window either headless (the frame in memory only) or a child of a real parent window on the X server named
// by DISPLAY (Xvfb in the benchmark run), so that a redraw includes the transfer of the frame to the server.
// Settings and presets go to a temporary folder. User-interface thread only.
#pragma once

#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"

#include <string>

enum class EWindow
{
    headless,
    x11
};

class COpenEditor
{
  public:
    explicit COpenEditor(EWindow where);
    ~COpenEditor();
    COpenEditor(const COpenEditor&) = delete;
    COpenEditor& operator=(const COpenEditor&) = delete;

    // Empty when the editor is open as asked; otherwise why not (no X server, window refused).
    const std::string& failure() const { return error; }

    // Returns once the X server has carried out every request sent so far (nothing when headless).
    void waitForServer();
    // Renders one host block of music-like audio through the plug-in, which feeds the meters.
    void processBlock();

    CMerlowLimiter* plugin = nullptr;
    AEffect* effect = nullptr;
    CMerlowLimiterEditor* editor = nullptr;

  private:
    std::string error;
    void* display = nullptr; // the host's connection, which owns the parent window
    unsigned long parent = 0;
    long sample = 0;
};

// CPU time of the given process (user + system, in seconds) from /proc, in clock ticks; 0 if unreadable.
// The benchmarks read the X server's this way when MERLOW_BENCH_XSERVER_PID names it.
double processCpuSeconds(long pid);
