#include "limiter/LimiterEditorFactory.h"

CLimiterEditorParts createLimiterEditor(CMerlowLimiter* /*effect*/)
{
    return {};
}
