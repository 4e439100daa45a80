/*
 * Saves and loads plug-in settings through a registry key made for the test. One test writes with
 * the store and inspects the raw bytes; the other plants raw values and looks at what the store
 * makes of them. A load overwrites just the fields for which it finds a usable value, so what the
 * caller put in beforehand serves as the defaults.
 */
#include "CommonPluginCode/CRegistrySettings.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using win32test::CTestRegistryKey;

namespace
{
// A fresh copy for each load, with a path and an overMode that differ from the stored values, so a
// field left alone can be told from one that was read.
CMerlowSettings limiterDefaults()
{
    CMerlowSettings settings;
    settings.setPresetPath("C:\\Program Files\\Dravik\\Merlow Plugins\\Presets\\Native\\Merlow Limiter");
    settings.overMode = 1;
    return settings;
}

TEST(Win32RegistrySettings, SaveStoresTheFiveValuesUnderTheirNamesAndTypes)
{
    CTestRegistryKey test;
    CRegistrySettings store(test.name().c_str());
    EXPECT_EQ(store.keyPath(), test.path());

    CMerlowSettings settings = limiterDefaults();
    // The key does not exist yet, so the load must leave the settings as they are.
    store.load(settings);
    EXPECT_FALSE(test.exists()) << "loading creates nothing";
    EXPECT_EQ(settings.overMode, 1);
    EXPECT_STREQ(settings.presetPath, limiterDefaults().presetPath);

    settings.overMode = 3;
    settings.noLatencyMode = 1;
    settings.showPresetsPath = 0;
    settings.backwardCompatibilityMode = 1;
    settings.setPresetPath("D:\\Music\\Presets");
    store.save(settings);

    // The expected raw form of each value. The path has 16 characters, and the length 17 takes in
    // the literal's terminator, which belongs to the stored bytes.
    const struct Case
    {
        const char* name;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {"OverMode", REG_DWORD, CTestRegistryKey::dwordBytes(3)},
        {"No Latency Mode", REG_DWORD, CTestRegistryKey::dwordBytes(1)},
        {"Show Presets Path", REG_DWORD, CTestRegistryKey::dwordBytes(0)},
        {"PresetPath", REG_SZ, std::string("D:\\Music\\Presets", 17)},
        {"Backward Compatibility Mode", REG_DWORD, CTestRegistryKey::dwordBytes(1)},
    };
    for (const Case& c : cases)
    {
        const auto raw = test.readRaw(c.name);
        EXPECT_TRUE(raw.found) << c.name;
        EXPECT_EQ(raw.type, c.type) << c.name;
        EXPECT_EQ(raw.bytes, c.bytes) << c.name;
    }

    CMerlowSettings loaded = limiterDefaults();
    // A second store object reads the values back, so they must come from the registry and not
    // from the first object.
    CRegistrySettings(test.name().c_str()).load(loaded);
    EXPECT_EQ(loaded.overMode, 3);
    EXPECT_EQ(loaded.noLatencyMode, 1);
    EXPECT_EQ(loaded.showPresetsPath, 0);
    EXPECT_EQ(loaded.backwardCompatibilityMode, 1);
    EXPECT_STREQ(loaded.presetPath, "D:\\Music\\Presets");
}

TEST(Win32RegistrySettings, ValuesStoredByOtherWritersAreReadOrLeftAlone)
{
    CTestRegistryKey test;
    test.storeRaw("OverMode", REG_SZ, std::string("2", 2)); // wrong type: the default stays
    test.storeRaw("No Latency Mode", REG_DWORD, CTestRegistryKey::dwordBytes(7));
    test.storeRaw("Show Presets Path", REG_DWORD, CTestRegistryKey::dwordBytes(0));
    test.storeRaw("PresetPath", REG_SZ, "E:\\Presets");              // stored without terminator
    test.storeRaw("Backward Compatibility Mode", REG_DWORD, "\x01"); // one byte: not a number
    CRegistrySettings store(test.name().c_str());
    CMerlowSettings settings = limiterDefaults();
    // Mixes usable and unusable values in one load: a bad one keeps its default without stopping
    // the others from being read.
    store.load(settings);
    EXPECT_EQ(settings.overMode, 1);
    EXPECT_EQ(settings.noLatencyMode, 1) << "any non-zero switch reads as 1";
    EXPECT_EQ(settings.showPresetsPath, 0);
    EXPECT_EQ(settings.backwardCompatibilityMode, 0);
    EXPECT_STREQ(settings.presetPath, "E:\\Presets");

    // The field holds 259 characters and a terminator; 260 characters would need 261 bytes.
    test.storeRaw("PresetPath", REG_SZ, std::string(260, 'p')); // does not fit the 260-byte field
    CMerlowSettings again = limiterDefaults();
    store.load(again);
    EXPECT_STREQ(again.presetPath, limiterDefaults().presetPath);

    // A field filled to the last byte without a terminator is written whole, then refused when read.
    std::memset(again.presetPath, 'a', sizeof again.presetPath);
    // Stores 261 bytes: the 260 of the field and an added terminator. That is one more than the
    // field can take back, hence the refusal below.
    store.save(again);
    EXPECT_EQ(test.readRaw("PresetPath").bytes, std::string(260, 'a') + '\0');
    EXPECT_EQ(test.readRaw("OverMode").type, static_cast<DWORD>(REG_DWORD)) << "save replaces the wrong type";
    CMerlowSettings loaded;
    store.load(loaded);
    EXPECT_STREQ(loaded.presetPath, "");
}
} // namespace
