/*
 * Collects changes as bits and values in atomics until the editor fetches them in one go. A setter
 * stores its value, then post sets the change bit and calls deliver; parameterChanged marks its
 * own bit mask instead. deliver either calls the editor at once or leaves the record pending until
 * take empties it.
 */
#include "CommonPluginCode/CEditorNotifier.h"

#include "CommonPluginCode/CMerlowEditorHooks.h"
#include "platform/ThreadIdentity.h"

void CEditorNotifier::post(uint32_t change)
{
    // fetch_or keeps bits still waiting: kReconControls (4) posted over a pending kRunState (1)
    // gives 5.
    changes.fetch_or(change, std::memory_order_release);
    deliver();
}

void CEditorNotifier::setReady(bool state)
{
    ready.store(state, std::memory_order_relaxed);
    post(kRunState);
}

void CEditorNotifier::setSuspended(bool state)
{
    suspended.store(state, std::memory_order_relaxed);
    post(kRunState);
}

void CEditorNotifier::setBypassed(bool state)
{
    bypassed.store(state, std::memory_order_relaxed);
    post(kRunState);
}

void CEditorNotifier::setChannelLayout(int count)
{
    channels.store(count, std::memory_order_relaxed);
    post(kChannelLayout);
}

void CEditorNotifier::setReconControlsHidden(bool hidden)
{
    reconControlsHidden.store(hidden, std::memory_order_relaxed);
    post(kReconControls);
}

void CEditorNotifier::parameterChanged(int index)
{
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined, so such an index
    // is dropped.
    if (index < 0 || index >= kMaxParameters)
        return;
    parameters.fetch_or(uint64_t(1) << index, std::memory_order_release);
    deliver();
}

void CEditorNotifier::programShown(bool clearModifiedMark)
{
    post(clearModifiedMark ? kProgramShown | kClearModifiedMark : kProgramShown);
}

void CEditorNotifier::attach(CMerlowEditorHooks* hooks)
{
    editor = hooks;
    setUserInterfaceThread();
}

void CEditorNotifier::setUserInterfaceThread()
{
    userInterfaceThread.store(platform::currentThreadId(), std::memory_order_relaxed);
}

bool CEditorNotifier::onUserInterfaceThread() const
{
    return platform::currentThreadId() == userInterfaceThread.load(std::memory_order_relaxed);
}

bool CEditorNotifier::inAudioCallback() const
{
    return platform::currentThreadId() == audioCallbackThread.load(std::memory_order_relaxed);
}

void CEditorNotifier::deliver()
{
    if (!editor)
        return;
    const uint64_t self = platform::currentThreadId();
    // delivering is a plain bool and comes last: the short circuit lets only the user-interface
    // thread read it.
    if (self != userInterfaceThread.load(std::memory_order_relaxed) ||
        self == audioCallbackThread.load(std::memory_order_relaxed) || delivering)
        return;
    // Clears the flag even if the editor throws; left set, it would block every later immediate
    // delivery.
    struct CGuard
    {
        bool& flag;
        ~CGuard() { flag = false; }
    };
    delivering = true;
    CGuard guard{delivering};
    editor->applyPendingNotifications();
}

CEditorNotifier::CPending CEditorNotifier::take()
{
    CPending pending;
    // exchange reads and clears in one step, so a bit set meanwhile waits for the next take
    // instead of being lost. The values below are only read, since they hold the present state.
    pending.changes = changes.exchange(0, std::memory_order_acquire);
    pending.parameters = parameters.exchange(0, std::memory_order_acquire);
    pending.ready = ready.load(std::memory_order_relaxed);
    pending.suspended = suspended.load(std::memory_order_relaxed);
    pending.bypassed = bypassed.load(std::memory_order_relaxed);
    pending.reconControlsHidden = reconControlsHidden.load(std::memory_order_relaxed);
    pending.channels = channels.load(std::memory_order_relaxed);
    return pending;
}

CEditorNotifier::CAudioCallback::CAudioCallback(CEditorNotifier& aNotifier) : notifier(aNotifier)
{
    aNotifier.audioCallbackThread.store(platform::currentThreadId(), std::memory_order_relaxed);
}

CEditorNotifier::CAudioCallback::~CAudioCallback()
{
    // One field holds the mark, so scopes must not nest or overlap: the first to end clears it for
    // the other.
    notifier.audioCallbackThread.store(0, std::memory_order_relaxed);
}
