// Libraries that a host must refuse, one per build: BROKEN_NO_ENTRY exports no entry point,
// BROKEN_NULL_EFFECT creates no effect, BROKEN_WRONG_MAGIC returns a record that is not an AEffect.
#include "vst/VstAbi.h"

#define EXPORTED extern "C" __attribute__((visibility("default")))

#if defined(BROKEN_NO_ENTRY)
EXPORTED int notAnEntryPoint()
{
    return 0;
}
#elif defined(BROKEN_NULL_EFFECT)
EXPORTED AEffect* VSTPluginMain(audioMasterCallback)
{
    return nullptr;
}
#elif defined(BROKEN_WRONG_MAGIC)
namespace
{
AEffect notAnEffect{};
}
EXPORTED AEffect* VSTPluginMain(audioMasterCallback)
{
    notAnEffect.magic = fourCharCode('N', 'o', 'p', 'e');
    return &notAnEffect;
}
#endif
