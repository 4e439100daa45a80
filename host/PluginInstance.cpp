#include "host/PluginInstance.h"

#include "host/RenderError.h"
#include "vst/MerlowExtensions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>

namespace merlow::render
{

namespace
{

typedef AEffect*(VSTCALL* EntryPoint)(audioMasterCallback host);

// The plug-in being created on this thread: its entry point calls back before we have its AEffect to
// recognise it by.
thread_local CPluginInstance* instanceBeingCreated = nullptr;

// What a DAW does on its user-interface thread it does for one plug-in at a time; plug-ins may rely on it
// (shared resources created on first use, settings files written when an instance goes).
std::recursive_mutex& userInterfaceThread()
{
    static std::recursive_mutex lock;
    return lock;
}

constexpr size_t kTextBufferSize = 256; // far above the nominal 8 to 64: plug-ins often write more

void copyText(void* destination, const char* text, size_t capacity)
{
    std::snprintf(static_cast<char*>(destination), capacity, "%s", text);
}

std::string hexWord(VstInt32 word)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
    return text;
}

// dlsym on a library handle also searches the libraries it depends on; an entry point found there (a
// `main` of some dependency) is not this plug-in's.
void* symbolOfLibrary(void* library, const char* name)
{
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr)
        return nullptr;
    link_map* map = nullptr;
    Dl_info info{};
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || ::dladdr(symbol, &info) == 0)
        return nullptr;
    return reinterpret_cast<void*>(map->l_addr) == info.dli_fbase ? symbol : nullptr;
}

} // namespace

CPluginInstance::CPluginInstance(const std::string& libraryPath, int aConnectedChannels)
    : path(libraryPath), connectedChannels(aConnectedChannels)
{
    // Loading and creation happen one plug-in at a time, as on a DAW's user-interface thread.
    std::lock_guard<std::recursive_mutex> guard(userInterfaceThread());
    // Without a slash dlopen would search the system's library folders instead of the current one.
    const std::string openPath =
        libraryPath.find('/') == std::string::npos ? "./" + libraryPath : libraryPath;
    struct stat info = {};
    if (::stat(openPath.c_str(), &info) != 0)
        throw CRenderError(kExitPlugin, "cannot open plug-in '" + path + "': " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw CRenderError(kExitPlugin, "cannot open plug-in '" + path + "': not a library file");

    library = ::dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = ::dlerror();
        throw CRenderError(kExitPlugin,
                           "cannot load plug-in '" + path + "': " + (reason ? reason : "unknown error"));
    }

    void* entry = symbolOfLibrary(library, "VSTPluginMain");
    if (entry == nullptr)
        entry = symbolOfLibrary(library, "main");
    if (entry == nullptr)
    {
        ::dlclose(library);
        throw CRenderError(kExitPlugin,
                           "'" + path +
                               "' is not a VST 2.4 plug-in: it has no VSTPluginMain or main entry point");
    }

    // From here on the library stays loaded until the process ends, as in most DAWs: once its entry point
    // has run, threads or exit handlers of the plug-in may still need its code after effClose.
    instanceBeingCreated = this;
    effect = reinterpret_cast<EntryPoint>(entry)(&CPluginInstance::hostCallback);
    instanceBeingCreated = nullptr;
    if (effect == nullptr)
    {
        throw CRenderError(kExitPlugin,
                           "'" + path + "' did not create a plug-in: its entry point returned none");
    }
    if (effect->magic != kEffectMagic)
    {
        // Not an AEffect: nothing in it can be called, not even effClose.
        const VstInt32 magic = effect->magic;
        effect = nullptr;
        throw CRenderError(kExitPlugin, "'" + path + "' is not a VST 2.4 plug-in: wrong magic number " +
                                            hexWord(magic) + " (expected " + hexWord(kEffectMagic) + ")");
    }
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    if (effect->dispatcher == nullptr || effect->processReplacing == nullptr ||
        effect->setParameter == nullptr || effect->getParameter == nullptr)
    {
        if (effect->dispatcher != nullptr)
            dispatch(effClose);
        effect = nullptr;
        throw CRenderError(kExitPlugin, "'" + path +
                                            "' is not a usable VST 2.4 plug-in: it lacks "
                                            "replacing processing or parameter access");
    }
}

CPluginInstance::~CPluginInstance()
{
    if (effect != nullptr)
    {
        if (isResumed)
            suspend();
        // effClose also frees the plug-in object, whether it was opened or not.
        dispatch(effClose);
        effect = nullptr;
    }
}

VstIntPtr VSTCALL CPluginInstance::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                VstIntPtr value, void* ptr, float /*opt*/)
{
    CPluginInstance* self = instanceBeingCreated;
    if (effect != nullptr && effect->magic == kEffectMagic && effect->resvd1 != 0)
        self = reinterpret_cast<CPluginInstance*>(effect->resvd1);
    if (opcode == audioMasterVersion)
        return kVstVersion;
    return self != nullptr ? self->answerHost(opcode, index, value, ptr) : 0;
}

VstIntPtr CPluginInstance::answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr)
{
    switch (opcode)
    {
    case audioMasterGetProductString:
        if (ptr != nullptr)
            copyText(ptr, "merlow-render", kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorString:
        if (ptr != nullptr)
            copyText(ptr, "Vela Merlow", kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return MERLOW_RENDER_VENDOR_VERSION;
    case audioMasterPinConnected:
        // value 0 asks about an input pin, anything else about an output; the answer 0 means connected.
        (void)value;
        return index >= 0 && index < connectedChannels ? 0 : 1;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize:
        return blockSize;
    case audioMasterIOChanged:
        return 1; // the counts and the latency are read again after resume
    default:
        return 0; // automation, edits and display updates need no answer from an offline render
    }
}

VstIntPtr CPluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    std::lock_guard<std::recursive_mutex> guard(userInterfaceThread());
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void CPluginInstance::open()
{
    dispatch(effOpen);
    isOpen = true;
}

void CPluginInstance::setSampleRate(float rate)
{
    sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void CPluginInstance::setBlockSize(int frames)
{
    blockSize = frames;
    dispatch(effSetBlockSize, 0, frames);
}

void CPluginInstance::resume()
{
    dispatch(effMainsChanged, 0, 1);
    isResumed = true;
}

void CPluginInstance::suspend()
{
    dispatch(effMainsChanged, 0, 0);
    isResumed = false;
}

void CPluginInstance::processReplacing(float** inputs, float** outputs, int frames)
{
    effect->processReplacing(effect, inputs, outputs, frames);
}

std::string CPluginInstance::readText(VstInt32 opcode, VstInt32 index)
{
    char text[kTextBufferSize] = {};
    dispatch(opcode, index, 0, text);
    text[kTextBufferSize - 1] = '\0';
    return text;
}

std::string CPluginInstance::effectName()
{
    return readText(effGetEffectName, 0);
}
std::string CPluginInstance::vendorName()
{
    return readText(effGetVendorString, 0);
}
std::string CPluginInstance::parameterName(int index)
{
    return readText(effGetParamName, index);
}
std::string CPluginInstance::parameterLabel(int index)
{
    return readText(effGetParamLabel, index);
}
std::string CPluginInstance::parameterDisplay(int index)
{
    return readText(effGetParamDisplay, index);
}
float CPluginInstance::parameter(int index)
{
    std::lock_guard<std::recursive_mutex> guard(userInterfaceThread());
    return effect->getParameter(effect, index);
}
void CPluginInstance::setParameter(int index, float value)
{
    std::lock_guard<std::recursive_mutex> guard(userInterfaceThread());
    effect->setParameter(effect, index, value);
}

std::vector<unsigned char> CPluginInstance::getChunk(bool preset)
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

bool CPluginInstance::setChunk(bool preset, std::vector<unsigned char> data)
{
    // The plug-in may convert the data in place, so it gets a copy of its own.
    return dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(data.size()), data.data()) != 0;
}

bool CPluginInstance::readMeter(int index, float& reading)
{
    // Read between blocks on the render's own thread, as a plug-in's meters are read beside its processing.
    reading = 0.0f;
    return effect->dispatcher(effect, effVendorSpecific, kMerlowVendorIndex, kMerlowReadMeter, &reading,
                              static_cast<float>(index)) == 1;
}

bool CPluginInstance::renderEditor(const std::string& pngPath, int scalePercent)
{
    return dispatch(effVendorSpecific, kMerlowVendorIndex, kMerlowScreenshot,
                    const_cast<char*>(pngPath.c_str()), static_cast<float>(scalePercent)) != 0;
}

} // namespace merlow::render
