/*
 * Gives the host tests what surrounds a run of a program: temporary folders, audio built in memory
 * or moved to and from disk with libsndfile, text files, and a child process whose result comes
 * back as a value. A test can write a signal into a CScratchFolder, pass its paths to runRender
 * and read the output back, as long as the folder object is still alive, since its destructor
 * deletes the files. runRender only adds the program's path to runProgram, which captures the
 * output streams in a scratch folder of its own. Trouble with the setup is thrown as
 * std::runtime_error, apart from the exit code of a program that did run.
 */
#include "HostTestSupport.h"

#include "host/DemoSignal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace merlow::test
{

AudioData demoMix(double seconds, float gain, int format)
{
    AudioData mix;
    mix.channels = 2;
    mix.sampleRate = merlow::render::kDemoSampleRate;
    mix.format = format;
    // The signal is taken as interleaved stereo at kDemoSampleRate. The gain is linear: 0.2 takes
    // about 14 dB off.
    mix.samples = merlow::render::makeDemoSignal(seconds);
    for (float& sample : mix.samples)
        sample *= gain;
    return mix;
}

namespace
{

const char* const kOutName = ".stdout";
const char* const kErrName = ".stderr";

} // namespace

CScratchFolder::CScratchFolder()
{
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "merlow-render-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    folder = pattern;
}

CScratchFolder::~CScratchFolder()
{
    // The error_code overload reports a failed removal instead of throwing, as an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::vector<std::string> CScratchFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no particular order; sorting lets a test compare the names with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void writeAudio(const std::string& path, const AudioData& audio)
{
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write test audio " + path + ": " + sf_strerror(nullptr));
    // Counts frames, not samples: 200 stereo frames take 400 floats from the buffer.
    sf_writef_float(file, audio.samples.data(), static_cast<sf_count_t>(audio.frames()));
    sf_close(file);
}

AudioData readAudio(const std::string& path)
{
    // libsndfile expects a zeroed format when it opens a file for reading, and fills in the rest
    // from the header.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    AudioData audio;
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    // Sized before the read, since sf_readf_float writes frames times channels floats into it.
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

AudioData impulse(int channels, size_t frames, size_t at, float height, int format)
{
    AudioData audio;
    audio.channels = channels;
    audio.sampleRate = 44100;
    audio.format = format;
    // Interleaved, so frame 10 of a stereo signal is samples 20 and 21. The frame at must be below
    // frames, or the loop writes past the end.
    audio.samples.assign(frames * static_cast<size_t>(channels), 0.0f);
    for (int ch = 0; ch < channels; ++ch)
        audio.samples[at * static_cast<size_t>(channels) + static_cast<size_t>(ch)] = height;
    return audio;
}

// Each run of other characters becomes one underscore, and leading ones are dropped: "Gain=-6"
// with index 0 gives "Gain_6_0". The index keeps apart descriptions that shrink to the same
// letters, such as "Gain=-6" and "Gain=+6", because GoogleTest needs unique names.
std::string caseName(const std::string& description, size_t index)
{
    std::string name;
    for (const char c : description)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    if (!name.empty() && name.back() != '_')
        name += '_';
    return name + std::to_string(index);
}

std::string readTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    text << file.rdbuf();
    return text.str();
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment, const std::string& workingFolder)
{
    // Separate from the caller's folders, so the captured streams don't show up in their
    // entries(). It is removed on return, after both files have been read.
    CScratchFolder capture;
    const std::string outPath = capture.path(kOutName), errPath = capture.path(kErrName);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers refer to the strings in words, which must not change until the program has
    // been started. The first is the program itself, as argv[0], and a null ends the list.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment(extraEnvironment);
    const auto replaced = [&](const std::string& entry)
    {
        // The name keeps its '=', so an extra "HOME=x" replaces "HOME=..." but leaves
        // "HOMEPAGE=..." alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                           [&](const std::string& extra)
                           { return extra.compare(0, name.size(), name) == 0; });
    };
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!replaced(*entry))
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as its input, a program that reads standard input meets the end of file
    // instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order they were added, so the output files are opened before the
    // folder changes.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // Released before the check, so that the throw below doesn't leak it.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    int status = 0;
    // A signal arriving in the test process can interrupt the wait; only that case is tried again.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("lost " + program);
    RunResult result;
    // A program ended by a signal gets 128 plus the signal's number, as in a shell: signal 11
    // gives 139, so a crash is not taken for success.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readTextFile(outPath);
    result.err = readTextFile(errPath);
    return result;
}

RunResult runRender(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& extraEnvironment, const std::string& workingFolder)
{
    return runProgram(MERLOW_RENDER_PROGRAM, arguments, extraEnvironment, workingFolder);
}

} // namespace merlow::test
