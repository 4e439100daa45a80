// What merlow-render does for the files around a render: a cut input is named, a killed render leaves no
// partial file, a WAV file that may pass 4 GiB is RF64, and tags and broadcast data reach the output.
#include "HostTestSupport.h"
#include "host/AtomicFile.h"
#include "host/AudioFiles.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace merlow::test;
namespace render = merlow::render;

namespace
{

void cutInHalf(const std::string& path)
{
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
}

struct CutCase
{
    const char* name;
    int format;
};

class CutInput : public testing::TestWithParam<CutCase>
{
};

TEST_P(CutInput, isNamedAsTruncatedAndWhatItHoldsIsRendered)
{
    const CutCase& c = GetParam();
    CScratchFolder folder;
    const std::string input = folder.path(c.name);
    writeAudio(input, demoMix(2.0, 0.25f, c.format));
    cutInHalf(input);
    const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", input, folder.path("out.wav")});
    EXPECT_EQ(run.exitCode, 5) << run.err;
    EXPECT_NE(run.err.find("warning: '" + input + "' is truncated: its header announces 96000 frames"),
              std::string::npos)
        << run.err;
    const size_t written = readAudio(folder.path("out.wav")).frames();
    EXPECT_GT(written, 30000u);
    EXPECT_LT(written, 60000u);

    // A whole file of the same kind is no warning.
    writeAudio(input, demoMix(2.0, 0.25f, c.format));
    const RunResult whole =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", input, folder.path("out.wav")});
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.err, "");
}

INSTANTIATE_TEST_SUITE_P(Containers, CutInput,
                         testing::Values(CutCase{"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                                         CutCase{"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                                         CutCase{"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                         CutCase{"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT}),
                         [](const auto& testCase) { return caseName(testCase.param.name, testCase.index); });

TEST(KilledRender, leavesNothingBehindAndTheOldOutputStands)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), demoMix(2.0, 0.25f));
    writeAudio(folder.path("out.wav"), impulse(2, 10, 0, 0.5f));
    const RunResult run =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--block", "256", "--quiet", "--save-preset",
                   folder.path("p.vpt"), folder.path("in.wav"), folder.path("out.wav")},
                  {"FAKE_VST_KILL_AT_BLOCK=100"});
    EXPECT_EQ(run.exitCode, 128 + SIGKILL);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
    EXPECT_EQ(readAudio(folder.path("out.wav")).frames(), 10u);
}

// Where a file system has no unnamed files, the partial file of a killed writer has a name; the next
// writer in that folder removes it, but not one that a live writer still holds.
TEST(PartialFiles, staleOnesGoWithTheNextWriterAndLiveOnesStay)
{
    CScratchFolder folder;
    render::CAtomicFile::allowUnnamedFiles(false);
    const pid_t child = ::fork();
    if (child == 0)
    {
        render::CAtomicFile file(folder.path("killed.wav"));
        file.write("partial", 7);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // A writer of another process that is still at work holds its lock.
    writeTextFile(folder.path(".live.merlow-part-AbC123.wav"), "still being written");
    const int live = ::open(folder.path(".live.merlow-part-AbC123.wav").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    writeTextFile(folder.path(".notes.part-of-it.txt"), "a user's file");
    const auto stale = folder.entries();
    ASSERT_EQ(std::count_if(stale.begin(), stale.end(), render::isPartialFileName), 2);

    EXPECT_EQ(render::removeStalePartialFiles(folder.path("")), 1);
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{".live.merlow-part-AbC123.wav", ".notes.part-of-it.txt"}));
    ::close(live);
    render::CAtomicFile::allowUnnamedFiles(true);
}

TEST(PartialFiles, namesOfOursAreToldFromOthers)
{
    for (const char* ours :
         {".out.merlow-part-Xy12Z9.wav", ".a.b.merlow-part-000000", ".take 1.merlow-part-qwerty.flac"})
        EXPECT_TRUE(render::isPartialFileName(ours)) << ours;
    for (const char* others : {"out.merlow-part-Xy12Z9.wav", ".merlow-part-Xy12Z9.wav",
                               ".out.merlow-part-Xy12.wav", ".out.merlow-part-Xy12Z9x.wav",
                               ".out.merlow-part-Xy_2Z9.wav", ".mix.part-chorus.wav", ".take.part-verse2"})
        EXPECT_FALSE(render::isPartialFileName(others)) << others;
}

// A FLAC stream written without knowing its length (an encoder writing to a pipe) states none: no promise,
// so nothing is truncated.
TEST(UnknownLength, aFlacStreamThatStatesNoLengthIsNoTruncatedFile)
{
    CScratchFolder folder;
    const std::string input = folder.path("stream.flac");
    writeAudio(input, demoMix(1.0, 0.25f, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    // The total sample count is the last 36 bits of the stream information's first 18 bytes.
    std::fstream file(input, std::ios::in | std::ios::out | std::ios::binary);
    char bytes[26] = {};
    ASSERT_TRUE(file.read(bytes, sizeof bytes));
    bytes[21] = static_cast<char>(bytes[21] & 0xF0);
    std::fill(bytes + 22, bytes + 26, '\0');
    file.seekp(0);
    file.write(bytes, sizeof bytes);
    file.close();
    const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", input, folder.path("out.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readAudio(folder.path("out.wav")).frames(), 48000u);
}

// A link named as the target stays a link, and the file it leads to gets the new contents; a link into /proc
// (as /dev/stdout is) is written through to the descriptor it names.
TEST(Links, areFollowedAndStayLinks)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), demoMix(1.0, 0.25f));
    std::filesystem::create_directory(folder.path("real"));
    writeTextFile(folder.path("real/report.json"), "old");
    std::filesystem::create_symlink("real/report.json", folder.path("report.json"));
    std::filesystem::create_symlink("/proc/self/fd/1", folder.path("stdout"));
    RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", "--report-json",
                               folder.path("report.json"), folder.path("in.wav"), folder.path("out.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("report.json")));
    EXPECT_NE(readTextFile(folder.path("real/report.json")).find("\"realtime_factor\""), std::string::npos);

    run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", "--report-json", folder.path("stdout"),
                     folder.path("in.wav"), folder.path("out.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("stdout")));
    EXPECT_NE(run.out.find("\"realtime_factor\""), std::string::npos) << run.out;
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"in.wav", "out.wav", "real", "report.json", "stdout"}));
}

// A report sent to a named pipe (or to /dev/null) goes through it; nothing takes its place. The report is
// smaller than a pipe holds, so the render does not wait for the reading end.
TEST(PipesAndDevices, areWrittenThroughAndStayWhatTheyAre)
{
    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), demoMix(1.0, 0.25f));
    const std::string pipe = folder.path("report.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int readingEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readingEnd, 0);
    const RunResult run = runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", "--report-json", pipe,
                                     folder.path("in.wav"), folder.path("out.wav")});
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(readingEnd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<size_t>(n));
    ::close(readingEnd);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(received.find("\"realtime_factor\""), std::string::npos) << received;
    struct stat status = {};
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "out.wav", "report.json"}));
}

TEST(Rf64, aWavFileThatMayPassFourGibibytesIsWrittenAsRf64)
{
    // 2^30 frames of stereo float are 8 GiB; a minute of it is far below 4 GiB.
    EXPECT_TRUE(render::needsRf64(int64_t{1} << 30, 2, SF_FORMAT_FLOAT));
    EXPECT_TRUE(render::needsRf64(-1, 1, SF_FORMAT_PCM_16));
    EXPECT_TRUE(render::needsRf64(540'000'000, 2, SF_FORMAT_FLOAT));  // 4.02 GiB
    EXPECT_FALSE(render::needsRf64(500'000'000, 2, SF_FORMAT_FLOAT)); // 3.73 GiB
    EXPECT_FALSE(render::needsRf64(540'000'000, 2, SF_FORMAT_PCM_24));
    EXPECT_FALSE(render::needsRf64(2'880'000, 2, SF_FORMAT_FLOAT));

    // Written through the writer: RF64 while it may grow, a file every reader opens when it stays small.
    CScratchFolder folder;
    const AudioData clip = impulse(2, 1000, 10, 0.5f);
    for (const int64_t expected : {int64_t{1} << 30, int64_t{1000}})
    {
        render::CAudioWriter writer(folder.path("out.wav"), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                    render::SampleFormat::followInput, expected);
        EXPECT_EQ(writer.format() & SF_FORMAT_TYPEMASK, expected > 1000 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
        writer.write(clip.samples.data(), 1000);
        writer.finish();
        writer.commit();
        const AudioData back = readAudio(folder.path("out.wav"));
        EXPECT_EQ(back.samples, clip.samples);
        EXPECT_EQ(back.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    }
}

// Tags, BWF data and cue points written into a file and read back, through libsndfile.
struct Tagged
{
    std::vector<std::pair<int, std::string>> strings;
    std::string description;
    uint64_t timeReference = 0;
    std::vector<uint32_t> cues;
};

void writeTagged(const std::string& path, const AudioData& audio, const Tagged& tags)
{
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    for (const auto& [type, text] : tags.strings)
        sf_set_string(file, type, text.c_str());
    if (!tags.description.empty())
    {
        SF_BROADCAST_INFO broadcast{};
        std::strncpy(broadcast.description, tags.description.c_str(), sizeof broadcast.description - 1);
        broadcast.time_reference_low = static_cast<uint32_t>(tags.timeReference);
        broadcast.time_reference_high = static_cast<uint32_t>(tags.timeReference >> 32);
        broadcast.version = 2;
        broadcast.loudness_value = -2300;
        sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, sizeof broadcast);
    }
    if (!tags.cues.empty())
    {
        SF_CUES cues{};
        cues.cue_count = static_cast<uint32_t>(tags.cues.size());
        for (size_t i = 0; i < tags.cues.size(); ++i)
        {
            cues.cue_points[i].indx = static_cast<int32_t>(i + 1);
            cues.cue_points[i].position = cues.cue_points[i].sample_offset = tags.cues[i];
            cues.cue_points[i].fcc_chunk = 0x61746164; // "data"
            std::snprintf(cues.cue_points[i].name, sizeof cues.cue_points[i].name, "cue %zu", i + 1);
        }
        sf_command(file, SFC_SET_CUE, &cues, sizeof cues);
    }
    sf_writef_float(file, audio.samples.data(), static_cast<sf_count_t>(audio.frames()));
    sf_close(file);
}

Tagged readTagged(const std::string& path, int16_t* loudnessValue = nullptr)
{
    Tagged tags;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return tags;
    for (int type = SF_STR_FIRST; type <= SF_STR_LAST; ++type)
        if (const char* text = sf_get_string(file, type))
            tags.strings.emplace_back(type, text);
    SF_BROADCAST_INFO broadcast{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE)
    {
        tags.description = broadcast.description;
        tags.timeReference = (uint64_t{broadcast.time_reference_high} << 32) | broadcast.time_reference_low;
        if (loudnessValue != nullptr)
            *loudnessValue = broadcast.loudness_value;
    }
    SF_CUES cues{};
    if (sf_command(file, SFC_GET_CUE, &cues, sizeof cues) == SF_TRUE)
        for (uint32_t i = 0; i < cues.cue_count; ++i)
            tags.cues.push_back(cues.cue_points[i].position);
    sf_close(file);
    return tags;
}

TEST(Tags, tagsBroadcastDataAndCuePointsReachTheOutput)
{
    CScratchFolder folder;
    Tagged tags;
    tags.strings = {{SF_STR_TITLE, "Night Drive"},
                    {SF_STR_ARTIST, "The Testers"},
                    {SF_STR_COMMENT, "final master"},
                    {SF_STR_DATE, "2024-05-01"}};
    tags.description = "Night Drive, final mix";
    tags.timeReference = 5'000'000'000ull; // more than 32 bits: a day's position at 48 kHz
    tags.cues = {100, 2500};
    writeTagged(folder.path("in.wav"), impulse(2, 4000, 0, 0.5f, SF_FORMAT_WAV | SF_FORMAT_PCM_24), tags);

    const RunResult run =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", folder.path("in.wav"), folder.path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int16_t loudnessValue = 1;
    const Tagged out = readTagged(folder.path("out.wav"), &loudnessValue);
    EXPECT_EQ(out.strings, tags.strings);
    EXPECT_EQ(out.description, tags.description);
    EXPECT_EQ(out.timeReference, tags.timeReference);
    EXPECT_EQ(out.cues, tags.cues);
    EXPECT_EQ(loudnessValue, 0) << "the input's loudness does not describe the output";

    // With the latency kept, the output starts that much earlier on the time line than its input.
    ASSERT_EQ(runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", "--keep-latency", folder.path("in.wav"),
                         folder.path("late.wav")})
                  .exitCode,
              0);
    const Tagged late = readTagged(folder.path("late.wav"));
    EXPECT_EQ(late.timeReference, tags.timeReference - 7);
    EXPECT_EQ(late.cues, (std::vector<uint32_t>{107, 2507}));

    // FLAC holds the tags but no BWF data or cue points: that is said, and the tags still come through.
    const RunResult flac =
        runRender({"--plugin", FAKE_GAIN_PLUGIN, "--quiet", folder.path("in.wav"), folder.path("out.flac")});
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_NE(flac.err.find("cannot hold the BWF description and time reference, 2 cue points"),
              std::string::npos)
        << flac.err;
    EXPECT_EQ(readTagged(folder.path("out.flac")).strings, tags.strings);
}

} // namespace
