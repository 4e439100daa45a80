// The plug-in object's view of its editor. The editor object lives as long as the plug-in object; its window
// may be closed. The plug-in never calls the editor directly with news: it posts them to its CEditorNotifier,
// which has the editor apply them on the user-interface thread.
#pragma once

class CMerlowEditorHooks
{
  public:
    virtual ~CMerlowEditorHooks() = default;

    // User-interface thread: takes the plug-in's pending record and brings the editor up to date (while the
    // window is closed, only the recorded state).
    virtual void applyPendingNotifications() = 0;

    // User-interface thread: draws the editor window (opening it off-screen if it is not open) into a PNG
    // file; our command-line host asks for it after a render. scalePercent 100 or 200 draws a window opened
    // for the picture at that size, anything else at the editor's own.
    virtual bool renderEditorPng(const char* /*path*/, int /*scalePercent*/ = 0) { return false; }
};
