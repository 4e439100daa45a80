// The DSP instance in this process: latency by rate, the host's bypass through the engine's crossfade, meters
// that hold each peak long enough for a host to see it, a run that never allocates, and the state interface
// carrying the VST build's bank record both ways.
#include "AllocationCounter.h"
#include "Lv2TestSupport.h"
#include "limiter/CMerlowLimiter.h"
#include "limiter/LimiterParameters.h"
#include "lv2/CLv2HostBridge.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace Lv2Test;

constexpr double kPi = 3.14159265358979323846;

void fillSine(CInstance& instance, uint32_t frames, double amplitude, uint32_t start = 0)
{
    for (int ch = 0; ch < instance.layout.channels(); ++ch)
        for (uint32_t i = 0; i < frames; ++i)
            instance.input[ch][i] =
                static_cast<float>(amplitude * std::sin(2.0 * kPi * 997.0 * (start + i) / 48000.0));
}

float largest(const std::vector<float>& samples, uint32_t from, uint32_t to)
{
    float peak = 0.0f;
    for (uint32_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(Lv2Plugin, TheLatencyPortReportsTheDelayOfTheAudioAtEveryRate)
{
    CUridMap map;
    for (const auto& [rate, latency] :
         {std::pair{44100.0, 104}, {48000.0, 104}, {96000.0, 208}, {192000.0, 416}})
    {
        CInstance instance(2, rate, map.features());
        instance.plugin.activate();
        instance.input[0][0] = instance.input[1][0] = 0.01f; // well below the ceiling: nothing is limited
        instance.plugin.run(1024);
        EXPECT_EQ(instance.latency(), static_cast<float>(latency)) << rate;
        const auto peak = std::max_element(instance.output[0].begin(), instance.output[0].begin() + 1024,
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(peak - instance.output[0].begin(), latency) << rate;
    }
}

TEST(Lv2Plugin, TheEnabledPortBypassesThroughTheCrossfadeAndBack)
{
    CUridMap map;
    CInstance instance(2, 48000.0, map.features());
    instance.plugin.activate();
    constexpr uint32_t kBlock = 1024;
    uint32_t time = 0;
    const auto block = [&]
    {
        fillSine(instance, kBlock, 2.0, time); // +6 dBFS: limited unless bypassed
        instance.plugin.run(kBlock);
        time += kBlock;
    };
    block();
    EXPECT_LE(largest(instance.output[0], 0, kBlock), 1.0f);

    instance.enabled() = 0.0f;
    block();
    block(); // one latency to fill the bypass line, 256 samples of fade: settled within the first block
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        // The input, delayed by the latency, bit for bit.
        const double t = static_cast<double>(time - kBlock + i) - 104.0;
        ASSERT_EQ(instance.output[1][i], static_cast<float>(2.0 * std::sin(2.0 * kPi * 997.0 * t / 48000.0)))
            << i;
    }
    // The meters follow the host's bypass as in the VST build: nothing while bypassed, once the last
    // processed peak has been held for its two windows.
    for (int i = 0; i < 5; ++i)
        block();
    EXPECT_EQ(instance.meter(kMeterOutputL), kMeterFloorDb);

    instance.enabled() = 1.0f;
    block();
    block();
    EXPECT_LE(largest(instance.output[0], 0, kBlock), 1.0f);
}

TEST(Lv2Plugin, MetersHoldEachPeakForAtLeastOneWindowThenFall)
{
    CUridMap map;
    CInstance instance(2, 48000.0, map.features());
    instance.control(kAutoGain) = 0.0f; // no slow base reduction that outlasts the test
    instance.plugin.activate();
    fillSine(instance, 256, 1.5);
    instance.plugin.run(256);
    std::fill(instance.input[0].begin(), instance.input[0].end(), 0.0f);
    std::fill(instance.input[1].begin(), instance.input[1].end(), 0.0f);
    // 2400 frames make a window at 48 kHz: the peak stays through the rest of this window and the next.
    for (int i = 0; i < 17; ++i)
        instance.plugin.run(256);
    EXPECT_EQ(instance.meter(kMeterInputL), 1.0f);      // the input clipped
    EXPECT_GT(instance.meter(kMeterGainMinimum), 1.0f); // and was limited
    EXPECT_GT(instance.meter(kMeterOutputL), -3.0f);    // the output peak, in dBFS
    EXPECT_LE(instance.meter(kMeterOutputL), 0.0f);
    for (int i = 0; i < 20; ++i)
        instance.plugin.run(256);
    EXPECT_EQ(instance.meter(kMeterInputL), 0.0f);
    EXPECT_LT(instance.meter(kMeterGainMinimum), 0.5f);
    EXPECT_LT(instance.meter(kMeterOutputL), -40.0f);
}

TEST(Lv2Plugin, RunNeverAllocatesWhateverTheHostChanges)
{
    CUridMap map;
    CInstance instance(2, 48000.0, map.features());
    CInstance mono(1, 96000.0, map.features());
    instance.plugin.activate();
    mono.plugin.activate();
    fillSine(instance, CInstance::kCapacity, 1.5);
    fillSine(mono, CInstance::kCapacity, 1.5);

    EngineTest::startCountingAllocations();
    for (int round = 0; round < 40; ++round)
    {
        for (CInstance* i : {&instance, &mono})
        {
            i->control(round % kControlCount) = displayMaximum(round % kControlCount) * 0.5f;
            i->control(kDitherMode) = static_cast<float>(round % 3);
            i->enabled() = round % 7 == 3 ? 0.0f : 1.0f;
            // Runs shorter and longer than the pieces the object is handed.
            i->plugin.run(round % 2 ? 1 + static_cast<uint32_t>(round) : CInstance::kCapacity);
        }
    }
    EXPECT_EQ(EngineTest::stopCountingAllocations(), 0);
}

class Lv2State : public ::testing::Test
{
  protected:
    // A bank as the VST build saves it: program 7 current, changed and named.
    std::vector<uint8_t> vstBank()
    {
        merlow::lv2::CLv2HostBridge bridge(2);
        CMerlowLimiter effect(&merlow::lv2::CLv2HostBridge::callback);
        bridge.attach(effect);
        effect.open();
        effect.setProgram(7);
        effect.setParameter(kInputGain, 0.75f);
        effect.setParameter(kRelease, 0.3f);
        effect.setParameter(kDitherMode, 1.0f);
        char name[] = "Late Night";
        effect.setProgramName(name);
        void* data = nullptr;
        const VstInt32 size = effect.getChunk(&data, false);
        std::vector<uint8_t> bank(static_cast<const uint8_t*>(data),
                                  static_cast<const uint8_t*>(data) + size);
        effect.close();
        return bank;
    }

    CSavedState stateOf(const std::vector<uint8_t>& bank, int32_t program)
    {
        CSavedState state;
        state.values[map.id(kStateBankUri)] = {bank, map.id(LV2_ATOM__Chunk), LV2_STATE_IS_POD};
        std::vector<uint8_t> number(sizeof(program));
        std::memcpy(number.data(), &program, sizeof(program));
        state.values[map.id(kStateProgramUri)] = {number, map.id(LV2_ATOM__Int), LV2_STATE_IS_POD};
        return state;
    }

    CSavedState save(CInstance& instance)
    {
        CSavedState state;
        EXPECT_EQ(instance.plugin.save(CSavedState::store, &state), LV2_STATE_SUCCESS);
        return state;
    }

    const std::vector<uint8_t>& bankOf(CSavedState& state)
    {
        return state.values[map.id(kStateBankUri)].bytes;
    }

    CUridMap map;
};

TEST_F(Lv2State, TheVstBuildsBankAndCurrentProgramComeBackByteForByte)
{
    const std::vector<uint8_t> bank = vstBank();
    CInstance instance(2, 48000.0, map.features());
    instance.plugin.activate();
    CSavedState given = stateOf(bank, 7);
    ASSERT_EQ(instance.plugin.restore(CSavedState::retrieve, &given), LV2_STATE_SUCCESS);

    // The host then sets the ports to the values it kept with the state: they name the restored program,
    // so they change nothing in it.
    instance.control(kInputGain) = toDisplay(kInputGain, 0.75f);
    instance.control(kRelease) = toDisplay(kRelease, 0.3f);
    instance.control(kDitherMode) = 2.0f;
    instance.plugin.run(512);

    CSavedState saved = save(instance);
    EXPECT_EQ(bankOf(saved), bank);
    int32_t program = -1;
    std::memcpy(&program, saved.values[map.id(kStateProgramUri)].bytes.data(), sizeof(program));
    EXPECT_EQ(program, 7);
    EXPECT_EQ(saved.values[map.id(kStateBankUri)].type, map.id(LV2_ATOM__Chunk));
    EXPECT_NE(saved.values[map.id(kStateBankUri)].flags & LV2_STATE_IS_PORTABLE, 0u);

    // A port the user moves afterwards goes into that program.
    instance.control(kInputGain) = 0.0f;
    instance.plugin.run(512);
    CSavedState moved = save(instance);
    EXPECT_NE(bankOf(moved), bank);
}

TEST_F(Lv2State, AStateThatIsRefusedChangesNothing)
{
    CInstance instance(2, 48000.0, map.features());
    instance.plugin.activate();
    instance.control(kSoftKnee) = 4.0f;
    instance.plugin.run(64);
    CSavedState first = save(instance);
    const std::vector<uint8_t> before = bankOf(first);

    std::vector<uint8_t> corrupt = vstBank();
    corrupt[3] ^= 0xFF; // the identifier
    struct Case
    {
        const char* what;
        CSavedState state;
        LV2_State_Status status;
    };
    std::vector<Case> cases;
    cases.push_back({"corrupt bank", stateOf(corrupt, 0), LV2_STATE_ERR_UNKNOWN});
    cases.push_back({"program out of range", stateOf(vstBank(), 16), LV2_STATE_ERR_UNKNOWN});
    cases.push_back({"bank too long", stateOf(std::vector<uint8_t>(4000, 0), 0), LV2_STATE_ERR_UNKNOWN});
    Case wrongType{"wrong type", stateOf(vstBank(), 0), LV2_STATE_ERR_BAD_TYPE};
    wrongType.state.values[map.id(kStateBankUri)].type = map.id(LV2_ATOM__String);
    cases.push_back(wrongType);
    for (Case& c : cases)
    {
        EXPECT_EQ(instance.plugin.restore(CSavedState::retrieve, &c.state), c.status) << c.what;
        CSavedState after = save(instance);
        EXPECT_EQ(bankOf(after), before) << c.what;
    }
    // A state with none of our keys (a host's empty default) keeps ours.
    CSavedState empty;
    EXPECT_EQ(instance.plugin.restore(CSavedState::retrieve, &empty), LV2_STATE_SUCCESS);
    CSavedState after = save(instance);
    EXPECT_EQ(bankOf(after), before);
}

TEST_F(Lv2State, TheProgramNameTravelsBetweenTheUiAndThePlugIn)
{
    CInstance instance(2, 48000.0, map.features());
    instance.connectMessages(map.urids());
    instance.plugin.activate();
    CMessages ui(map.urids());
    alignas(8) uint8_t message[256];

    // Without a request, only empty sequences.
    instance.plugin.run(64);
    EXPECT_TRUE(instance.notifiedNames(ui).empty());

    // The UI asks when it opens; a longer name is cut to the 23 characters a program keeps.
    ASSERT_GT(ui.writeStateRequest(message, sizeof(message)), 0u);
    instance.clearMessages();
    instance.send(reinterpret_cast<const LV2_Atom*>(message));
    instance.plugin.run(64);
    EXPECT_EQ(instance.notifiedNames(ui), std::vector<std::string>{"Default 1"});
    instance.clearMessages();
    ASSERT_GT(ui.writeProgramName(message, sizeof(message), "Loud, for the club night mix"), 0u);
    instance.send(reinterpret_cast<const LV2_Atom*>(message));
    instance.plugin.run(64);
    EXPECT_TRUE(instance.notifiedNames(ui).empty());
    CSavedState saved = save(instance);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bankOf(saved).data()) + 288),
              "Loud, for the club nigh");

    // A restored state's name reaches an open UI at the next run.
    CSavedState given = stateOf(vstBank(), 7);
    ASSERT_EQ(instance.plugin.restore(CSavedState::retrieve, &given), LV2_STATE_SUCCESS);
    instance.clearMessages();
    instance.plugin.run(64);
    EXPECT_EQ(instance.notifiedNames(ui), std::vector<std::string>{"Late Night"});
    instance.clearMessages();
    instance.plugin.run(64);
    EXPECT_TRUE(instance.notifiedNames(ui).empty());
}

TEST(Lv2StateFeatures, WithoutTheUridMapTheStateInterfaceSaysSo)
{
    CInstance instance(2, 48000.0, nullptr);
    CSavedState state;
    EXPECT_EQ(instance.plugin.save(CSavedState::store, &state), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(instance.plugin.restore(CSavedState::retrieve, &state), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_TRUE(state.values.empty());
}

} // namespace
