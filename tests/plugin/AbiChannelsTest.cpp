// Channel configuration as hosts see it: pin detection and properties, the mono build chosen by the file
// name, and the correction for the one host that hands over a mono track as two half-shared buffers.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace
{
VstPinProperties pin(CTestHost& host, VstInt32 opcode, VstInt32 index, VstIntPtr* result)
{
    VstPinProperties p;
    std::memset(&p, 0, sizeof(p));
    std::strcpy(p.label, "untouched");
    *result = host.dispatch(opcode, index, 0, &p);
    return p;
}
} // namespace

TEST(AbiChannels, StereoPinProperties)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties})
    {
        const char* label = opcode == effGetInputProperties ? "Stereo In" : "Stereo Out";
        VstIntPtr result = 0;
        VstPinProperties p0 = pin(host, opcode, 0, &result);
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(p0.label, label);
        EXPECT_EQ(p0.flags, kVstPinIsActive | kVstPinIsStereo | kVstPinUseSpeaker);
        EXPECT_EQ(p0.arrangementType, kSpeakerArrStereo);
        VstPinProperties p1 = pin(host, opcode, 1, &result);
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(p1.label, "untouched");
        EXPECT_EQ(p1.flags, kVstPinIsActive | kVstPinUseSpeaker);
        EXPECT_EQ(p1.arrangementType, kSpeakerArrStereo);
        VstPinProperties p2 = pin(host, opcode, 2, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(p2.flags, 0);
    }
}

TEST(AbiChannels, MonoBuildFromTheFileName)
{
    struct Case
    {
        const char* product;
        VstIntPtr twoInTwoOut;
    } cases[] = {{"TCAU", 1}, {"Merlow Test Host", -1}, {"TCAU2", -1}};
    for (const Case& c : cases)
    {
        CTestHostOptions options;
        options.productString = c.product;
        CTestHost host(monoPluginPath(), options);
        ASSERT_NE(host.effect(), nullptr) << host.loadError();
        EXPECT_EQ(host.effect()->numInputs, 1);
        EXPECT_EQ(host.effect()->numOutputs, 1);
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>("1in2out")), -1);
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>("1in1out")), 1);
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>("2in2out")), c.twoInTwoOut) << c.product;
        host.start();
        VstPinProperties p;
        std::memset(&p, 0, sizeof(p));
        EXPECT_EQ(host.dispatch(effGetOutputProperties, 0, 0, &p), 1);
        EXPECT_STREQ(p.label, "Mono Out");
        EXPECT_EQ(p.arrangementType, kSpeakerArrMono);
        EXPECT_EQ(host.dispatch(effGetOutputProperties, 1, 0, &p), 0);
        // Processes one channel, delayed by the latency (after the new engine's input gain has faded in).
        std::vector<std::vector<float>> in(1, std::vector<float>(6000, 0.0f));
        in[0][5000] = 0.5f;
        auto out = host.render(in);
        EXPECT_GT(out[0][5104], 0.4f);             // Safe Mode shapes it a little
        EXPECT_LT(std::fabs(out[0][5103]), 1e-6f); // nothing before the latency has passed
    }
}

TEST(AbiChannels, OnlyTheFileNameChoosesTheMonoBuild)
{
    // Copies of the stereo library: a folder name never makes it mono, and the test is case-sensitive.
    struct Case
    {
        const char* folder;
        const char* file;
        VstInt32 channels;
    } cases[] = {{"Mono Plugins", "MerlowLimiter", 2},
                 {"Stereo and Mono/Merlow", "Merlow", 2},
                 {"Plugins", "MerlowLimiter mono", 2},
                 {"Plugins", "MyMonoLimiter", 1}};
    namespace fs = std::filesystem;
    const fs::path library = pluginPath();
    const fs::path root =
        fs::temp_directory_path() / ("merlow-mono-" + std::to_string(std::random_device{}()));
    for (const Case& c : cases)
    {
        const fs::path copy = root / c.folder / (c.file + library.extension().string());
        fs::create_directories(copy.parent_path());
        fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
        CTestHost host(copy.string());
        ASSERT_NE(host.effect(), nullptr) << host.loadError();
        EXPECT_EQ(host.effect()->numInputs, c.channels) << copy;
        EXPECT_EQ(host.effect()->numOutputs, c.channels) << copy;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

TEST(AbiChannels, PinDetectionFollowsTheHost)
{
    // A host that connects a single input and output gets the plug-in processing one channel.
    CTestHostOptions options;
    options.pinConnected = [](VstInt32 pin, bool) { return pin < 1; };
    CTestHost host(pluginPath(), options);
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    VstPinProperties p;
    std::memset(&p, 0, sizeof(p));
    EXPECT_EQ(host.dispatch(effGetInputProperties, 0, 0, &p), 1);
    EXPECT_STREQ(p.label, "Mono In");
    std::vector<std::vector<float>> in(2, std::vector<float>(600, 0.25f));
    std::vector<std::vector<float>> out(2, std::vector<float>(600, 7.0f));
    host.process(in, out);
    for (float s : out[1])
        ASSERT_EQ(s, 7.0f); // the second output is never written
}

TEST(AbiChannels, HostChannelCorrection)
{
    struct Case
    {
        const char* product;
        VstIntPtr version;
        bool switches;
    } cases[] = {{"Cubase VST", 8200, true},
                 {"Cubase VST", 9000, true},
                 {"Cubase VST", 8199, false},
                 {"Cubase VST 5", 8200, false},
                 {"Other Host", 9000, false}};
    for (const Case& c : cases)
    {
        CTestHostOptions options;
        options.productString = c.product;
        options.vendorVersion = c.version;
        CTestHost host(pluginPath(), options);
        ASSERT_NE(host.effect(), nullptr);
        host.start();
        int reports = host.ioChangedCount;
        // In place on the first channel, separate buffers on the second.
        std::vector<float> shared(512, 0.1f);
        std::vector<float> in1(512, 0.1f);
        std::vector<float> out1(512, 9.0f);
        float* inputs[2] = {shared.data(), in1.data()};
        float* outputs[2] = {shared.data(), out1.data()};
        host.effect()->processReplacing(host.effect(), inputs, outputs, 512);
        host.effect()->processReplacing(host.effect(), inputs, outputs, 512);
        bool secondWritten = out1[511] != 9.0f;
        EXPECT_EQ(secondWritten, !c.switches) << c.product << " " << c.version;
        EXPECT_EQ(host.ioChangedCount > reports, c.switches) << c.product << " " << c.version;
        EXPECT_EQ(host.effect()->numOutputs, 2); // the record keeps its counts
    }
}
