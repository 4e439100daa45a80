// Audio files through libsndfile: the input read in blocks of interleaved float frames, the output written
// in the same way under a temporary name and committed only when complete. WAV, AIFF and FLAC, mono or
// stereo; every failure is a CRenderError (kExitFile, or kExitUsage for a format that cannot be chosen).
#pragma once

#include "host/AtomicFile.h"
#include "host/CommandLine.h"

#include <cstdint>
#include <memory>
#include <sndfile.h>
#include <string>

namespace merlow::render
{

class CAudioReader
{
  public:
    explicit CAudioReader(const std::string& path);
    ~CAudioReader();
    CAudioReader(const CAudioReader&) = delete;
    CAudioReader& operator=(const CAudioReader&) = delete;

    int channels() const { return info.channels; }
    int sampleRate() const { return info.samplerate; }
    int64_t frames() const { return info.frames; }
    int format() const { return info.format; }
    // "WAV 24-bit" and the like.
    std::string describe() const;

    // Reads up to count frames into interleaved; returns the number read, 0 at the end.
    int64_t read(float* interleaved, int64_t count);

  private:
    std::string path;
    SF_INFO info{};
    SNDFILE* file = nullptr;
};

class CAudioWriter
{
  public:
    // The container follows the extension of path; the sample format follows inputFormat unless chosen.
    CAudioWriter(const std::string& path, int channels, int sampleRate, int inputFormat, SampleFormat chosen);
    ~CAudioWriter();
    CAudioWriter(const CAudioWriter&) = delete;
    CAudioWriter& operator=(const CAudioWriter&) = delete;

    std::string describe() const;
    // Integer samples end at full scale; float samples can go beyond it.
    bool clipsAtFullScale() const;
    // A remark for the user when the input's sample format could not be kept; empty otherwise.
    const std::string& note() const { return formatNote; }

    void write(const float* interleaved, int64_t count);
    // Completes the file under its temporary name; commit() then gives it its real name.
    void finish();
    void commit();

  private:
    std::string path;
    std::unique_ptr<CAtomicFile> target;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    std::string formatNote;
};

// The container type an output path asks for (SF_FORMAT_WAV, _AIFF or _FLAC); throws for other names.
int containerForPath(const std::string& path);

// Refuses an output that is the input under the same or another name.
void checkOutputIsNotInput(const std::string& input, const std::string& output);

std::string describeFormat(int format);

} // namespace merlow::render
