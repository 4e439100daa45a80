/*
 * Exercises the registry-backed settings key from both sides: values written through it are
 * checked as raw bytes, and raw values planted by the test are read through it. A key is opened
 * either for writing with createOrOpen or for reading with openForQuery, and closes on request or
 * in its destructor. Failed calls return false and leave the caller's output untouched, which the
 * tests prove by filling the outputs with known contents first.
 */
#include "platform/SettingsStore.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::CSettingsKey;
using win32test::CTestRegistryKey;

namespace
{
// Uses two objects on one registry key, a writer and a reader, to show what each may do and when
// the writer's values become visible.
TEST(Win32SettingsKey, ValuesRoundTripThroughTheRegistry)
{
    CTestRegistryKey test;
    CSettingsKey query;
    EXPECT_FALSE(query.openForQuery(test.path().c_str())) << "no key yet";
    EXPECT_FALSE(query.isOpen());
    EXPECT_EQ(query.location(), "");
    EXPECT_FALSE(test.exists()) << "querying creates nothing";

    CSettingsKey key;
    ASSERT_TRUE(key.createOrOpen(test.path().c_str()));
    EXPECT_TRUE(key.isWritable());
    EXPECT_EQ(key.location(), "HKEY_CURRENT_USER\\" + test.path());
    EXPECT_TRUE(key.setDword("OverMode", 3));
    // The largest value must come back as an ordinary number, not be taken for an error mark.
    EXPECT_TRUE(key.setDword("No Latency Mode", 0xFFFFFFFFu));
    EXPECT_TRUE(key.setSz("PresetPath", "C:\\Presets \"A\"\xBB"));
    // The view is 8 characters long with a NUL after the third. The text ends there, so 4 bytes
    // are stored: "cut" and its terminator.
    EXPECT_TRUE(key.setSz("Cut", std::string_view("cut\0here", 8)));
    // A null text is refused and creates no value, as the raw read further down confirms.
    EXPECT_FALSE(key.setSz("Null", static_cast<const char*>(nullptr)));
    EXPECT_TRUE(key.setDword("Replaced", 1));
    // Registry names ignore case, so this overwrites the number "Replaced" instead of adding a
    // second value.
    EXPECT_TRUE(key.setSz("REPLACED", "now a text")) << "a value of any type and name case is replaced";

    // The registry holds exactly what the plug-in family has always written.
    const auto overMode = test.readRaw("OverMode");
    EXPECT_EQ(overMode.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(overMode.bytes, CTestRegistryKey::dwordBytes(3));
    const auto path = test.readRaw("PresetPath");
    EXPECT_EQ(path.type, static_cast<DWORD>(REG_SZ));
    // The text has 15 bytes, the last one outside ASCII, and 16 are stored with the terminator.
    EXPECT_EQ(path.bytes, std::string("C:\\Presets \"A\"\xBB", 15) + '\0') << "the terminator is counted";
    EXPECT_EQ(test.readRaw("Cut").bytes, std::string("cut", 4));
    EXPECT_FALSE(test.readRaw("Null").found);
    EXPECT_EQ(test.readRaw("Replaced").type, static_cast<DWORD>(REG_SZ));

    // The writer is still open here, so its values must be visible without waiting for close.
    ASSERT_TRUE(query.openForQuery(test.path().c_str())) << "the writer's values are stored already";
    uint32_t number = 0;
    EXPECT_TRUE(query.queryDword("OverMode", number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(key.close());
    EXPECT_FALSE(key.close()) << "already closed";
    EXPECT_FALSE(key.setDword("OverMode", 1));

    // The reader was not closed after its first open; opening again must work on the same object.
    ASSERT_TRUE(query.openForQuery(test.path().c_str())) << "reopening an open key";
    EXPECT_FALSE(query.isWritable());
    EXPECT_FALSE(query.setDword("OverMode", 1)) << "query keys do not write";
    EXPECT_TRUE(query.queryDword("overmode", number)) << "names ignore case";
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(query.queryDword("NO LATENCY MODE", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    char text[260];
    ASSERT_TRUE(query.querySz("presetpath", text, sizeof text));
    EXPECT_STREQ(text, "C:\\Presets \"A\"\xBB");
    EXPECT_EQ(query.valueType("PresetPath"), CSettingsKey::ValueType::sz);
    EXPECT_EQ(query.valueType("OverMode"), CSettingsKey::ValueType::dword);
    EXPECT_EQ(query.valueType("Missing"), CSettingsKey::ValueType::none);

    // Known contents that the refused queries below must not change.
    number = 42;
    std::strcpy(text, "untouched");
    EXPECT_FALSE(query.queryDword("Missing", number));
    EXPECT_FALSE(query.queryDword("PresetPath", number)) << "a text is not a number";
    EXPECT_FALSE(query.querySz("OverMode", text, sizeof text)) << "a number is not a text";
    EXPECT_FALSE(query.querySz("Missing", text, sizeof text));
    EXPECT_FALSE(query.queryDword(nullptr, number));
    EXPECT_EQ(number, 42u);
    EXPECT_STREQ(text, "untouched");
    EXPECT_TRUE(query.close());
}

TEST(Win32SettingsKey, CreateOrOpenKeepsWhatItDoesNotWrite)
{
    CTestRegistryKey test;
    // A type the store does not read, standing for a value it knows nothing about.
    test.storeRaw("Future Value", REG_BINARY, std::string("\x01\x02", 2));
    test.storeRaw("OverMode", REG_DWORD, CTestRegistryKey::dwordBytes(2));
    {
        // The block ends the key's life before the raw reads. It also shows that a key opened for
        // writing can be queried.
        CSettingsKey key;
        ASSERT_TRUE(key.createOrOpen(test.path().c_str()));
        uint32_t number = 0;
        EXPECT_TRUE(key.queryDword("OverMode", number));
        EXPECT_EQ(number, 2u);
        EXPECT_TRUE(key.setDword("Other", 5));
    } // closed by the destructor
    EXPECT_EQ(test.readRaw("Future Value").bytes, std::string("\x01\x02", 2));
    EXPECT_EQ(test.readRaw("OverMode").bytes, CTestRegistryKey::dwordBytes(2));
    EXPECT_EQ(test.readRaw("Other").bytes, CTestRegistryKey::dwordBytes(5));
}

// Values as other programs may have stored them: texts without a terminator or with a NUL inside, types the
// store does not read.
TEST(Win32SettingsKey, StoredValuesAreReadSafelyWhateverTheirShape)
{
    CTestRegistryKey test;
    // With a terminator, 259 characters exactly fill a 260-byte buffer; "TooLong" has one more.
    const std::string longest(259, 'p');
    test.storeRaw("Unterminated", REG_SZ, "abc");
    test.storeRaw("Terminated", REG_SZ, std::string("abc", 4));
    test.storeRaw("Embedded", REG_SZ, std::string("ab\0cd", 6));
    test.storeRaw("Empty", REG_SZ, "");
    test.storeRaw("Longest", REG_SZ, longest);
    test.storeRaw("TooLong", REG_SZ, longest + "q");
    test.storeRaw("Expandable", REG_EXPAND_SZ, std::string("%TEMP%", 7));
    test.storeRaw("Short Number", REG_DWORD, "\x01\x02");
    test.storeRaw("Wide Number", REG_QWORD, std::string(8, '\x01'));
    test.storeRaw("Bytes", REG_BINARY, "\x05");
    ASSERT_EQ(test.readRaw("Unterminated").bytes, "abc") << "stored without its terminator";
    CSettingsKey key;
    ASSERT_TRUE(key.openForQuery(test.path().c_str()));

    // Sizes include the terminator: "abc" needs 4 bytes whether or not it was stored with one, and
    // with 3 it is refused, not shortened. "Embedded" counts up to its first NUL, so "ab" fits
    // into 3 bytes although 6 are stored.
    const struct TextCase
    {
        const char* name;
        size_t bufSize;
        bool found;
        std::string expected;
    } texts[] = {
        {"Unterminated", 260, true, "abc"}, {"Unterminated", 4, true, "abc"}, {"Unterminated", 3, false, ""},
        {"Terminated", 4, true, "abc"},     {"Terminated", 3, false, ""},     {"Embedded", 260, true, "ab"},
        {"Embedded", 3, true, "ab"},        {"Empty", 1, true, ""},           {"Longest", 260, true, longest},
        {"TooLong", 260, false, ""},        {"Expandable", 260, false, ""},   {"Bytes", 260, false, ""},
        {"Unterminated", 0, false, ""},
    };
    for (const TextCase& c : texts)
    {
        // Larger than the biggest size in the table, 260, so the byte just past the stated size
        // can be checked within the array.
        char buf[300];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(key.querySz(c.name, buf, c.bufSize), c.found) << c.name << " in " << c.bufSize;
        if (c.found)
        {
            EXPECT_EQ(std::string(buf), c.expected) << c.name;
        }
        else
        {
            EXPECT_EQ(buf[0], '#') << c.name << ": a refused text leaves the buffer alone";
        }
        // For size 0 this is the first byte, so nothing at all may be written.
        EXPECT_EQ(buf[c.bufSize], '#')
            << c.name << " in " << c.bufSize << ": nothing written past the buffer";
    }

    // A number needs both the right type and the right length: "Short Number" is REG_DWORD with 2
    // bytes and therefore counts as other, just like the 8-byte "Wide Number".
    const struct TypeCase
    {
        const char* name;
        CSettingsKey::ValueType type;
    } types[] = {
        {"Unterminated", CSettingsKey::ValueType::sz},    {"Expandable", CSettingsKey::ValueType::other},
        {"Short Number", CSettingsKey::ValueType::other}, {"Wide Number", CSettingsKey::ValueType::other},
        {"Bytes", CSettingsKey::ValueType::other},
    };
    for (const TypeCase& c : types)
    {
        EXPECT_EQ(key.valueType(c.name), c.type) << c.name;
        uint32_t number = 42;
        EXPECT_FALSE(key.queryDword(c.name, number)) << c.name;
        EXPECT_EQ(number, 42u) << c.name;
    }
}

TEST(Win32SettingsKey, UnusableKeyPathsAreRefused)
{
    CTestRegistryKey test;
    // Components stay within the registry's 255 characters; the whole path is one over the limit.
    std::string longest = test.path();
    longest.append("\\").append(200, 'k').append("\\");
    // Fills the last component until the path meets the limit exactly. With 259 allowed and 202
    // characters added before, test.path() must stay below 57, or there is nothing left to fill
    // and the subtraction can wrap.
    longest.append(platform::kMaxKeyPathLength - longest.size(), 'k');
    ASSERT_EQ(longest.size(), platform::kMaxKeyPathLength);
    const std::string tooLong = longest + "k";

    // The registry functions take an empty subkey to mean the root key itself, so without a
    // refusal the write below would land directly under HKEY_CURRENT_USER.
    for (const char* path : {static_cast<const char*>(nullptr), "", tooLong.c_str()})
    {
        CSettingsKey key;
        EXPECT_FALSE(key.createOrOpen(path)) << (path ? path : "(null)");
        EXPECT_FALSE(key.openForQuery(path));
        EXPECT_FALSE(key.isOpen());
        EXPECT_FALSE(key.setDword("OverMode", 1)) << "nothing was opened, not even the user's root key";
    }
    // The overlong path begins with the test key, so a partly created path would show up here.
    EXPECT_FALSE(test.exists());

    CSettingsKey key;
    // The same path one character shorter is accepted, and its missing levels are created on the
    // way.
    ASSERT_TRUE(key.createOrOpen(longest.c_str())) << "259 characters are allowed";
    EXPECT_TRUE(key.setDword("Deep", 1));
    EXPECT_TRUE(key.close());
    // Left open on purpose of scope order: key is declared after test, so it is destroyed, and
    // closed, first.
    EXPECT_TRUE(key.openForQuery(longest.c_str()));
}
} // namespace
