#pragma once

#include "engine/Module.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace taviro
{

/** A cable from an output port of one module to an input port of another. */
struct Cable
{
    std::int32_t sourceModule = 0;
    std::int32_t sourcePort = 0;
    std::int32_t destModule = 0;
    std::int32_t destPort = 0;

    bool operator== (const Cable& other) const noexcept
    {
        return sourceModule == other.sourceModule && sourcePort == other.sourcePort
            && destModule == other.destModule && destPort == other.destPort;
    }

    bool operator!= (const Cable& other) const noexcept { return ! (*this == other); }
};

/** The running patch: owns every module, holds the cable list and renders a
    block by running the active modules in dependency order.

    The message thread edits (copy the cable list, change the copy, commit it);
    the audio thread calls process(). Only the swap of cables, order and
    activity takes the audio lock, so an edit never makes a block wait for an
    allocation or a sort. */
class PatchGraph
{
public:
    static constexpr int kMaxMeteredCables = 192;

    PatchGraph();
    ~PatchGraph();

    /** Appends a module and returns its index. Start-up only. */
    int addModule (std::unique_ptr<Module> module);

    void setAlwaysOn (int module);
    void setPlacedHints (const std::vector<int>& moduleIndices);

    bool addCable (const Cable& cable);
    bool replaceCable (const Cable& from, const Cable& to);
    bool removeCable (const Cable& cable);
    void removeLastCableInto (int module, int port);
    void removeLastCableFrom (int module, int port);

    /** Installs a new cable list with a fresh order and activity. Cables that
        do not join existing, compatible ports are dropped. */
    void commit (std::vector<Cable> newCables);

    /** Processing order for a cable list: a repeated-sweep topological sort,
        ties to the lower index, cycle members and their dependants last. */
    std::vector<int> computeOrder (const std::vector<Cable>& cableList) const;

    /** A copy of the current cable list. */
    std::vector<Cable> copyCables() const;

    /** Renders one block. Audio thread; allocates nothing. */
    void process (int numSamples) noexcept;

    /** Prepares every module while holding the audio lock, so no block overlaps. */
    void prepareModules (double sampleRate, int blockSize);

    /** True when the cable joins existing ports of compatible kinds. */
    bool isValid (const Cable& cable) const noexcept;

    int getNumModules() const noexcept { return (int) modules.size(); }
    Module* getModule (int index) const noexcept;

    std::vector<int> copyOrder() const;
    bool isActive (int module) const;
    bool isAlwaysOn (int module) const;
    bool isPlaced (int module) const;

    juce::CriticalSection& getEditLock() noexcept { return editLock; }

    /** The lock a block holds while it renders; module state may only be
        read across blocks under it. */
    juce::SpinLock& getAudioLock() const noexcept { return audioLock; }

    /** Peak of each of the first 192 cables' source signal in the last block. */
    std::array<std::atomic<float>, kMaxMeteredCables> cableLevel;

private:
    std::vector<std::unique_ptr<Module>> modules;
    std::vector<Cable> cables;
    std::vector<int> order;
    std::vector<std::uint8_t> alwaysOn;
    std::vector<std::uint8_t> placed;
    std::vector<std::uint8_t> active;
    std::vector<Cable> inbound;       // the cables grouped by destination module
    std::vector<int> inboundStart;    // module m's group: inbound[inboundStart[m] … inboundStart[m + 1])

    mutable juce::SpinLock audioLock;
    juce::CriticalSection editLock;

    static int indexOf (const std::vector<Cable>& list, const Cable& cable);

    JUCE_DECLARE_NON_COPYABLE (PatchGraph)
};

} // namespace taviro
