// The editor open while the host calls the plug-in from other threads: news from the plug-in reaches the
// controls only on the user-interface thread, through its pending record, and the audio callback (the host
// channel correction included) neither allocates nor touches the editor. The ThreadSanitizer build runs these
// to find every view or field reached from two threads.
#include "EditorTestSupport.h"
#include "AllocationCounter.h"

#include "CommonPluginCode/COptionsMenu.h"
#include "CommonPluginCode/CPresetBar.h"
#include "controls/CFader.h"
#include "controls/CLevelMeter.h"
#include "controls/CStateButton.h"
#include "gui/CFrame.h"
#include "gui/CParamDisplay.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/CMerlowLimiterEditor.h"
#include "limiter/LimiterParameters.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr VstInt32 kBlock = 256;

CTestHostOptions correctedHost()
{
    // The host whose mono tracks arrive as two buffers, the first of them shared by input and output.
    CTestHostOptions options;
    options.productString = "Cubase VST";
    options.vendorVersion = 8200;
    return options;
}

class EditorThreads : public ::testing::Test
{
  protected:
    void start(CTestHostOptions options = {})
    {
        isolateUserFolders();
        host = std::make_unique<CTestHost>(&limiterEntry, std::move(options));
        ASSERT_NE(host->effect(), nullptr);
        host->start(48000.0f, kBlock);
        plugin = static_cast<CMerlowLimiter*>(host->effect()->object);
        editor = static_cast<CMerlowLimiterEditor*>(plugin->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, nullptr), 1);
        ASSERT_TRUE(editor->getFrame()->isHeadless());
    }
    void TearDown() override
    {
        if (editor && editor->isOpen())
            host->dispatch(effEditClose);
        host.reset();
    }
    void idle() { host->dispatch(effEditIdle); }
    std::vector<uint8_t> chunk(bool isPreset)
    {
        void* data = nullptr;
        VstIntPtr size = host->dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    std::string shownName() { return editor->getPresetBar()->getNameDisplay()->getText(); }

    CFakeTick tick;
    std::unique_ptr<CTestHost> host;
    CMerlowLimiter* plugin = nullptr;
    CMerlowLimiterEditor* editor = nullptr;
};

// The buffers of that host: input 0 and output 0 the same, input 1 and output 1 apart.
struct CSharedBuffers
{
    std::vector<float> shared = std::vector<float>(kBlock, 0.1f);
    std::vector<float> in1 = std::vector<float>(kBlock, 0.1f);
    std::vector<float> out1 = std::vector<float>(kBlock, 9.0f);
    float* inputs[2] = {shared.data(), in1.data()};
    float* outputs[2] = {shared.data(), out1.data()};
};
} // namespace

TEST_F(EditorThreads, NewsFromAnotherThreadWaitForTheNextIdle)
{
    start();
    char name[] = "Sent From Elsewhere";
    host->dispatch(effSetProgramName, 0, 0, name);
    std::vector<uint8_t> named = chunk(true);
    char original[] = "Default 1";
    host->dispatch(effSetProgramName, 0, 0, original);
    ASSERT_EQ(shownName(), "(Default 1)");

    std::thread other(
        [&]
        {
            host->dispatch(effSetProgram, 0, 3);
            host->dispatch(effSetChunk, 1, VstIntPtr(named.size()), named.data());
            host->setParameter(kDitherType, 1.0f);
            host->setParameter(kInputGain, 1.0f);
            host->dispatch(effSetBypass, 0, 1);
        });
    other.join();
    EXPECT_EQ(shownName(), "(Default 1)");
    EXPECT_FALSE(editor->isBypassed());
    EXPECT_STREQ(editor->getOptionsMenu()->runStateText(), "");
    EXPECT_FALSE(editor->getFrame()->isChild(editor->getSelector(2)));
    EXPECT_FLOAT_EQ(editor->getFader(0)->getValue(), 0.5f);

    idle();
    EXPECT_EQ(shownName(), "(Sent From Elsewhere)");
    EXPECT_TRUE(editor->isBypassed());
    EXPECT_STREQ(editor->getOptionsMenu()->runStateText(), "Byp");
    EXPECT_TRUE(editor->getFrame()->isChild(editor->getSelector(2)));
    EXPECT_EQ(editor->getSelector(1)->getValueIndex(), 4);
    EXPECT_FLOAT_EQ(editor->getFader(0)->getValue(), 1.0f);
}

// An offline host may process on its user-interface thread: even then the audio callback leaves the editor
// alone and allocates nothing, on any of its paths.
TEST_F(EditorThreads, TheChannelCorrectionAllocatesNothingAndReachesTheEditorAtItsIdle)
{
    start(correctedHost());
    ASSERT_EQ(editor->getChannelLayout(), 2);
    host->automated.reserve(4096); // the test host's own records of automation
    host->editCalls.reserve(4096);
    const int reports = host->ioChangedCount;
    CSharedBuffers buffers;
    AEffect* e = host->effect();
    int allocations = 0;
    auto process = [&]
    {
        EngineTest::startCountingAllocations();
        e->processReplacing(e, buffers.inputs, buffers.outputs, kBlock);
        allocations += EngineTest::stopCountingAllocations();
    };

    process(); // the first block switches to one channel: mono engine, program applied again, new latency
    EXPECT_GT(host->ioChangedCount, reports);
    EXPECT_EQ(editor->getChannelLayout(), 2);
    for (int block = 0; block < 24; ++block)
    {
        host->dispatch(effSetBypass, 0, block % 8 >= 4); // bypassed and processed blocks
        host->setParameter(kRelease, float(block % 5) * 0.25f);
        process();
    }
    host->suspend();
    process(); // not resumed
    host->resume();
    process(); // the first block after a resume checks the channels again
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(buffers.out1[0], 9.0f); // one channel: the second output is never written

    idle();
    EXPECT_EQ(editor->getChannelLayout(), 1);
    EXPECT_FALSE(editor->getFrame()->isChild(editor->getInputMeter(1)));
}

TEST_F(EditorThreads, HostThreadsSendBypassProgramsAndChunksWhileTheEditorIdles)
{
    start(correctedHost());
    const std::vector<uint8_t> preset = chunk(true);
    const std::vector<uint8_t> bank = chunk(false);
    AEffect* e = host->effect();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> calls{0};
    std::thread audio(
        [&]
        {
            CSharedBuffers buffers; // the first call corrects the channels
            for (; !stop.load(); ++blocks)
                e->processReplacing(e, buffers.inputs, buffers.outputs, kBlock);
        });
    std::thread control(
        [&]
        {
            std::vector<uint8_t> presetCopy = preset;
            std::vector<uint8_t> bankCopy = bank;
            for (int i = 0; !stop.load(); ++i, ++calls)
            {
                switch (i % 5)
                {
                case 0:
                    e->dispatcher(e, effSetBypass, 0, (i / 5) % 2, nullptr, 0.0f);
                    break;
                case 1:
                    e->dispatcher(e, effSetProgram, 0, i % 16, nullptr, 0.0f);
                    break;
                case 2:
                    e->dispatcher(e, effSetChunk, 1, VstIntPtr(presetCopy.size()), presetCopy.data(), 0.0f);
                    break;
                case 3:
                    e->dispatcher(e, effSetChunk, 0, VstIntPtr(bankCopy.size()), bankCopy.data(), 0.0f);
                    break;
                default:
                    e->setParameter(e, i % 14, float(i % 9) / 8.0f);
                    break;
                }
            }
        });
    for (int round = 0; round < 300 || blocks.load() < 100 || calls.load() < 100; ++round)
    {
        idle();
        if (round % 25 == 0)
            chunk(false); // the host's autosave
    }
    stop = true;
    audio.join();
    control.join();

    idle();
    EXPECT_EQ(editor->getChannelLayout(), 1);
    EXPECT_EQ(editor->isBypassed(), plugin->isBypassed());
    EXPECT_STREQ(editor->getOptionsMenu()->runStateText(), plugin->isBypassed() ? "Byp" : "");
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(editor->getFader(i)->getValue(), host->getParameter(i)) << i;
    EXPECT_NE(shownName().find(host->programName()), std::string::npos);
}
