// Helpers for testing merlow-render from the outside: a scratch folder, small audio files, and running
// the program as a user would, with its exit code and both output streams captured.
#pragma once

#include <sndfile.h>
#include <string>
#include <vector>

namespace merlow::test
{

// A fresh folder under the system's temporary folder, removed with everything in it.
class CScratchFolder
{
  public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    std::string path(const std::string& name) const { return folder + "/" + name; }
    // Names of the entries in the folder, hidden ones included, sorted.
    std::vector<std::string> entries() const;

  private:
    std::string folder;
};

struct AudioData
{
    int channels = 0;
    int sampleRate = 0;
    int format = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float at(size_t frame, int channel) const
    {
        return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    }
};

void writeAudio(const std::string& path, const AudioData& audio);
AudioData readAudio(const std::string& path);

// The demo mix of merlow-demo-signal (hot, music-like stereo at 48 kHz, peaks at +6 dBFS), scaled by gain,
// to be written as format.
AudioData demoMix(double seconds, float gain = 1.0f, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT);

// An impulse of the given height at one frame, silence elsewhere; every channel gets it.
AudioData impulse(int channels, size_t frames, size_t at, float height,
                  int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT);

struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments, waiting for it; extraEnvironment holds NAME=VALUE entries, which
// replace variables of the same name. workingFolder, when given, is the program's current folder.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment = {},
                     const std::string& workingFolder = "");

// merlow-render with the arguments.
RunResult runRender(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& extraEnvironment = {},
                    const std::string& workingFolder = "");

// A test-name suffix made of the description and the case number: letters and digits only.
std::string caseName(const std::string& description, size_t index);

std::string readTextFile(const std::string& path);
void writeTextFile(const std::string& path, const std::string& text);

} // namespace merlow::test
