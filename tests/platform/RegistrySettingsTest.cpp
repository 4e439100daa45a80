/*
 * Checks how a plug-in's settings record is loaded from and saved to its registry-like text file.
 * The fixture points the configuration folder at a temporary one, so a test can write the file by
 * hand, load it over prepared defaults, or save and inspect the text. A value that is missing or
 * unusable leaves the record's field as it was, which is why the defaults must be filled in before
 * load. Derived classes can add values of their own through two hooks that share the open key.
 */
#include "CommonPluginCode/CRegistrySettings.h"
#include "platform/SpecialFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using testsupport::CScopedEnv;
using testsupport::CTempFolder;
using testsupport::readFile;
using testsupport::writeFile;

namespace
{
class RegistrySettings : public ::testing::Test
{
  protected:
    // The order of these members matters: configHome and file are both built from config's path,
    // and members are initialised in the order they are declared. In reverse, the variable is
    // restored before the folder object is destroyed.
    CTempFolder config;
    CScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    CScopedEnv dataHome{"XDG_DATA_HOME", "/home/tester/.local/share"};
    std::filesystem::path file = config.path() / "Vela Plugins" / "Limiter (Native).conf";

    // The record as this plug-in's editor prepares it before loading.
    static CMerlowSettings limiterDefaults()
    {
        CMerlowSettings settings;
        settings.setPresetPath(platform::defaultPresetsFolder("Merlow Limiter").c_str());
        settings.overMode = 1;
        return settings;
    }

    void storeValues(const std::string& lines) { writeFile(file, lines); }
};

TEST_F(RegistrySettings, WithoutAFileTheDefaultsHoldAndSaveStoresAllFive)
{
    // The plug-in's name is the last part of the key text, and the same name gives the fixture's
    // file.
    CRegistrySettings store("Limiter (Native)");
    EXPECT_STREQ(store.keyPath(), "SOFTWARE\\Vela Plugins\\Limiter (Native)");
    CMerlowSettings settings = limiterDefaults();
    store.load(settings);
    EXPECT_EQ(settings.overMode, 1);
    EXPECT_EQ(settings.noLatencyMode, 0);
    EXPECT_EQ(settings.showPresetsPath, 1);
    EXPECT_EQ(settings.backwardCompatibilityMode, 0);
    EXPECT_STREQ(settings.presetPath,
                 "/home/tester/.local/share/Dravik/Merlow Plugins/Presets/Native/Merlow Limiter");
    EXPECT_FALSE(std::filesystem::exists(file)) << "loading creates nothing";

    store.save(settings);
    const std::string text = readFile(file);
    // The comparison starts at the first value, so the header lines above it can change freely,
    // while the order and spelling of the five values may not.
    const size_t first = text.find("\"OverMode\"");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.substr(first),
              "\"OverMode\"=dword:00000001\n"
              "\"No Latency Mode\"=dword:00000000\n"
              "\"Show Presets Path\"=dword:00000001\n"
              "\"PresetPath\"=\"/home/tester/.local/share/Dravik/Merlow Plugins/Presets/Native/"
              "Merlow Limiter\"\n"
              "\"Backward Compatibility Mode\"=dword:00000000\n");
}

TEST_F(RegistrySettings, StoredValuesAreReadAndWrittenBackAsTheFamilyDoes)
{
    // The two switches hold 7 and 80000000 rather than 1. The second has just its top bit set, so
    // a test of the low bits, or for a value above zero as a signed number, would read it as off.
    storeValues("\"OverMode\"=dword:00000003\n"
                "\"No Latency Mode\"=dword:00000007\n"
                "\"Show Presets Path\"=dword:00000000\n"
                "\"PresetPath\"=\"/music/presets\"\n"
                "\"Backward Compatibility Mode\"=dword:80000000\n");
    CRegistrySettings store("Limiter (Native)");
    CMerlowSettings settings = limiterDefaults();
    store.load(settings);
    EXPECT_EQ(settings.overMode, 3) << "a stored 3 is used unchanged";
    EXPECT_EQ(settings.noLatencyMode, 1) << "any non-zero switch reads as 1";
    EXPECT_EQ(settings.showPresetsPath, 0);
    EXPECT_EQ(settings.backwardCompatibilityMode, 1);
    EXPECT_STREQ(settings.presetPath, "/music/presets")
        << "a text stored without terminator is its characters";

    // Saving writes the record, not the old text: the switches stored as 7 and 80000000 come back
    // as 1, while the mode 3 passes through both ways.
    store.save(settings);
    CRegistrySettings reread("Limiter (Native)");
    CMerlowSettings again = limiterDefaults();
    reread.load(again);
    EXPECT_EQ(again.overMode, 3);
    EXPECT_NE(readFile(file).find("\"No Latency Mode\"=dword:00000001\n"), std::string::npos);
    EXPECT_NE(readFile(file).find("\"Backward Compatibility Mode\"=dword:00000001\n"), std::string::npos);
}

TEST_F(RegistrySettings, EditorScaleIsReadOnlyAs100Or200AndStoredOnceKnown)
{
    struct Case
    {
        const char* stored; // the line in the file, or nullptr for none
        int32_t read;
    };
    // Hexadecimal c8 is 200, 64 is 100 and 96 is 150. The last case has the right digits but is
    // stored as a text, which does not count as a number. In the record, 0 means that no scale is
    // known.
    const Case cases[] = {{nullptr, 0},
                          {"\"EditorScale\"=dword:000000c8\n", 200},
                          {"\"EditorScale\"=dword:00000064\n", 100},
                          {"\"EditorScale\"=dword:00000096\n", 0}, // 150: not a size the editor has
                          {"\"EditorScale\"=\"200\"\n", 0}};
    for (const Case& c : cases)
    {
        // Removed in each round so that the case without a line really starts without a file.
        std::filesystem::remove(file);
        if (c.stored)
            storeValues(c.stored);
        CRegistrySettings store("Limiter (Native)");
        CMerlowSettings settings = limiterDefaults();
        store.load(settings);
        EXPECT_EQ(settings.editorScale, c.read) << (c.stored ? c.stored : "none");
    }
    // The loop's last file holds an EditorScale line, which save could carry over, so the file has
    // to go before its absence is checked.
    std::filesystem::remove(file);
    CRegistrySettings store("Limiter (Native)");
    CMerlowSettings settings = limiterDefaults();
    store.save(settings);
    EXPECT_EQ(readFile(file).find("EditorScale"), std::string::npos) << "not known, not stored";
    settings.editorScale = 200;
    store.save(settings);
    EXPECT_NE(readFile(file).find("\"EditorScale\"=dword:000000c8\n"), std::string::npos);
}

TEST_F(RegistrySettings, UnusableValuesKeepTheirDefaults)
{
    // 260 characters need 261 bytes with the terminator, one more than the field has.
    const std::string tooLong(260, 'p');
    storeValues("\"OverMode\"=\"2\"\n"           // wrong type
                "\"No Latency Mode\"=dword:zz\n" // damaged
                "\"PresetPath\"=\"" +
                tooLong +
                "\"\n" // does not fit the 260-byte field
                "\"Show Presets Path\"=dword:00000000\n");
    CRegistrySettings store("Limiter (Native)");
    CMerlowSettings settings = limiterDefaults();
    // A copy is needed, because load would write into the very array this value comes from.
    const std::string defaultPath = settings.presetPath;
    store.load(settings);
    EXPECT_EQ(settings.overMode, 1);
    EXPECT_EQ(settings.noLatencyMode, 0);
    EXPECT_EQ(settings.presetPath, defaultPath);
    // This line stands after the damaged ones, so it also shows that reading goes on past them.
    EXPECT_EQ(settings.showPresetsPath, 0) << "the sound value is still read";

    // A relative folder would be made and scanned inside whatever directory the host works in.
    for (const char* relative : {"presets/mine", "./presets", "~/presets", ""})
    {
        // The tilde is expanded by a shell and not by the file system, so "~/presets" is as
        // relative as the others. An empty path is refused as well.
        storeValues(std::string("\"PresetPath\"=\"") + relative + "\"\n");
        // A new record for each path, so a value accepted by mistake in one round cannot affect
        // the next.
        CMerlowSettings fresh = limiterDefaults();
        store.load(fresh);
        EXPECT_EQ(fresh.presetPath, defaultPath) << relative;
    }
}

TEST_F(RegistrySettings, FailuresAreSilentAndLoseNothingElse)
{
    std::filesystem::create_directories(file); // the key cannot be read or written
    CRegistrySettings store("Limiter (Native)");
    CMerlowSettings settings = limiterDefaults();
    // Different from the default of 1, so a load that reset the record instead of leaving it alone
    // would show.
    settings.overMode = 2;
    store.load(settings);
    EXPECT_EQ(settings.overMode, 2);
    store.save(settings);
    EXPECT_TRUE(std::filesystem::is_directory(file));

    // A name that makes the key text longer than 259 characters is refused, not cut into another key.
    CRegistrySettings tooLong(std::string(240, 'n').c_str());
    // The fixed part of the key text has 22 characters, so the name brings it to 262. An empty key
    // path marks the store as unusable, and saving through it must create nothing.
    EXPECT_STREQ(tooLong.keyPath(), "");
    tooLong.save(settings);
    CRegistrySettings none(nullptr);
    none.save(settings);
    // The recursive count finds the folder and, inside it, the directory that blocks the file. A
    // third entry would be something a refused save had left.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(config.path()),
                            std::filesystem::recursive_directory_iterator()),
              2)
        << "only the folder and the blocked key";
}

TEST_F(RegistrySettings, PresetPathFillingTheFieldIsWrittenWithoutOverrun)
{
    CRegistrySettings store("Limiter (Native)");
    CMerlowSettings settings;
    // Save has to stop at the size of the field, since a search for the terminator would run on
    // into the members behind it.
    std::memset(settings.presetPath, 'a', sizeof settings.presetPath); // no terminator at all
    store.save(settings);
    EXPECT_NE(readFile(file).find("\"PresetPath\"=\"" + std::string(260, 'a') + "\""), std::string::npos);

    // The file now holds 260 characters, more than load accepts, so the untouched record keeps its
    // empty path.
    CMerlowSettings loaded;
    store.load(loaded);
    EXPECT_STREQ(loaded.presetPath, "") << "260 characters do not fit with the terminator: refused";
}

// Adds one value of its own to the shared key. Its members record what the read hook saw, so the
// test can tell that the hook ran and that the key was open.
class CExtraSettings : public CRegistrySettings
{
  public:
    CExtraSettings() : CRegistrySettings("Limiter (Native)") {}
    void readExtraValues(CMerlowSettings&, platform::CSettingsKey& key) override
    {
        uint32_t value = 0;
        // Asks for a value the base class has written, which succeeds only if the hook is given
        // the same key, open for reading.
        readSawOverMode = key.queryDword(kOverModeValue, value);
        key.queryDword("Extra", extra);
    }
    void writeExtraValues(const CMerlowSettings&, platform::CSettingsKey& key) override
    {
        key.setDword("Extra", 99);
    }
    bool readSawOverMode = false;
    uint32_t extra = 0;
};

TEST_F(RegistrySettings, HooksRunWithTheKeyOpenAfterTheFiveValues)
{
    CExtraSettings store;
    store.save(CMerlowSettings{});
    const std::string text = readFile(file);
    // A greater offset in the text means the hook wrote after the base class; hexadecimal 63 is
    // 99.
    EXPECT_GT(text.find("\"Extra\"=dword:00000063"), text.find("Backward Compatibility Mode"));

    CMerlowSettings settings;
    store.load(settings);
    EXPECT_TRUE(store.readSawOverMode);
    EXPECT_EQ(store.extra, 99u);
}
} // namespace
