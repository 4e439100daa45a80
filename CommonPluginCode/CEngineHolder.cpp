/*
 * Moves processors between three places: current, the retire slots and the spare. replace parks
 * the old processor, and reclaim deletes it once the user count reads zero; the value 1 in a slot
 * marks it as reserved by a replace still under way.
 */
#include "CommonPluginCode/CEngineHolder.h"

#include "engine/CLimiterProcessor.h"

CEngineHolder::~CEngineHolder()
{
    delete current.exchange(nullptr);
    for (auto& slot : retired)
        delete slot.exchange(nullptr);
    delete spare.exchange(nullptr);
}

bool CEngineHolder::replace(CLimiterProcessor* processor)
{
    for (auto& slot : retired)
    {
        // Reset for each slot, because a failed exchange writes the slot's content into expected.
        CLimiterProcessor* expected = nullptr;
        // Reserve a free slot before publishing so a full table can never lose the old processor.
        if (slot.compare_exchange_strong(expected, reinterpret_cast<CLimiterProcessor*>(1)))
        {
            CLimiterProcessor* old = current.exchange(processor, std::memory_order_seq_cst);
            slot.store(old, std::memory_order_seq_cst);
            return true;
        }
    }
    // Nothing was published, so processor still belongs to the caller.
    return false;
}

void CEngineHolder::reclaim()
{
    for (auto& slot : retired)
    {
        CLimiterProcessor* parked = slot.load(std::memory_order_seq_cst);
        if (parked == nullptr || parked == reinterpret_cast<CLimiterProcessor*>(1))
            continue;
        // Read after parked: a use that begins later loads current, which no longer holds parked.
        if (users.load(std::memory_order_seq_cst) != 0)
            return;
        // If two threads reclaim the same slot, only the one whose exchange succeeds deletes.
        if (slot.compare_exchange_strong(parked, nullptr, std::memory_order_seq_cst))
            delete parked;
    }
}

bool CEngineHolder::hasFreeRetireSlot() const
{
    for (const auto& slot : retired)
        if (slot.load(std::memory_order_seq_cst) == nullptr)
            return true;
    return false;
}

void CEngineHolder::setSpare(CLimiterProcessor* processor, int channels)
{
    // The old spare goes first, so the new channel count never stands beside the old processor.
    delete spare.exchange(nullptr);
    spareChannels.store(channels);
    spare.store(processor);
}

CLimiterProcessor* CEngineHolder::takeSpare(int channels)
{
    if (spareChannels.load() != channels)
        return nullptr;
    return spare.exchange(nullptr);
}

bool CEngineHolder::hasSpare(int channels) const
{
    return spare.load() != nullptr && spareChannels.load() == channels;
}
