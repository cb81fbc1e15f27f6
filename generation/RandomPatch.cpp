// Random and Repatch: a new rack with a fixed wiring plan, or new cables for
// the rack that is there. Everything the result depends on comes from one
// juce::Random seeded by the caller, drawn in a fixed order, so a seed, the
// settings and the starting patch always give the same patch.

#include "generation/RandomPatch.h"

#include "engine/InstanceKeys.h"
#include "engine/ModuleTypes.h"
#include "engine/StateSettings.h"
#include "engine/TaviroProcessor.h"
#include "generation/KnobOptOut.h"
#include "generation/KnobVariation.h"
#include "generation/ModulePresets.h"
#include "generation/RandomDraws.h"
#include "generation/Routing.h"
#include "modules/Bridge.h"
#include "modules/ContactPlate.h"
#include "modules/Conflux.h"
#include "modules/Doppler.h"
#include "modules/FlightPath.h"
#include "modules/IrisGate.h"
#include "modules/Orbit.h"
#include "modules/Prism.h"
#include "modules/Pulsar.h"
#include "modules/Spectra.h"
#include "modules/ThrusterArray.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/VoidChamber.h"
#include "modules/WarpCore.h"
#include "modules/WaveformReactor.h"

#include <array>
#include <cmath>
#include <map>

using namespace taviro;

//==============================================================================
namespace taviro
{

// Returns the fixed recipe table. Each recipe has a name, a required list that requestModules
// places in order, and an optional list it shuffles before trying each entry. The table is built
// once on first call. A recipe is picked by rng.nextInt over the table size, so reordering, adding
// or removing entries changes which recipe a given seed gives.
const std::vector<Recipe>& recipes()
{
    static const std::vector<Recipe> list {
        { "Sequenced Voice",   { "midi", "seq", "osc", "env", "lpg", "out" },        { "rev", "dly", "flt", "osc", "sou", "shf" } },
        { "West Coast Bloom",  { "midi", "osc", "env", "lpg", "out" },               { "rev", "kbd", "osc", "sou", "flt", "dly" } },
        { "Generative Drone",  { "osc", "osc", "env", "lpg", "sou", "out" },         { "flt", "rev", "shf", "dly", "spc" } },
        { "Pendulum Rhythm",   { "midi", "pen", "seq", "osc", "env", "lpg", "out" }, { "dly", "rev", "osc", "flt", "sou" } },
        { "Rotary Melody",     { "rot", "osc", "env", "lpg", "out" },                { "dly", "rev", "flt", "tws", "sou" } },
        { "Spectral Study",    { "sou", "osc", "spc", "env", "lpg", "out" },         { "rev", "seq", "dly", "flt" } },
        { "Twisted Machine",   { "seq", "tws", "env", "lpg", "out" },                { "shf", "dly", "rev", "flt", "sou", "osc" } },
        { "Quad Spatial",      { "seq", "osc", "osc", "env", "lpg", "rtr", "out" },  { "rev", "sou", "dly" } },
        { "Noise Laboratory",  { "sou", "pen", "flt", "lpg", "env", "out" },         { "rev", "dly", "shf", "osc", "spc" } },
        { "Mixed Ensemble",    { "seq", "osc", "osc", "env", "lpg", "mix", "out" },  { "rev", "dly", "flt", "sou", "tws" } },
    };

    return list;
}

// Gets a key's type by dropping trailing digits and capital letters: "osc2" gives "osc". Lowercase
// letters stop the scan, so "loop" stays whole. A key made only of digits and capitals gives an
// empty string.
juce::String typeOf (const juce::String& key)
{
    auto end = key.length();

    while (end > 0 && (juce::CharacterFunctions::isDigit (key[end - 1]) || (key[end - 1] >= 'A' && key[end - 1] <= 'Z')))
        --end;

    return key.substring (0, end);
}

// Ranks a type by its place in the listed signal-flow order, from note sources through generators,
// processors and effects to "out". Any type not listed gets 99, so it sorts after every listed
// type.
int flowRank (const juce::String& type)
{
    static const char* const order[] { "midi", "kbd", "seq", "rot", "pen", "sou", "osc", "tws", "flt", "spc",
                                       "shf", "env", "lpg", "mm", "dly", "rev", "loop", "mix", "rtr", "out" };

    for (int i = 0; i < (int) std::size (order); ++i)
        if (type == order[i])
            return i;

    return 99;
}

// Gives how many instances of a type Random may use, taken from the module type table. The answer
// is 0 for prefixes the table does not know.
int mostInstances (const juce::String& type)
{
    // Random places neither utility bays nor patch sequencers.
    if (type == "mm" || type == "prg")
        return 0;

    const auto* moduleType = moduleTypeWithPrefix (type);
    return moduleType != nullptr ? moduleType->instances : 0;
}

// Gives the key of instance n, or an empty string when n is outside 0 to mostInstances − 1. That
// check also means moduleTypeWithPrefix found the type before it is dereferenced below.
juce::String instanceKey (const juce::String& type, int n)
{
    if (n < 0 || n >= mostInstances (type))
        return {};

    return moduleTypeWithPrefix (type)->key (n);
}

} // namespace taviro

//==============================================================================
namespace
{
using PortRef = std::pair<int, int>;  // module index, port index

// State properties that nameThePatch writes the patch name and its one-line idea to.
const juce::Identifier kPatchName ("patchName"), kPatchIdea ("patchIdea");

// The case is laid out in rows of six slots. firstFreeSlot never lets a module cross from one row
// into the next.
constexpr int kRowLength = 6;
// Caps fillCase's loop. Each pass places at most one module.
constexpr int kMaxFillPasses = 64;
// The case sizes Random picks from when randCaseSize is set.
const std::array<int, 5> kCaseSizes { 4, 6, 12, 18, 24 };
// Offsets drawn for osc and tws transpose knobs. Repeats weight the draw: 0 comes up 3 times in 8,
// −12 comes up 2 times in 8, and the rest 1 time in 8 each.
const std::array<int, 8> kTranspositions { -24, -12, -12, 0, 0, 0, 7, 12 };

// One row of fillCase's weighted choice. maximum caps how many instances of the type may be in
// use. weight is how many times the type enters the candidate list, less the number already in use
// but never below one.
struct FillWeight
{
    const char* type;
    int maximum;
    int weight;
};

// Row order matters: when the drawn candidate does not fit, fillCase's fallback tries candidates
// in this order.
const std::array<FillWeight, 12> kFillWeights { {
    { "osc", 6, 5 }, { "tws", 3, 2 }, { "lpg", 3, 4 }, { "env", 3, 4 }, { "flt", 3, 3 }, { "sou", 2, 3 },
    { "pen", 2, 2 }, { "seq", 2, 2 }, { "mm", 2, 1 }, { "dly", 2, 1 }, { "rev", 2, 1 }, { "mix", 1, 1 },
} };

// Types whose instances the existing rack contributes in Repatch.
const std::array<const char*, 19> kWiredTypes { "midi", "out", "osc", "env", "lpg", "flt", "dly", "rev", "sou", "pen",
                                                "mix", "rtr", "tws", "shf", "rot", "spc", "seq", "kbd", "loop" };

// Envelope modes and gate modes by index.
constexpr float kTransient = 0.0f, kSustained = 1.0f, kCyclic = 2.0f;
// The gate mode wireGate sets on a channel that gets no envelope.
constexpr float kCombo = 1.0f;

/** A sound source of the rack: its audio output and its pitch and timbre
    inputs (−1 when it has none). */
struct Voice
{
    int module = -1;
    int audio = 0;
    // A voice made from noise has −1 here and in timbre. wirePitch and wireTimbre test for that
    // before cabling.
    int pitch = -1;
    int timbre = -1;
};

//==============================================================================
/** The working state of one Random or Repatch. */
class PatchRoll
{
public:
    // Seeds rng once with the caller's seed. Every later choice in the roll comes from this one
    // generator.
    PatchRoll (TaviroProcessor& owner, int seed, bool isRepatch)
        : processor (owner), graph (owner.getGraph()), state (owner.parameters.state), rng (seed), repatch (isRepatch)
    {
    }

    // The steps run in a fixed order because each one draws from rng. Adding, removing or moving a
    // draw changes everything after it for the same seed. The order also carries data: placements
    // and inUse come before any wiring, wireVoices fills voiceEnds for the output and effect
    // stages, and setOutputLevel needs the chain count from routeRemaining.
    juce::String run()
    {
        start();
        readSettings();
        chooseRecipeAndCase();

        if (repatch)
            takeExistingRack();

        // In Repatch, tryPlace places nothing, but requestModules and fillCase still use up their
        // draws. That keeps the later draw sequence the same shape.
        requestModules();
        chooseDensity();
        fillCase();

        if (! repatch)
            setUpModules();

        // Runs in both modes after placement, so it covers every module in placements, new or
        // existing.
        varyKnobs();

        if (repatch)
            prepareRepatch();

        collectSources();
        collectVoices();
        wireVoices();

        if (! repatch)
        {
            addExtraModulation();
            addStackedModulation();
        }

        wireOutputStage();
        wireEffects();

        // Only Repatch hands the rest of the wiring to Routing. Its return value adds to the voice
        // count when the output level is set.
        const auto routed = repatch ? routeRemaining() : 0;
        setOutputLevel ((int) voiceEnds.size() + routed);

        if (! repatch)
            setRunFlags();

        // Cables and placements go back to the processor only after all wiring is finished.
        processor.ensureCabinetDefaults();
        processor.writeCablesToState();
        processor.writePlacements (placements);

        // Runs after the cables are written, so Repatch records the final cable count.
        const auto name = nameThePatch();

        processor.reanchorAnimation();
        processor.notifyPatchChanged();

        if (! repatch)
            processor.stopPatchMorph();

        return name;
    }

private:
    //==========================================================================
    void start()
    {
        // Repatch builds its locks from state, using rpUseAnimLocks. Random copies the held set
        // from knobOptOut. setKnob only honours locks in Repatch, but both modes pass them to
        // perturbKnobs.
        if (repatch)
            locks = KnobLocks (state, readFlagSetting (state, "rpUseAnimLocks", false));
        else
            locks.held = knobOptOut::copyHeld();

        {
            // Commits an empty set to the graph under its edit lock before anything is wired. Both
            // modes do this.
            const juce::ScopedLock edit (graph.getEditLock());
            graph.commit ({});
        }

        // Repatch keeps parameters, loops and noise state. Only Random resets noise modules,
        // clears loops and returns every ranged parameter to its default.
        if (repatch)
            return;

        for (int i = 0; i < graph.getNumModules(); ++i)
            if (auto* noise = dynamic_cast<UncertaintyDrive*> (graph.getModule (i)))
                noise->requestReset();

        processor.clearLoops();

        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }

    // Random and Repatch read different keys for MIDI, reverb and delay. melodic takes a draw only
    // when rpMelodicRandom is set, so that flag moves every later draw along by one.
    void readSettings()
    {
        const auto reverb = readFlagSetting (state, "rpReverb", true);
        const auto delay = readFlagSetting (state, "rpDelay", true);
        allOsc = readFlagSetting (state, "rpAllOsc", false);
        allModules = readFlagSetting (state, "rpAllModules", false);

        melodic = readFlagSetting (state, "rpMelodicRandom", false) ? rng.nextFloat()
                                                                      : (float) readNumberSetting (state, "rpMelodic", 0.7);

        midiOn = repatch ? readFlagSetting (state, "rpMidi", true) : readFlagSetting (state, "randomMidi", true);
        reverbOn = repatch ? reverb : readFlagSetting (state, "randReverb", true);
        delayOn = repatch ? delay : readFlagSetting (state, "randDelay", true);

        caseVary = readFlagSetting (state, "randCaseVary", false);
        const auto patchMin = readNumberSetting (state, "randPatchMin", 0.12);
        const auto patchMax = readNumberSetting (state, "randPatchMax", 1.0);

        // Sets the density range. Repatch with rpDensityRandom uses 0.05 to 1. Repatch without it
        // uses the single value rpDensity, clamped. Random uses randPatchMin to randPatchMax, each
        // clamped to 0–1. The ends may arrive reversed, and chooseDensity orders them.
        if (repatch && readFlagSetting (state, "rpDensityRandom", false))
        {
            densityLow = 0.05;
            densityHigh = 1.0;
        }
        else if (repatch)
        {
            densityLow = densityHigh = juce::jlimit (0.0, 1.0, readNumberSetting (state, "rpDensity", 0.6));
        }
        else
        {
            densityLow = juce::jlimit (0.0, 1.0, patchMin);
            densityHigh = juce::jlimit (0.0, 1.0, patchMax);
        }

        // These are not clamped here. fillCase orders them and clamps its slot target to 1 through
        // caseSize.
        caseMin = readNumberSetting (state, "randCaseMin", 0.55);
        caseMax = readNumberSetting (state, "randCaseMax", 1.0);
        stack = (float) juce::jlimit (0.0, 1.0, readNumberSetting (state, "rpStack", 0.45));
    }

    // Draws a recipe in both modes, though only Random uses its required lists and its name. The
    // case-size draw happens only in Random with randCaseSize set. caseSize is at least 1, and
    // occupancy holds one 0/1 entry per slot.
    void chooseRecipeAndCase()
    {
        recipe = &recipes()[(size_t) rng.nextInt ((int) recipes().size())];

        if (! repatch && readFlagSetting (state, "randCaseSize", false))
            processor.setCaseSize (kCaseSizes[(size_t) rng.nextInt ((int) kCaseSizes.size())]);

        caseSize = juce::jmax (1, processor.getCaseSize());
        occupancy.assign ((size_t) caseSize, 0);
    }

    //==========================================================================
    void takeExistingRack()
    {
        // Repatch starts from the rack as placed. It may reorder it into flow rank or shuffle it,
        // and takes the new order only when repack fits every module.
        placements = processor.getPlacements();

        if (readFlagSetting (state, "rpReorder", false))
        {
            auto order = placements;

            if (readFlagSetting (state, "rpFlowOrder", false))
                std::stable_sort (order.begin(), order.end(), [] (const auto& a, const auto& b)
                                  { return flowRank (typeOf (a.first)) < flowRank (typeOf (b.first)); });
            else
                shuffleFromEnd (order, rng);

            if (repack (order))
                placements = order;
        }

        // Marks the slots each module covers, ignoring any beyond the case. It then records which
        // instance number each key is. Keys whose type is not in kWiredTypes never enter inUse, so
        // nothing below wires them.
        for (const auto& [key, slot] : placements)
        {
            const auto width = TaviroProcessor::moduleWidth (key);

            for (int s = slot; s < slot + width; ++s)
                if (juce::isPositiveAndBelow (s, caseSize))
                    occupancy[(size_t) s] = 1;

            for (auto type : kWiredTypes)
            {
                for (int n = 0; n < mostInstances (type); ++n)
                {
                    if (instanceKey (type, n) == key)
                    {
                        inUse[type].push_back (n);
                        break;
                    }
                }
            }
        }
    }

    /** Gives each module, in list order, the first free slot that keeps it
        inside one row; false (and nothing changed) when one does not fit. */
    bool repack (std::vector<TaviroProcessor::Placement>& order) const
    {
        // Packs a copy, so when a module does not fit, order is returned unchanged.
        std::vector<char> taken ((size_t) caseSize, 0);
        auto packed = order;

        for (auto& placement : packed)
        {
            const auto width = TaviroProcessor::moduleWidth (placement.first);
            const auto slot = firstFreeSlot (taken, width);

            if (slot < 0)
                return false;

            std::fill (taken.begin() + slot, taken.begin() + slot + width, 1);
            placement.second = slot;
        }

        order = std::move (packed);
        return true;
    }

    // Returns the lowest slot that starts width free slots within one row. Example: for width 2,
    // slot 5 fails because 5 % 6 + 2 = 7 > 6, and slot 6 is the next one tried. Returns −1 when
    // none exists, which includes any width over six or over caseSize.
    int firstFreeSlot (const std::vector<char>& taken, int width) const
    {
        for (int s = 0; s <= caseSize - width; ++s)
        {
            if (s % kRowLength + width > kRowLength)
                continue;

            bool free = true;

            for (int k = s; k < s + width && free; ++k)
                free = taken[(size_t) k] == 0;

            if (free)
                return s;
        }

        return -1;
    }

    // Takes instance numbers in order 0, 1, 2…, because the next number is the count already in
    // use. Fails in Repatch, for a type switched off in settings, past the instance limit, or when
    // no row has room.
    bool tryPlace (const juce::String& type)
    {
        if (repatch)
            return false;

        if (((type == "midi" || type == "kbd") && ! midiOn) || (type == "rev" && ! reverbOn) || (type == "dly" && ! delayOn))
            return false;

        const auto n = countInUse (type);
        const auto key = instanceKey (type, n);

        if (key.isEmpty())
            return false;

        const auto width = TaviroProcessor::moduleWidth (key);
        const auto slot = firstFreeSlot (occupancy, width);

        if (slot < 0)
            return false;

        std::fill (occupancy.begin() + slot, occupancy.begin() + slot + width, 1);
        placements.emplace_back (key, slot);
        inUse[type].push_back (n);
        return true;
    }

    // A case of seven slots or fewer gets a basic voice first, so the recipe cannot crowd it out.
    // Then the required types go in, in order; a type listed twice, such as "osc", takes two
    // instances. Last, each optional type is tried with 80% chance, in shuffled order.
    void requestModules()
    {
        if (caseSize <= 7)
            for (auto type : { "osc", "lpg", "env", "out" })
                tryPlace (type);

        for (const auto& type : recipe->required)
            tryPlace (type);

        std::vector<juce::String> optional (recipe->optional.begin(), recipe->optional.end());
        shuffleFromEnd (optional, rng);

        for (const auto& type : optional)
            if (rng.nextFloat() < 0.8f)
                tryPlace (type);
    }

    // Density is uniform between the two ends. The label thresholds are 0.36 and 0.72. With the
    // defaults 0.12 and 1.0 and a draw of 0.5, density is 0.56, which is "moderately patched".
    void chooseDensity()
    {
        const auto lo = juce::jmin (densityLow, densityHigh);
        const auto hi = juce::jmax (densityLow, densityHigh);
        density = (float) (lo + (hi - lo) * rng.nextFloat());

        label = density < 0.36f ? "lightly patched" : density < 0.72f ? "moderately patched" : "densely patched";
    }

    // The target is the whole case unless randCaseVary is set. Example: caseSize 12, ends 0.55 and
    // 1.0 and a draw of 0.5 give 12 × 0.775 = 9.3, which rounds to a target of 9 occupied slots.
    void fillCase()
    {
        auto target = caseSize;

        if (caseVary)
        {
            const auto a = juce::jmin (caseMin, caseMax);
            const auto b = juce::jmax (caseMin, caseMax);
            const auto u = rng.nextFloat();
            target = juce::jlimit (1, caseSize, nearestInteger (caseSize * (a + (b - a) * u)));
        }

        for (int pass = 0; pass < kMaxFillPasses; ++pass)
        {
            if ((int) std::count (occupancy.begin(), occupancy.end(), 1) >= target)
                return;

            // Rebuilt every pass so the weights reflect instances placed so far. A type at its
            // maximum drops out.
            juce::StringArray candidates;

            for (const auto& row : kFillWeights)
            {
                const auto used = countInUse (row.type);

                if (used < row.maximum)
                    for (int k = 0; k < juce::jmax (1, row.weight - used); ++k)
                        candidates.add (row.type);
            }

            if (candidates.isEmpty())
                return;

            // Tries one weighted random candidate first. If it does not fit, every candidate is
            // tried in list order. If none fits, filling stops.
            if (tryPlace (candidates[rng.nextInt (candidates.size())]))
                continue;

            bool placed = false;

            for (const auto& type : candidates)
                if ((placed = tryPlace (type)))
                    break;

            if (! placed)
                return;
        }
    }

    //==========================================================================
    void setUpModules()
    {
        // Each placed module except midi and out gets one randomly chosen preset. Type-specific
        // settings follow.
        for (const auto& [key, slot] : placements)
        {
            const auto type = typeOf (key);

            if (type != "midi" && type != "out")
            {
                const auto& presets = zorv::modulePresetsFor (type);

                if (! presets.empty())
                    for (const auto& [suffix, value] : presets[(size_t) rng.nextInt ((int) presets.size())].values)
                        setKnob (key + suffix, value);
            }

            if (type == "seq")
            {
                // Each sequencer lane gets its own random scale, root, rate in 1–8, 4 to 16 active
                // steps and 16 stage values.
                for (auto lane : { "A", "B" })
                    setUpStages (key + lane, 1.0f, 7.0f, 13, 16);
            }
            else if (type == "rot")
            {
                // Orbit gets a rate in 0.8–6, 4 to 12 active steps and 12 stage values.
                setUpStages (key, 0.8f, 5.2f, 9, 12);
            }
            else if (type == "pen")
            {
                setKnob (key + ".run", 1.0f);
                // The rate falls in 1.5–8. Swing is 2–7 with 40% chance and 0 otherwise, and the
                // swing amount is drawn only when swung.
                setKnob (key + ".rate", 1.5f + 6.5f * rng.nextFloat());
                const auto swung = rng.nextFloat() < 0.4f;
                setKnob (key + ".swing", swung ? 2.0f + 5.0f * rng.nextFloat() : 0.0f);
            }
            else if (type == "osc" || type == "tws")
            {
                setKnob (key + ".transpose", (float) kTranspositions[(size_t) rng.nextInt ((int) kTranspositions.size())]);
            }
        }
    }

    /** A sequencer lane (or orbit) running on a random scale with random
        stages: rate from `rateBase` over `rateSpan`, 4 + nextInt(`extraSteps`)
        stages. */
    void setUpStages (const juce::String& stem, float rateBase, float rateSpan, int extraSteps, int stages)
    {
        // The setKnob calls run in a fixed order because each value is a draw, so reordering them
        // changes the result for a seed. Stage values fall in 0–6.
        setKnob (stem + ".run", 1.0f);
        setKnob (stem + ".quant", 1.0f);
        setKnob (stem + ".root", (float) rng.nextInt (12));
        setKnob (stem + ".scale", (float) rng.nextInt (16));
        setKnob (stem + ".rate", rateBase + rateSpan * rng.nextFloat());
        setKnob (stem + ".steps", (float) (4 + rng.nextInt (extraSteps)));

        for (int s = 1; s <= stages; ++s)
            setKnob (stem + ".s" + juce::String (s), 6.0f * rng.nextFloat());
    }

    void varyKnobs()
    {
        juce::StringArray keys;

        for (const auto& placement : placements)
            keys.add (placement.first);

        // Random uses randKnobVar and Repatch uses rpKnobVar. The fourth argument is true for
        // Random, and in Repatch true only when melodic exceeds 0.5.
        const auto amount = repatch ? readNumberSetting (state, "rpKnobVar", 0.25) : readNumberSetting (state, "randKnobVar", 0.3);
        processor.perturbKnobs (rng, keys, (float) amount, repatch ? melodic > 0.5f : true, locks);
    }

    // Drops switched-off types from inUse so nothing below wires them. It shuffles each type's
    // instance numbers so a different instance is wired first, and shuffles the gate, envelope and
    // filter channel orders. In Random these orders stay as declared.
    void prepareRepatch()
    {
        if (! midiOn)
        {
            inUse.erase ("midi");
            inUse.erase ("kbd");
        }

        if (! reverbOn)
            inUse.erase ("rev");

        if (! delayOn)
            inUse.erase ("dly");

        for (auto& entry : inUse)
            shuffleFromEnd (entry.second, rng);

        shuffleFromEnd (lpgOrder, rng);
        shuffleFromEnd (envOrder, rng);
        shuffleFromEnd (fltOrder, rng);
    }

    //==========================================================================
    void collectSources()
    {
        for (int n = 0; n < countInUse ("seq"); ++n)
        {
            const auto seq = instanceIndex ("seq", n);
            pitchSources.push_back ({ seq, FlightPath::cvA });
            pitchSources.push_back ({ seq, FlightPath::cvB });
            gateSources.push_back ({ seq, FlightPath::pulseA });
            gateSources.push_back ({ seq, FlightPath::pulseB });
        }

        for (int n = 0; n < countInUse ("rot"); ++n)
        {
            pitchSources.push_back ({ instanceIndex ("rot", n), Orbit::cv });
            gateSources.push_back ({ instanceIndex ("rot", n), Orbit::pulse });
        }

        for (int n = 0; n < countInUse ("pen"); ++n)
        {
            const auto pen = instanceIndex ("pen", n);

            for (auto port : { Pulsar::tick, Pulsar::tock, Pulsar::ratchet })
                gateSources.push_back ({ pen, port });

            if (repatch)
            {
                gateSources.push_back ({ pen, Pulsar::divA });
                gateSources.push_back ({ pen, Pulsar::divB });
            }
        }

        for (int n = 0; n < countInUse ("sou"); ++n)
        {
            const auto sou = instanceIndex ("sou", n);

            if (! repatch)
                pitchSources.push_back ({ sou, UncertaintyDrive::srv1 });

            for (auto port : { UncertaintyDrive::fluct1, UncertaintyDrive::fluct2, UncertaintyDrive::qrv })
                modulationSources.push_back ({ sou, port });
        }

        if (repatch)
        {
            shuffleFromEnd (pitchSources, rng);
            shuffleFromEnd (gateSources, rng);
            shuffleFromEnd (modulationSources, rng);
        }

        clocked = countInUse ("seq") + countInUse ("rot") + countInUse ("pen") + countInUse ("loop") > 0;
    }

    // Oscillators come first, then tws voices. With neither, the first noise source's pink output
    // becomes a voice with no pitch or timbre input. In Repatch the list is shuffled, and each
    // WaveformReactor voice switches to its sine output with 50% chance.
    void collectVoices()
    {
        for (int n = 0; n < countInUse ("osc"); ++n)
            voices.push_back ({ instanceIndex ("osc", n), WaveformReactor::finalOut, WaveformReactor::pitchIn, WaveformReactor::timbreIn });

        for (int n = 0; n < countInUse ("tws"); ++n)
            voices.push_back ({ instanceIndex ("tws", n), WarpCore::finalOut, WarpCore::pitchIn, WarpCore::twistIn });

        if (voices.empty() && countInUse ("sou") > 0)
            voices.push_back ({ instanceIndex ("sou", 0), UncertaintyDrive::pink, -1, -1 });

        if (repatch)
        {
            shuffleFromEnd (voices, rng);

            for (auto& voice : voices)
                if (processor.moduleTypeAt (voice.module) == moduleTypeOf<WaveformReactor>() && rng.nextBool())
                    voice.audio = WaveformReactor::sineOut;
        }

        const auto count = (int) voices.size();

        if (repatch && (allModules || allOsc))
            wiredVoices = count;
        else
            wiredVoices = juce::jmin (count, juce::jmax (1, nearestInteger ((0.25 + 0.75 * density) * count)));
    }

    //==========================================================================
    void wireVoices()
    {
        for (int v = 0; v < wiredVoices; ++v)
        {
            const auto& voice = voices[(size_t) v];
            PortRef current { voice.module, voice.audio };

            wirePitch (voice, v);
            wireTimbre (voice);

            const auto gated = wireGate (current, v);
            wireFilters (current, gated);

            if (v == 0 && countInUse ("spc") > 0)
            {
                const auto spc = instanceIndex ("spc", 0);
                tryCable (current, { spc, Spectra::audioIn });

                if (countInUse ("sou") > 0)
                    tryCable ({ instanceIndex ("sou", 0), UncertaintyDrive::pink }, { spc, Spectra::modIn });

                current = { spc, Spectra::allOut };
            }

            if (v == (int) voices.size() - 1 && countInUse ("shf") > 0)
            {
                const auto shf = instanceIndex ("shf", 0);
                tryCable (current, { shf, Doppler::audioIn });
                current = { shf, Doppler::upOut };
            }

            // Each voice's last output goes here for wireOutputStage and wireEffects.
            voiceEnds.push_back (current);
        }
    }

    // Random always follows a pitch source when there is one. Repatch follows one with probability
    // melodic. Pitch sources are dealt round-robin through pitchCables. Otherwise a random
    // modulation source is used, except for Repatch's first voice. MIDI, with probability 0.35 +
    // 0.5 × density, and the keyboard can add further cables to the same input.
    void wirePitch (const Voice& voice, int v)
    {
        if (voice.pitch >= 0)
        {
            const auto follow = repatch ? rng.nextFloat() < melodic : true;

            if (follow && ! pitchSources.empty())
                tryCable (pitchSources[(size_t) (pitchCables++ % (int) pitchSources.size())], { voice.module, voice.pitch });
            else if (! modulationSources.empty() && (v > 0 || ! repatch))
                tryCable (randomModulationSource(), { voice.module, voice.pitch });
        }

        if (countInUse ("midi") > 0 && rng.nextFloat() < 0.35f + 0.5f * density)
            tryCable ({ instanceIndex ("midi", 0), Translator::pitchOut }, { voice.module, voice.pitch });

        if (countInUse ("kbd") > 0)
            tryCable ({ instanceIndex ("kbd", 0), ContactPlate::pitchOut }, { voice.module, voice.pitch });
    }

    // Cables one modulation source with probability 0.15 + 0.8 × density. Random adds a second one
    // above density 0.8 when two or more sources exist.
    void wireTimbre (const Voice& voice)
    {
        if (voice.timbre < 0 || modulationSources.empty())
            return;

        if (rng.nextFloat() < 0.15f + 0.8f * density)
        {
            tryCable (randomModulationSource(), { voice.module, voice.timbre });

            if (! repatch && modulationSources.size() >= 2 && density > 0.8f)
                tryCable (randomModulationSource(), { voice.module, voice.timbre });
        }
    }

    /** Sends the voice through the next free gate channel, with an envelope
        on the channel's control input when one is free. False when every
        gate channel is taken (or there is no gate). */
    bool wireGate (PortRef& current, int v)
    {
        const auto gates = countInUse ("lpg");

        if (gates == 0 || gateChannels >= IrisGate::kChannels * gates)
            return false;

        const auto lpg = instanceIndex ("lpg", gateChannels % gates);
        const auto c = lpgOrder[(size_t) ((gateChannels / gates) % IrisGate::kChannels)];
        ++gateChannels;

        tryCable (current, { lpg, IrisGate::in1 + c });
        current = { lpg, IrisGate::out1 + c };
        // The channel's knob stem is the module key plus the 1-based channel number.
        const auto lpgChannel = processor.keyForIndex (lpg) + juce::String (c + 1);

        const auto envelopes = countInUse ("env");

        if (envelopes == 0 || envelopeChannels >= ThrusterArray::kChannels * envelopes)
        {
            // No envelope left for this channel: open it half-way so the
            // voice still sounds.
            setKnob (lpgChannel + ".mode", kCombo);
            setKnob (lpgChannel + ".level", 5.0f + 3.0f * rng.nextFloat());
            return true;
        }

        // Envelope channels are dealt across envelope instances in the same interleaved way as
        // gate channels, and counted separately.
        const auto env = instanceIndex ("env", envelopeChannels % envelopes);
        const auto e = envOrder[(size_t) ((envelopeChannels / envelopes) % ThrusterArray::kChannels)];
        const auto envChannel = processor.keyForIndex (env) + juce::String (e + 1);
        tryCable ({ env, ThrusterArray::env1 + e }, { lpg, IrisGate::cv1 + c });

        // In Repatch, voice 0's envelope channel starts cyclic and sets slowEnvelope. After that,
        // later voices without gate sources get held rather than slow settings.
        if (v == 0 && repatch)
        {
            setKnob (envChannel + ".mode", kCyclic);
            setKnob (envChannel + ".attack", 0.02f + 0.78f * rng.nextFloat());
            slowEnvelope = true;

            if (! gateSources.empty())
                struckEnvelope (envChannel);
            else
                heldEnvelope (envChannel);
        }
        else if (! gateSources.empty())
        {
            // Gate sources are dealt round-robin through gateCables, so voices share them once
            // they run out.
            tryCable (gateSources[(size_t) (gateCables++ % (int) gateSources.size())], { env, ThrusterArray::trig1 + e });
            struckEnvelope (envChannel);
        }
        else
        {
            // With no gate source, a MIDI pulse triggers the envelope when MIDI exists. Only the
            // first such voice in an unclocked rack gets the slow cycling settings.
            if (countInUse ("midi") > 0)
                tryCable ({ instanceIndex ("midi", 0), Translator::pulseOut }, { env, ThrusterArray::trig1 + e });

            if (! clocked && ! slowEnvelope)
                slowEnvelopeSettings (envChannel);
            else
                heldEnvelope (envChannel);
        }

        // With an envelope driving the gate, the gate mode is drawn from 0 to 2 and the level knob
        // is set to 0.
        setKnob (envChannel + ".decay", 0.08f + 2.12f * rng.nextFloat());
        setKnob (lpgChannel + ".mode", (float) rng.nextInt (3));
        setKnob (lpgChannel + ".level", 0.0f);
        ++envelopeChannels;
        return true;
    }

    // 75% of the time the envelope is transient with attack 0.001–0.25. Otherwise it is sustained
    // with attack 0.001–0.02.
    void struckEnvelope (const juce::String& channel)
    {
        const auto transient = rng.nextFloat() < 0.75f;
        setKnob (channel + ".mode", transient ? kTransient : kSustained);
        setKnob (channel + ".attack", transient ? 0.001f + 0.249f * rng.nextFloat() : 0.001f + 0.019f * rng.nextFloat());
    }

    // Without a MIDI module this falls back to slowEnvelopeSettings. With one, the envelope is
    // sustained with attack 0.001–0.4.
    void heldEnvelope (const juce::String& channel)
    {
        if (countInUse ("midi") == 0)
        {
            slowEnvelopeSettings (channel);
            return;
        }

        setKnob (channel + ".mode", kSustained);
        setKnob (channel + ".attack", 0.001f + 0.399f * rng.nextFloat());
    }

    // Cyclic mode with attack 0.2–2.5. It also sets slowEnvelope, which stops later unclocked
    // voices from repeating it.
    void slowEnvelopeSettings (const juce::String& channel)
    {
        setKnob (channel + ".mode", kCyclic);
        setKnob (channel + ".attack", 0.2f + 2.3f * rng.nextFloat());
        slowEnvelope = true;
    }

    // A voice that got no gate always tries one filter stage. An extra stage follows with
    // probability 0.1 + 0.75 × density, drawn only while filter channels remain, so that draw is
    // skipped once capacity is used up.
    void wireFilters (PortRef& current, bool gated)
    {
        if (! gated)
            addFilterStage (current);

        const auto filters = countInUse ("flt");

        if (filterStages < Prism::numFilters * filters && rng.nextFloat() < 0.1f + 0.75f * density)
        {
            const auto channel = addFilterStage (current);

            if (! modulationSources.empty() && rng.nextFloat() < 0.15f + 0.75f * density)
                tryCable (randomModulationSource(), { channel.first, Prism::cv1 + channel.second });
        }
    }

    /** Sends `current` through the next free filter channel; returns that
        channel (module, channel) or (−1, 0) when none is free. */
    PortRef addFilterStage (PortRef& current)
    {
        const auto filters = countInUse ("flt");

        if (filters == 0 || filterStages >= Prism::numFilters * filters)
            return { -1, 0 };

        const auto flt = instanceIndex ("flt", filterStages % filters);
        const auto c = fltOrder[(size_t) ((filterStages / filters) % Prism::numFilters)];
        ++filterStages;

        tryCable (current, { flt, Prism::in1 + c });
        current = { flt, Prism::out1 + c };
        return { flt, c };
    }

    //==========================================================================
    void addExtraModulation()
    {
        if (density <= 0.55f || modulationSources.empty())
            return;

        for (int i = nearestInteger ((density - 0.5) * 12.0); --i >= 0;)
        {
            const auto source = randomModulationSource();

            if (! voices.empty() && rng.nextBool())
            {
                const auto& voice = voices[(size_t) rng.nextInt ((int) voices.size())];

                if (voice.timbre >= 0)
                    tryCable (source, { voice.module, voice.timbre });
            }
            else if (countInUse ("flt") > 0)
            {
                const auto flt = instanceIndex ("flt", rng.nextInt (countInUse ("flt")));
                tryCable (source, { flt, Prism::cv1 + rng.nextInt (Prism::numFilters) });
            }
            else if (countInUse ("lpg") > 0)
            {
                const auto lpg = instanceIndex ("lpg", rng.nextInt (countInUse ("lpg")));
                tryCable (source, { lpg, IrisGate::cv1 + rng.nextInt (IrisGate::kChannels) });
            }
        }
    }

    // Random only. round(voices × randStack × 3) extra timbre cables go to random voices; 2 voices
    // at 0.2 gives 1.2, so 1. Voices without a timbre input are skipped, and the draw is still
    // used.
    void addStackedModulation()
    {
        const auto s = readNumberSetting (state, "randStack", 0.2);

        if (s <= 0.01 || modulationSources.empty() || voices.empty())
            return;

        for (int i = nearestInteger ((double) voices.size() * s * 3.0); --i >= 0;)
        {
            const auto& voice = voices[(size_t) rng.nextInt ((int) voices.size())];

            if (voice.timbre >= 0)
                tryCable (randomModulationSource(), { voice.module, voice.timbre });
        }
    }

    //==========================================================================
    void wireOutputStage()
    {
        const auto out = processor.indexForKey ("out");

        if (countInUse ("rtr") > 0)
        {
            const auto rtr = instanceIndex ("rtr", 0);
            mixTargets = { { rtr, VectorField::in1 }, { rtr, VectorField::in1 + 1 } };
            returnTargets = { { rtr, VectorField::in1 + 2 }, { rtr, VectorField::in1 + 3 } };

            // Front left, front right, rear left and rear right into the
            // output module's four inputs.
            for (int k = 0; k < Bridge::kInputs; ++k)
                tryCable ({ rtr, VectorField::frontL + k }, { out, Bridge::in1 + k });

            setKnob ("out.pan1", -0.7f);
            setKnob ("out.pan2", 0.7f);
            setKnob ("out.pan3", -0.35f);
            setKnob ("out.pan4", 0.35f);
            mixedOutput = true;
        }
        else if (countInUse ("mix") > 0)
        {
            const auto mix = instanceIndex ("mix", 0);
            mixTargets = { { mix, Conflux::in1 }, { mix, Conflux::in1 + 1 }, { mix, Conflux::in1 + 2 }, { mix, Conflux::in1 + 3 } };
            returnTargets = { { mix, Conflux::in1 + 4 }, { mix, Conflux::in1 + 5 } };
            tryCable ({ mix, Conflux::outL }, { out, Bridge::in1 });
            tryCable ({ mix, Conflux::outR }, { out, Bridge::in1 + 1 });
            setKnob ("out.pan1", -0.8f);
            setKnob ("out.pan2", 0.8f);

            const auto mixKey = processor.keyForIndex (mix);

            for (int k = 1; k <= Conflux::kChannels; ++k)
            {
                setKnob (mixKey + juce::String (k) + ".level", 6.0f);
                setKnob (mixKey + juce::String (k) + ".pan", -0.8f + 1.6f * rng.nextFloat());
            }

            mixedOutput = true;
        }
        else
        {
            mixTargets = { { out, Bridge::in1 }, { out, Bridge::in1 + 1 } };
            returnTargets = { { out, Bridge::in1 + 1 }, { out, Bridge::in1 + 2 }, { out, Bridge::in1 + 3 } };
            setKnob ("out.pan1", -0.25f);
            setKnob ("out.pan2", 0.25f);
        }

        if (repatch)
            shuffleFromEnd (mixTargets, rng);

        for (size_t i = 0; i < voiceEnds.size(); ++i)
            tryCable (voiceEnds[i], mixTargets[i % mixTargets.size()]);
    }

    // No effects at density 0.18 or below. A delay and reverb with at most two returns form one
    // chain: voice 0 into the delay, then the reverb, then the returns. Otherwise each effect
    // takes the first two voice ends and sends to its own returns.
    void wireEffects()
    {
        // A rack with fewer voices than an effect has inputs leaves those
        // inputs free (see voiceEnd); the effect outputs are still cabled.
        if (density <= 0.18f)
            return;

        // The first usable return. With a plain out, index 0 is input 2, which is also a mix
        // target, so returns start at index 1.
        const auto r0 = mixedOutput ? 0 : 1;
        const auto r1 = r0 + 1;
        const auto returns = (int) returnTargets.size();
        const auto hasDelay = countInUse ("dly") > 0;
        const auto hasReverb = countInUse ("rev") > 0;
        const auto dly = hasDelay ? instanceIndex ("dly", 0) : -1;
        const auto rev = hasReverb ? instanceIndex ("rev", 0) : -1;

        if (hasDelay && hasReverb && returns <= 2)
        {
            tryCable (voiceEnd (0), { dly, TimeRift::inA });
            tryCable ({ dly, TimeRift::outA }, { rev, VoidChamber::inL });
            tryCable ({ dly, TimeRift::outB }, { rev, VoidChamber::inR });
            tryCable ({ rev, VoidChamber::outL }, returnTargets[0]);
            tryCable ({ rev, VoidChamber::outR }, returnTargets[returns > 1 ? 1 : 0]);
            return;
        }

        auto reverbReturn = r0;

        if (hasDelay)
        {
            feedFirstTwoVoices ({ dly, TimeRift::inA }, { dly, TimeRift::inB });

            if (r0 < returns)
            {
                tryCable ({ dly, TimeRift::outA }, returnTargets[(size_t) r0]);
                reverbReturn = r1;
            }
        }

        if (hasReverb)
        {
            feedFirstTwoVoices ({ rev, VoidChamber::inL }, { rev, VoidChamber::inR });

            // Example with a plain out: 3 returns, and a delay takes index 1, so reverb left goes
            // to index 2. Right goes to min(3, 2) = 2 as well.
            if (reverbReturn < returns)
            {
                tryCable ({ rev, VoidChamber::outL }, returnTargets[(size_t) reverbReturn]);
                tryCable ({ rev, VoidChamber::outR }, returnTargets[(size_t) juce::jmin (reverbReturn + 1, returns - 1)]);
            }
        }
    }

    /** Voice end 0 into an effect's first input, voice end 1 into its second. */
    void feedFirstTwoVoices (PortRef first, PortRef second)
    {
        tryCable (voiceEnd (0), first);
        tryCable (voiceEnd (1), second);
    }

    /** Voice end i, or a port of no module when there are fewer voices:
        tryCable skips a cable from it like any cable with a missing end. */
    PortRef voiceEnd (size_t i) const
    {
        return i < voiceEnds.size() ? voiceEnds[i] : PortRef { -1, 0 };
    }

    // Hands rng and the settings to Routing, which keeps drawing from the same sequence. Its
    // return value is the extra chain count used by setOutputLevel.
    int routeRemaining()
    {
        repatch::Routing routing (processor, rng, placements, density, stack, melodic, allModules,
                                  midiOn, reverbOn, delayOn, locks);
        return routing.expand();
    }

    // Master level is 7 / √chains, clamped to 2.5–7, with zero chains treated as one. 1 chain
    // gives 7, 4 give 3.5, and 9 give 2.33, which is raised to 2.5.
    void setOutputLevel (int chains)
    {
        setKnob ("out.master", (float) juce::jlimit (2.5, 7.0, 7.0 / std::sqrt ((double) juce::jmax (1, chains))));
    }

    // Sets run on for instance numbers 0–11 of sequencer lanes and orbit, and 0–23 of pen, whether
    // placed or not. setKnob skips any id with no parameter.
    void setRunFlags()
    {
        for (int n = 0; n < 12; ++n)
            for (auto lane : { "A", "B" })
                setKnob (instanceKey ("seq", n) + lane + ".run", 1.0f);

        for (int n = 0; n < 24; ++n)
            setKnob (instanceKey ("pen", n) + ".run", 1.0f);

        for (int n = 0; n < 12; ++n)
            setKnob (instanceKey ("rot", n) + ".run", 1.0f);
    }

    // A name is always drawn, so the draw count is the same in both modes. Repatch keeps a
    // non-empty existing name and records the density and final cable count.
    juce::String nameThePatch()
    {
        auto name = TaviroProcessor::generatePatchName (rng);

        if (repatch)
        {
            const auto current = state.getProperty (kPatchName).toString();

            if (current.isNotEmpty())
                name = current;

            state.setProperty (kPatchName, name, nullptr);
            state.setProperty (kPatchIdea, "repatched  -  " + label, nullptr);
            state.setProperty ("rpLastDensity", density, nullptr);
            state.setProperty ("rpLastCableCount", (int) graph.copyCables().size(), nullptr);
        }
        else
        {
            state.setProperty (kPatchName, name, nullptr);
            state.setProperty (kPatchIdea, recipe->name + "  -  " + label, nullptr);
        }

        return name;
    }

    //==========================================================================
    void setKnob (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);

        if (parameter == nullptr)
            return;

        if (repatch && locks.isHeld (id) && dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
            return;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Any cable the graph rejects is dropped, including one with a −1 module. In Repatch each
    // non-audio input takes at most 1, 2 or 3 cables from this roll. The limit is 1 when stack is
    // 0, 2 up to 0.7, and 3 above. Audio inputs, and all inputs in Random, have no such cap.
    void tryCable (PortRef source, PortRef destination)
    {
        const Cable cable { source.first, source.second, destination.first, destination.second };

        // The graph knows which ports exist and which kinds may be joined.
        if (! graph.isValid (cable))
            return;

        const auto destinationAudio = graph.getModule (destination.first)->inputs[(size_t) destination.second].kind
                                      == taviro::Port::audio;

        if (repatch && ! destinationAudio)
        {
            const auto limit = stack > 0.7f ? 3 : stack > 0.0f ? 2 : 1;

            if (cablesInto[destination] >= limit)
                return;
        }

        if (graph.addCable (cable))
            ++cablesInto[destination];
    }

    // Callers must check that modulationSources is non-empty first.
    PortRef randomModulationSource()
    {
        return modulationSources[(size_t) rng.nextInt ((int) modulationSources.size())];
    }

    int countInUse (const juce::String& type) const
    {
        const auto it = inUse.find (type);
        return it == inUse.end() ? 0 : (int) it->second.size();
    }

    /** Module index of the n-th in-use instance of a type, or −1. */
    int instanceIndex (const juce::String& type, int n) const
    {
        const auto it = inUse.find (type);

        if (it == inUse.end() || ! juce::isPositiveAndBelow (n, (int) it->second.size()))
            return -1;

        return processor.indexForKey (instanceKey (type, it->second[(size_t) n]));
    }

    TaviroProcessor& processor;
    PatchGraph& graph;
    juce::ValueTree state;
    juce::Random rng;
    const bool repatch;
    KnobLocks locks;

    const Recipe* recipe = nullptr;
    bool allOsc = false, allModules = false, midiOn = true, reverbOn = true, delayOn = true, caseVary = false;
    double densityLow = 0.0, densityHigh = 1.0, caseMin = 0.55, caseMax = 1.0;
    float melodic = 0.7f, density = 0.0f, stack = 0.45f;
    juce::String label;

    int caseSize = 1;
    std::vector<char> occupancy;
    std::vector<TaviroProcessor::Placement> placements;
    // Per type, the instance numbers in use, in the order they are wired.
    std::map<juce::String, std::vector<int>> inUse;

    std::vector<PortRef> pitchSources, gateSources, modulationSources;
    std::vector<Voice> voices;
    int wiredVoices = 0;
    // Channel orders used for gate, envelope and filter stages. prepareRepatch shuffles them, and
    // Random keeps the declared order.
    std::array<int, 4> lpgOrder { 0, 1, 2, 3 }, envOrder { 0, 1, 2, 3 };
    std::array<int, 3> fltOrder { 0, 1, 2 };
    std::vector<PortRef> voiceEnds, mixTargets, returnTargets;
    bool clocked = false, slowEnvelope = false, mixedOutput = false;

    // Counters that drive the round-robin dealing of pitch and gate sources, gate, envelope and
    // filter channels.
    int pitchCables = 0, gateCables = 0, gateChannels = 0, envelopeChannels = 0, filterStages = 0;
    // How many cables this roll added into each destination port, used by tryCable's Repatch
    // limit.
    std::map<PortRef, int> cablesInto;
};
} // namespace

//==============================================================================
juce::String TaviroProcessor::randomizePatch (int seed, bool repatch)
{
    // Each call runs a fresh PatchRoll, so nothing carries over between rolls except through the
    // processor and its state.
    return PatchRoll (*this, seed, repatch).run();
}
