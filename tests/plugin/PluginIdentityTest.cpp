// What a host sees when it loads the library: identity, configuration, parameters, programs and capabilities.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace
{
// The buffer starts zeroed, so an opcode that returns 0 and writes nothing fails the check for 1
// and yields an empty string. The failure is recorded without ending the test, so the caller's
// comparison still runs.
std::string stringAnswer(CTestHost& host, VstInt32 opcode)
{
    char buffer[256] = {};
    EXPECT_EQ(host.dispatch(opcode, 0, 0, buffer), 1);
    return buffer;
}
} // namespace

TEST(PluginIdentity, RecordAndFixedAnswers)
{
    CTestHost host(pluginPath());
    AEffect* e = host.effect();
    // ASSERT ends the test here if loading failed, because every later line dereferences e.
    ASSERT_NE(e, nullptr) << host.loadError();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->uniqueID, fourCharCode('M', 'L', 'N', 'T'));
    EXPECT_EQ(e->numPrograms, 16);
    EXPECT_EQ(e->numParams, 16);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->version, 1);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_TRUE(e->flags & effFlagsProgramChunks);
    EXPECT_FALSE(e->flags & effFlagsCanDoubleReplacing);
    for (char c : e->future)
        EXPECT_EQ(c, 0);

    EXPECT_EQ(stringAnswer(host, effGetEffectName), "Merlow Limiter Native");
    EXPECT_EQ(stringAnswer(host, effGetProductString), "Merlow Limiter Native");
    EXPECT_EQ(stringAnswer(host, effGetVendorString), "Vela Merlow");
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 1101);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategMastering);
    EXPECT_EQ(host.dispatch(effGetTailSize), 0);
    // Value 1 asks for double precision. The answer 0 has to agree with the missing
    // effFlagsCanDoubleReplacing above.
    EXPECT_EQ(host.dispatch(effSetProcessPrecision, 0, 1), 0);
    // With no buffer to write to, the query has to answer 0.
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
}

TEST(PluginIdentity, OnlyTheEntryPointsAreExported)
{
    // RTLD_NOW resolves every undefined symbol during the load, so a library with a missing
    // dependency fails here and not at a later call.
    void* library = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(dlsym(library, "VSTPluginMain"), nullptr);
    EXPECT_NE(dlsym(library, "main"), nullptr);
    EXPECT_NE(dlsym(library, "MAIN"), nullptr);
    dlclose(library);
    // Nothing else: the dynamic symbol table of the library defines exactly these three functions.
    std::string command =
        "nm -D --defined-only '" + pluginPath() + "' | awk '{print $3}' | LC_ALL=C sort | tr '\\n' ' '";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096] = {};
    size_t n = fread(buffer, 1, sizeof(buffer) - 1, pipe);
    pclose(pipe);
    // The C locale sorts capitals before small letters, which fixes this order. The trailing space
    // is the last newline, turned into a space by tr.
    EXPECT_EQ(std::string(buffer, n), "MAIN VSTPluginMain main ");
}

TEST(PluginIdentity, HostWithoutVersionGetsNoPlugin)
{
    CTestHostOptions options;
    // The version has to be set before the host is built, since the constructor takes the options.
    options.vstVersion = 0;
    CTestHost host(pluginPath(), options);
    EXPECT_EQ(host.effect(), nullptr);
}

TEST(PluginIdentity, ProgramsAreNamedDefault1To16WithTableDefaults)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    const float defaults[16] = {0.5f, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0.5f, 0, 1, 0, 0};
    for (int p = 0; p < 16; ++p)
    {
        // Program numbers start at 0 and names at 1: program 0 is "Default 1" and program 15 is
        // "Default 16".
        host.dispatch(effSetProgram, 0, p);
        EXPECT_EQ(host.dispatch(effGetProgram), p);
        EXPECT_EQ(host.programName(), "Default " + std::to_string(p + 1));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(host.getParameter(i), defaults[i]) << "program " << p << " parameter " << i;
    }
}

TEST(PluginIdentity, FourteenNamedAutomatableParametersWithProperties)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    const char* names[14] = {"Input Gain",  "Attack",      "Release",     "Soft Knee",   "Enhance",
                             "Output Gain", "Auto Gain",   "Safe Mode",   "Meter Mode",  "Auto Comp",
                             "Peak Hold",   "Dither Mode", "Dither Type", "Dither Depth"};
    const char* shortNames[14] = {"Inpt", "Attk", "Rlse", "Soft", "Enhc", "Outp", "Auto",
                                  "Safe", "Metr", "ACmp", "Peak", "Dith", "DiTy", "DiDp"};
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ(host.parameterName(i), names[i]);
        EXPECT_EQ(host.dispatch(effCanBeAutomated, i), 1);
        VstParameterProperties p;
        // The filler exposes fields the plug-in leaves unwritten: a skipped category would read
        // 0x5555 and not 0.
        std::memset(&p, 0x55, sizeof(p));
        // ASSERT, because an unfilled label would hold filler without a terminating zero and must
        // not be read as a string.
        ASSERT_EQ(host.dispatch(effGetParameterProperties, i, 0, &p), 1);
        EXPECT_STREQ(p.label, names[i]);
        EXPECT_STREQ(p.shortLabel, shortNames[i]);
        EXPECT_EQ(p.displayIndex, i);
        // Indices 6 to 10 run from Auto Gain to Peak Hold. Dither Mode, at 11, is not reported as
        // a switch.
        bool isSwitch = i >= 6 && i <= 10;
        // Comparing the whole field also rejects extra flags: index 5 must carry the display index
        // flag alone, index 6 both.
        EXPECT_EQ(p.flags, kVstParameterSupportsDisplayIndex | (isSwitch ? kVstParameterIsSwitch : 0));
        EXPECT_EQ(p.category, 0);
        EXPECT_EQ(p.stepFloat, 0.0f);
    }
    // 14 and 15 count towards numParams and hold values but have no name; -1 and 16 lie just
    // outside the range.
    for (int i : {14, 15, -1, 16})
    {
        EXPECT_EQ(host.parameterName(i), "");
        EXPECT_EQ(host.parameterDisplay(i), "");
        EXPECT_EQ(host.dispatch(effCanBeAutomated, i), i < 14 && i >= 0 ? 1 : 0);
        VstParameterProperties p;
        std::memset(&p, 0x55, sizeof(p));
        EXPECT_EQ(host.dispatch(effGetParameterProperties, i, 0, &p), 0);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
        // A refused query must still zero the whole record, so no filler byte may survive.
        for (size_t b = 0; b < sizeof(p); ++b)
            ASSERT_EQ(bytes[b], 0) << "record not cleared for " << i;
    }
    // The last index accepted, next to 14, which the loop saw refused.
    EXPECT_EQ(host.dispatch(effCanBeAutomated, 13), 1);
}

TEST(PluginIdentity, CapabilitiesOfTheStereoBuild)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    // Matching is case-sensitive: "bypass" is answered with 1 and "Bypass" with 0.
    struct Case
    {
        const char* text;
        VstIntPtr answer;
    } cases[] = {{"1in1out", 1}, {"2in2out", 1}, {"1in2out", 1},
                 {"bypass", 1},  {"Bypass", 0},  {"receiveVstEvents", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    void* input = nullptr;
    // Starts as a non-null value, so finding nullptr afterwards proves that the call wrote it even
    // though it answered 0.
    void* output = reinterpret_cast<void*>(1);
    EXPECT_EQ(host.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(host.dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 0);
}
