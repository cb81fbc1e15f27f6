#pragma once

#include "engine/CpuLoadMeter.h"
#include "engine/PatchGraph.h"
#include "engine/PatchHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <unordered_map>

namespace presets
{
struct LayoutCable;
}

namespace taviro
{
class Translator;
class Bridge;
class FlightComputer;
class MemoryCore;
struct KnobLocks;
struct ModuleType;
}

/** The engine: owns the parameter tree, the patch graph with its fixed pool
    of module instances, and the map between instance keys and module
    indices. Once per block it feeds MIDI to the translator, runs the graph
    and copies the bridge's stereo signal to the device buffer. */
class TaviroProcessor : public juce::AudioProcessor,
                        private juce::AsyncUpdater
{
public:
    TaviroProcessor();
    ~TaviroProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    //==========================================================================
    const juce::String getName() const override { return "ZORV 700-K"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void prepareToPlay (double newSampleRate, int newBlockSize) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==========================================================================
    /** Module index of an instance key, or −1. */
    int indexForKey (const juce::String& key) const;

    /** Instance key of a module index, or an empty string. */
    juce::String keyForIndex (int index) const;

    /** The instance key that owns a parameter identifier: the longest key that
        is a proper prefix of it, or an empty string. Every parameter's owner
        is found once, at construction. */
    juce::String ownerKeyForParam (const juce::String& parameterId) const;

    /** The module type of a module index, or null outside the pool. */
    const taviro::ModuleType* moduleTypeAt (int index) const;

    /** The module of an instance key when it is a T, else null (also for a
        key outside the pool). Panels and the rack find modules this way. */
    template <class T>
    T* moduleAs (const juce::String& key) const
    {
        return dynamic_cast<T*> (graph.getModule (indexForKey (key)));
    }

    //==========================================================================
    // Patch state: the "PARAMS" tree with "CABLES", "LOOPS" and "CABINET".

    /** Brings cables, loops and "preset" into the tree and returns it as XML. */
    std::unique_ptr<juce::XmlElement> createPatchXml();

    /** Replaces the whole patch with the one described. Callers reading files
        accept only elements whose tag is "PARAMS". */
    void loadStateFromXml (const juce::XmlElement& xml);

    void writeCablesToState();
    void rebuildCablesFromState();
    void writeLoopsToState();
    void readLoopsFromState();

    /** Empties every loop recorder, each under its own lock. */
    void clearLoops();

    /** Replaces all cables with the default patch's cables. */
    void installDefaultPatch();

    /** Resets every parameter, applies factory patch `index` and installs
        its layout's cables and cabinet list; out-of-range numbers do nothing. */
    void applyPreset (int index);

    /** Replaces all cables with the cable set of a factory layout (the
        melodic set for numbers outside 0–6). */
    void installPresetCables (int layout);

    /** Writes a factory layout's module list into the cabinet; numbers
        outside 0–6 leave it as it is. */
    void setCabinetForLayout (int layout);

    //==========================================================================
    // Cabinet: the case size and the placement list, kept in "CABINET".
    using Placement = std::pair<juce::String, int>;  ///< instance key and slot

    static constexpr int kDefaultCaseSize = 24;
    static constexpr int kMaxCaseSize = 240;  ///< bound for sizes read from files
    static const char* const kDefaultCabinetModules;

    void ensureCabinetDefaults();
    int getCaseSize();
    void setCaseSize (int size);
    static int moduleWidth (const juce::String& key);
    std::vector<Placement> getPlacements();

    /** The placements the stored list resolves to in a case of `size`
        spaces (getPlacements is this for the current size). */
    std::vector<Placement> placementsForSize (int size);
    juce::StringArray getPlacedModules();
    void writePlacements (const std::vector<Placement>& placements);
    void placeModuleAt (const juce::String& key, int slot);
    void removeFromCase (const juce::String& key);
    void clearSystem();
    void refreshPlacedHints();

    //==========================================================================
    // Generated patches

    /** Random (repatch false): empties the rack and builds a new one from a
        recipe, with random module settings, varied knobs and a fixed wiring
        plan. Repatch (true): keeps the modules (possibly rearranged) and
        wires them anew, adding the routing generator's cables. The result
        depends only on the seed, the settings in the state tree and, for
        Repatch, the patch itself. Returns the patch name. */
    juce::String randomizePatch (int seed, bool repatch);

    //==========================================================================
    // Knob variation

    /** Nudges every continuous knob of the listed modules (a parameter
        belongs to a key when its ID starts with it) by up to ±amount of its
        travel, clamped to a window per knob kind. Musical variation puts
        sequencer stages on one of 15 evenly spaced positions instead. Held
        knobs are skipped; nothing happens when amount ≤ 0. */
    void perturbKnobs (juce::Random& rng, const juce::StringArray& moduleKeys, float amount, bool musical,
                       const taviro::KnobLocks& locks);

    /** Reknob: keeps rack and cables and moves the rack's knobs by the
        "rkAmount", "rkMelodic" and "rkUseAnimLocks" settings. Sets
        "patchIdea" to "reknobbed" and returns "patchName". */
    juce::String reknobPatch (int seed);

    //==========================================================================
    // Patch edits and history.

    /** Runs `action` as one undoable step. */
    void performPatchChange (const std::function<void()>& action);

    /** −1 goes back, +1 forward; true when a state was restored. */
    bool stepPatchHistory (int step);

    /** Stops a patch morph in progress. */
    void stopPatchMorph();

    void addCableAndPersist (const taviro::Cable& cable);
    bool moveCableAndPersist (const taviro::Cable& from, const taviro::Cable& to);
    void removeCableAndPersist (const taviro::Cable& cable);
    void removeLastCableAtAndPersist (int module, int port, bool into);

    taviro::PatchHistory& getHistory() noexcept { return history; }

    //==========================================================================
    // Patch library

    /** A new two-word patch name, an adjective and a noun; takes exactly two
        draws from `rng`. */
    static juce::String generatePatchName (juce::Random& rng);

    /** Saves the current patch into root/"My Patches" under a new name and
        gives the live patch that name ("patchName"). Never replaces an
        existing file, records no history step and notifies nobody. Returns
        the new file, or an empty File when nothing was saved. */
    juce::File quickSavePatch (juce::Random& rng, const juce::File& root);

    //==========================================================================
    // Morph and knob animation: the morpher carries out prgA's slot changes,
    // the animator swings the selected knobs (both message-thread timers).
    class Morpher;
    class Animator;

    Morpher* getMorpher() const noexcept { return morpher.get(); }
    Animator* getAnimator() const noexcept { return animator.get(); }

    /** True while an animator exists and animates (not gliding back). */
    bool isAnimating() const;

    /** The patch reference of patch-sequencer slot n (0–7), the state
        property "prgSlot" + n: "f:" + program number, "l:" + file path, or
        empty when none was chosen yet (also for n outside 0–7). */
    juce::String slotRef (int n) const;
    void setSlotRef (int n, const juce::String& ref);

    /** Switches knob animation on (a fresh animator) or off (the knobs glide
        back to their centres); writes "animOn". */
    void setAnimating (bool on);

    /** Recomputes the animated knobs, when animating. */
    void rebuildAnimation();

    /** The knob selection changed: recomputes the animated knobs keeping the
        motion of the ones that stay, when animating. */
    void syncAnimationSelection();

    /** After a new patch: forgets the animated knobs and, when animating,
        centres new ones on the new values. */
    void reanchorAnimation();

    /** "animSpeed" changed: every animated knob takes its new speed. */
    void applyAnimSpeed();

    //==========================================================================
    /** Calls onPatchChanged now on the message thread, else asynchronously. */
    void notifyPatchChanged();

    /** Calls onCabinetChanged now on the message thread, else asynchronously. */
    void notifyCabinetChanged();

    taviro::PatchGraph& getGraph() noexcept { return graph; }
    taviro::Translator* getTranslator() const noexcept { return translator; }
    taviro::Bridge* getBridge() const noexcept { return bridge; }
    taviro::FlightComputer* getPatchSequencerA() const noexcept { return patchSequencerA; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    /** The share of each block's time budget processBlock takes, measured
        unless the processor renders offline (setNonRealtime). */
    taviro::CpuLoadMeter& getCpuLoad() noexcept { return cpuLoad; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }

    //==========================================================================
    std::function<void()> onPatchChanged;
    juce::AudioProcessorValueTreeState parameters;

private:
    void handleAsyncUpdate() override;
    void createModulePool();
    void buildKeyMap();
    void buildParameterOwners();

    /** Replaces all cables with a list given by instance keys and writes
        them into the state tree. */
    void installKeyedCables (const std::vector<presets::LayoutCable>& cables);
    juce::String findOwnerKey (const juce::String& parameterId) const;

    taviro::PatchGraph graph;
    std::unique_ptr<Morpher> morpher;    // destroyed before the graph and the parameter tree
    std::unique_ptr<Animator> animator;
    taviro::Translator* translator = nullptr;
    taviro::Bridge* bridge = nullptr;
    taviro::FlightComputer* patchSequencerA = nullptr;
    std::vector<std::atomic<double>*> hostTempoTargets;
    std::vector<std::pair<juce::String, taviro::MemoryCore*>> loopRecorders;  // key order "loopA" … "loopL"

public:
    std::function<void()> onCabinetChanged;

private:
    juce::StringArray keys;
    std::unordered_map<juce::String, int> keyIndex;
    std::vector<const taviro::ModuleType*> typeAt;  // by module index
    std::unordered_map<juce::String, juce::String> parameterOwners;  // parameter ID → instance key
    int longestKeyLength = 0;
    std::vector<std::pair<juce::String, int>> poolInstances;  // key and graph index, creation order
    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;
    int currentProgram = 0;
    taviro::PatchHistory history;
    taviro::CpuLoadMeter cpuLoad;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaviroProcessor)
};
