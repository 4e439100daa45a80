// merlow-demo-signal OUT.wav [seconds]: writes the demo signal as a stereo 48 kHz float WAV file.
#include "host/AudioFiles.h"
#include "host/DemoSignal.h"
#include "host/ParameterSearch.h"
#include "host/RenderError.h"

#include <cstdio>

using namespace merlow::render;

int main(int argc, char** argv)
{
    // argc is tested first, so argv[1] is read only when it exists. Help and a wrong argument
    // count share this branch and print the same usage text; only the exit code tells them apart.
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help")
    {
        std::fprintf(stderr,
                     "usage: merlow-demo-signal OUT.wav [seconds]   (default 20 seconds, at most 600)\n");
        return argc < 2 || argc > 3 ? kExitUsage : kExitOk;
    }
    double seconds = 20.0;
    // Without a second argument the default stands, since nothing after a false argc == 3 is
    // evaluated.
    if (argc == 3 && (!parseNumber(argv[2], seconds, true) || seconds <= 0.0 || seconds > 600.0))
    {
        std::fprintf(stderr, "merlow-demo-signal: seconds is a number above 0 and at most 600, not '%s'\n",
                     argv[2]);
        return kExitUsage;
    }
    try
    {
        const std::vector<float> frames = makeDemoSignal(seconds);
        // The vector counts samples, two per frame, so the writer gets half its size: 20 seconds
        // are 1,920,000 floats but 960,000 frames.
        CAudioWriter writer(argv[1], 2, kDemoSampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                            SampleFormat::float32, static_cast<int64_t>(frames.size() / 2));
        writer.write(frames.data(), static_cast<int64_t>(frames.size() / 2));
        writer.finish();
        writer.commit();
        return kExitOk;
    }
    catch (const CRenderError& error)
    {
        std::fprintf(stderr, "merlow-demo-signal: %s\n", error.what());
        return error.code();
    }
}
