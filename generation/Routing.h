#pragma once

#include "engine/ModuleTypes.h"
#include "engine/PatchGraph.h"

#include <juce_core/juce_core.h>

#include <set>
#include <utility>
#include <vector>

class TaviroProcessor;

namespace taviro
{
struct KnobLocks;
}

namespace repatch
{

/** The second half of Repatch: after the fixed wiring plan, looks at the
    whole rack as a graph and adds what the plan leaves out. Unconnected
    modules are branched into existing audio paths, free control inputs get
    modulation sources, envelopes and sample-and-hold outputs that come into
    use are woken so that their signals move, and some inputs receive
    stacked (shared) modulation.

    Works on a snapshot of the graph's cables taken at construction; every
    cable it adds goes through PatchGraph::addCable and is appended to the
    snapshot. Every random draw comes from the caller's generator in a fixed
    order, so the result is a pure function of the seed and the patch.
    Built, expanded once and discarded inside one Repatch; message thread
    only. */
class Routing
{
public:
    using PortRef = std::pair<int, int>;  ///< (module index, port index)

    /** A cable may not be added once the list holds this many. */
    static constexpr int kMaxCables = taviro::PatchGraph::kMaxMeteredCables;

    /** `placements` is the rack as (instance key, slot). Patch sequencers are
        always left out, MIDI and touch keys when `midi` is false, reverbs and
        delays when their flag is false. `density` is clamped to 0–1. */
    Routing (TaviroProcessor& processor, juce::Random& rng,
             const std::vector<std::pair<juce::String, int>>& placements,
             float density, float stack, float melodic, bool allModules,
             bool midi, bool reverb, bool delay, const taviro::KnobLocks& locks);

    /** Runs the whole generation; returns the number of audio branches made. */
    int expand();

    /** Inserts a module into an existing audio path and cables its output to
        the output module. False when nothing could be inserted. */
    bool branchInto (int module);

    /** Picks and cables the best source for one control input; returns 1
        when a cable was added, else 0. */
    int modulate (PortRef input, bool stacking);

    /** Makes a source that has come into use produce a signal: a free-running
        envelope channel turns Cyclic, a sampled random output gets a gate. */
    void wakeSource (PortRef source);

    /** Whether a control output currently carries a useful signal. */
    bool controlSourceReady (int module, int output);

    /** Whether modulating a control input would be heard. */
    bool usefulControlInput (int module, int input) const;

    /** Whether a source may drive an input: pitch inputs only from pitch-like
        outputs, gate inputs only from pulse or envelope outputs and never
        from a module the input's module feeds. */
    bool compatible (PortRef source, PortRef input) const;

    /** Adds one cable to the graph and to `cables`. */
    bool add (PortRef source, PortRef input);

    /** Whether signal flows from one module to the other along `cables`. */
    bool reaches (int from, int to) const;

    /** Sets a parameter's plain value with host notification; missing
        parameters, held float parameters and non-finite values are skipped. */
    void set (const juce::String& id, float value);

    /** True when the module is of the type whose instances are T. */
    template <class T>
    bool is (int module) const
    {
        const auto* type = moduleTypeAt (module);
        return type != nullptr && type == taviro::moduleTypeOf<T>();
    }

    /** The module type of a module index (null outside the pool). */
    const taviro::ModuleType* moduleTypeAt (int module) const;

    //==========================================================================
    std::vector<int> modules;             ///< module indices of the rack, in placement order
    std::vector<taviro::Cable> cables;    ///< the graph's cables at construction plus every added one
    std::vector<PortRef> sources;         ///< control outputs ready to modulate
    std::vector<PortRef> inputs;          ///< control inputs worth modulating
    std::set<PortRef> woken;              ///< sources already woken
    int branches = 0;                     ///< audio branches made

private:
    int cablesInto (int module, int input) const;
    int cablesFrom (int module, int output) const;
    bool hasCable (int module) const;
    bool hasAudioInputCable (int module) const;
    const taviro::Port* inputPort (int module, int input) const;
    const taviro::Port* outputPort (int module, int output) const;
    float currentValue (const juce::String& id, float fallback) const;
    bool parameterExists (const juce::String& id) const;

    TaviroProcessor& processor;
    juce::Random& rng;
    float density = 0.0f;
    float stack = 0.0f;
    float melodic = 0.0f;
    bool allModules = false;
    const taviro::KnobLocks& locks;

    JUCE_DECLARE_NON_COPYABLE (Routing)
};

} // namespace repatch
