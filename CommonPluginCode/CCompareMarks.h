// The A/B compare marks: per slot (A = 0, B = 1) whether its setting is unmodified, and which slot is active.
// One copy, kept by the plug-in object so that it outlasts the editor window; the preset bar reads and
// changes it through its link. User-interface thread.
#pragma once

struct CCompareMarks
{
    bool unmodified[2] = {true, true};
    int activeSlot = 0;

    bool isActiveModified() const { return !unmodified[activeSlot]; }
};
