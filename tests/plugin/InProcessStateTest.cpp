// Preset files, the question asked for records of a newer version, A/B compare and the error report, with the
// message helpers replaced by a stand-in that records what would have been shown.
#include "CTestHost.h"
#include "InProcessEntry.h"

#include "limiter/CMerlowLimiter.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Takes the place of the real dialogs: it stores caption and text as strings of its own and
// answers each question with the value the test has chosen.
class CRecordingMessages : public platform::IMessageBackend
{
  public:
    void showMessage(const char* caption, const char* text) override { shown.emplace_back(caption, text); }
    bool askOkCancel(const char* caption, const char* text) override
    {
        asked.emplace_back(caption, text);
        return answer;
    }
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::pair<std::string, std::string>> asked;
    // False stands for cancel, so a test that expects a newer record to load must set it first.
    bool answer = false;
};

// Gives each test a started plug-in in this process, a private folder and recorded messages.
// Through the object pointer the tests call methods that the host interface does not offer.
class InProcessState : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Installed before the plug-in exists, so messages from its start-up are recorded too. The
        // backend is shared by the whole process, so the old one is kept for TearDown.
        previous = platform::setMessageBackend(&messages);
        // The process id keeps test programs running at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("merlow-state-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        host = std::make_unique<CTestHost>(&inProcessEntry);
        host->start();
        // The untyped object pointer is read back as AudioEffect first and only then cast down, so
        // the compiler can apply any offset between the two classes.
        plugin = static_cast<CMerlowLimiter*>(static_cast<AudioEffect*>(host->effect()->object));
    }
    void TearDown() override
    {
        // The plug-in goes first, while the recording backend is still in place; only then is the
        // old backend restored and the folder removed.
        host.reset();
        platform::setMessageBackend(previous);
        fs::remove_all(folder);
    }
    // A file that cannot be opened gives an empty vector.
    std::vector<uint8_t> readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    CRecordingMessages messages;
    platform::IMessageBackend* previous = nullptr;
    fs::path folder;
    std::unique_ptr<CTestHost> host;
    // Borrowed from the host and valid only until the host is reset.
    CMerlowLimiter* plugin = nullptr;
    char error[256] = {};
};
} // namespace

TEST_F(InProcessState, PresetFilesRoundTripAndNameTheProgram)
{
    host->setParameter(0, 0.8f);
    host->setParameter(11, 1.0f);
    std::string path = (folder / "Loud Master.vpt").string();
    ASSERT_TRUE(plugin->savePresetFile(path.c_str(), error)) << error;
    EXPECT_EQ(host->programName(), "Loud Master");
    // The same size as the preset chunk a host receives.
    EXPECT_EQ(readFile(path).size(), 352u);
    EXPECT_TRUE(fs::directory_iterator(folder) != fs::directory_iterator()); // no temporary left behind
    // The folder started empty, so one entry means the preset alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // Moves both values away from the saved ones, so the checks below can only pass if the load
    // really restores them.
    host->setParameter(0, 0.1f);
    host->setParameter(11, 0.5f);
    ASSERT_TRUE(plugin->loadPresetFile(path.c_str(), error)) << error;
    EXPECT_EQ(host->getParameter(0), 0.8f);
    EXPECT_EQ(host->getParameter(11), 1.0f);
    // The outcome is reported through the return value and the error buffer, not through a message
    // box.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InProcessState, PresetFileErrors)
{
    std::string missing = (folder / "missing.vpt").string();
    EXPECT_FALSE(plugin->loadPresetFile(missing.c_str(), error));
    EXPECT_STREQ(error, "Unable to open preset file");

    std::string empty = (folder / "empty.vpt").string();
    // The file exists and opens but holds no bytes, which separates the read error from the open
    // error.
    std::ofstream(empty).close();
    EXPECT_FALSE(plugin->loadPresetFile(empty.c_str(), error));
    EXPECT_STREQ(error, "Unable to read preset file");

    std::string wrong = (folder / "wrong.vpt").string();
    // The length is right for a preset, so the refusal comes from the content: four 'x' bytes form
    // no known identifier.
    std::ofstream(wrong, std::ios::binary) << std::string(352, 'x');
    EXPECT_FALSE(plugin->loadPresetFile(wrong.c_str(), error));
    EXPECT_STREQ(error, "Unable to load incompatible preset data");

    std::string noFolder = (folder / "no-such-folder" / "x.vpt").string();
    EXPECT_FALSE(plugin->savePresetFile(noFolder.c_str(), error));
    EXPECT_STREQ(error, "Unable to open preset file");
    // Loading a second file after a failure works: the stream was closed.
    std::string good = (folder / "good.vpt").string();
    EXPECT_TRUE(plugin->savePresetFile(good.c_str(), error));
    EXPECT_TRUE(plugin->loadPresetFile(good.c_str(), error));
}

TEST_F(InProcessState, FailedSaveKeepsTheOldFileAndTheName)
{
    fs::path sub = folder / "locked";
    fs::create_directories(sub);
    std::string path = (sub / "Keep.vpt").string();
    ASSERT_TRUE(plugin->savePresetFile(path.c_str(), error));
    std::vector<uint8_t> before = readFile(path);
    char name[] = "Working Name";
    host->dispatch(effSetProgramName, 0, 0, name);
    // Makes the new record differ from the old one, so an overwritten file would not compare
    // equal.
    host->setParameter(3, 0.9f);
    // Only the folder loses write permission, while the file itself stays writable. Overwriting it
    // in place would still work; creating or renaming an entry in the folder does not.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    bool saved = plugin->savePresetFile(path.c_str(), error);
    // Restored before any check or skip can leave the test, since TearDown has to delete the
    // contents.
    fs::permissions(sub, fs::perms::owner_all);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(host->programName(), "Working Name");
}

TEST_F(InProcessState, AFolderInTheWayIsRefusedAndLeavesNoTemporaryAndTheName)
{
    // A plain open for writing fails on a folder, also for root; so does the save.
    fs::path target = folder / "Busy.vpt";
    // The folder has contents, so it can neither be opened as a file nor replaced by renaming a
    // file over it.
    fs::create_directories(target / "inside");
    char name[] = "Working Name";
    host->dispatch(effSetProgramName, 0, 0, name);
    EXPECT_FALSE(plugin->savePresetFile(target.string().c_str(), error));
    EXPECT_STREQ(error, "Unable to open preset file");
    EXPECT_EQ(host->programName(), "Working Name");
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // The one entry is the folder Busy.vpt itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              1); // no temporary left
}

TEST_F(InProcessState, BaseNameWithoutExtensionStaysInsideTheText)
{
    std::string path = (folder / "plain").string();
    ASSERT_TRUE(plugin->savePresetFile(path.c_str(), error));
    // With no dot in the name there is nothing to strip, and the whole last path part is used.
    EXPECT_EQ(host->programName(), "plain");
    std::string longName = (folder / (std::string(40, 'n') + ".vpt")).string();
    ASSERT_TRUE(plugin->savePresetFile(longName.c_str(), error));
    // The name field has 24 bytes, so 23 of the 40 letters remain beside the terminator.
    EXPECT_EQ(host->programName(), std::string(23, 'n'));
}

TEST_F(InProcessState, AChunkHandedToTheHostStaysAsItWasThroughPresetFileWork)
{
    host->setParameter(0, 0.8f);
    void* data = nullptr;
    VstIntPtr size = host->dispatch(effGetChunk, 1, 0, &data);
    // The expected bytes are copied here, while data keeps pointing at the plug-in's own memory.
    const std::vector<uint8_t> handedOut(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // With a different value, a save or load that reused the handed-out buffer would leave other
    // bytes in it.
    host->setParameter(0, 0.2f);
    std::string path = (folder / "Meanwhile.vpt").string();
    ASSERT_TRUE(plugin->savePresetFile(path.c_str(), error)) << error;
    ASSERT_TRUE(plugin->loadPresetFile(path.c_str(), error)) << error;
    // Reads through the original pointer, as a host would that picks up its chunk late.
    EXPECT_EQ(std::memcmp(data, handedOut.data(), handedOut.size()), 0);
}

TEST_F(InProcessState, NewerVersionAsksAndCancelChangesNothing)
{
    host->setParameter(0, 0.9f);
    void* data = nullptr;
    VstIntPtr size = host->dispatch(effGetChunk, 1, 0, &data);
    std::vector<uint8_t> record(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // The version is the second word of the record, stored with its highest byte first.
    uint32_t two = htonl(2);
    std::memcpy(record.data() + 4, &two, 4);
    // Moves the value away from the 0.9 in the record, so the value tells whether the record was
    // applied.
    host->setParameter(0, 0.2f);

    messages.answer = false;
    // Declining still returns 1, so the answer alone does not say whether anything was loaded; the
    // parameter does.
    EXPECT_EQ(host->dispatch(effSetChunk, 1, size, record.data()), 1);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].first, "Warning");
    EXPECT_NE(messages.asked[0].second.find("newer version of this plugin"), std::string::npos);
    EXPECT_EQ(host->getParameter(0), 0.2f);

    messages.answer = true;
    EXPECT_EQ(host->dispatch(effSetChunk, 1, size, record.data()), 1);
    EXPECT_EQ(host->getParameter(0), 0.9f);

    // From another thread (some hosts restore chunks on their audio thread) nobody can be asked: declined.
    host->setParameter(0, 0.2f);
    messages.asked.clear();
    // The answer is still set to true, so a question asked here would load 0.9. The join makes
    // sure the call has finished before the results are read.
    std::thread([&] { EXPECT_EQ(host->dispatch(effSetChunk, 1, size, record.data()), 1); }).join();
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(host->getParameter(0), 0.2f);
}

TEST_F(InProcessState, CompareCopyThenSwapKeepsEveryValue)
{
    for (int i = 0; i < 16; ++i)
        host->setParameter(i, i == 11 ? 0.5f : 0.05f * static_cast<float>(i));
    std::vector<float> a;
    // Reads the values back instead of reusing those sent, because index 11 is sent as 0.5 and
    // stored as 0.45.
    for (int i = 0; i < 16; ++i)
        a.push_back(host->getParameter(i));
    // After the copy both sides are equal, so the swap that follows must not change a single
    // value.
    plugin->copyToOther();
    plugin->swapAB();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host->getParameter(i), a[i]) << i;
    // A real swap exchanges the two settings, and a second swap brings the first back.
    host->setParameter(0, 1.0f);
    plugin->swapAB();
    EXPECT_EQ(host->getParameter(0), a[0]);
    plugin->swapAB();
    EXPECT_EQ(host->getParameter(0), 1.0f);
}

namespace
{
class CFailingLimiter : public CMerlowLimiter
{
  public:
    using CMerlowLimiter::CMerlowLimiter;
    // Any block ends with a nonzero result, which the plug-in treats as a processing error.
    VstInt32 processAudio(float**, float**, VstInt32, bool) override { return 42; }
};

AEffect* failingEntry(audioMasterCallback audioMaster)
{
    return (new CFailingLimiter(audioMaster))->getAeffect();
}
} // namespace

TEST_F(InProcessState, ProcessingErrorIsShownOncePerResume)
{
    CTestHostOptions options;
    // The host's product name becomes the caption of the message.
    options.productString = "Error Host";
    // A second host beside the one from the fixture; its messages reach the same recorder because
    // the backend is shared.
    CTestHost failing(&failingEntry, options);
    failing.start();
    auto* object = static_cast<CMerlowAudioEffectX*>(static_cast<AudioEffect*>(failing.effect()->object));
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.1f));
    // Five failing blocks, each followed by the report call, must produce one message in all.
    for (int block = 0; block < 5; ++block)
    {
        failing.render(in, 64);
        object->reportPendingError(); // the editor's idle
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error Host");
    EXPECT_EQ(messages.shown[0].second, "Merlow Limiter Native: Fatal Error Occured");
    // Suspending and resuming allows the next failure to be reported again, which brings the total
    // to two.
    failing.suspend();
    failing.resume();
    failing.render(in, 64);
    object->reportPendingError();
    EXPECT_EQ(messages.shown.size(), 2u);
}
