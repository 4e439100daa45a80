// The editor a frame belongs to, as the kit sees it: where the gesture brackets of its controls go, and the
// idle a window backend runs itself when the host has stopped idling the editor (Win32). AEffGUIEditor is
// the kit's editor class; everything here is called on the user-interface thread.
#pragma once

#include <cstdint>

class CEditorInterface
{
  public:
    virtual ~CEditorInterface() = default;

    // A control with this tag starts or ends a change by the user.
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    virtual void idle() = 0;
};
