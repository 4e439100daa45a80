#pragma once

// Plain message boxes without an owner window. They block the calling thread (the host's user-interface
// thread) until the user answers; never call them from the audio thread. When the system can show no dialog,
// the plug-in's window shows it (the window dialogs installed for the thread, WindowDialogs.h); failing that
// too, showMessage writes the text to stderr and askOkCancel answers Cancel, the safe choice.

namespace platform
{

// Shows an OK box with the caption and the text.
void showMessage(const char* caption, const char* text);

// Asks an OK / Cancel question; true when the user chose OK.
bool askOkCancel(const char* caption, const char* text);

class IMessageBackend
{
  public:
    virtual ~IMessageBackend() = default;
    virtual void showMessage(const char* caption, const char* text) = 0;
    virtual bool askOkCancel(const char* caption, const char* text) = 0;
};

// Replaces the backend for the whole process (tests install a recorder). nullptr restores the system
// backend. Returns the backend that was installed before. The caller keeps ownership of the backend and
// must keep it alive until it is replaced again; not meant to be called while dialogs run on another thread.
IMessageBackend* setMessageBackend(IMessageBackend* backend);

// The backend chosen for this platform (never nullptr).
IMessageBackend& systemMessageBackend();

} // namespace platform
