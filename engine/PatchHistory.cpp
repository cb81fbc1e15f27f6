/*
 * Keeps undo and redo as compressed whole-state snapshots in a bounded deque with a cursor.
 * beginChange() and endChange() bracket an edit, cutting off any redo branch, and move() steps the
 * cursor and returns the state to restore.
 */
#include "engine/PatchHistory.h"

namespace taviro
{

juce::MemoryBlock PatchHistory::pack (const juce::MemoryBlock& state)
{
    juce::MemoryOutputStream packed;

    {
        juce::GZIPCompressorOutputStream zipper (packed, 1);
        zipper.write (state.getData(), state.getSize());
    }

    return packed.getMemoryBlock();
}

juce::MemoryBlock PatchHistory::unpack (const juce::MemoryBlock& packed)
{
    juce::MemoryInputStream source (packed, false);
    juce::GZIPDecompressorInputStream unzipper (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);

    juce::MemoryOutputStream out;
    // Reads to the end of the stream; data that does not decompress yields an empty or short
    // block.
    out.writeFromInputStream (unzipper, -1);
    return out.getMemoryBlock();
}

void PatchHistory::beginChange (const juce::MemoryBlock& before)
{
    if (entries.empty())
    {
        entries.push_back (pack (before));
        index = 0;
        return;
    }

    // Clamps a cursor left out of range, then cuts off the redo branch ahead of it.
    index = juce::jlimit (0, (int) entries.size() - 1, index);
    entries[(size_t) index] = pack (before);
    entries.erase (entries.begin() + index + 1, entries.end());
}

void PatchHistory::endChange (const juce::MemoryBlock& after)
{
    entries.push_back (pack (after));

    // Drops the oldest entries first; at 100 entries with the cursor at 99, an edit makes 101,
    // trims to 100 and leaves the cursor at 99.
    while ((int) entries.size() > kMaxHistory)
        entries.pop_front();

    index = (int) entries.size() - 1;
}

bool PatchHistory::canMove (int step) const noexcept
{
    // A cursor of -1 (no history yet) never moves.
    return (step == -1 || step == 1) && juce::isPositiveAndBelow (index + step, (int) entries.size())
        && juce::isPositiveAndBelow (index, (int) entries.size());
}

juce::MemoryBlock PatchHistory::move (int step, const juce::MemoryBlock& current)
{
    if (! canMove (step))
        return {};

    // The current entry is refreshed even when the neighbour turns out to hold nothing.
    entries[(size_t) index] = pack (current);
    auto state = unpack (entries[(size_t) (index + step)]);

    if (! state.isEmpty())
        index += step;

    return state;
}

} // namespace taviro
