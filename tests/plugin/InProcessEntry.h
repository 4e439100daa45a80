#pragma once

#include "vst/VstAbi.h"

// The entry point of the plug-in linked into the test program.
AEffect* inProcessEntry(audioMasterCallback audioMaster);
