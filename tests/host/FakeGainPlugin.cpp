// A tiny VST 2.4 plug-in for testing the host from the outside: a gain with a fixed latency of 7 samples,
// two parameters (Gain in dB, Polarity as a word), preset and bank chunks and the private Merlow calls.
// Built as FAKE_PLAIN it is a mono plug-in with only the legacy `main` entry point and no private calls.
// When FAKE_VST_LOG names a file, every host call of interest is appended to it, one line each, so a test
// can check the order a host drives the plug-in in. FAKE_VST_KILL_AT_BLOCK=N makes the plug-in kill its
// host with SIGKILL in its Nth processing call, as a crashing plug-in or kill -9 would.
#include "vst/MerlowExtensions.h"
#include "vst/VstAbi.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The plug-in writes down what its host does and passes audio through a short delay and a gain.
// The entry point asks the host for its version and builds one heap object, whose embedded AEffect
// carries static callbacks that find the object again through its object pointer. Parameters,
// chunks, the display text and the audio path share the two normalized floats in values. The delay
// lines get their size on resume, so effMainsChanged with a nonzero value has to come before
// processing, and effClose ends the object's life.
constexpr int kLatency = 7;
#ifdef FAKE_PLAIN
constexpr int kChannels = 1;
#else
constexpr int kChannels = 2;
#endif
constexpr char kPresetTag[4] = {'F', 'G', 'P', '1'};
constexpr char kBankTag[4] = {'F', 'G', 'B', '1'};

// Opens and closes the file for every line, so what was logged before a SIGKILL has already left
// the stdio buffer. Append mode lets several instances or runs add to one log. With no path set,
// or one that cannot be opened, the line is dropped silently.
void log(const std::string& line)
{
    if (const char* path = std::getenv("FAKE_VST_LOG"))
        if (FILE* file = std::fopen(path, "a"))
        {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
}

class CFakeGain
{
  public:
    explicit CFakeGain(audioMasterCallback aHost) : host(aHost)
    {
        effect.magic = kEffectMagic;
        effect.dispatcher = &CFakeGain::dispatchCall;
        effect.setParameter = &CFakeGain::setParameterCall;
        effect.getParameter = &CFakeGain::getParameterCall;
        effect.processReplacing = &CFakeGain::processCall;
        effect.numPrograms = 1;
        effect.numParams = 2;
        effect.numInputs = kChannels;
        effect.numOutputs = kChannels;
        effect.flags = effFlagsCanReplacing | effFlagsProgramChunks;
        effect.initialDelay = kLatency;
        effect.ioRatio = 1.0f;
        effect.object = this;
        effect.uniqueID = fourCharCode('F', 'k', 'G', 'n');
        effect.version = 1;
        // The host calls in this constructor pass a null effect, because the host has not been
        // given the AEffect yet.
        char text[kVstMaxProductStrLen] = {};
        aHost(nullptr, audioMasterGetProductString, 0, 0, text, 0.0f);
        log("product " + std::string(text));
        // Cleared between the two questions, so a host that leaves the vendor unanswered is not
        // logged with its product name.
        std::memset(text, 0, sizeof text);
        aHost(nullptr, audioMasterGetVendorString, 0, 0, text, 0.0f);
        log("vendor " + std::string(text));
    }

    // Lives inside the object: the pointer the host holds is valid exactly as long as the object,
    // until effClose.
    AEffect effect{};

  private:
    static CFakeGain* self(AEffect* e) { return static_cast<CFakeGain*>(e->object); }
    static VstIntPtr VSTCALL dispatchCall(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt)
    {
        return self(e)->dispatch(opcode, index, value, ptr, opt);
    }
    static void VSTCALL setParameterCall(AEffect* e, VstInt32 index, float value)
    {
        // An index outside 0 and 1 is ignored. Values are clamped to 0..1, so 1.7 is stored as 1,
        // and a NaN becomes 0 because fmax returns its other argument.
        if (index >= 0 && index < 2)
            self(e)->values[index] = std::fmin(1.0f, std::fmax(0.0f, value));
    }
    static float VSTCALL getParameterCall(AEffect* e, VstInt32 index)
    {
        return index >= 0 && index < 2 ? self(e)->values[index] : 0.0f;
    }
    static void VSTCALL processCall(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
    {
        self(e)->process(inputs, outputs, frames);
    }

    // Linear in dB: 0 gives -24 dB, 2/3 gives 0 dB and 1 gives +12 dB.
    double gainDb() const { return -24.0 + 36.0 * values[0]; }
    double gain() const { return std::pow(10.0, gainDb() / 20.0) * (values[1] > 0.5f ? -1.0 : 1.0); }

    void writeText(void* ptr, const std::string& text)
    {
        // Cuts at 23 characters plus the terminator, so ptr must have room for 24 bytes.
        std::snprintf(static_cast<char*>(ptr), 24, "%s", text.c_str());
    }

    std::string display(int index) const
    {
        if (index == 1)
            return values[1] > 0.5f ? "Invert" : "Normal";
        char text[16];
        const double db = gainDb();
        // Values that would round to zero print without a sign, which avoids "+0.00" and "-0.00";
        // the default of 2/3 is not exact in a float and may miss 0 dB slightly. Others carry
        // their sign, as in "+12.00".
        std::snprintf(text, sizeof text, std::fabs(db) < 0.005 ? "0.00" : "%+.2f", db);
        return text;
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        switch (opcode)
        {
        case effOpen:
            log("open");
            return 0;
        case effClose:
            log("close");
            // Frees the AEffect too, so the host must not touch its pointer after this call
            // returns.
            delete this;
            return 0;
        case effSetSampleRate:
            log("rate " + std::to_string(static_cast<int>(opt)));
            return 0;
        case effSetBlockSize:
            log("block " + std::to_string(value));
            blockSize = static_cast<int>(value);
            return 0;
        case effMainsChanged:
            resumed = value != 0;
            // Reset on resume and suspend alike, so the first block after either change is logged,
            // and blocks that follow are not.
            processLogged = false;
            if (resumed)
            {
                // Silence replaces what was left from before the suspend. The ring positions can
                // stay where they are, since with every slot zero any starting slot gives the same
                // seven silent samples.
                for (auto& line : delay)
                    line.assign(kLatency, 0.0f);
                std::string pins = "pins";
                // The host answers 0 for a connected pin, which is logged as 1. Value 0 asks about
                // input pins; two are asked for in the mono build as well.
                for (int pin = 0; pin < 2; ++pin)
                    pins += host(&effect, audioMasterPinConnected, pin, 0, nullptr, 0.0f) == 0 ? " 1" : " 0";
                log(pins);
            }
            log(resumed ? "resume" : "suspend");
            return 0;
        case effGetParamName:
            writeText(ptr, index == 0 ? "Gain" : index == 1 ? "Polarity" : "");
            return 0;
        case effGetParamLabel:
            writeText(ptr, index == 0 ? "dB" : "");
            return 0;
        case effGetParamDisplay:
            writeText(ptr, index < 2 ? display(index) : "");
            return 0;
        case effGetEffectName:
            writeText(ptr, "Fake Gain");
            return 1;
        case effGetVendorString:
            writeText(ptr, "Merlow Tests");
            return 1;
        case effGetVstVersion:
            return kVstVersion;
        case effGetChunk:
            return getChunk(index == 1, static_cast<void**>(ptr));
        case effSetChunk:
            return setChunk(index == 1, static_cast<const unsigned char*>(ptr), value);
        case effVendorSpecific:
            return vendorSpecific(index, value, ptr, opt);
        default:
            return 0;
        }
    }

    VstIntPtr getChunk(bool preset, void** data)
    {
        log(preset ? "getChunk preset" : "getChunk bank");
        // Layout: 4 bytes of tag, then two floats of 4 bytes in the machine's byte order, 12 in
        // total. A bank adds "bnk" with its terminator to reach 16, so the two kinds differ in
        // size as well as in tag.
        chunk.assign(preset ? 12 : 16, 0);
        std::memcpy(chunk.data(), preset ? kPresetTag : kBankTag, 4);
        std::memcpy(chunk.data() + 4, values, sizeof values);
        if (!preset)
            std::memcpy(chunk.data() + 12, "bnk", 4);
        *data = chunk.data();
        // The host receives a pointer into chunk, not a copy of its own; the next getChunk call
        // overwrites it.
        return static_cast<VstIntPtr>(chunk.size());
    }

    VstIntPtr setChunk(bool preset, const unsigned char* data, VstIntPtr size)
    {
        log(preset ? "setChunk preset" : "setChunk bank");
        // Checked before anything is copied, so a refused chunk leaves the parameters as they
        // were. A preset chunk offered as a bank fails on its size, 12 against 16.
        if (data == nullptr || size != (preset ? 12 : 16) ||
            std::memcmp(data, preset ? kPresetTag : kBankTag, 4) != 0)
            return 0;
        std::memcpy(values, data + 4, sizeof values);
        return 1;
    }

    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
#ifdef FAKE_PLAIN
        (void)index, (void)value, (void)ptr, (void)opt;
        return 0;
#else
        if (index != kMerlowVendorIndex || ptr == nullptr)
            return 0;
        if (value == kMerlowReadMeter)
        {
            *static_cast<float*>(ptr) = static_cast<int>(opt) == 8 ? gainReading : 0.0f;
            // Reading clears the held value, so the next reading covers just the blocks processed
            // in between.
            gainReading = 0.0f;
            return 1;
        }
        if (value == kMerlowScreenshot)
        {
            FILE* file = std::fopen(static_cast<const char*>(ptr), "wb");
            if (file == nullptr)
                return 0;
            // Just the PNG signature is real; the text after it holds the gain, so pictures taken
            // at different displayed gains differ in content.
            const std::string picture = "\x89PNG\r\n\x1a\nfake editor, gain " + display(0);
            std::fwrite(picture.data(), 1, picture.size(), file);
            std::fclose(file);
            log("screenshot");
            return 1;
        }
        return 0;
#endif
    }

    void process(float** inputs, float** outputs, VstInt32 frames)
    {
        if (!processLogged)
        {
            log(resumed ? "process" : "process while suspended");
            processLogged = true;
        }
        // blockSize is 0 until the host announces one, so a nonempty block before that is logged
        // too. Unlike the process line, this one repeats for each oversized block.
        if (frames > blockSize)
            log("block larger than announced");
        // Counted before the comparison, so the first call is number 1, and a variable of 0 or
        // without a number never matches. With 100, 99 calls finish and the hundredth dies before
        // writing output.
        ++blocksProcessed;
        if (const char* killAt = std::getenv("FAKE_VST_KILL_AT_BLOCK");
            killAt && std::atol(killAt) == blocksProcessed)
            std::raise(SIGKILL);
        // Taken once per block and applied as samples leave the delay, so a parameter change also
        // affects the seven samples already waiting in it.
        const double g = gain();
        // Reading in the engine's log unit: the gain is 2^(32 x reading); no reduction reads 0.
        if (std::fabs(g) < 1.0)
            gainReading = std::fmin(gainReading, static_cast<float>(std::log2(std::fabs(g)) / 32.0));
        for (int ch = 0; ch < kChannels; ++ch)
            for (VstInt32 i = 0; i < frames; ++i)
            {
                // A ring of kLatency slots per channel: the old sample is read from the slot
                // before the new one goes in. What enters slot 3 at frame 3 comes out when the
                // position returns there, at frame 10.
                std::vector<float>& line = delay[ch];
                outputs[ch][i] = static_cast<float>(line[position[ch]] * g);
                line[position[ch]] = inputs[ch][i];
                position[ch] = (position[ch] + 1) % kLatency;
            }
    }

    audioMasterCallback host;
    float values[2] = {24.0f / 36.0f, 0.0f};
    std::vector<float> delay[kChannels];
    int position[kChannels] = {};
    std::vector<unsigned char> chunk;
    // The lowest reading since the last meter call, so a short dip is still seen later. At -24 dB
    // the gain is about 0.063, its log2 about -3.99, and the reading about -0.125.
    float gainReading = 0.0f;
    int blockSize = 0;
    long blocksProcessed = 0;
    bool resumed = false;
    bool processLogged = false;
};

AEffect* createFake(audioMasterCallback host)
{
    const VstIntPtr version = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    log("version " + std::to_string(version));
    // Version 0 is taken as a refusal: nothing is allocated and the host gets null, though the
    // version line is already in the log.
    if (version == 0)
        return nullptr;
    return &(new CFakeGain(host))->effect;
}

} // namespace

#ifdef FAKE_PLAIN
// The asm label gives the function the symbol name main without defining a C++ main, which has its
// own fixed signature. It stands on a separate declaration because GCC does not accept such a
// label on a definition.
extern "C" __attribute__((visibility("default"))) AEffect*
fakeLegacyEntry(audioMasterCallback host) __asm__("main");
extern "C" AEffect* fakeLegacyEntry(audioMasterCallback host)
{
    return createFake(host);
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return createFake(host);
}
#endif
