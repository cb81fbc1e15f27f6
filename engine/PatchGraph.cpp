/*
 * Keeps the module list and the committed cable list, and derives from each commit a processing
 * order, a per-module activity flag and the cables grouped by destination module. Each edit takes
 * the edit lock, copies the cable list, changes the copy and hands it to commit(). commit() drops
 * invalid cables, computes everything new outside the audio lock, then swaps it in under the audio
 * lock. process() runs on the audio thread under that same lock and only reads the swapped-in
 * vectors. It sums each module's inbound cables into its zeroed inputs before the module runs,
 * then meters the first cables' sources.
 */
#include "engine/PatchGraph.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

PatchGraph::PatchGraph()
{
    // std::atomic elements of a std::array start uninitialised, so every meter is set to silence
    // here.
    for (auto& level : cableLevel)
        level.store (0.0f);
}

PatchGraph::~PatchGraph()
{
    // Modules go last-created first.
    while (! modules.empty())
        modules.pop_back();
}

Module* PatchGraph::getModule (int index) const noexcept
{
    // Gives null for any index outside the module list instead of asserting.
    return juce::isPositiveAndBelow (index, (int) modules.size()) ? modules[(size_t) index].get() : nullptr;
}

int PatchGraph::indexOf (const std::vector<Cable>& list, const Cable& cable)
{
    // Matches on all four fields, so two cables between the same modules on different ports are
    // distinct; -1 when absent.
    auto it = std::find (list.begin(), list.end(), cable);
    return it == list.end() ? -1 : (int) std::distance (list.begin(), it);
}

bool PatchGraph::isValid (const Cable& c) const noexcept
{
    const auto count = (int) modules.size();

    if (! juce::isPositiveAndBelow (c.sourceModule, count)) return false;
    if (! juce::isPositiveAndBelow (c.destModule, count)) return false;

    const auto& source = *modules[(size_t) c.sourceModule];
    const auto& dest = *modules[(size_t) c.destModule];

    // Port indices are checked against the source's outputs and the destination's inputs; a source
    // port equal to the output count fails here.
    if (! juce::isPositiveAndBelow (c.sourcePort, (int) source.outputs.size())) return false;
    if (! juce::isPositiveAndBelow (c.destPort, (int) dest.inputs.size())) return false;

    return Port::compatible (source.outputs[(size_t) c.sourcePort].kind,
                             dest.inputs[(size_t) c.destPort].kind);
}

int PatchGraph::addModule (std::unique_ptr<Module> module)
{
    jassert (module != nullptr);
    const juce::ScopedLock edit (editLock);

    {
        // process() reads modules and active under this lock, and push_back may reallocate them,
        // so the growth must not overlap a block.
        const juce::SpinLock::ScopedLockType audio (audioLock);
        modules.push_back (std::move (module));
        alwaysOn.push_back (0);
        placed.push_back (0);
        // Starts active so the new module runs until commit() decides; commit() then recomputes
        // activity from cables and hints.
        active.push_back (1);
    }

    commit (copyCables());
    return (int) modules.size() - 1;
}

void PatchGraph::setAlwaysOn (int module)
{
    const juce::ScopedLock edit (editLock);

    if (juce::isPositiveAndBelow (module, (int) alwaysOn.size()))
        alwaysOn[(size_t) module] = 1;

    commit (copyCables());
}

void PatchGraph::setPlacedHints (const std::vector<int>& moduleIndices)
{
    const juce::ScopedLock edit (editLock);

    // Replaces the whole hint set rather than adding to it; indices out of range are ignored.
    std::fill (placed.begin(), placed.end(), std::uint8_t (0));

    for (auto index : moduleIndices)
        if (juce::isPositiveAndBelow (index, (int) placed.size()))
            placed[(size_t) index] = 1;

    commit (copyCables());
}

bool PatchGraph::addCable (const Cable& cable)
{
    if (! isValid (cable))
        return false;

    const juce::ScopedLock edit (editLock);
    auto list = copyCables();

    // Refusing an existing cable keeps the list free of duplicates, which commit() relies on for
    // one sum per cable.
    if (indexOf (list, cable) >= 0)
        return false;

    list.push_back (cable);
    commit (std::move (list));
    return true;
}

bool PatchGraph::replaceCable (const Cable& from, const Cable& to)
{
    if (! isValid (to))
        return false;

    const juce::ScopedLock edit (editLock);
    auto list = copyCables();

    if (list.empty())
        return false;

    const auto found = indexOf (list, from);

    if (found < 0)
        return false;

    // An unchanged cable counts as success without a commit.
    if (from == to)
        return true;

    // Replacing onto a cable that already exists would create a duplicate, so it is refused and
    // the list stays unchanged.
    if (indexOf (list, to) >= 0)
        return false;

    list[(size_t) found] = to;
    commit (std::move (list));
    return true;
}

bool PatchGraph::removeCable (const Cable& cable)
{
    const juce::ScopedLock edit (editLock);
    auto list = copyCables();
    const auto found = indexOf (list, cable);

    if (found < 0)
        return false;

    list.erase (list.begin() + found);
    commit (std::move (list));
    return true;
}

void PatchGraph::removeLastCableInto (int module, int port)
{
    const juce::ScopedLock edit (editLock);
    auto list = copyCables();

    // Scans from the end so the most recently added cable into that port goes first.
    for (auto i = (int) list.size() - 1; i >= 0; --i)
    {
        if (list[(size_t) i].destModule == module && list[(size_t) i].destPort == port)
        {
            list.erase (list.begin() + i);
            break;
        }
    }

    // Commits even when nothing matched, which only recomputes the same order and activity.
    commit (std::move (list));
}

void PatchGraph::removeLastCableFrom (int module, int port)
{
    const juce::ScopedLock edit (editLock);
    auto list = copyCables();

    for (auto i = (int) list.size() - 1; i >= 0; --i)
    {
        if (list[(size_t) i].sourceModule == module && list[(size_t) i].sourcePort == port)
        {
            list.erase (list.begin() + i);
            break;
        }
    }

    commit (std::move (list));
}

std::vector<int> PatchGraph::computeOrder (const std::vector<Cable>& cableList) const
{
    const auto n = (int) modules.size();
    std::vector<int> inDegree ((size_t) n, 0);
    std::vector<std::uint8_t> emitted ((size_t) n, 0);
    std::vector<int> result;
    result.reserve ((size_t) n);

    auto inRange = [n] (int i) { return juce::isPositiveAndBelow (i, n); };

    // Destinations of every cable leaving each module towards another one,
    // so an emitted module releases its dependants without a scan of all cables.
    std::vector<int> firstOut ((size_t) n + 1, 0);
    std::vector<int> destinations;

    // Self-cables are left out of the dependency count so they cannot block their own module.
    for (const auto& c : cableList)
        if (c.sourceModule != c.destModule && inRange (c.sourceModule) && inRange (c.destModule))
        {
            ++inDegree[(size_t) c.destModule];
            ++firstOut[(size_t) c.sourceModule + 1];
        }

    // Prefix sums turn per-module counts into start offsets; with cables 0→1, 0→2 and 1→2 over
    // three modules the counts [0,2,1,0] become [0,2,3,3], so module 0's destinations sit at [0,2)
    // and module 1's at [2,3).
    for (int i = 0; i < n; ++i)
        firstOut[(size_t) i + 1] += firstOut[(size_t) i];

    destinations.resize ((size_t) firstOut[(size_t) n]);
    auto fill = firstOut;

    for (const auto& c : cableList)
        if (c.sourceModule != c.destModule && inRange (c.sourceModule) && inRange (c.destModule))
            destinations[(size_t) fill[(size_t) c.sourceModule]++] = c.destModule;

    // Each sweep emits every module whose dependencies are met, lowest index first. For modules 0,
    // 1, 2 with cables 2→0 and 0→1, the first sweep emits 2; the second emits 0 and, because 1
    // comes later in the same sweep, also 1, giving [2,0,1].
    for (;;)
    {
        const auto before = result.size();

        for (int i = 0; i < n; ++i)
        {
            if (emitted[(size_t) i] != 0 || inDegree[(size_t) i] != 0)
                continue;

            result.push_back (i);
            emitted[(size_t) i] = 1;

            for (auto k = firstOut[(size_t) i]; k < firstOut[(size_t) i + 1]; ++k)
                --inDegree[(size_t) destinations[(size_t) k]];
        }

        // A sweep that emits nothing means the rest is blocked by a cycle.
        if (result.size() == before || (int) result.size() >= n)
            break;
    }

    // Cycle members and whatever depends on them are appended in index order; such a module reads
    // the outputs other modules left in the previous block.
    for (int i = 0; i < n; ++i)
        if (emitted[(size_t) i] == 0)
            result.push_back (i);

    return result;
}

void PatchGraph::commit (std::vector<Cable> newCables)
{
    const juce::ScopedLock edit (editLock);

    // A cable that does not join existing, compatible ports can never run.
    newCables.erase (std::remove_if (newCables.begin(), newCables.end(),
                                     [this] (const Cable& c) { return ! isValid (c); }),
                     newCables.end());

    auto newOrder = computeOrder (newCables);
    // A module is active when any cable touches it, or when it is flagged always-on or placed.
    std::vector<std::uint8_t> newActive (modules.size(), 0);

    for (const auto& c : newCables)
    {
        if (juce::isPositiveAndBelow (c.sourceModule, (int) newActive.size())) newActive[(size_t) c.sourceModule] = 1;
        if (juce::isPositiveAndBelow (c.destModule, (int) newActive.size())) newActive[(size_t) c.destModule] = 1;
    }

    for (size_t i = 0; i < newActive.size(); ++i)
        if (alwaysOn[i] != 0 || placed[i] != 0)
            newActive[i] = 1;

    // Cables grouped by destination module, list order kept within a group,
    // so a block visits each module's own cables only.
    std::vector<int> newInboundStart (modules.size() + 1, 0);

    // Counts cables per destination, then prefix sums turn those counts into offsets; two cables
    // into module 1 and one into module 0 give [0,1,3].
    for (const auto& c : newCables)
        ++newInboundStart[(size_t) c.destModule + 1];

    for (size_t i = 0; i < modules.size(); ++i)
        newInboundStart[i + 1] += newInboundStart[i];

    std::vector<Cable> newInbound (newCables.size());
    auto next = newInboundStart;

    for (const auto& c : newCables)
        newInbound[(size_t) next[(size_t) c.destModule]++] = c;

    {
        const juce::SpinLock::ScopedLockType audio (audioLock);

        // A module going inactive is skipped by process(), so its outputs are cleared here rather
        // than left holding its last block.
        for (size_t i = 0; i < modules.size(); ++i)
            if (i < active.size() && active[i] != 0 && newActive[i] == 0)
                for (auto& port : modules[i]->outputs)
                    std::fill (port.buffer.begin(), port.buffer.end(), 0.0f);

        // Swapping leaves the old contents in the locals, so their memory is released after the
        // audio lock is dropped.
        std::swap (cables, newCables);
        std::swap (order, newOrder);
        std::swap (active, newActive);
        std::swap (inbound, newInbound);
        std::swap (inboundStart, newInboundStart);
    }
    // The old vectors are freed here, after the audio lock is released.
}

std::vector<Cable> PatchGraph::copyCables() const
{
    std::vector<Cable> copy;
    size_t needed = 0;

    // Reserve outside the lock so the copy itself does not allocate while
    // the audio thread may be waiting; retry if an edit raced the reservation.
    for (;;)
    {
        {
            // cables is only replaced under the audio lock, so this lock alone gives a consistent
            // snapshot.
            const juce::SpinLock::ScopedLockType audio (audioLock);
            needed = cables.size();

            if (copy.capacity() >= needed)
            {
                copy.assign (cables.begin(), cables.end());
                return copy;
            }
        }

        // If an edit grew the list after this reservation, the next pass sees a larger size and
        // reserves again.
        copy.reserve (needed);
    }
}

std::vector<int> PatchGraph::copyOrder() const
{
    // order is only replaced inside commit(), which holds the edit lock, so the edit lock is
    // enough here.
    const juce::ScopedLock edit (editLock);
    return order;
}

bool PatchGraph::isActive (int module) const
{
    const juce::SpinLock::ScopedLockType audio (audioLock);
    return juce::isPositiveAndBelow (module, (int) active.size()) && active[(size_t) module] != 0;
}

bool PatchGraph::isAlwaysOn (int module) const
{
    return juce::isPositiveAndBelow (module, (int) alwaysOn.size()) && alwaysOn[(size_t) module] != 0;
}

bool PatchGraph::isPlaced (int module) const
{
    return juce::isPositiveAndBelow (module, (int) placed.size()) && placed[(size_t) module] != 0;
}

void PatchGraph::prepareModules (double sampleRate, int blockSize)
{
    const juce::SpinLock::ScopedLockType audio (audioLock);

    for (auto& module : modules)
        module->prepare (sampleRate, blockSize);
}

void PatchGraph::process (int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType audio (audioLock);

    for (auto index : order)
    {
        // active has one entry per module after every commit, and order holds only module indices.
        if (active[(size_t) index] == 0)
            continue;

        auto& module = *modules[(size_t) index];

        // Inputs are cleared first because cables add into them; several cables into one port are
        // summed.
        for (auto& port : module.inputs)
            std::fill (port.buffer.begin(), port.buffer.end(), 0.0f);

        for (auto i = inboundStart[(size_t) index]; i < inboundStart[(size_t) index + 1]; ++i)
        {
            const auto& c = inbound[(size_t) i];
            const auto& source = modules[(size_t) c.sourceModule]->outputs[(size_t) c.sourcePort].buffer;
            auto& dest = module.inputs[(size_t) c.destPort].buffer;
            // Copies only as many samples as both buffers and the block hold.
            const auto k = juce::jmin ((int) source.size(), numSamples, (int) dest.size());

            for (int s = 0; s < k; ++s)
                dest[(size_t) s] += source[(size_t) s];
        }

        module.process (numSamples);
    }

    // With no samples the meters keep their previous values.
    if (numSamples <= 0)
        return;

    // cableLevel[i] follows the position of cable i in the committed list, so a commit that
    // reorders or removes cables shifts which cable a meter describes.
    const auto metered = juce::jmin ((int) cables.size(), kMaxMeteredCables);

    for (int i = 0; i < metered; ++i)
    {
        const auto& c = cables[(size_t) i];
        const auto& source = modules[(size_t) c.sourceModule]->outputs[(size_t) c.sourcePort].buffer;
        const auto k = juce::jmin ((int) source.size(), numSamples);

        if (k <= 0)
            continue;

        float peak = 0.0f;

        for (int s = 0; s < k; ++s)
            peak = juce::jmax (peak, std::abs (source[(size_t) s]));

        cableLevel[(size_t) i].store (peak);
    }
}

} // namespace taviro
