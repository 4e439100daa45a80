/*
 * Reads WAV, AIFF and FLAC audio through libsndfile and writes the rendered result so that it
 * takes its final name only once complete. The reader refuses unsuitable input while it is
 * constructed, then hands out interleaved float frames until the end or the point where a damaged
 * file stops decoding. The writer settles container and sample format first, then lets libsndfile
 * write into the descriptor of a CAtomicFile. Its calls go in order: write() for the samples,
 * finish() to complete the headers and compare metadata, commit() to put the file in place. A
 * writer destroyed before commit() discards its temporary file.
 */
#include "host/AudioFiles.h"

#include "host/AudioHeaders.h"
#include "host/RenderError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace merlow::render
{

namespace
{

std::string named(const std::string& path)
{
    return "'" + path + "'";
}

// libsndfile opens many more types than these, so a successful sf_open alone does not make a file
// acceptable.
bool isAcceptedContainer(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
        return true;
    default:
        return false;
    }
}

// Zero stands for "follow the input": no libsndfile sample format has that value, and the
// CAudioWriter constructor tests for it.
int subformatFor(SampleFormat chosen)
{
    switch (chosen)
    {
    case SampleFormat::float32:
        return SF_FORMAT_FLOAT;
    case SampleFormat::pcm24:
        return SF_FORMAT_PCM_24;
    case SampleFormat::pcm16:
        return SF_FORMAT_PCM_16;
    case SampleFormat::followInput:
        break;
    }
    return 0;
}

bool isFormatValid(int format, int channels, int sampleRate)
{
    SF_INFO probe{};
    probe.format = format;
    probe.channels = channels;
    probe.samplerate = sampleRate;
    return sf_format_check(&probe) != 0;
}

// Masks the format itself, so a bare subformat and a full info.format both work. The default
// covers 32-bit integer and float; compressed encodings land there too and are counted larger than
// they are, which makes the size limits act early rather than late.
int bytesPerSample(int subformat)
{
    switch (subformat & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 4;
    }
}

// Sizes in plain WAV and AIFF headers are 32 bits; the headers, tags and cue list need some of it.
constexpr uint64_t kMostPlainDataBytes = 0xFFFFFFFFull - (1ull << 20);
// Room kept for the latency and metadata when deciding from the input's length.
constexpr uint64_t kPlainWavHeadroom = 64ull << 20;

} // namespace

// A negative length means unknown and gets RF64, since the file might grow past the limit. The
// limit here is 4226809855 bytes: stereo 24-bit takes 6 bytes a frame, so 704468309 frames still
// fit plain WAV and one more selects RF64. The operands are widened before multiplying, as a
// 32-bit product would wrap.
bool needsRf64(int64_t expectedFrames, int channels, int subformat)
{
    if (expectedFrames < 0)
        return true;
    const uint64_t bytes = static_cast<uint64_t>(expectedFrames) * static_cast<uint64_t>(channels) *
                           static_cast<uint64_t>(bytesPerSample(subformat));
    return bytes > kMostPlainDataBytes - kPlainWavHeadroom;
}

std::string containerName(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return "WAV";
    case SF_FORMAT_RF64:
        return "RF64";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    default:
        return "audio";
    }
}

std::string describeFormat(int format)
{
    const std::string text = containerName(format);
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return text + " 8-bit";
    case SF_FORMAT_PCM_16:
        return text + " 16-bit";
    case SF_FORMAT_PCM_24:
        return text + " 24-bit";
    case SF_FORMAT_PCM_32:
        return text + " 32-bit";
    case SF_FORMAT_FLOAT:
        return text + " float";
    case SF_FORMAT_DOUBLE:
        return text + " double";
    default:
        return text + " (encoded)";
    }
}

// Once constructed, declared is either -1 for an unknown length or at least info.frames; read()
// relies on it to tell a truncated file from other failures.
CAudioReader::CAudioReader(const std::string& path) : filePath(path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        throw CRenderError(kExitFile, "cannot read " + named(path) + ": " + std::strerror(errno));
    // Checked before anything opens the path, because opening a named pipe would block until a
    // writer appears.
    if (!S_ISREG(status.st_mode))
        throw CRenderError(kExitFile, "cannot read " + named(path) + ": not a regular file");
    // Opened once just for errno, so that a refused permission is reported as such and not as a
    // wrong file type.
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        throw CRenderError(kExitFile, "cannot read " + named(path) + ": " + std::strerror(errno));

    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw CRenderError(kExitFile,
                           named(path) + " is not a WAV, AIFF or FLAC file (" + sf_strerror(nullptr) + ")");
    if (!isAcceptedContainer(info.format))
    {
        // Closed by hand because the destructor does not run when a constructor throws.
        sf_close(file);
        file = nullptr;
        throw CRenderError(kExitFile, named(path) + " is not a WAV, AIFF or FLAC file");
    }
    if (info.channels < 1 || info.channels > 2)
    {
        sf_close(file);
        file = nullptr;
        throw CRenderError(kExitFile, named(path) + " has " + std::to_string(info.channels) +
                                          " channels; merlow-render renders mono and stereo files");
    }
    tags = readMetadata(file);
    // FLAC states its length in its stream header, which libsndfile reports as it is.
    declared = declaredFrameCount(path, info.format).value_or(info.frames);
    // A stream written without knowing its length (a FLAC encoder writing to a pipe) states none: libsndfile
    // then reports the largest count, and no count is promised.
    if (declared == SF_COUNT_MAX)
        declared = -1;
    else if (declared < info.frames)
        declared = info.frames;
}

CAudioReader::~CAudioReader()
{
    if (file != nullptr)
        sf_close(file);
}

std::string CAudioReader::describe() const
{
    return describeFormat(info.format);
}

// Returns fewer frames than asked only at the end, and 0 from then on until rewind().
int64_t CAudioReader::read(float* interleaved, int64_t count)
{
    if (ended)
        return 0;
    const sf_count_t got = sf_readf_float(file, interleaved, count);
    // With 1000 frames declared and 800 read, a request for 256 that yields 100 and an error stops
    // at 900: the 100 are returned and the error text is kept. An error at or past the declared
    // length throws, and so does one when the length is unknown, since -1 is always reached.
    if (got < count && sf_error(file) != SF_ERR_NO_ERROR)
    {
        // A decoder that loses its way before the announced end has met a file that was cut short (or
        // damaged from there on): what came before is kept, and the reader ends there.
        if (framesRead + got >= declared)
            throw CRenderError(kExitFile, "cannot read " + named(filePath) + ": " + sf_strerror(file));
        decoderError = sf_strerror(file);
    }
    framesRead += got;
    ended = got < count;
    return got;
}

void CAudioReader::rewind()
{
    if (sf_seek(file, 0, SEEK_SET) != 0)
        throw CRenderError(kExitFile, "cannot read " + named(filePath) + " again: " + sf_strerror(file));
    // All three belong to the previous pass; with ended still set, read() would go on returning 0.
    framesRead = 0;
    ended = false;
    decoderError.clear();
}

// Only the last extension counts, in either case: "take.flac.WAV" is a WAV. A file named just
// ".wav" has no extension and is refused. RF64 is never returned; the writer chooses that by size.
int containerForPath(const std::string& path)
{
    const std::string extension = [&]
    {
        std::string ext = std::filesystem::path(path).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        return ext;
    }();
    if (extension == ".wav")
        return SF_FORMAT_WAV;
    if (extension == ".aif" || extension == ".aiff" || extension == ".aifc")
        return SF_FORMAT_AIFF;
    if (extension == ".flac")
        return SF_FORMAT_FLAC;
    throw CRenderError(kExitFile, "cannot tell the output type from " + named(path) +
                                      ": name it .wav, .aif, .aiff or .flac");
}

// isSameFile() compares inodes when both exist, so an output that is a link to the input is caught
// as well.
void checkOutputIsNotInput(const std::string& input, const std::string& output)
{
    if (isSameFile(input, output))
        throw CRenderError(kExitFile, "OUTPUT " + named(output) + " is the INPUT file; choose another name");
}

CAudioWriter::CAudioWriter(const std::string& path, int channels, int sampleRate, int inputFormat,
                           SampleFormat chosen, int64_t expectedFrames)
    : filePath(path)
{
    int container = containerForPath(path);
    int subformat = subformatFor(chosen);
    // An explicitly chosen format that does not fit is a usage error; one taken over from the
    // input is replaced below instead.
    if (subformat != 0 && !isFormatValid(container | subformat, channels, sampleRate))
        throw CRenderError(kExitUsage, containerName(container) +
                                           " files cannot hold that sample format; choose another --format");
    if (subformat == 0)
    {
        subformat = inputFormat & SF_FORMAT_SUBMASK;
        // An 8-bit WAV holds unsigned samples, which FLAC cannot store, so such input going to
        // .flac is written as 24-bit with a note.
        if (!isFormatValid(container | subformat, channels, sampleRate))
        {
            const int fallback = container == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
            formatNote = describeFormat(inputFormat) + " samples cannot be kept in " + named(path) +
                         "; writing " + describeFormat(container | fallback);
            subformat = fallback;
        }
    }
    const bool rf64 = container == SF_FORMAT_WAV && needsRf64(expectedFrames, channels, subformat);
    if (rf64)
        container = SF_FORMAT_RF64;
    else if (container == SF_FORMAT_WAV || container == SF_FORMAT_AIFF)
        mostBytes = kMostPlainDataBytes;
    info.format = container | subformat;
    info.channels = channels;
    info.samplerate = sampleRate;
    if (!isFormatValid(info.format, channels, sampleRate))
        throw CRenderError(kExitFile, "cannot write " + named(path) + ": " + describeFormat(info.format) +
                                          " at " + std::to_string(sampleRate) + " Hz is not possible");

    // Made only after the format checks, so a refused format leaves the folder untouched. SF_FALSE
    // leaves the descriptor with CAtomicFile, which still needs it open for its lock and for
    // commit().
    target = std::make_unique<CAtomicFile>(path);
    file = sf_open_fd(target->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        throw CRenderError(kExitFile, "cannot write " + named(path) + ": " + sf_strerror(nullptr));
    // Samples beyond full scale are clipped in integer files rather than wrapped around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The length was only an estimate: libsndfile may turn the header back into plain WAV if the
    // data turns out small enough.
    if (rf64)
        sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

void CAudioWriter::setMetadata(const AudioMetadata& metadata, int64_t delayFrames)
{
    given = metadata;
    writeMetadata(file, metadata, delayFrames);
}

// Runs before the target member is destroyed, so libsndfile closes while the descriptor is still
// open.
CAudioWriter::~CAudioWriter()
{
    if (file != nullptr)
        sf_close(file);
}

std::string CAudioWriter::describe() const
{
    return describeFormat(info.format);
}

bool CAudioWriter::clipsAtFullScale() const
{
    const int subformat = info.format & SF_FORMAT_SUBMASK;
    return subformat != SF_FORMAT_FLOAT && subformat != SF_FORMAT_DOUBLE;
}

// Bytes are counted before writing, so the block that would cross the limit is never written. 512
// stereo frames of 24-bit add 3072.
void CAudioWriter::write(const float* interleaved, int64_t count)
{
    // A plain WAV or AIFF file past its 32-bit sizes would be read back as a fraction of itself.
    bytesWritten +=
        static_cast<uint64_t>(count) * static_cast<uint64_t>(info.channels * bytesPerSample(info.format));
    if (bytesWritten > mostBytes)
        throw CRenderError(kExitFile, "cannot write " + named(filePath) + ": " + containerName(info.format) +
                                          " files end at 4 GiB; write a .wav (RF64) or .flac file");
    if (sf_writef_float(file, interleaved, count) != count)
        throw CRenderError(kExitFile, "cannot write " + named(filePath) + ": " + sf_strerror(file));
}

void CAudioWriter::finish()
{
    sf_write_sync(file);
    // Asked before sf_close(), which frees the handle. Clearing file afterwards keeps the
    // destructor from closing it twice.
    const int error = sf_error(file);
    const int closed = sf_close(file);
    file = nullptr;
    if (error != SF_ERR_NO_ERROR || closed != 0)
        throw CRenderError(kExitFile,
                           "cannot write " + named(filePath) + ": the file could not be completed");
    if (given.empty())
        return;
    // What came through is read back from the file itself: which tags a type holds is libsndfile's affair.
    const int copy = ::dup(target->descriptor());
    // The duplicate shares its position with the target's descriptor, so rewinding moves both; the
    // samples are all written by now. If it cannot be rewound, as with a pipe, nothing is compared
    // and lost stays as it was.
    SF_INFO written{};
    if (copy >= 0 && ::lseek(copy, 0, SEEK_SET) == 0)
        if (SNDFILE* check = sf_open_fd(copy, SFM_READ, &written, SF_TRUE))
        {
            lost = missingMetadata(given, readMetadata(check));
            sf_close(check);
            return;
        }
    if (copy >= 0)
        ::close(copy);
}

// Needs finish() first: until then the headers may not match the samples written.
void CAudioWriter::commit()
{
    target->commit();
}

} // namespace merlow::render
