// The bundle in the build tree as an LV2 host sees it, through lilv: both plug-ins found with their UI, the
// factory presets carrying what the preset files hold, and the whole state kept in a session: saved from
// one instance as Turtle text, read back into another.
#include "limiter/CMerlowLimiter.h"
#include "limiter/LimiterParameters.h"
#include "lv2/CLv2HostBridge.h"
#include "lv2/Lv2Ports.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace merlow::lv2;

// URIDs both ways, as lilv's state code needs them.
class CUrids
{
  public:
    // The C callbacks get this object back through the handle, and the features point at its own
    // members. A copy or a moved object would still refer to the old one, so it has to stay where
    // it was built.
    CUrids()
    {
        map = {this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<CUrids*>(h)->id(uri); }};
        unmap = {this, [](LV2_URID_Unmap_Handle h, LV2_URID id)
                 {
                     // IDs start at 1 because LV2 reserves 0 for "no URID"; ID n is kept at index
                     // n - 1. Zero and IDs never handed out give null.
                     return id > 0 && id <= static_cast<CUrids*>(h)->uris.size()
                                ? static_cast<CUrids*>(h)->uris[id - 1].c_str()
                                : nullptr;
                 }};
        mapFeature = {LV2_URID__map, &map};
        unmapFeature = {LV2_URID__unmap, &unmap};
    }
    LV2_URID id(const char* uri)
    {
        // The same URI has to give the same ID each time, so the list is searched before it grows.
        // Entries are never removed, which keeps the IDs stable while several instances share this
        // map.
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Feature mapFeature{}, unmapFeature{};
    // LV2 finds the end of a feature list by its null entry.
    const LV2_Feature* features[3] = {&mapFeature, &unmapFeature, nullptr};

  private:
    std::vector<std::string> uris;
};

class Lv2Host : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world = lilv_world_new();
        lilv_world_load_specifications(world);
        lilv_world_load_plugin_classes(world);
        // A bundle's URI has to end in a slash, as it names a folder. Loading just this bundle,
        // rather than all that lilv can find, keeps an installed copy of the plug-in out of the
        // test.
        const std::string bundle = "file://" + std::string(MERLOW_LV2_BUNDLE) + "/";
        LilvNode* node = lilv_new_uri(world, bundle.c_str());
        lilv_world_load_bundle(world, node);
        lilv_node_free(node);
    }
    void TearDown() override { lilv_world_free(world); }

    // Gives null when the bundle lacks the URI. The plug-in description belongs to the world and
    // is not freed by the caller; only the node used for the search is.
    const LilvPlugin* plugin(const char* uri)
    {
        LilvNode* node = lilv_new_uri(world, uri);
        const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        return found;
    }

    LilvWorld* world = nullptr;
    CUrids urids;
};

// One instance through lilv with its control ports held by symbol.
struct CHostedInstance
{
    CHostedInstance(const LilvPlugin* described, CUrids& hostUrids) : plugin(described), urids(hostUrids)
    {
        instance = lilv_plugin_instantiate(plugin, 48000.0, urids.features);
        const uint32_t count = lilv_plugin_get_num_ports(plugin);
        // The ports are given pointers into this vector, so it gets its final size here and must
        // not be resized while the instance lives.
        values.assign(count, 0.0f);
        std::vector<float> minimum(count), maximum(count), defaults(count);
        lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
        for (uint32_t i = 0; i < count; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            index[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = i;
            // lilv reports NaN for a port without a default, such as an audio port; zero takes its
            // place.
            values[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        }
        // Buffers 0 and 1 are inputs, 2 and 3 outputs, so mono uses 0 and 2. Their 256 frames must
        // match the length that run() asks for.
        audio.assign(4, std::vector<float>(256, 0.25f));
        // At first every port gets its single float, so that none is left unconnected; the audio
        // ports are then moved to real buffers. In the other order they would end up on one float
        // each, and a run of 256 frames would write past it.
        for (uint32_t i = 0; i < count; ++i)
            lilv_instance_connect_port(instance, i, values.data() + i);
        const bool mono = std::strcmp(lilv_node_as_uri(lilv_plugin_get_uri(plugin)), kPluginUriMono) == 0;
        const CPortLayout layout(mono ? 1 : 2);
        for (int ch = 0; ch < layout.channels(); ++ch)
        {
            lilv_instance_connect_port(instance, layout.audioIn(ch), audio[ch].data());
            lilv_instance_connect_port(instance, layout.audioOut(ch), audio[2 + ch].data());
        }
        lilv_instance_activate(instance);
    }
    ~CHostedInstance()
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    // An unknown symbol throws from at() instead of quietly adding a port.
    float& port(const std::string& symbol) { return values[index.at(symbol)]; }
    void run() { lilv_instance_run(instance, 256); }

    // lilv gathers the port values through the callback and adds what the plug-in itself saves.
    // The session's URI is fixed, so two instances in the same state can be compared by their
    // text.
    std::string sessionText(LilvWorld* world)
    {
        LilvState* state = lilv_state_new_from_instance(
            plugin, instance, &urids.map, nullptr, nullptr, nullptr, nullptr,
            [](const char* symbol, void* user, uint32_t* size, uint32_t* type) -> const void*
            {
                auto* self = static_cast<CHostedInstance*>(user);
                *size = sizeof(float);
                *type = self->urids.id(LV2_ATOM__Float);
                // The pointer leads into values and not to a local copy, so it is still good after
                // the callback has returned.
                return &self->port(symbol);
            },
            this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, urids.features);
        char* text =
            lilv_state_to_string(world, &urids.map, &urids.unmap, state, "urn:merlow-test:session", nullptr);
        // A failed conversion gives an empty string, which the test then notices because the
        // bank's URI is not in it.
        std::string result = text ? text : "";
        lilv_free(text);
        lilv_state_free(state);
        return result;
    }

    // lilv hands the port values to the callback and lets the plug-in restore the rest. The
    // assertion leaves only this function, not the calling test.
    void restoreSession(LilvWorld* world, const std::string& text)
    {
        LilvState* state = lilv_state_new_from_string(world, &urids.map, text.c_str());
        ASSERT_NE(state, nullptr);
        lilv_state_restore(
            state, instance,
            [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
            {
                // Only a value of a float's size is copied; anything else leaves the port as it
                // was, and the comparisons after the restore would show it.
                if (size == sizeof(float))
                    std::memcpy(&static_cast<CHostedInstance*>(user)->port(symbol), value, sizeof(float));
            },
            this, 0, urids.features);
        lilv_state_free(state);
    }

    const LilvPlugin* plugin;
    // A reference to the fixture's map: both instances of a test share their IDs, and the map has
    // to outlive them.
    CUrids& urids;
    LilvInstance* instance = nullptr;
    std::map<std::string, uint32_t> index;
    std::vector<float> values;
    std::vector<std::vector<float>> audio;
};

TEST_F(Lv2Host, BothPlugInsAreFoundWithTheirUiAndLatency)
{
    for (const char* uri : {kPluginUriStereo, kPluginUriMono})
    {
        const LilvPlugin* p = plugin(uri);
        ASSERT_NE(p, nullptr) << uri;
        EXPECT_TRUE(lilv_plugin_has_latency(p));
        LilvUIs* uis = lilv_plugin_get_uis(p);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), kUiUri);
        lilv_uis_free(uis);
        // strcmp gives nonzero for the stereo URI, which selects the layout of two channels.
        EXPECT_EQ(lilv_plugin_get_num_ports(p),
                  CPortLayout(std::strcmp(uri, kPluginUriMono) ? 2 : 1).count());
    }
    const LilvNode* name = nullptr;
    // The name is a new node that the caller has to free, unlike the plug-in it describes.
    LilvNode* stereoName = lilv_plugin_get_name(plugin(kPluginUriStereo));
    name = stereoName;
    EXPECT_STREQ(lilv_node_as_string(name), "Merlow Limiter");
    lilv_node_free(stereoName);
}

TEST_F(Lv2Host, EachFactoryPresetHoldsWhatThePlugInLoadsFromItsPresetFile)
{
    const LilvPlugin* p = plugin(kPluginUriStereo);
    ASSERT_NE(p, nullptr);
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(p, presetClass);
    int found = 0;
    // A limiter built directly, without lilv, loads the preset files and serves as the reference
    // for the values in the bundle. The bridge is declared first and so outlives the effect
    // attached to it.
    CLv2HostBridge bridge(2);
    CMerlowLimiter effect(&CLv2HostBridge::callback);
    bridge.attach(effect);
    effect.open();
    LILV_FOREACH(nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // The preset's own data has to be read into the world before a state can be made from it.
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, &urids.map, preset);
        ASSERT_NE(state, nullptr);
        const std::string label = lilv_state_get_label(state);
        // The preset's label doubles as the name of its file, so a label that differs from the
        // file name fails at the load below.
        const std::string file = std::string(MERLOW_PRESETS_DIR) + "/" + label + ".vpt";
        char error[CMerlowAudioEffectX::kErrorTextSize] = {};
        ASSERT_TRUE(effect.loadPresetFile(file.c_str(), error)) << file << ": " << error;

        // Port values as a host receives them: floats.
        struct CValues
        {
            std::map<std::string, float> bySymbol;
            LV2_URID floatType;
        } values{{}, urids.id(LV2_ATOM__Float)};
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
            {
                auto* self = static_cast<CValues*>(user);
                // NaN marks a value of the wrong size or type. It equals nothing, itself included,
                // so the comparison below is bound to fail for that port.
                float v = std::nanf("");
                if (size == sizeof(v) && type == self->floatType)
                    std::memcpy(&v, value, sizeof(v));
                self->bySymbol[symbol] = v;
            },
            &values);
        // Checking the count first rules out surplus ports; a missing symbol would make at() throw
        // below.
        ASSERT_EQ(values.bySymbol.size(), static_cast<size_t>(kControlCount)) << label;
        for (int param = 0; param < kControlCount; ++param)
            EXPECT_EQ(values.bySymbol.at(controlPort(param).symbol),
                      toDisplay(param, effect.getParameter(param)))
                << label << ": " << kLimiterParameterTable[param].name;
        lilv_state_free(state);
        ++found;
    }
    // Compares with the number of entries in the folder, so a preset file that never made it into
    // the bundle is noticed too.
    EXPECT_EQ(found, static_cast<int>(std::distance(std::filesystem::directory_iterator(MERLOW_PRESETS_DIR),
                                                    std::filesystem::directory_iterator())));
    effect.close();
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
}

TEST_F(Lv2Host, TheWholeStateComesBackFromTheSessionText)
{
    for (const char* uri : {kPluginUriStereo, kPluginUriMono})
    {
        const LilvPlugin* p = plugin(uri);
        ASSERT_NE(p, nullptr);
        CHostedInstance first(p, urids);
        ASSERT_NE(first.instance, nullptr);
        // These values have to differ from the defaults, or a restore that did nothing would pass.
        first.port("input_gain") = 4.5f;
        first.port("release") = 250.0f;
        first.port("dither_mode") = 2.0f;
        first.port("auto_comp") = 1.0f;
        // The plug-in sees changed ports only when it runs, so a run comes before its state is
        // saved.
        first.run();
        const std::string saved = first.sessionText(world);
        ASSERT_NE(saved.find(kStateBankUri), std::string::npos) << saved;

        CHostedInstance second(p, urids);
        const std::string fresh = second.sessionText(world);
        // Guards the last check: if a new instance gave the same text already, equality after the
        // restore would prove nothing.
        EXPECT_NE(fresh, saved);
        second.restoreSession(world, saved);
        // The run lets the plug-in work with the restored state and ports together before it is
        // saved again; neither may change the other, or the texts would differ.
        second.run();
        EXPECT_EQ(second.port("input_gain"), 4.5f);
        EXPECT_EQ(second.sessionText(world), saved) << uri;
    }
}

} // namespace
