// The host's state chunk: sizes and layout of the preset and bank records, exact round trips, and records
// that must be refused without changing anything.
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Returns a copy of the bytes, because effGetChunk only hands out a pointer into memory the
// plug-in keeps; the length is the return value of the call. Index 1 asks for the current program
// alone, index 0 for the whole bank.
std::vector<uint8_t> chunk(CTestHost& host, bool isPreset)
{
    void* data = nullptr;
    VstIntPtr size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    EXPECT_NE(data, nullptr);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Both words and floats of a record are stored with the highest byte first, so the value is
// assembled by shifts and comes out the same on a machine of either byte order.
uint32_t bigEndianWord(const std::vector<uint8_t>& record, size_t offset)
{
    const uint8_t* b = record.data() + offset;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// The bits travel as a big-endian word; memcpy reinterprets them without breaking the aliasing
// rules.
float bigEndianFloat(const std::vector<uint8_t>& record, size_t offset)
{
    uint32_t w = bigEndianWord(record, offset);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Overwrites four bytes in place, highest first: 2001 is 0x07D1 and becomes 00 00 07 D1. The
// record must already reach offset + 4.
void putWord(std::vector<uint8_t>& record, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Reads the current program's 16 values as the plug-in reports them, so two snapshots can be
// compared for exact equality.
std::vector<float> parameters(CTestHost& host)
{
    std::vector<float> values;
    for (int i = 0; i < 16; ++i)
        values.push_back(host.getParameter(i));
    return values;
}

// Returns the plug-in's own answer: 1 when the chunk was taken, 0 when it was refused. The flag
// must match the kind of record, since the plug-in checks the identifier against it.
VstIntPtr setChunk(CTestHost& host, std::vector<uint8_t>& record, bool isPreset)
{
    return host.dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(record.size()), record.data());
}

// Every parameter away from its default, a name of full length.
void makeDistinct(CTestHost& host)
{
    // The values run from 0.03 to 0.93 in steps of 0.06. Index 11 is set to 0.5 instead, which is
    // its middle state and reads back as 0.45.
    for (int i = 0; i < 16; ++i)
        host.setParameter(i, i == 11 ? 0.5f : 0.03f + 0.06f * static_cast<float>(i));
    // 23 characters plus the terminator fill the 24-byte name field completely.
    char name[] = "A program named in full";
    host.dispatch(effSetProgramName, 0, 0, name);
}
} // namespace

TEST(AbiState, PresetRecordLayout)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    makeDistinct(host);
    std::vector<uint8_t> record = chunk(host, true);
    // 288 bytes of header and name, then 16 floats of 4 bytes: 288 + 64 = 352.
    ASSERT_EQ(record.size(), 352u);
    EXPECT_EQ(bigEndianWord(record, 0), 9001u);
    EXPECT_EQ(bigEndianWord(record, 4), 1u);
    for (size_t i = 8; i < 264; ++i)
        ASSERT_EQ(record[i], 0) << "reserved byte " << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 264), "A program named in full");
    // Value i sits at 288 + 4 * i, so offset 332 below is index 11, sent as 0.5 by makeDistinct.
    EXPECT_FLOAT_EQ(bigEndianFloat(record, 288), 0.03f);
    EXPECT_FLOAT_EQ(bigEndianFloat(record, 332), 0.45f); // Dither Mode's middle state as stored
    EXPECT_FLOAT_EQ(bigEndianFloat(record, 288 + 4 * 15), 0.03f + 0.06f * 15);
}

TEST(AbiState, BankRecordLayout)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    std::vector<uint8_t> record = chunk(host, false);
    // The 288 leading bytes are followed by 16 programs of 88 bytes, 24 for the name and 64 for
    // the values: 288 + 1408 = 1696.
    ASSERT_EQ(record.size(), 1696u);
    EXPECT_EQ(bigEndianWord(record, 0), 9002u);
    EXPECT_EQ(bigEndianWord(record, 4), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 264), "Vela Lim");
    for (int p = 0; p < 16; ++p)
    {
        // Program 0 starts at 288 and program 15 at 1608, whose 88 bytes end exactly at 1696.
        size_t block = 288 + 88 * static_cast<size_t>(p);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + block)),
                  "Default " + std::to_string(p + 1));
        EXPECT_FLOAT_EQ(bigEndianFloat(record, block + 24), 0.5f);       // Input Gain default
        EXPECT_FLOAT_EQ(bigEndianFloat(record, block + 24 + 44), 0.45f); // Dither Mode "None"
    }
}

TEST(AbiState, RoundTripsAreExact)
{
    for (bool isPreset : {true, false})
    {
        CTestHost source(pluginPath());
        ASSERT_NE(source.effect(), nullptr);
        source.start();
        makeDistinct(source);
        std::vector<uint8_t> record = chunk(source, isPreset);
        std::vector<float> expected = parameters(source);

        CTestHost target(pluginPath());
        ASSERT_NE(target.effect(), nullptr);
        target.start();
        // Moves the target off program 0, so that a restore which switched programs or wrote to
        // the wrong one would show.
        target.dispatch(effSetProgram, 0, 2);
        std::vector<uint8_t> copy = record;
        // Forgets what starting and the program change reported, so the count below covers the
        // restore alone.
        target.automated.clear();
        EXPECT_EQ(setChunk(target, copy, isPreset), 1);
        EXPECT_EQ(copy, record) << "the host's buffer must stay as it was";
        EXPECT_EQ(target.dispatch(effGetProgram), 2) << "restoring never changes the current program";
        // A preset lands in the current program, here number 2, so its values can be read at once.
        if (isPreset)
        {
            EXPECT_EQ(parameters(target), expected);
            EXPECT_EQ(target.programName(), "A program named in full");
        }
        EXPECT_EQ(target.automated.size(), 16u); // every value reached the host again
        EXPECT_EQ(chunk(target, isPreset).size(), record.size());
        // A bank puts each program back in its own place. The source's distinct values were in
        // program 0, so that one has to be selected before comparing.
        if (!isPreset)
        {
            target.dispatch(effSetProgram, 0, 0);
            EXPECT_EQ(parameters(target), expected);
            EXPECT_EQ(target.programName(), "A program named in full");
        }
    }
}

TEST(AbiState, IdentifiersVersionsAndShortBanks)
{
    CTestHost source(pluginPath());
    ASSERT_NE(source.effect(), nullptr);
    source.start();
    makeDistinct(source);
    std::vector<uint8_t> preset = chunk(source, true);
    std::vector<uint8_t> bank = chunk(source, false);

    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    // Taken before any chunk is loaded; program 1 is later measured against these values.
    std::vector<float> defaults = parameters(host);

    std::vector<uint8_t> record = preset;
    putWord(record, 0, 2001); // the alternative preset identifier loads
    EXPECT_EQ(setChunk(host, record, true), 1);
    EXPECT_EQ(parameters(host), parameters(source));

    // The preset above went into program 0. Program 1 still holds the defaults, so a refused
    // record that changed it would be noticed.
    host.dispatch(effSetProgram, 0, 1);
    record = bank;
    putWord(record, 0, 2001); // but is no bank identifier
    EXPECT_EQ(setChunk(host, record, false), 0);
    record = bank;
    putWord(record, 4, 2); // a bank of a newer version is refused
    EXPECT_EQ(setChunk(host, record, false), 0);
    // The identifier 1234 belongs to no kind of record, so even an otherwise intact preset is
    // refused.
    record = preset;
    putWord(record, 0, 1234);
    EXPECT_EQ(setChunk(host, record, true), 0);
    EXPECT_EQ(parameters(host), defaults);

    // A bank written with 14 values per program: stride 80.
    std::vector<uint8_t> shortBank(288 + 16 * 80, 0);
    // The header is copied unchanged, version 1 included, so the layout can only be told from the
    // size: 1568 - 288 = 1280, which is 80 for each of 16 programs.
    std::memcpy(shortBank.data(), bank.data(), 288);
    for (int p = 0; p < 16; ++p)
        std::memcpy(shortBank.data() + 288 + 80 * p, bank.data() + 288 + 88 * p, 80);
    EXPECT_EQ(setChunk(host, shortBank, false), 1);
    host.dispatch(effSetProgram, 0, 0);
    std::vector<float> loaded = parameters(host);
    std::vector<float> expected = parameters(source);
    // Each shortened program holds a 24-byte name and 14 values (24 + 56 = 80), so indices 14 and
    // 15 are not part of the comparison.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(loaded[i], expected[i]) << i;

    // A preset cut inside its last value: the values before the cut load, the last keeps the program's own.
    host.setParameter(15, 0.2f);
    const float lastBefore = host.getParameter(15);
    // Without this difference the last check could not tell a kept value from a loaded one.
    ASSERT_NE(lastBefore, source.getParameter(15));
    // The 351 bytes hold value 14 complete at 344 to 347, but only three of the four bytes of
    // value 15, which starts at 348.
    std::vector<uint8_t> cutPreset(preset.begin(), preset.end() - 1);
    EXPECT_EQ(setChunk(host, cutPreset, true), 1);
    EXPECT_EQ(host.getParameter(14), source.getParameter(14));
    EXPECT_EQ(host.getParameter(15), lastBefore);
}

TEST(AbiState, DamagedChunksChangeNothing)
{
    CTestHost host(pluginPath());
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    makeDistinct(host);
    // The snapshot covers the whole bank, so the comparison after the refusals also sees changes
    // to programs that are not current.
    std::vector<uint8_t> before = chunk(host, false);
    std::vector<uint8_t> empty;
    EXPECT_EQ(host.dispatch(effSetChunk, 1, 0, nullptr), 0);
    // A usable pointer with a size of zero is refused just like a null pointer.
    EXPECT_EQ(host.dispatch(effSetChunk, 1, 0, before.data()), 0);
    // A complete bank followed by one extra byte: nothing longer than 1696 bytes is accepted.
    std::vector<uint8_t> tooLarge(1697, 0);
    std::memcpy(tooLarge.data(), before.data(), 1696);
    EXPECT_EQ(setChunk(host, tooLarge, false), 0);
    for (size_t size : {1u, 4u, 8u, 100u, 287u})
    {
        // All these sizes end before offset 288, where the values or programs would begin; 287 is
        // the closest miss.
        std::vector<uint8_t> cut(before.begin(), before.begin() + static_cast<long>(size));
        EXPECT_EQ(setChunk(host, cut, false), 0) << size;
        EXPECT_EQ(setChunk(host, cut, true), 0) << size;
    }
    // A bank cut anywhere but at a whole older layout (the name and whole values in each of 16 programs)
    // would be read at offsets no writer used.
    for (size_t cutBy : {1u, 2u, 4u, 100u})
    {
        // A whole older layout loses a multiple of 64 bytes, one 4-byte value in each of 16
        // programs. Cutting 4 leaves 1404 bytes after the header, or 87.75 per program, and is
        // refused.
        std::vector<uint8_t> cut(before.begin(), before.end() - static_cast<long>(cutBy));
        EXPECT_EQ(setChunk(host, cut, false), 0) << cutBy;
    }
    EXPECT_EQ(chunk(host, false), before);

    // Random bytes with a valid identifier: accepted or refused, never a crash or a read past the data.
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round)
    {
        // Sizes run from 288 to 1787 bytes, so some rounds also exceed the largest bank.
        std::vector<uint8_t> noise(288 + random() % 1500);
        for (auto& b : noise)
            b = static_cast<uint8_t>(random());
        // Odd rounds carry the preset identifier and even rounds that of a bank, matching the flag
        // passed below, so the noise gets past the identifier check.
        putWord(noise, 0, round % 2 ? 9001 : 9002);
        putWord(noise, 4, 1);
        setChunk(host, noise, round % 2 == 1);
        for (int i = 0; i < 16; ++i)
        {
            float v = host.getParameter(i);
            // Random bits can also form a NaN. Both comparisons are false for it, so this catches
            // it along with values out of range.
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " holds " << v;
        }
    }
}
