// Keeps the plug-in's engine processor and replaces it without ever freeing one that another thread may still
// be using.
//
// Three threads touch the processor: the audio thread (block processing), the user-interface thread (meter
// reads, life cycle) and whatever thread delivers host automation (engine setters). Two replacements happen
// outside the host's own suspend/resume order: one from inside a process call (the host channel correction)
// and one from a pin query on the user-interface thread while the host may be processing. So:
//   - every use is bracketed by CEngineUse, which counts users before it loads the pointer;
//   - a replacement publishes the new processor first and parks the old one in a retire slot;
//   - parked processors are freed only by reclaim(), on a thread that is not itself using one, at a moment
//   when
//     no use is in progress. A use that starts after the publication can only see the new processor, and one
//     that started before is counted, so the count reading zero proves nobody holds a parked one.
// The counter and the pointer use sequentially consistent operations: that total order is what the argument
// needs. Nothing here allocates or blocks on the audio thread.
#pragma once

#include <atomic>

class CLimiterProcessor;

class CEngineHolder
{
  public:
    CEngineHolder() = default;
    ~CEngineHolder(); // frees everything; no other thread may use the holder any more
    CEngineHolder(const CEngineHolder&) = delete;
    CEngineHolder& operator=(const CEngineHolder&) = delete;

    // Makes processor the current one (may be null) and parks the previous one. Any thread; never allocates.
    // Returns false (and changes nothing) only when every retire slot is taken, which reclaim() clears.
    bool replace(CLimiterProcessor* processor);

    // Frees parked processors if no use is in progress. Never call it on the audio thread or inside a use.
    void reclaim();
    // Whether a replace would find a retire slot free now. Any thread.
    bool hasFreeRetireSlot() const;

    // The current processor without counting a use: only for the thread that replaces it, between
    // replacements.
    CLimiterProcessor* peek() const { return current.load(std::memory_order_seq_cst); }

    // A spare processor prepared on the user-interface thread for a replacement the audio thread may have to
    // make (it must not allocate). Taking it hands over ownership.
    void setSpare(CLimiterProcessor* processor, int channels);
    CLimiterProcessor* takeSpare(int channels);
    bool hasSpare(int channels) const;

  private:
    friend class CEngineUse;
    static constexpr int kRetireSlots = 8;

    std::atomic<CLimiterProcessor*> current{nullptr};
    std::atomic<int> users{0};
    std::atomic<CLimiterProcessor*> retired[kRetireSlots] = {};
    std::atomic<CLimiterProcessor*> spare{nullptr};
    std::atomic<int> spareChannels{0};
};

// One use of the current processor; the pointer stays valid until the use ends.
class CEngineUse
{
  public:
    explicit CEngineUse(CEngineHolder& aHolder) : holder(aHolder)
    {
        aHolder.users.fetch_add(1, std::memory_order_seq_cst);
        processor = aHolder.current.load(std::memory_order_seq_cst);
    }
    ~CEngineUse() { holder.users.fetch_sub(1, std::memory_order_seq_cst); }
    CEngineUse(const CEngineUse&) = delete;
    CEngineUse& operator=(const CEngineUse&) = delete;

    CLimiterProcessor* get() const { return processor; }
    CLimiterProcessor* operator->() const { return processor; }
    explicit operator bool() const { return processor != nullptr; }

  private:
    CEngineHolder& holder;
    CLimiterProcessor* processor;
};
