// The cable routing generator of Repatch: branches unconnected modules into
// the audio path, modulates free control inputs, wakes the sources it uses
// and stacks shared modulation.

#include "generation/Routing.h"

#include "engine/TaviroProcessor.h"
#include "generation/KnobVariation.h"
#include "generation/RandomDraws.h"
#include "engine/ModuleTypes.h"
#include "modules/Bridge.h"
#include "modules/Conflux.h"
#include "modules/ContactPlate.h"
#include "modules/Doppler.h"
#include "modules/FlightComputer.h"
#include "modules/IrisGate.h"
#include "modules/MemoryCore.h"
#include "modules/Prism.h"
#include "modules/Spectra.h"
#include "modules/ThrusterArray.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/VoidChamber.h"
#include "modules/WarpCore.h"
#include "modules/WaveformReactor.h"

#include <algorithm>
#include <cmath>

using taviro::Cable;
using taviro::Port;
using taviro::Bridge;
using taviro::Conflux;
using taviro::ContactPlate;
using taviro::Doppler;
using taviro::FlightComputer;
using taviro::IrisGate;
using taviro::MemoryCore;
using taviro::Prism;
using taviro::Spectra;
using taviro::ThrusterArray;
using taviro::TimeRift;
using taviro::Translator;
using taviro::UncertaintyDrive;
using taviro::VectorField;
using taviro::VoidChamber;
using taviro::WarpCore;
using taviro::WaveformReactor;

namespace repatch
{

namespace
{
/** A fraction read from settings: non-finite values read as 0, the rest is
    clamped to 0–1. */
float unitOrZero (float value)
{
    // Both infinities and NaN read as 0; finite values are clamped, so 1.3 reads as 1.0 and -0.2
    // as 0.0.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

/** The envelope channel attack and decay a free-running channel is held to,
    in seconds: fast enough to be heard as movement, slow enough not to buzz. */
constexpr float kCyclicAttackMin = 0.02f, kCyclicAttackMax = 1.5f;
constexpr float kCyclicDecayMin = 0.08f, kCyclicDecayMax = 3.0f;

/** Longest attack of an envelope that is given a trigger, in seconds. */
constexpr float kTriggeredAttackMax = 0.2f;

/** Envelope modes (choice index). */
constexpr float kTransient = 0.0f, kCyclic = 2.0f;

/** A gate channel fed by a new branch opens to this level. */
constexpr float kBranchGateLevel = 5.5f;

/** Noise module outputs qrv, srv1 and srv2 are sampled, each on the clock
    input that sits as many places from qrvPulse as the output from qrv. */
constexpr int kSampledToPulseInput = (int) UncertaintyDrive::qrv - (int) UncertaintyDrive::qrvPulse;
// Subtracting this offset from a sampled output index gives its clock input index; the assert
// fails the build if srv2 and its pulse input stop sitting at the same distance as qrv and
// qrvPulse.
static_assert ((int) UncertaintyDrive::srv2 - (int) UncertaintyDrive::srvPulse2 == kSampledToPulseInput);

/** How many sources and inputs at most count towards stacked modulation. */
constexpr int kStackingPool = 20;
} // namespace

//==============================================================================
Routing::Routing (TaviroProcessor& p, juce::Random& random,
                  const std::vector<std::pair<juce::String, int>>& placements,
                  float densityValue, float stackValue, float melodicValue, bool allModulesValue,
                  bool midi, bool reverb, bool delay, const taviro::KnobLocks& knobLocks)
    : processor (p),
      rng (random),
      density (unitOrZero (densityValue)),
      stack (unitOrZero (stackValue)),
      melodic (std::isfinite (melodicValue) ? melodicValue : 0.0f),
      allModules (allModulesValue),
      locks (knobLocks)
{
    // copyCables takes the graph's audio lock while it copies.
    cables = processor.getGraph().copyCables();

    // `modules` keeps the placement order of the keys that pass the type filters below.
    for (const auto& placement : placements)
    {
        const auto& key = placement.first;
        // A key whose type matches none of the excluded types goes on to the index lookup.
        const auto* type = taviro::moduleTypeFor (key);

        if (type == taviro::moduleTypeOf<FlightComputer>())
            continue;

        if (! midi && (type == taviro::moduleTypeOf<Translator>() || type == taviro::moduleTypeOf<ContactPlate>()))
            continue;

        if ((! reverb && type == taviro::moduleTypeOf<VoidChamber>())
            || (! delay && type == taviro::moduleTypeOf<TimeRift>()))
            continue;

        // A negative index means the processor has no module under this key, so the key is
        // dropped.
        const auto index = processor.indexForKey (key);

        // A key listed twice names one module; it is routed once.
        if (index >= 0 && std::find (modules.begin(), modules.end(), index) == modules.end())
            modules.push_back (index);
    }
}

//==============================================================================
const taviro::ModuleType* Routing::moduleTypeAt (int module) const
{
    // is<T> compares against this pointer, so every type test in this file goes through the
    // processor's lookup.
    return processor.moduleTypeAt (module);
}

const Port* Routing::inputPort (int module, int input) const
{
    auto* m = processor.getGraph().getModule (module);

    // Returns null for an unknown module or an out-of-range port index, so callers may pass
    // computed indices such as cv3 - cv1 + in1 without checking bounds first.
    if (m == nullptr || ! juce::isPositiveAndBelow (input, (int) m->inputs.size()))
        return nullptr;

    return &m->inputs[(size_t) input];
}

const Port* Routing::outputPort (int module, int output) const
{
    auto* m = processor.getGraph().getModule (module);

    if (m == nullptr || ! juce::isPositiveAndBelow (output, (int) m->outputs.size()))
        return nullptr;

    return &m->outputs[(size_t) output];
}

int Routing::cablesInto (int module, int input) const
{
    // Counts only the `cables` snapshot: the plan's cables plus those added here, not cables the
    // graph gains from elsewhere.
    return (int) std::count_if (cables.begin(), cables.end(), [&] (const Cable& c)
                                { return c.destModule == module && c.destPort == input; });
}

int Routing::cablesFrom (int module, int output) const
{
    return (int) std::count_if (cables.begin(), cables.end(), [&] (const Cable& c)
                                { return c.sourceModule == module && c.sourcePort == output; });
}

// True when the module is either end of any cable, control cables included.
bool Routing::hasCable (int module) const
{
    return std::any_of (cables.begin(), cables.end(), [module] (const Cable& c)
                        { return c.sourceModule == module || c.destModule == module; });
}

bool Routing::hasAudioInputCable (int module) const
{
    // Only cables ending on an audio-kind input count, so a module fed only with modulation is not
    // treated as fed.
    return std::any_of (cables.begin(), cables.end(), [&] (const Cable& c)
                        {
                            if (c.destModule != module)
                                return false;

                            auto* port = inputPort (module, c.destPort);
                            // A cable whose destination port index is out of range counts as not
                            // audio.
                            return port != nullptr && port->kind == Port::audio;
                        });
}

bool Routing::parameterExists (const juce::String& id) const
{
    return processor.parameters.getParameter (id) != nullptr;
}

float Routing::currentValue (const juce::String& id, float fallback) const
{
    auto* value = processor.parameters.getRawParameterValue (id);
    // The fallback is returned only when no parameter has this id.
    return value != nullptr ? value->load() : fallback;
}

//==============================================================================
bool Routing::add (PortRef source, PortRef input)
{
    // A module is never cabled to itself.
    if (source.first == input.first)
        return false;

    if ((int) cables.size() >= kMaxCables)
        return false;

    // Missing ports and mismatched kinds are the graph's to judge.
    const Cable cable { source.first, source.second, input.first, input.second };

    // The graph decides port existence and kind compatibility; an identical cable already in the
    // snapshot is refused here, so duplicates never reach the graph.
    if (! processor.getGraph().isValid (cable) || std::find (cables.begin(), cables.end(), cable) != cables.end())
        return false;

    // If the graph refuses the cable, the snapshot is left unchanged, so `cables` and the graph
    // stay in step.
    if (! processor.getGraph().addCable (cable))
        return false;

    cables.push_back (cable);
    return true;
}

// Depth-first search from `from`, following cables source to destination. A module reaches itself.
// With cables A→B and B→C, reaches (A, C) pops A, queues B, pops B and finds C.
bool Routing::reaches (int from, int to) const
{
    if (from == to)
        return true;

    std::set<int> visited { from };
    std::vector<int> pending { from };

    while (! pending.empty())
    {
        const auto current = pending.back();
        pending.pop_back();

        for (const auto& c : cables)
        {
            // Skipping visited modules stops cycles in the cable list from looping forever.
            if (c.sourceModule != current || visited.count (c.destModule) > 0)
                continue;

            if (c.destModule == to)
                return true;

            visited.insert (c.destModule);
            pending.push_back (c.destModule);
        }
    }

    return false;
}

bool Routing::compatible (PortRef source, PortRef input) const
{
    // Same-module pairs are refused here as add does, so scoring never picks a cable that add
    // would reject.
    if (source.first == input.first)
        return false;

    auto* out = outputPort (source.first, source.second);
    auto* in = inputPort (input.first, input.second);

    if (out == nullptr || in == nullptr)
        return false;

    // Pitch inputs follow only outputs that carry a pitch.
    if (in->name.startsWith ("pitch"))
        return out->name.startsWith ("pitch") || out->name == "cvA" || out->name == "cvB" || out->name == "cv";

    // The pitch rule has already returned, so from here the input is not a pitch input; every
    // non-pulse input accepts any output kind.
    if (in->kind != Port::pulse)
        return true;

    // A gate input wants edges: a pulse output or an envelope.
    if (out->kind != Port::pulse && ! is<ThrusterArray> (source.first))
        return false;

    // No gate feedback loop.
    return ! reaches (input.first, source.first);
}

void Routing::set (const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);

    // A missing id or a NaN or infinite value leaves the parameter untouched.
    if (parameter == nullptr || ! std::isfinite (value))
        return;

    // Locks apply only to float parameters, so choice parameters such as an envelope mode are set
    // even when held.
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr && locks.isHeld (id))
        return;

    // The plain value is converted with the parameter's own range, so a choice index such as 2
    // maps to its normalised position.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

//==============================================================================
bool Routing::controlSourceReady (int module, int output)
{
    // A mixer's control outputs count only once some audio is cabled into it.
    if (is<Conflux> (module))
        return hasAudioInputCable (module);

    if (is<MemoryCore> (module))
    {
        const auto key = processor.keyForIndex (module);
        const auto play = currentValue (key + ".play", 0.0f);
        const auto rec = currentValue (key + ".rec", 0.0f);

        // Both toggles are read as 0 or 1; the recorder must be playing or recording before any of
        // its outputs counts.
        if (! (play >= 0.5f || rec >= 0.5f))
            return false;

        // The pitch and gate outputs also need at least one recorded event; its other outputs are
        // ready as soon as it plays or records.
        if (output == MemoryCore::pitchOut || output == MemoryCore::gateOut)
        {
            auto* recorder = dynamic_cast<MemoryCore*> (processor.getGraph().getModule (module));
            return recorder != nullptr && recorder->getNumEvents() > 0;
        }

        return true;
    }

    // Outputs of every other module are always counted as ready.
    return true;
}

bool Routing::usefulControlInput (int module, int input) const
{
    // Each modulation input of a multi-channel processor sits a fixed number
    // of places after the audio input of its channel.
    if (is<IrisGate> (module))
        return cablesInto (module, input - IrisGate::cv1 + IrisGate::in1) > 0;

    // As with the gate, cv3 is useful only when something is cabled into in3.
    if (is<Prism> (module))
        return cablesInto (module, input - Prism::cv1 + Prism::in1) > 0;

    if (is<TimeRift> (module))
        return cablesInto (module, input - TimeRift::timeCvA + TimeRift::inA) > 0;

    // The router's X and Y inputs both belong to the channel they move.
    if (is<VectorField> (module))
    {
        const auto channels = VectorField::kChannels;
        // The input's offset from xcv1 is folded into one channel, so an offset of kChannels + 1
        // lands on the same channel as offset 1; the second modulo keeps the result non-negative
        // for inputs before xcv1.
        return cablesInto (module, VectorField::in1 + ((input - VectorField::xcv1) % channels + channels) % channels) > 0;
    }

    if (is<Conflux> (module))
        return cablesInto (module, input - Conflux::panCv1 + Conflux::in1) > 0;

    // Control inputs of these modules count only when the module has any cable, in or out.
    if (is<WaveformReactor> (module) || is<WarpCore> (module) || is<Doppler> (module) || is<Spectra> (module))
        return hasCable (module);

    // Inputs of every other module are always worth modulating.
    return true;
}

//==============================================================================
void Routing::wakeSource (PortRef source)
{
    // Marking the source before acting makes each source wake at most once, which also ends
    // recursion when waking calls modulate and that wakes another source.
    if (! woken.insert (source).second)
        return;

    const auto [module, output] = source;

    // An envelope's output index doubles as the index of the trigger input of the same channel.
    if (is<ThrusterArray> (module))
    {
        // A channel whose trigger stays free runs by itself.
        if (cablesInto (module, output) == 0 && inputPort (module, output) != nullptr)
        {
            // Channel keys are the instance key followed by the 1-based channel number, so output
            // 0 gives the key followed by "1".
            const auto channel = processor.keyForIndex (module) + juce::String (output + 1);

            set (channel + ".mode", kCyclic);

            // The current attack is clamped rather than replaced, so a value already in range is
            // kept; a held attack is left alone because set skips locked floats.
            if (parameterExists (channel + ".attack"))
                set (channel + ".attack",
                     juce::jlimit (kCyclicAttackMin, kCyclicAttackMax, currentValue (channel + ".attack", 0.0f)));

            if (parameterExists (channel + ".decay"))
                set (channel + ".decay",
                     juce::jlimit (kCyclicDecayMin, kCyclicDecayMax, currentValue (channel + ".decay", 0.0f)));
        }

        // Envelope sources need nothing else; only the noise module's sampled outputs go on to get
        // a clock.
        return;
    }

    // The matching clock input is modulated as a free input, so nothing is added when it already
    // has a cable.
    if (is<UncertaintyDrive> (module) && output >= UncertaintyDrive::qrv && output <= UncertaintyDrive::srv2)
        modulate ({ module, output - kSampledToPulseInput }, false);
}

int Routing::modulate (PortRef input, bool stacking)
{
    auto* in = inputPort (input.first, input.second);

    if (in == nullptr)
        return 0;

    const auto present = cablesInto (input.first, input.second);

    // A non-stacking call fills only an input that has no cable yet.
    if (! stacking && present != 0)
        return 0;

    // Stacking stops at two existing cables, or three when stack is above 0.7; with stack 0.8 an
    // input holding two cables may still take a third.
    if (stacking && present >= (stack > 0.7f ? 3 : 2))
        return 0;

    // Kinds of the ports already feeding this input.
    std::vector<Port::Kind> feedingKinds;

    for (const auto& c : cables)
        if (c.destModule == input.first && c.destPort == input.second)
            if (auto* port = outputPort (c.sourceModule, c.sourcePort))
                feedingKinds.push_back (port->kind);

    // Points into `sources`, which nothing changes during the loop; the winner is copied before
    // add and wakeSource run.
    const PortRef* best = nullptr;
    float bestScore = 0.0f;

    for (const auto& s : sources)
    {
        if (! compatible (s, input))
            continue;

        const Cable candidate { s.first, s.second, input.first, input.second };

        if (std::find (cables.begin(), cables.end(), candidate) != cables.end())
            continue;

        auto* out = outputPort (s.first, s.second);

        if (out == nullptr)
            continue;

        const auto x = cablesFrom (s.first, s.second);
        // One draw per compatible, non-duplicate source with an existing output, taken in
        // `sources` order, so the draw sequence is fixed by the rack.
        const auto u = rng.nextFloat();

        // Each cable already leaving the source costs 0.1. A fresh source with u = 0.3 and the
        // input's kind scores 0.3 + 1.5 + 0.75 = 2.55; a source already used twice with u = 0.9
        // scores 0.7.
        auto score = u - 0.1f * (float) x;

        // Fresh sources for free inputs, used ones for shared modulation.
        if (x == 0)
            score += 1.5f;

        // When stacking, a used source with u = 0.5 and one cable scores 0.5 - 0.1 + 2.0 = 2.4,
        // beating a fresh one's 1.5 + u unless kind bonuses differ.
        if (stacking && x > 0)
            score += 2.0f;

        // A stacked input prefers a second signal of another kind.
        if (stacking && std::any_of (feedingKinds.begin(), feedingKinds.end(),
                                     [out] (Port::Kind k) { return k != out->kind; }))
            score += 1.5f;

        if (out->kind == in->kind)
            score += 0.75f;

        // The strict comparison keeps the earlier source on equal scores.
        if (best == nullptr || score > bestScore)
        {
            best = &s;
            bestScore = score;
        }
    }

    if (best == nullptr)
        return 0;

    const auto chosen = *best;

    // add can still fail on the cable limit or the graph's validity check; then nothing is woken
    // and 0 is returned.
    if (! add (chosen, input))
        return 0;

    // The source is woken only once its cable exists.
    wakeSource (chosen);

    // A triggered envelope strikes: short attack, one shot, unless it cycles.
    if (is<ThrusterArray> (input.first))
    {
        const auto channel = processor.keyForIndex (input.first) + juce::String (input.second + 1);
        const auto modeId = channel + ".mode";

        // A mode of 1.5 or more is the cyclic index 2, which is kept; any other mode becomes
        // one-shot and an attack of 0.8 s is cut to 0.2 s.
        if (! (parameterExists (modeId) && currentValue (modeId, 0.0f) >= 1.5f))
        {
            set (modeId, kTransient);

            if (parameterExists (channel + ".attack"))
                set (channel + ".attack", juce::jmin (currentValue (channel + ".attack", 0.0f), kTriggeredAttackMax));
        }
    }

    return 1;
}

//==============================================================================
bool Routing::branchInto (int module)
{
    // The output module is never branched, since branches are cabled into it.
    auto* m = processor.getGraph().getModule (module);

    if (m == nullptr || is<Bridge> (module))
        return false;

    // Free audio inputs; a filter bank takes new signal only on its main input.
    std::vector<int> freeInputs;
    // For the filter bank only input 0 is considered, or none when it has no inputs.
    const auto inputCount = is<Spectra> (module) ? juce::jmin (1, (int) m->inputs.size()) : (int) m->inputs.size();

    for (int j = 0; j < inputCount; ++j)
        if (m->inputs[(size_t) j].kind == Port::audio && cablesInto (module, j) == 0)
            freeInputs.push_back (j);

    if (freeInputs.empty())
        return false;

    // Taps: audio outputs elsewhere in the rack that carry signal and that this
    // module does not feed (so no loop forms).
    std::vector<PortRef> taps;

    for (auto o : modules)
    {
        // Only modules already in some cable are tapped, and none downstream of this module, so
        // the new cable cannot close a loop.
        if (o == module || ! hasCable (o) || reaches (module, o))
            continue;

        auto* other = processor.getGraph().getModule (o);

        if (other == nullptr)
            continue;

        const bool channelled = is<IrisGate> (o) || is<Prism> (o) || is<TimeRift> (o);
        const bool generator = other->inputs.empty() || is<WaveformReactor> (o) || is<WarpCore> (o) || is<UncertaintyDrive> (o);
        const bool fed = hasAudioInputCable (o);

        for (int j = 0; j < (int) other->outputs.size(); ++j)
        {
            if (other->outputs[(size_t) j].kind != Port::audio)
                continue;

            // A channelled module's output j is tapped only when its input j has a cable;
            // generators tap every audio output; other modules only when fed with audio.
            const bool tap = channelled ? cablesInto (o, j) > 0 : (generator || fed);

            if (tap)
                taps.push_back ({ o, j });
        }
    }

    if (taps.empty())
        return false;

    taviro::shuffleFromEnd (freeInputs, rng);
    // Shuffling and then taking the front picks one free input and one tap at random; these draws
    // are taken even if the module has no audio output.
    taviro::shuffleFromEnd (taps, rng);

    std::vector<int> audioOutputs;

    for (int j = 0; j < (int) m->outputs.size(); ++j)
        if (m->outputs[(size_t) j].kind == Port::audio)
            audioOutputs.push_back (j);

    if (audioOutputs.empty())
        return false;

    const auto input = freeInputs.front();
    int output;

    // Channelled processors keep the signal in the channel it entered.
    if (is<IrisGate> (module) || is<Prism> (module) || is<TimeRift> (module))
        output = input;
    else
        output = audioOutputs[(size_t) rng.nextInt ((int) audioOutputs.size())];

    // The tap cable goes in first; if it fails, the module is left untouched and no branch counts.
    if (! add (taps.front(), { module, input }))
        return false;

    // The gate channel that now carries the signal is opened so the branch is heard.
    if (is<IrisGate> (module))
        set (processor.keyForIndex (module) + juce::String (input + 1) + ".level", kBranchGateLevel);

    // The module's output goes to a random input of the output module; this add's result is not
    // checked, so the branch counts once the tap cable is in.
    add ({ module, output }, { processor.indexForKey ("out"), Bridge::in1 + rng.nextInt (Bridge::kInputs) });

    ++branches;
    return true;
}

//==============================================================================
int Routing::expand()
{
    auto order = modules;
    // A shuffled copy, so `modules` keeps placement order for steps 3 and 6.
    taviro::shuffleFromEnd (order, rng);

    // 1. Unconnected modules join the audio path.
    for (auto module : order)
    {
        if (hasCable (module))
            continue;

        // With allModules every unconnected module is tried and no draw is taken; otherwise
        // density 0.6 gives a 30% chance.
        if (allModules)
            branchInto (module);
        else if (rng.nextFloat() < 0.5f * density)
            branchInto (module);
    }

    // 2. A few extra branches anywhere in the rack.
    const auto extraBranches = taviro::nearestInteger (3.0 * (double) density);

    // Density 0.6 gives 3 × 0.6 = 1.8, two attempts; each stops at the first module that accepts a
    // branch, which may already be cabled if it has a free audio input.
    for (int attempt = 0; attempt < extraBranches; ++attempt)
    {
        taviro::shuffleFromEnd (order, rng);

        for (auto module : order)
            if (branchInto (module))
                break;
    }

    // 3. What may modulate and what is worth modulating.
    sources.clear();
    // Both lists are rebuilt after branching, so readiness reflects the new audio cables.
    inputs.clear();

    for (auto module : modules)
    {
        auto* m = processor.getGraph().getModule (module);

        if (m == nullptr)
            continue;

        for (int j = 0; j < (int) m->outputs.size(); ++j)
            if (m->outputs[(size_t) j].kind != Port::audio && controlSourceReady (module, j))
                sources.push_back ({ module, j });

        const bool oscillator = is<WaveformReactor> (module) || is<WarpCore> (module);

        for (int j = 0; j < (int) m->inputs.size(); ++j)
        {
            const auto& port = m->inputs[(size_t) j];

            if (port.kind == Port::audio || ! usefulControlInput (module, j))
                continue;

            // Each oscillator pitch input is kept with probability `melodic`; as that value is not
            // clamped, 1 or more keeps all and 0 or less drops all.
            if (oscillator && port.name.startsWith ("pitch") && ! (rng.nextFloat() < melodic))
                continue;

            inputs.push_back ({ module, j });
        }
    }

    // 4. Sources the wiring plan already uses start moving.
    const auto planned = cables;

    // The loop walks a copy because waking can call modulate, which appends to `cables` and would
    // invalidate iterators over it.
    for (const auto& c : planned)
        if (auto* port = outputPort (c.sourceModule, c.sourcePort); port != nullptr && port->kind != Port::audio)
            wakeSource ({ c.sourceModule, c.sourcePort });

    // 5. Modulation for free inputs.
    taviro::shuffleFromEnd (inputs, rng);

    // With density 0.5 and 10 inputs, 0.5 × 0.8 × 10 = 4 cables are wanted.
    const auto wanted = taviro::nearestInteger ((double) density * 0.8 * (double) inputs.size());
    int made = 0;

    for (const auto& input : inputs)
    {
        if (made >= wanted)
            break;

        // Inputs filled by earlier wakes in this loop are rechecked and skipped.
        if (cablesInto (input.first, input.second) == 0)
            made += modulate (input, false);
    }

    // 6. With every module wanted, each still unconnected one gets one cable.
    if (allModules)
    {
        for (auto module : modules)
        {
            if (hasCable (module))
                continue;

            bool done = false;

            // The module's first ready source that fits a free input gets the cable; a module with
            // no ready source stays unconnected.
            for (const auto& source : sources)
            {
                if (source.first != module)
                    continue;

                for (const auto& input : inputs)
                {
                    if (! compatible (source, input) || cablesInto (input.first, input.second) > 0)
                        continue;

                    if (add (source, input))
                    {
                        wakeSource (source);
                        done = true;
                        // `done` carries this break out to the outer source loop, so each module
                        // gets at most one cable.
                        break;
                    }
                }

                if (done)
                    break;
            }
        }
    }

    // 7. Stacked, shared modulation.
    auto remaining = taviro::nearestInteger ((double) stack * (double) density
                              * (double) juce::jmin ((int) (sources.size() + inputs.size()), kStackingPool));

    // With stack 0.5, density 0.8 and 30 sources and inputs, the pool is capped at 20, giving 0.4
    // × 20 = 8 cables.
    if (remaining > 0)
    {
        const auto passes = stack > 0.7f ? 2 : 1;

        for (int pass = 1; pass <= passes; ++pass)
        {
            taviro::shuffleFromEnd (inputs, rng);

            for (const auto& input : inputs)
            {
                if (remaining <= 0)
                    break;

                auto* port = inputPort (input.first, input.second);

                // Pass 1 takes inputs holding at most one cable, pass 2 at most two; modulate's
                // own limit of two or three still applies.
                if (port == nullptr || port->kind == Port::pulse || port->name.startsWith ("pitch")
                    || cablesInto (input.first, input.second) > pass)
                    continue;

                // modulate returns 1 per added cable, so remaining falls only when a cable is
                // really added.
                remaining -= modulate (input, true);
            }
        }
    }

    // Counts the branches made by branchInto in steps 1 and 2.
    return branches;
}

} // namespace repatch
