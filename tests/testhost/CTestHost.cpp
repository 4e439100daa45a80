/*
 * Runs a plug-in inside a test program by playing the host's side of the VST interface.
 * Construction gets an entry point, from a loaded library or passed in directly, and calls it to
 * obtain the plug-in's record. After that, calls go down through the record's function pointers,
 * while the plug-in's own calls come back through one static callback that finds the right host
 * object and hands over to its answer method. Answers come from the options, and notifications are
 * stored in the public lists for tests to inspect.
 */
#include "CTestHost.h"

#include "vst/MerlowExtensions.h"

#include <cstring>
#include <map>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
// The callback only receives the plug-in's record, and the first calls come before the record exists: the
// host being created is found through this, the others through the record's host field.
thread_local CTestHost* hostBeingCreated = nullptr;
} // namespace

#if defined(_WIN32)
namespace
{
// The Windows suites find the plug-in beside the test program (the build copies it there), so they run the
// same under Wine and on a Windows machine.
std::string besideProgram(const char* name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that fills the buffer may be cut short, so it is dropped like a failed call (length
    // 0), and the bare file name is returned.
    std::string folder(path, length < MAX_PATH ? length : 0);
    const size_t slash = folder.find_last_of("\\/");
    // Keeps the separator: C:\t\suite.exe has its last one at index 4, so five characters stay,
    // C:\t\.
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    return folder + name;
}

void* openLibrary(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* findEntry(void* library)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), "VSTPluginMain"));
}

void closeLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}
} // namespace

std::string pluginPath()
{
    return besideProgram("MerlowLimiter.dll");
}

std::string monoPluginPath()
{
    return besideProgram("MerlowLimiterMono.dll");
}
#else
namespace
{
void* openLibrary(const std::string& path, std::string& error)
{
    // RTLD_NOW resolves the library's functions here, so a missing one fails the load with a
    // message instead of ending a test midway.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        error = dlerror();
    return library;
}

void* findEntry(void* library)
{
    return dlsym(library, "VSTPluginMain");
}

void closeLibrary(void* library)
{
    dlclose(library);
}
} // namespace

std::string pluginPath()
{
    return MERLOW_PLUGIN_PATH;
}

std::string monoPluginPath()
{
    return MERLOW_PLUGIN_MONO_PATH;
}
#endif

CTestHost::CTestHost(const std::string& libraryPath, CTestHostOptions opts) : options(std::move(opts))
{
    // Must be set before create, since the entry point may already ask about pins and calling an
    // empty std::function throws.
    if (!options.pinConnected)
        options.pinConnected = [](VstInt32 pin, bool) { return pin < 2; };
    library = openLibrary(libraryPath, error);
    if (!library)
        return;
    auto entry = reinterpret_cast<Entry>(findEntry(library));
    if (!entry)
    {
        error = "no entry point";
        return;
    }
    create(entry);
}

CTestHost::CTestHost(Entry entry, CTestHostOptions opts) : options(std::move(opts))
{
    if (!options.pinConnected)
        options.pinConnected = [](VstInt32 pin, bool) { return pin < 2; };
    create(entry);
}

void CTestHost::create(Entry entry)
{
    // Thread-local, so hosts created at the same time on different threads do not receive each
    // other's early calls.
    hostBeingCreated = this;
    aeffect = entry(&CTestHost::callback);
    hostBeingCreated = nullptr;
    if (aeffect)
        aeffect->resvd1 = reinterpret_cast<VstIntPtr>(this);
}

CTestHost::~CTestHost()
{
    // The plug-in is closed first because its dispatcher is code inside the library unloaded
    // below.
    if (aeffect)
        dispatch(effClose);
    // Stays null when the entry point was passed in directly, so there is nothing to unload.
    if (library)
        closeLibrary(library);
}

VstIntPtr CTestHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

void CTestHost::start(float sampleRate, VstInt32 blockSize)
{
    // Sample rate and block size are set while processing is still off; resume then turns it on.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    resume();
}

void CTestHost::process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs)
{
    std::vector<float*> in;
    std::vector<float*> out;
    for (auto& channel : inputs)
        in.push_back(channel.data());
    for (auto& channel : outputs)
        out.push_back(channel.data());
    // The first input's length is the frame count for all channels, so there must be at least one
    // input and no buffer may be shorter.
    aeffect->processReplacing(aeffect, in.data(), out.data(), static_cast<VstInt32>(inputs[0].size()));
}

std::vector<std::vector<float>> CTestHost::render(const std::vector<std::vector<float>>& input, int blockSize)
{
    size_t channels = input.size();
    size_t length = input[0].size();
    std::vector<std::vector<float>> output(channels, std::vector<float>(length, 0.0f));
    std::vector<float*> in(channels);
    std::vector<float*> out(channels);
    // The last block takes what is left: 96000 frames in blocks of 441 give 217 full blocks (95697
    // frames) and one of 303. blockSize must be positive, or start would not advance.
    for (size_t start = 0; start < length; start += static_cast<size_t>(blockSize))
    {
        size_t count = std::min(static_cast<size_t>(blockSize), length - start);
        for (size_t c = 0; c < channels; ++c)
        {
            in[c] = const_cast<float*>(input[c].data()) + start;
            out[c] = output[c].data() + start;
        }
        aeffect->processReplacing(aeffect, in.data(), out.data(), static_cast<VstInt32>(count));
    }
    return output;
}

std::string CTestHost::text(VstInt32 opcode, VstInt32 index)
{
    char buffer[256];
    // If the plug-in writes nothing, the result is 255 x characters rather than an empty string
    // that could pass for an answer.
    std::memset(buffer, 'x', sizeof(buffer));
    buffer[sizeof(buffer) - 1] = 0;
    dispatch(opcode, index, 0, buffer);
    return buffer;
}

float CTestHost::readMeter(int index)
{
    // Stays -1 when the plug-in does not fill it in, which tells an unanswered call from a reading
    // of 0.
    float value = -1.0f;
    dispatch(effVendorSpecific, kMerlowVendorIndex, kMerlowReadMeter, &value, static_cast<float>(index));
    return value;
}

VstIntPtr VSTCALL CTestHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* ptr, float opt)
{
    CTestHost* host = hostBeingCreated;
    // The record's own field wins once set, so calls from other threads, where hostBeingCreated is
    // null, still find their host.
    if (effect && effect->resvd1)
        host = reinterpret_cast<CTestHost*>(effect->resvd1);
    if (!host)
        return opcode == audioMasterVersion ? 2400 : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

VstIntPtr CTestHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return options.vstVersion;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), options.productString.c_str());
        return 1;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), options.vendorString.c_str());
        return 1;
    case audioMasterGetVendorVersion:
        return options.vendorVersion;
    case audioMasterPinConnected:
        // The answer is inverted, as VST defines it: 0 means connected. With the default options
        // pin 1 gives 0 and pin 2 gives 1.
        return options.pinConnected(index, value != 0) ? 0 : 1;
    case audioMasterAutomate:
    {
        std::lock_guard<std::mutex> lock(recording);
        automated.emplace_back(index, opt);
        editCalls.push_back({opcode, index, opt});
        return 0;
    }
    case audioMasterSizeWindow:
    {
        std::lock_guard<std::mutex> lock(recording);
        sizeWindowCalls.emplace_back(index, static_cast<VstInt32>(value));
        return resizesWindow ? 1 : 0;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    {
        std::lock_guard<std::mutex> lock(recording);
        // These calls carry no parameter value, so the 0 is only a filler.
        editCalls.push_back({opcode, index, 0.0f});
        return 1;
    }
    case audioMasterIOChanged:
    {
        std::lock_guard<std::mutex> lock(recording);
        ++ioChangedCount;
        return 1;
    }
    default:
        return 0;
    }
}
