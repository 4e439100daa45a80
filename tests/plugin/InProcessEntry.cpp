/*
 * Creates the plug-in inside the test program, or returns null when the host callback answers zero
 * to the version query.
 */
#include "InProcessEntry.h"

#include "limiter/CMerlowLimiter.h"

AEffect* inProcessEntry(audioMasterCallback audioMaster)
{
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new CMerlowLimiter(audioMaster))->getAeffect();
}
