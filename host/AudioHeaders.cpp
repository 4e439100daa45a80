/*
 * Finds a file's announced length by walking its chunk list from the 12-byte form header on.
 * declaredFrameCount picks the walk by the form's type: riffFrames divides the data chunk's size
 * by the frame size from the fmt chunk, aiffFrames takes the count straight from the COMM chunk.
 * Both read the FILE strictly forwards, so each chunk must be consumed to its padded end before
 * the next header is read.
 */
#include "host/AudioHeaders.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sndfile.h>

namespace merlow::render
{

namespace
{

// A header with more chunks before its audio than this is not one we read.
constexpr int kMostChunks = 512;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A partial read counts as failure, so no field is decoded from a half-filled buffer.
bool readBytes(FILE* file, unsigned char* into, size_t count)
{
    return std::fread(into, 1, count, file) == count;
}

// Starts at the last byte, the most significant one: 10 27 00 00 gives 0x2710, 10000.
uint64_t littleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

uint64_t bigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// fseeko can move beyond the end of a regular file without an error, so a chunk that was cut short
// is noticed by the next readBytes, not here.
bool skip(FILE* file, uint64_t bytes)
{
    return bytes <= static_cast<uint64_t>(INT64_MAX) &&
           ::fseeko(file, static_cast<off_t>(bytes), SEEK_CUR) == 0;
}

bool isPlainSampleEncoding(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

// Expects the file just after the form header, and fmt (and ds64, where needed) ahead of data. A
// 288000-byte data chunk with 6-byte frames gives 48000.
std::optional<int64_t> riffFrames(FILE* file, bool rf64)
{
    uint64_t dataSize64 = 0;
    uint64_t blockAlign = 0;
    unsigned char header[8];
    for (int chunk = 0; chunk < kMostChunks && readBytes(file, header, sizeof header); ++chunk)
    {
        const uint64_t size = littleEndian(header + 4, 4);
        // The lower bound on size keeps the subtraction below from wrapping. Chunks are padded to
        // an even length: with size 27, 24 bytes are read and 3 + 1 skipped.
        if (std::memcmp(header, "ds64", 4) == 0 && size >= 24)
        {
            unsigned char ds64[24];
            if (!readBytes(file, ds64, sizeof ds64) || !skip(file, size - sizeof ds64 + (size & 1)))
                return std::nullopt;
            dataSize64 = littleEndian(ds64 + 8, 8);
            continue;
        }
        if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16)
        {
            unsigned char fmt[16];
            if (!readBytes(file, fmt, sizeof fmt) || !skip(file, size - sizeof fmt + (size & 1)))
                return std::nullopt;
            blockAlign = littleEndian(fmt + 12, 2);
            continue;
        }
        if (std::memcmp(header, "data", 4) == 0)
        {
            // RF64 marks a size that is held in ds64 with 0xFFFFFFFF; a smaller value is used as
            // it stands.
            const uint64_t bytes = rf64 && size == 0xFFFFFFFFu ? dataSize64 : size;
            // A blockAlign of 0 also means that data came before any fmt chunk.
            if (blockAlign == 0 || bytes == 0 || (!rf64 && bytes == 0xFFFFFFFFu))
                return std::nullopt;
            return static_cast<int64_t>(bytes / blockAlign);
        }
        if (!skip(file, size + (size & 1)))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int64_t> aiffFrames(FILE* file)
{
    unsigned char header[8];
    for (int chunk = 0; chunk < kMostChunks && readBytes(file, header, sizeof header); ++chunk)
    {
        const uint64_t size = bigEndian(header + 4, 4);
        // The frame count follows the two-byte channel count, so the audio chunk need not be
        // reached.
        if (std::memcmp(header, "COMM", 4) == 0 && size >= 6)
        {
            unsigned char comm[6];
            if (!readBytes(file, comm, sizeof comm))
                return std::nullopt;
            return static_cast<int64_t>(bigEndian(comm + 2, 4));
        }
        if (!skip(file, size + (size & 1)))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<int64_t> declaredFrameCount(const std::string& path, int format)
{
    File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    unsigned char form[12];
    if (!file || !readBytes(file.get(), form, sizeof form))
        return std::nullopt;
    const bool riff = std::memcmp(form, "RIFF", 4) == 0 && std::memcmp(form + 8, "WAVE", 4) == 0;
    const bool rf64 = (std::memcmp(form, "RF64", 4) == 0 || std::memcmp(form, "BW64", 4) == 0) &&
                      std::memcmp(form + 8, "WAVE", 4) == 0;
    if (riff || rf64)
        return isPlainSampleEncoding(format) ? riffFrames(file.get(), rf64) : std::nullopt;
    if (std::memcmp(form, "FORM", 4) == 0 &&
        (std::memcmp(form + 8, "AIFF", 4) == 0 || std::memcmp(form + 8, "AIFC", 4) == 0))
        return aiffFrames(file.get());
    return std::nullopt;
}

} // namespace merlow::render
