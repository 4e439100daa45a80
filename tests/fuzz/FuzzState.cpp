// libFuzzer target: everything a host or a file can hand the plug-in's state readers. The first byte picks
// the path (preset chunk, bank chunk, preset file); the rest is the data. Invariants checked after every
// input: all parameters stay normalised and every program name stays terminated within its field.
#include "limiter/CMerlowLimiter.h"
#include "platform/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
class CAnsweringMessages : public platform::IMessageBackend
{
  public:
    void showMessage(const char*, const char*) override {}
    bool askOkCancel(const char*, const char*) override { return answer = !answer; }
    bool answer = false;
};

VstIntPtr VSTCALL quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct CFixture
{
    CFixture()
    {
        platform::setMessageBackend(&messages);
        plugin = new CMerlowLimiter(quietHost);
        plugin->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
        plugin->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        path = "/tmp/merlow-fuzz-" + std::to_string(::getpid()) + ".vpt";
    }
    CAnsweringMessages messages;
    CMerlowLimiter* plugin;
    std::string path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFixture fixture;
    if (size < 1)
        return 0;
    CMerlowLimiter* plugin = fixture.plugin;
    int mode = data[0] % 3;
    const uint8_t* body = data + 1;
    size_t length = size - 1;
    if (mode < 2)
    {
        // The host owns the buffer; hand over an exact-size copy so any read past it is caught.
        uint8_t* copy = static_cast<uint8_t*>(std::malloc(length ? length : 1));
        std::memcpy(copy, body, length);
        plugin->dispatcher(effSetChunk, mode == 0 ? 1 : 0, static_cast<VstIntPtr>(length), copy, 0.0f);
        std::free(copy);
    }
    else
    {
        FILE* file = std::fopen(fixture.path.c_str(), "wb");
        if (!file)
            return 0;
        std::fwrite(body, 1, length, file);
        std::fclose(file);
        char error[256];
        plugin->loadPresetFile(fixture.path.c_str(), error);
        std::remove(fixture.path.c_str());
    }
    for (int i = 0; i < 16; ++i)
    {
        float v = plugin->getParameter(i);
        if (!(v >= 0.0f && v <= 1.0f))
            std::abort();
    }
    for (int p = 0; p < 16; ++p)
    {
        char name[64];
        plugin->dispatcher(effSetProgram, 0, p, nullptr, 0.0f);
        plugin->dispatcher(effGetProgramName, 0, 0, name, 0.0f);
        if (std::strlen(name) > 23)
            std::abort();
    }
    plugin->dispatcher(effSetProgram, 0, 0, nullptr, 0.0f);
    void* chunk = nullptr;
    plugin->dispatcher(effGetChunk, 0, 0, &chunk, 0.0f);
    return 0;
}
