// The editor of the limiter, created once by the plug-in object's constructor. The plug-in class sees its
// editor only through this call and the two interfaces it returns.
#pragma once

class AEffEditor;
class CMerlowEditorHooks;
class CMerlowLimiter;

struct CLimiterEditorParts
{
    AEffEditor* editor = nullptr;        // owned by the plug-in object once attached
    CMerlowEditorHooks* hooks = nullptr; // the same object, seen through the plug-in's notifications
};

CLimiterEditorParts createLimiterEditor(CMerlowLimiter* effect);
