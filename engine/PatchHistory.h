#pragma once

#include <juce_core/juce_core.h>

#include <deque>

namespace taviro
{

/** Undo and redo as whole-patch snapshots: every entry is the processor's
    binary state compressed at zlib level 1. `index` is the entry that
    describes the current state; at most kMaxHistory entries are kept. */
class PatchHistory
{
public:
    static constexpr int kMaxHistory = 100;

    /** The compressed form of a state. */
    static juce::MemoryBlock pack (const juce::MemoryBlock& state);

    /** The state a packed entry holds, or an empty block when it holds none. */
    static juce::MemoryBlock unpack (const juce::MemoryBlock& packed);

    /** Records the state before an action: refreshes the current entry and
        drops everything ahead of it, or starts the history. */
    void beginChange (const juce::MemoryBlock& before);

    /** Records the state after an action as the newest entry. */
    void endChange (const juce::MemoryBlock& after);

    /** One step back (−1) or forward (+1): refreshes the current entry with
        `current`, then returns the neighbour's state and moves onto it. An
        empty block means no step was taken. */
    juce::MemoryBlock move (int step, const juce::MemoryBlock& current);

    /** True when a step by `step` (−1 or +1) stays inside the history. */
    bool canMove (int step) const noexcept;

    int getIndex() const noexcept { return index; }
    int size() const noexcept { return (int) entries.size(); }

    /** Direct access for inspection and for replacing an entry in tests. */
    juce::MemoryBlock& entry (int i) { return entries[(size_t) i]; }

private:
    std::deque<juce::MemoryBlock> entries;
    int index = -1;
};

} // namespace taviro
