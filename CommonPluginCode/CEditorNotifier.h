// The one way from the plug-in object to its editor: a pending record of what changed, which the editor
// applies on the user-interface thread.
//
// Hosts call the plug-in from several threads, and some send bypass, program changes or even whole chunks
// from their audio thread. Whatever the thread, a notification only sets flags and values in this record
// (relaxed atomics, no allocation, no lock, no system call). The editor takes the record on its own thread:
// at its next idle call, or at once when the notification itself comes from the user-interface thread and
// not from inside the audio callback. So nothing a host thread calls ever draws, resizes, builds a text,
// allocates or frees in the editor.
//
// Values (run state, channel layout, the reconstruction controls) are kept here; parameters and the program
// name are only marked, and the editor reads their current values from the plug-in object when it applies
// them. Several changes of one kind between two applications collapse into one.
#pragma once

#include <atomic>
#include <cstdint>

class CMerlowEditorHooks;

class CEditorNotifier
{
  public:
    static constexpr int kMaxParameters = 64;

    enum Change : uint32_t
    {
        kRunState = 1u << 0,          // ready, suspended or bypassed changed
        kChannelLayout = 1u << 1,     // the engine was made for another channel count
        kReconControls = 1u << 2,     // the Meter Mode and Auto Comp buttons are to be shown or hidden
        kProgramShown = 1u << 3,      // the current program changed: show its name in the preset bar
        kClearModifiedMark = 1u << 4, // ... and clear the active compare slot's modified mark
    };

    // What the editor takes in one go.
    struct CPending
    {
        uint32_t changes = 0;
        uint64_t parameters = 0; // bit i: parameter i changed
        bool ready = true;
        bool suspended = false;
        bool bypassed = false;
        bool reconControlsHidden = false;
        int channels = 2;
    };

    // Any thread. Each stores the change and then delivers it when that is allowed (see deliver).
    void setReady(bool ready);
    void setSuspended(bool suspended);
    void setBypassed(bool bypassed);
    void setChannelLayout(int channels);
    void setReconControlsHidden(bool hidden);
    void parameterChanged(int index);
    void programShown(bool clearModifiedMark);

    // An error code that arose on the audio thread, kept until the editor's idle shows it (0: none). Any
    // thread.
    void setPendingError(int32_t code) { pendingError.store(code, std::memory_order_relaxed); }
    int32_t getPendingError() const { return pendingError.load(std::memory_order_relaxed); }

    // User-interface thread: the editor that applies the record (null: none), and the thread it runs on
    // (the calling thread; the editor names it when it is made and each time its window opens).
    void attach(CMerlowEditorHooks* editor);
    void setUserInterfaceThread();
    bool onUserInterfaceThread() const;

    // Hands the record to the editor at once if the caller runs on the user-interface thread and is not
    // inside the audio callback (a host may process on its user-interface thread); otherwise the editor's
    // next idle takes it. Never re-enters an application already under way.
    void deliver();
    // User-interface thread: takes everything pending and leaves the record empty.
    CPending take();

    // Marks the calling thread as inside the audio callback for the scope's life: nothing is delivered from
    // it. Audio thread; two atomic stores.
    class CAudioCallback
    {
      public:
        explicit CAudioCallback(CEditorNotifier& notifier);
        ~CAudioCallback();
        CAudioCallback(const CAudioCallback&) = delete;
        CAudioCallback& operator=(const CAudioCallback&) = delete;

      private:
        CEditorNotifier& notifier;
    };
    // Whether the calling thread is inside the audio callback.
    bool inAudioCallback() const;

  private:
    void post(uint32_t change);

    // Changes are published with release and taken with acquire, so that the values and parameters stored
    // before a change bit are what the taker reads after it.
    std::atomic<uint32_t> changes{0};
    std::atomic<uint64_t> parameters{0};
    std::atomic<bool> ready{true};
    std::atomic<bool> suspended{false};
    std::atomic<bool> bypassed{false};
    std::atomic<bool> reconControlsHidden{false};
    std::atomic<int> channels{2};
    std::atomic<int32_t> pendingError{0};

    CMerlowEditorHooks* editor = nullptr; // set before any other thread can reach the plug-in
    std::atomic<uint64_t> userInterfaceThread{0};
    std::atomic<uint64_t> audioCallbackThread{0};
    bool delivering = false; // user-interface thread only
};
