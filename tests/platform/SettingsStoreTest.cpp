/*
 * Checks the text files that take the place of registry keys, from the key path down to single
 * characters. CSettingsKey turns a key path into a file below the configuration folder, loads its
 * values, and writes them back when closed or destroyed. CSettingsValues holds the values and
 * converts them to and from text. The tests look at both sides, through the key and through the
 * raw file, and cover damaged content, refused paths, links and writers that run at the same time.
 */
#include "platform/SettingsStore.h"
#include "platform/SettingsValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

using platform::CSettingsKey;
using testsupport::CScopedEnv;
using testsupport::CTempFolder;
using testsupport::readFile;
using testsupport::writeFile;

namespace
{
// The leading SOFTWARE part is dropped, the next one becomes a folder, and the last one a file
// name with ".conf" added, as the fixture's path shows.
constexpr const char* kKey = "SOFTWARE\\Vela Plugins\\Limiter (Native)";

// Gives each test an empty configuration folder. The members depend on each other in this order,
// since the variable and the file path both come from the folder's path.
class SettingsStore : public ::testing::Test
{
  protected:
    CTempFolder config;
    CScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    std::filesystem::path file = config.path() / "Vela Plugins" / "Limiter (Native).conf";

    void store(const std::string& content) { writeFile(file, content); }
};

TEST_F(SettingsStore, ValuesRoundTripThroughAReadableFile)
{
    CSettingsKey query;
    EXPECT_FALSE(query.openForQuery(kKey)) << "no file yet";

    CSettingsKey key;
    ASSERT_TRUE(key.createOrOpen(kKey));
    EXPECT_TRUE(key.setDword("OverMode", 3));
    EXPECT_TRUE(key.setSz("PresetPath", "/home/me/Presets \"A\"\\B"));
    EXPECT_TRUE(key.setDword("No Latency Mode", 0xFFFFFFFFu));
    EXPECT_EQ(key.location(), file.string());
    // Closing is the step that stores the values and reports whether that worked, so the file is
    // read after it.
    ASSERT_TRUE(key.close());

    // The text is compared from the first value on, which leaves the header out. Quotes and
    // backslashes inside a text get a backslash in front, so one backslash is stored as two.
    EXPECT_EQ(readFile(file).substr(readFile(file).find("\"OverMode\"")),
              "\"OverMode\"=dword:00000003\n"
              "\"PresetPath\"=\"/home/me/Presets \\\"A\\\"\\\\B\"\n"
              "\"No Latency Mode\"=dword:ffffffff\n");

    // The object whose first attempt failed is used again: a failed open does not spoil the key.
    ASSERT_TRUE(query.openForQuery(kKey));
    EXPECT_FALSE(query.isWritable());
    EXPECT_FALSE(query.setDword("OverMode", 1)) << "query keys do not write";
    uint32_t number = 7;
    EXPECT_TRUE(query.queryDword("overmode", number)) << "names ignore case, as in the registry";
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(query.queryDword("No Latency Mode", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    char text[260];
    ASSERT_TRUE(query.querySz("PresetPath", text, sizeof text));
    EXPECT_STREQ(text, "/home/me/Presets \"A\"\\B");

    // Marker values for the failing queries below: a caller puts its default into the variable
    // first and relies on a refused query leaving it alone.
    number = 42;
    std::strcpy(text, "untouched");
    EXPECT_FALSE(query.queryDword("Missing", number));
    EXPECT_FALSE(query.queryDword("PresetPath", number)) << "a text is not a number";
    EXPECT_FALSE(query.querySz("OverMode", text, sizeof text)) << "a number is not a text";
    EXPECT_EQ(number, 42u);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(query.valueType("PresetPath"), CSettingsKey::ValueType::sz);
    EXPECT_EQ(query.valueType("Missing"), CSettingsKey::ValueType::none);
}

TEST_F(SettingsStore, CreateOrOpenKeepsWhatItDoesNotWrite)
{
    // The hex(7) line has a type the key offers no call for, yet it must survive a rewrite
    // character for character.
    store("; written by hand\n"
          "\"Future Value\"=hex(7):41,00,00,00\n"
          "\"OverMode\"=dword:00000002\n"
          "\"Other\"=\"kept\"\n");
    {
        CSettingsKey key;
        ASSERT_TRUE(key.createOrOpen(kKey));
        // The new number goes into the existing line, which keeps its stored spelling, so OVERMODE
        // must not appear in the file.
        EXPECT_TRUE(key.setDword("OVERMODE", 1)); // replaces the value stored under another case
        // The view is 8 characters long with a NUL after the third, so just "cut" is stored.
        EXPECT_TRUE(key.setSz("Other", std::string_view("cut\0here", 8)));
    } // the destructor closes and writes

    const std::string text = readFile(file);
    EXPECT_NE(text.find("\"Future Value\"=hex(7):41,00,00,00\n"), std::string::npos);
    EXPECT_NE(text.find("\"OverMode\"=dword:00000001\n"), std::string::npos);
    EXPECT_NE(text.find("\"Other\"=\"cut\"\n"), std::string::npos);
    EXPECT_EQ(text.find("OVERMODE"), std::string::npos);
}

TEST_F(SettingsStore, TextsEndAtTheirLengthOrFirstNulAndNeverOverflow)
{
    // 259 characters and the terminator fill a 260-byte buffer exactly. The "TooLong" text has one
    // more and needs 261 bytes.
    const std::string longest(259, 'p');
    store("\"Plain\"=\"abc\"\n"
          "\"Embedded\"=\"ab\\0cd\"\n"
          "\"Empty\"=\"\"\n"
          "\"Longest\"=\"" +
          longest +
          "\"\n"
          "\"TooLong\"=\"" +
          longest +
          "q\"\n"
          "\"Latin1\"=\"a \xBB b\"\n");
    CSettingsKey key;
    ASSERT_TRUE(key.openForQuery(kKey));

    struct Case
    {
        const char* name;
        size_t bufSize;
        bool found;
        std::string expected;
    } cases[] = {
        {"Plain", 260, true, "abc"}, {"Plain", 4, true, "abc"},
        {"Plain", 3, false, ""},     {"Embedded", 260, true, "ab"},
        {"Empty", 1, true, ""},      {"Longest", 260, true, longest},
        {"TooLong", 260, false, ""}, {"Latin1", 260, true, "a \xBB b"},
        {"Plain", 0, false, ""},
    };
    // The buffer size has to include the terminator: "abc" fits in 4 bytes and is refused for 3,
    // not shortened. An empty text still needs 1 byte, and a size of 0 is refused.
    for (const Case& c : cases)
    {
        // Larger than the largest size passed, so the byte just after the permitted part can be
        // examined; the filling shows whether it was written.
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
        // With a size of 0 this is the first byte, so not even a terminator may be written.
        EXPECT_EQ(buf[c.bufSize], '#') << c.name << ": nothing written past the buffer";
    }
}

TEST_F(SettingsStore, DamagedFilesCostOnlyTheirDamagedLines)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string binary(4096, '\0');
    for (char& c : binary)
    {
        c = static_cast<char>(random());
    }
    // Ends in CR LF, so the cases also show that a file saved with such line ends is read.
    const std::string good = "\"OverMode\"=dword:00000002\r\n";
    // The damaged lines follow the good one and must not cost it. The number 123456789 has nine
    // digits where a dword has room for eight. In the last case the filling is nothing but comment
    // characters, so size is the one thing wrong: the good line pushes the text over the limit,
    // and the whole file is then ignored, good line included.
    const struct Case
    {
        const char* what;
        std::string content;
        bool overModeKept;
    } cases[] = {
        {"truncated mid-line", good + "\"PresetPath\"=\"/home/me/Pre", true},
        {"binary bytes after a good line", good + binary, true},
        {"binary bytes only", binary, false},
        {"bad numbers and syntax",
         good + "\"A\"=dword:xyz\n\"B\"=dword:123456789\n\"C\"\n=\"x\"\n\"D\"=\"a\\q\"\n", true},
        {"empty", "", false},
        {"larger than any settings file", good + std::string(platform::CSettingsValues::kMaxTextSize, ';'),
         false},
    };
    // Each case goes through three keys in turn: one reads the damaged file, one rewrites it with
    // an added value, and one reads the result.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        store(c.content);
        {
            CSettingsKey key;
            ASSERT_TRUE(key.openForQuery(kKey));
            // The 9 is a marker. It stays when no value is found, so a refused query can be told
            // from one that stored something.
            uint32_t overMode = 9;
            EXPECT_EQ(key.queryDword("OverMode", overMode), c.overModeKept);
            EXPECT_EQ(overMode, c.overModeKept ? 2u : 9u);
        }
        {
            // Opening for writing must accept the damaged file too, or a plug-in could not save
            // its settings again.
            CSettingsKey key;
            ASSERT_TRUE(key.createOrOpen(kKey));
            key.setSz("PresetPath", "/x");
            ASSERT_TRUE(key.close()) << "a damaged file is replaced by a sound one";
        }
        CSettingsKey key;
        ASSERT_TRUE(key.openForQuery(kKey));
        uint32_t overMode = 9;
        // What was readable before the rewrite is still there, and what was lost does not come
        // back.
        EXPECT_EQ(key.queryDword("OverMode", overMode), c.overModeKept);
        char path[16];
        EXPECT_TRUE(key.querySz("PresetPath", path, sizeof path));
        platform::CSettingsValues values;
        // parse returns the number of lines it could not use, so 0 means that none of the damage
        // was copied over.
        EXPECT_EQ(values.parse(readFile(file)), 0u) << "the rewritten file has no damaged line";
    }
}

TEST_F(SettingsStore, KeysThatCannotBeStoredFailWithoutHarm)
{
    std::filesystem::create_directories(file); // a folder where the file belongs
    CSettingsKey key;
    EXPECT_FALSE(key.openForQuery(kKey));
    EXPECT_FALSE(key.createOrOpen(kKey));
    // Neither open succeeded, so there is nothing to store, and close says so instead of reporting
    // success.
    EXPECT_FALSE(key.close());
    EXPECT_TRUE(std::filesystem::is_directory(file));

    // A config root that is a file: no folder can be made below it.
    writeFile(config.path() / "not-a-folder", "data");
    // Overrides the fixture's variable until the end of the test, where it is undone before the
    // fixture's own.
    CScopedEnv blocked("XDG_CONFIG_HOME", (config / "not-a-folder").c_str());
    EXPECT_FALSE(key.createOrOpen(kKey));
    EXPECT_EQ(readFile(config.path() / "not-a-folder"), "data");
}

TEST_F(SettingsStore, ReadOnlyConfigFolderRefusesWriting)
{
    if (geteuid() == 0)
    {
        GTEST_SKIP() << "permissions do not bind the super-user";
    }
    store("\"OverMode\"=dword:00000002\n");
    // Mode 0500 allows listing and entering the folder but not creating files in it.
    chmod(file.parent_path().c_str(), 0500);
    CSettingsKey key;
    // The refusal comes on opening, before a caller has set values that could not be stored.
    EXPECT_FALSE(key.createOrOpen(kKey));
    EXPECT_TRUE(key.openForQuery(kKey)) << "reading still works";
    // Write permission has to come back, because files cannot be deleted from a folder that lacks
    // it.
    chmod(file.parent_path().c_str(), 0700);
}

TEST_F(SettingsStore, KeyPathsThatLeaveTheConfigFolderAreRefused)
{
    // The prefix has 9 characters, so 251 more make 260, one above the limit.
    const std::string tooLong = "SOFTWARE\\" + std::string(251, 'k');
    // The list holds missing and empty paths, dot components, empty components at the start,
    // middle and end, forward slashes, a control character and the overlong path.
    const char* refused[] = {
        nullptr,     "",          "SOFTWARE\\..\\escape", "SOFTWARE\\.", "a\\\\b", "\\a", "a\\",
        "a/../../b", "new\nline", tooLong.c_str()};
    for (const char* path : refused)
    {
        CSettingsKey key;
        EXPECT_FALSE(key.createOrOpen(path)) << (path ? path : "(null)");
        EXPECT_FALSE(key.openForQuery(path));
    }
    // Checked before any valid key is opened, so whatever is found here would come from a refused
    // path.
    EXPECT_TRUE(std::filesystem::is_empty(config.path()));

    CSettingsKey key;
    // 9 + 125 + 1 + 124 makes 259. Two parts are used so that each stays well below the usual
    // limit of 255 bytes for one file name, even with ".conf" added.
    const std::string longest = "SOFTWARE\\" + std::string(125, 'k') + "\\" + std::string(124, 'k');
    ASSERT_TRUE(key.createOrOpen(longest.c_str())) << "259 characters are allowed";
    EXPECT_TRUE(key.close());
    // Dropping the first component here would leave no name for the file.
    ASSERT_TRUE(key.createOrOpen("Software")) << "a lone first component is kept as the name";
    EXPECT_EQ(key.location(), config / "Software.conf");
}

TEST_F(SettingsStore, ConfigRootFollowsTheXdgRules)
{
    CTempFolder home;
    CScopedEnv homeVariable("HOME", home.path().c_str());
    const std::string expected =
        (home.path() / ".config" / "Vela Plugins" / "Limiter (Native).conf").string();
    // Unset, empty and relative values are all treated as if the variable were absent, so each
    // falls back to .config below HOME.
    for (const char* configValue : {static_cast<const char*>(nullptr), "", "relative/config"})
    {
        CScopedEnv variable("XDG_CONFIG_HOME", configValue);
        CSettingsKey key;
        // The first round makes the folders and the file; the later rounds open what is already
        // there.
        ASSERT_TRUE(key.createOrOpen(kKey));
        EXPECT_EQ(key.location(), expected) << (configValue ? configValue : "(unset)");
        EXPECT_TRUE(key.close());
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));
}

TEST_F(SettingsStore, WritingThroughALinkKeepsTheLink)
{
    // The link and its target have different names and folders, as when settings are kept in a
    // collection of their own.
    const auto target = config.path() / "dotfiles" / "limiter.conf";
    writeFile(target, "\"Kept\"=dword:00000001\n");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(target, file);
    CSettingsKey key;
    ASSERT_TRUE(key.createOrOpen(kKey));
    key.setDword("OverMode", 2);
    // Renaming a finished file onto the link's path would replace the link itself, so the new
    // content has to go to the place the link points to.
    ASSERT_TRUE(key.close());
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_NE(readFile(target).find("\"OverMode\"=dword:00000002"), std::string::npos);
    // The old value shows that the file was also read through the link, not started anew.
    EXPECT_NE(readFile(target).find("\"Kept\""), std::string::npos);
}

// Two instances ending at once: every reader sees one writer's complete file, never a mix, and no
// temporary file is left behind.
TEST_F(SettingsStore, ConcurrentWritersNeverLeaveATornFile)
{
    constexpr int kRounds = 150;
    const std::string padding(3000, 'x'); // large enough that a torn write would show
    std::atomic<int> writersDone{0};
    std::atomic<int> failures{0}; // torn reads or failed writes
    std::atomic<int> fullReads{0};

    // A writer stores its own number in all four dwords and in front of the text. The values of
    // one file therefore agree with each other, and a mixture of two writers is seen at once.
    auto writer = [&](uint32_t id)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            CSettingsKey key;
            if (!key.createOrOpen(kKey))
            {
                ++failures;
                continue;
            }
            for (const char* name :
                 {"OverMode", "No Latency Mode", "Show Presets Path", "Backward Compatibility Mode"})
            {
                key.setDword(name, id);
            }
            key.setSz("PresetPath", std::to_string(id) + padding);
            // The file is put in place here, so a failure to write counts just like a torn read.
            if (!key.close())
            {
                ++failures;
            }
        }
        // Counted after the last round, so the reader keeps going until both writers have
        // finished.
        ++writersDone;
    };
    auto reader = [&]
    {
        while (writersDone.load() < 2)
        {
            CSettingsKey key;
            // Before the first write there is no file, so a failed open is not held against the
            // writers.
            if (!key.openForQuery(kKey))
            {
                continue;
            }
            uint32_t first = 0;
            bool consistent = key.queryDword("OverMode", first);
            for (const char* name : {"No Latency Mode", "Show Presets Path", "Backward Compatibility Mode"})
            {
                uint32_t value = 0;
                // The check stops at the first mismatch, and a value that is missing counts as
                // one.
                consistent = consistent && key.queryDword(name, value) && value == first;
            }
            // The stored text has 3001 characters, one digit and the padding, and fits with its
            // terminator.
            char path[4000];
            consistent = consistent && key.querySz("PresetPath", path, sizeof path) &&
                         std::string(path) == std::to_string(first) + padding;
            ++(consistent ? fullReads : failures);
        }
    };
    std::thread a(writer, 1u), b(writer, 2u), r(reader);
    // The threads use this function's variables by reference, so all three must end before the
    // counters are read.
    a.join();
    b.join();
    r.join();

    EXPECT_EQ(failures.load(), 0);
    size_t entries = 0;
    // A temporary file from an interrupted or lost write would appear as a second entry beside the
    // settings file.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    {
        ++entries;
        EXPECT_EQ(entry.path(), file) << "left behind";
    }
    EXPECT_EQ(entries, 1u);
}

TEST(SettingsValues, TextFormRoundTripsAnyNameAndText)
{
    platform::CSettingsValues values;
    const std::string oddName = "quote\" back\\slash\nnew line=equals";
    // The explicit length is needed because the text contains a NUL. The values class keeps it
    // whole, unlike the key's setSz, which stops at the first NUL.
    const std::string oddText("ctl\x01\x7f tab\t cr\r nul\0 utf8 \xC3\xA9 latin1 \xBB end", 41);
    values.setSz(oddName, oddText);
    values.setDword("n", 5);
    const std::string text = values.format("header line one\nline two");
    EXPECT_EQ(text.rfind("; header line one\n; line two\n", 0), 0u);
    // Two header lines and two values make 4. The line break inside the odd name must have been
    // escaped, or there would be a fifth.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "one line per value";

    platform::CSettingsValues parsed;
    EXPECT_EQ(parsed.parse(text), 0u);
    ASSERT_EQ(parsed.values().size(), 2u);
    // Values come back in the order they were set, so they can be looked up by position.
    EXPECT_EQ(parsed.values()[0].name, oddName);
    EXPECT_EQ(parsed.values()[0].text, oddText);
    EXPECT_EQ(parsed.values()[1].number, 5u);
}
} // namespace
