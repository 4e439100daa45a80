// Audio files through libsndfile: the input read in blocks of interleaved float frames, the output written
// in the same way under a temporary name and committed only when complete. WAV (RF64 where it may pass
// 4 GiB), AIFF and FLAC, mono or stereo, with their tags and broadcast data; every failure is a CRenderError
// (kExitFile, or kExitUsage for a format that cannot be chosen). Each object is used on one thread.
#pragma once

#include "host/AtomicFile.h"
#include "host/AudioMetadata.h"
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
    // The length the file announces (its header's, where libsndfile trims a cut file to what is there).
    int64_t frames() const { return declared; }
    int format() const { return info.format; }
    const std::string& path() const { return filePath; }
    const AudioMetadata& metadata() const { return tags; }
    // "WAV 24-bit" and the like.
    std::string describe() const;

    // Reads up to count frames into interleaved; returns the number read, 0 at the end.
    int64_t read(float* interleaved, int64_t count);
    // Starts reading from the first frame again.
    void rewind();
    // Once read to the end: the file held fewer frames than it announces.
    bool truncated() const { return ended && framesRead < declared; }
    int64_t framesPresent() const { return framesRead; }
    // What the decoder said where it stopped early; empty when the file simply ended.
    const std::string& truncationCause() const { return decoderError; }

  private:
    std::string filePath;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    AudioMetadata tags;
    int64_t declared = 0;
    int64_t framesRead = 0;
    bool ended = false;
    std::string decoderError;
};

class CAudioWriter
{
  public:
    // The container follows the extension of path; the sample format follows inputFormat unless chosen.
    // expectedFrames (negative: not known) decides whether a WAV file is written as RF64.
    CAudioWriter(const std::string& path, int channels, int sampleRate, int inputFormat, SampleFormat chosen,
                 int64_t expectedFrames);
    ~CAudioWriter();
    CAudioWriter(const CAudioWriter&) = delete;
    CAudioWriter& operator=(const CAudioWriter&) = delete;

    std::string describe() const;
    int format() const { return info.format; }
    const std::string& path() const { return filePath; }
    // Integer samples end at full scale; float samples can go beyond it.
    bool clipsAtFullScale() const;
    // A remark for the user when the input's sample format could not be kept; empty otherwise.
    const std::string& note() const { return formatNote; }

    // Tags and broadcast data for the file; only before the first write (see writeMetadata).
    void setMetadata(const AudioMetadata& metadata, int64_t delayFrames);
    void write(const float* interleaved, int64_t count);
    // Completes the file under its temporary name; commit() then gives it its real name.
    void finish();
    void commit();
    // After finish(): what of the metadata the file's type could not hold, for a remark; empty when all.
    const std::vector<std::string>& lostMetadata() const { return lost; }

  private:
    std::string filePath;
    std::unique_ptr<CAtomicFile> target;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    std::string formatNote;
    AudioMetadata given;
    std::vector<std::string> lost;
    uint64_t bytesWritten = 0;
    uint64_t mostBytes = UINT64_MAX;
};

// Whether a WAV output of that many frames (negative: not known) is written as RF64 rather than as a plain
// WAV file, whose 32-bit sizes end at 4 GiB. libsndfile writes it as plain WAV after all when it stays small.
bool needsRf64(int64_t expectedFrames, int channels, int subformat);

// The container type an output path asks for (SF_FORMAT_WAV, _AIFF or _FLAC); throws for other names.
int containerForPath(const std::string& path);

// Refuses an output that is the input under the same or another name.
void checkOutputIsNotInput(const std::string& input, const std::string& output);

std::string describeFormat(int format);
// "WAV", "RF64", "AIFF" or "FLAC".
std::string containerName(int format);

} // namespace merlow::render
