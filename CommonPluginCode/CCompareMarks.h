// The A/B compare marks: per slot (A = 0, B = 1) whether its setting is unmodified, and which slot is active.
// One copy, kept by the plug-in object so that it outlasts the editor window; the preset bar reads and
// changes it through its link. User-interface thread.
#pragma once

struct CCompareMarks
{
    bool unmodified[2] = {true, true};
    int activeSlot = 0;

    bool isActiveModified() const { return !unmodified[activeSlot]; }
    // The marks as the bar and the plug-in object hand them over: two flags and the active slot (0 or 1).
    void set(const bool marks[2], int slot)
    {
        unmodified[0] = marks[0];
        unmodified[1] = marks[1];
        activeSlot = slot == 1 ? 1 : 0;
    }
    void get(bool marks[2], int& slot) const
    {
        marks[0] = unmodified[0];
        marks[1] = unmodified[1];
        slot = activeSlot;
    }
};
