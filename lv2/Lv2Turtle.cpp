/*
 * Writes the Turtle text of the bundle: the manifest, the full port descriptions of the stereo and
 * mono plug-ins, and the presets. Indexes and ranges come from CPortLayout and the port tables,
 * entry labels and preset values from CTurtleSource. The text is streamed piece by piece, so the
 * functions depend on each other's separators: some port blocks end with a semicolon, others begin
 * with one, and a dot closes the statement. A block moved or added must keep to the style of its
 * neighbours.
 */
#include "lv2/Lv2Turtle.h"

#include "limiter/LimiterParameters.h"

#include <cctype>
#include <cstdio>

namespace merlow::lv2
{

namespace
{
constexpr const char* kProjectUri = "urn:vela-merlow:merlow-limiter";
constexpr int kMaxLatency = 416; // 104 at rate factor 4

// Each of the three files starts with these lines, since a prefix holds only for the file that
// declares it. A new prefixed term in the output below needs its prefix here.
const char* const kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Shortest text that reads back as the same float.
std::string number(float value)
{
    char text[32];
    // Nine significant digits are enough to bring back any finite float, so the loop finds a match
    // there at the latest; 0.1f already matches at six and is written 0.1.
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        float back = 0.0f;
        if (std::sscanf(text, "%f", &back) == 1 && back == value)
            break;
    }
    // %g prints negative zero as -0, which is written as plain zero. A whole number such as -60
    // then gains .0 below, while 1000000, printed as 1e+06, is a double already.
    std::string result = text == std::string("-0") ? "0" : text;
    // Always a decimal or a double: hosts read an integer literal as an integer, which a preset's port value
    // must not be.
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

// Makes a Turtle string literal: a quote or backslash gets a backslash in front, so that it cannot
// end the literal or start an escape. Other bytes go through unchanged.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string uri(const std::string& text)
{
    return "<" + text + ">";
}

const char* pluginName(int channels)
{
    return channels == 1 ? "Merlow Limiter Mono" : "Merlow Limiter";
}

const char* pluginUri(int channels)
{
    return channels == 1 ? kPluginUriMono : kPluginUriStereo;
}

void writeAudioPorts(std::ostream& out, const CPortLayout& layout)
{
    // Indexed by channel, then 0 for the symbol and 1 for the name. Hosts identify ports by
    // symbol, so changing one can break saved settings.
    static const char* const kStereo[2][2] = {{"in_l", "In L"}, {"in_r", "In R"}};
    static const char* const kStereoOut[2][2] = {{"out_l", "Out L"}, {"out_r", "Out R"}};
    // Inputs come before outputs, matching the layout's indexes. Each block ends in a semicolon
    // because writePlugin goes on with more properties of the same plug-in.
    for (int output = 0; output < 2; ++output)
        for (int ch = 0; ch < layout.channels(); ++ch)
        {
            const bool mono = layout.channels() == 1;
            const char* symbol = mono ? (output ? "out" : "in") : (output ? kStereoOut : kStereo)[ch][0];
            const char* name = mono ? (output ? "Out" : "In") : (output ? kStereoOut : kStereo)[ch][1];
            out << "    lv2:port [\n        a lv2:" << (output ? "OutputPort" : "InputPort")
                << " , lv2:AudioPort ;\n        lv2:index "
                << (output ? layout.audioOut(ch) : layout.audioIn(ch)) << " ;\n        lv2:symbol "
                << quoted(symbol) << " ;\n        lv2:name " << quoted(name) << "\n    ] ;\n";
        }
}

// Defaults and limits are written in display units, the ones the port carries. Expects an
// entryLabels element for each parameter, even if it is empty.
void writeControlPort(std::ostream& out, const CPortLayout& layout, const CTurtleSource& source, int p)
{
    const CControlPort& port = controlPort(p);
    const CParameterDescriptor& row = kLimiterParameterTable[p];
    out << "    lv2:port [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index "
        << layout.control(p) << " ;\n        lv2:symbol " << quoted(port.symbol) << " ;\n        lv2:name "
        << quoted(row.name) << " ;\n        lv2:default " << number(displayDefault(p))
        << " ;\n        lv2:minimum " << number(displayMinimum(p)) << " ;\n        lv2:maximum "
        << number(displayMaximum(p));
    if (port.unit)
        out << " ;\n        units:unit units:" << port.unit;
    switch (port.kind)
    {
    case EControlKind::kToggle:
        out << " ;\n        lv2:portProperty lv2:toggled , lv2:integer";
        break;
    case EControlKind::kEnumeration:
        out << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
        break;
    case EControlKind::kContinuous:
        if (row.curve == kCurveLogarithmic)
            out << " ;\n        lv2:portProperty pprop:logarithmic";
        if (port.rangeSteps > 0)
            out << " ;\n        pprop:rangeSteps " << port.rangeSteps;
        break;
    }
    // Toggles get scale points as well as enumerations; an empty list writes nothing. The first
    // label opens the property and the others join it by commas: three labels give the values 0, 1
    // and 2, the numbers toNormalised takes for those entries.
    const auto& labels = source.entryLabels[static_cast<size_t>(p)];
    for (size_t k = 0; k < labels.size(); ++k)
        out << (k == 0 ? " ;\n        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
            << quoted(labels[k]) << " ; rdf:value " << k << " ]";
    out << "\n    ] ;\n";
}

void writePlugin(std::ostream& out, const CTurtleSource& source, int channels)
{
    const CPortLayout layout(channels);
    out << uri(pluginUri(channels)) << "\n    a lv2:Plugin , lv2:LimiterPlugin ;\n    doap:name "
        << quoted(pluginName(channels)) << " ;\n    lv2:project " << uri(kProjectUri)
        << " ;\n    lv2:minorVersion 1 ;\n    lv2:microVersion 1 ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    lv2:extensionData state:interface ;\n    ui:ui " << uri(kUiUri) << " ;\n";
    writeAudioPorts(out, layout);
    for (int p = 0; p < kControlCount; ++p)
        writeControlPort(out, layout, source, p);
    // Not a limiter parameter, so it is written apart from the control loop. The lv2:enabled
    // designation is how a host finds the port for its bypass; the default 1 means processing.
    out << "    lv2:port [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index "
        << layout.enabled()
        << " ;\n        lv2:symbol \"enable\" ;\n        lv2:name \"Enable\" ;\n        lv2:default 1 ;\n"
        << "        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n        lv2:designation lv2:enabled ;\n"
        << "        lv2:portProperty lv2:toggled , lv2:integer\n    ] ;\n";
    // This block is left without a semicolon at its end; each one that follows starts with its
    // own, so that the dot can close the last port.
    out << "    lv2:port [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index "
        << layout.latency()
        << " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n        lv2:minimum 0 ;\n"
        << "        lv2:maximum " << kMaxLatency << " ;\n        units:unit units:frame ;\n"
        << "        lv2:designation lv2:latency ;\n"
        << "        lv2:portProperty lv2:reportsLatency , lv2:integer\n    ]";
    for (int n = 0; n < layout.meterPortCount(); ++n)
    {
        // The free meterPort gives the table row, layout.meterPort the port's index. In mono the
        // symbol stays the stereo one, such as input_level_l, while the name loses its channel
        // letter.
        const int meter = layout.meterAt(n);
        const CMeterPort& port = meterPort(meter);
        out << " ;\n    lv2:port [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index "
            << layout.meterPort(meter) << " ;\n        lv2:symbol " << quoted(port.symbol)
            << " ;\n        lv2:name " << quoted(meterName(meter, channels)) << " ;\n        lv2:minimum "
            << number(port.minimum) << " ;\n        lv2:maximum " << number(port.maximum);
        if (port.toggled)
            out << " ;\n        lv2:portProperty lv2:toggled , lv2:integer";
        else
            out << " ;\n        units:unit units:db";
        out << "\n    ]";
    }
    // The UI's messages (the program name): hosts that know nothing of them may leave both unconnected.
    for (const bool output : {false, true})
        out << " ;\n    lv2:port [\n        a lv2:" << (output ? "OutputPort" : "InputPort")
            << " , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n        atom:supports "
               "atom:Object ;\n"
            << "        lv2:designation lv2:control ;\n        lv2:index "
            << (output ? layout.notifyMessages() : layout.controlMessages()) << " ;\n        lv2:symbol "
            << (output ? "\"notify\"" : "\"control\"") << " ;\n        lv2:name "
            << (output ? "\"Notify\"" : "\"Control\"")
            << " ;\n        lv2:portProperty lv2:connectionOptional\n    ]";
    out << " .\n\n";
}
} // namespace

// The name Warm Master 2 becomes warm-master-2. Each other byte gives its own dash, and names that
// differ only in case or punctuation give the same URI, so preset names must differ in more than
// that.
std::string presetUri(const std::string& name)
{
    std::string slug;
    // The cast matters: isalnum is undefined for a negative char, which a byte of an accented
    // letter can be.
    for (char c : name)
        slug += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
    return std::string(kProjectUri) + ":preset:" + slug;
}

void writeManifest(std::ostream& out, const CTurtleSource& source)
{
    out << kPrefixes;
    // The seeAlso names must stay equal to the file names the tool writes, since hosts follow them
    // to the details.
    for (int channels : {2, 1})
        out << uri(pluginUri(channels)) << "\n    a lv2:Plugin ;\n    lv2:binary " << uri(source.dspBinary)
            << " ;\n    rdfs:seeAlso <MerlowLimiter.ttl> .\n\n";

    // The host must supply the idle calls and a parent window; the optional features it may leave
    // out. The statement stays open for the notifications below.
    out << uri(kUiUri) << "\n    a ui:X11UI ;\n    ui:binary " << uri(source.uiBinary) << " ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , urid:map ;\n"
        << "    lv2:extensionData ui:idleInterface";
    // The meters move only when the host sends their ports' values to the UI.
    for (int channels : {2, 1})
    {
        // Both layouts are listed because a notification names its plug-in as well as the port
        // symbol; mono lists only its five meters.
        const CPortLayout layout(channels);
        for (int n = 0; n < layout.meterPortCount(); ++n)
            out << " ;\n    ui:portNotification [\n        ui:plugin " << uri(pluginUri(channels))
                << " ;\n        lv2:symbol " << quoted(meterPort(layout.meterAt(n)).symbol)
                << " ;\n        ui:protocol ui:floatProtocol\n    ]";
        // This port carries atoms, not a float, so it asks for whole events.
        out << " ;\n    ui:portNotification [\n        ui:plugin " << uri(pluginUri(channels))
            << " ;\n        lv2:symbol \"notify\" ;\n        ui:protocol atom:eventTransfer\n    ]";
    }
    out << " .\n\n";

    // Uses the same presetUri as writePresets, so that the entry here and the values there share
    // one subject.
    for (const CTurtleSource::CPreset& preset : source.presets)
        out << uri(presetUri(preset.name)) << "\n    a pset:Preset ;\n    lv2:appliesTo "
            << uri(kPluginUriStereo) << " , " << uri(kPluginUriMono)
            << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
}

void writePlugins(std::ostream& out, const CTurtleSource& source)
{
    out << kPrefixes;
    out << uri(kProjectUri) << "\n    a doap:Project ;\n    doap:name \"Merlow Limiter\" ;\n"
        << "    doap:maintainer [\n        foaf:name \"Vela Merlow\"\n    ] .\n\n";
    writePlugin(out, source, 2);
    writePlugin(out, source, 1);
}

void writePresets(std::ostream& out, const CTurtleSource& source)
{
    out << kPrefixes;
    for (const CTurtleSource::CPreset& preset : source.presets)
    {
        out << uri(presetUri(preset.name)) << "\n    a pset:Preset ;\n    lv2:appliesTo "
            << uri(kPluginUriStereo) << " , " << uri(kPluginUriMono) << " ;\n    rdfs:label "
            << quoted(preset.name);
        // Covers the parameters alone, so a preset leaves the enable port out. displayValues must
        // hold a value for each of them, and number writes even a toggle that is on as 1.0.
        for (int p = 0; p < kControlCount; ++p)
            out << " ;\n    lv2:port [\n        lv2:symbol " << quoted(controlPort(p).symbol)
                << " ;\n        pset:value " << number(preset.displayValues[static_cast<size_t>(p)])
                << "\n    ]";
        out << " .\n\n";
    }
}

} // namespace merlow::lv2
