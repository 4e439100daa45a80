// The one way a failure leaves the render: an exception carrying the exit code and a single line for the
// user. It is thrown on the host's side only; nothing of ours runs inside a plug-in call that could throw
// across it.
#pragma once

#include <stdexcept>
#include <string>

namespace merlow::render
{

// Exit codes of merlow-render; --help lists them.
enum ExitCode : int
{
    kExitOk = 0,
    kExitUsage = 1,        // command line, unknown parameter, value outside its range
    kExitFile = 2,         // audio, preset or state file cannot be read or written
    kExitPlugin = 3,       // library missing, not a VST 2.4 plug-in, or it refused a request
    kExitScreenshot = 4,   // the editor could not be rendered; the audio output was still written
    kExitTruncated = 5,    // an input held fewer frames than its header says; what it held was rendered
    kExitTargetMissed = 6, // the loudness target was out of reach; the nearest output was written
    kExitInterrupted = 130,
};

class CRenderError : public std::runtime_error
{
  public:
    CRenderError(int aExitCode, const std::string& message) : std::runtime_error(message), exitCode(aExitCode)
    {
    }
    int code() const { return exitCode; }

  private:
    int exitCode;
};

} // namespace merlow::render
