// The crossfade between the chain's output and the bypass path (EngineRuns::switchRun runs the rest).
#include "engine/CLimiterEngine.h"

void CLimiterEngine::fadePositions(double* t, int n, bool bypass)
{
    const int length = bypassDelay.getLength();
    for (int i = 0; i < n; ++i)
    {
        if (bypassFill >= length)
            stepFade(bypass);
        else
            ++bypassFill;
        t[i] = fadePosition;
    }
    if (!bypass && fadePosition == 0.0)
        bypassFill = 0; // back to settled processing: the bypass delay goes idle and its content stale
}
