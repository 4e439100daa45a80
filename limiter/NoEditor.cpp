// The editor factory of the plug-in object that has none: the LV2 DSP library (its editor is the LV2 UI, a
// library of its own) and the build tools. The VST plug-in always links the real one
// (CMerlowLimiterEditor.cpp).
#include "limiter/LimiterEditorFactory.h"

CLimiterEditorParts createLimiterEditor(CMerlowLimiter* /*effect*/)
{
    return {};
}
