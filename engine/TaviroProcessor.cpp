#include "engine/TaviroProcessor.h"

#include "engine/InstanceKeys.h"
#include "generation/Animator.h"
#include "generation/Morpher.h"
#include "mobile/MobileEditor.h"
#include "modules/Bridge.h"
#include "modules/Bulkhead.h"
#include "modules/Conflux.h"
#include "modules/ContactPlate.h"
#include "modules/Doppler.h"
#include "modules/FlightComputer.h"
#include "modules/FlightPath.h"
#include "modules/IrisGate.h"
#include "modules/MemoryCore.h"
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

using namespace taviro;

namespace
{
using ModuleFactory = std::unique_ptr<Module> (*) (juce::AudioProcessorValueTreeState&, const juce::String& key);

/** Factory for a module type constructed with the parameters and its key. */
template <typename ModuleType>
std::unique_ptr<Module> makeModule (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
{
    return std::make_unique<ModuleType> (parameters, key);
}

struct PoolFamily
{
    const char* prefix;
    int instances;
    KeyStyle style;
    ModuleFactory create;
};

// The module pool in creation order. The creation order is the module index
// and so the tie-break order of processing: new types take their place in
// this table, never at its end.
const PoolFamily kPoolFamilies[] = {
    { "midi", 1, KeyStyle::single, [] (auto&, auto&) -> std::unique_ptr<Module> { return std::make_unique<Translator>(); } },
    { "osc",  24, KeyStyle::numbered,  &makeModule<WaveformReactor> },
    { "env",  24, KeyStyle::lettered,  &makeModule<ThrusterArray> },
    { "lpg",  24, KeyStyle::lettered,  &makeModule<IrisGate> },
    { "dly",  24, KeyStyle::lettered,  &makeModule<TimeRift> },
    { "rev",  24, KeyStyle::lettered,  &makeModule<VoidChamber> },
    { "sou",  24, KeyStyle::lettered,  &makeModule<UncertaintyDrive> },
    { "seq",  12, KeyStyle::bareFirst, &makeModule<FlightPath> },
    { "kbd",  12, KeyStyle::bareFirst, &makeModule<ContactPlate> },
    { "mix",  24, KeyStyle::lettered,  &makeModule<Conflux> },
    { "rtr",  12, KeyStyle::lettered,  &makeModule<VectorField> },
    { "loop", 12, KeyStyle::lettered,  &makeModule<MemoryCore> },
    { "tws",  24, KeyStyle::lettered,  &makeModule<WarpCore> },
    { "shf",  24, KeyStyle::lettered,  &makeModule<Doppler> },
    { "flt",  24, KeyStyle::lettered,  &makeModule<Prism> },
    { "pen",  24, KeyStyle::lettered,  &makeModule<Pulsar> },
    { "mm",   24, KeyStyle::lettered,  &makeModule<Bulkhead> },
    { "prg",  24, KeyStyle::lettered,  &makeModule<FlightComputer> },
    { "rot",  12, KeyStyle::lettered,  &makeModule<Orbit> },
    { "spc",  12, KeyStyle::lettered,  &makeModule<Spectra> },
    { "out",  1, KeyStyle::single, [] (auto& p, auto&) -> std::unique_ptr<Module> { return std::make_unique<Bridge> (p); } },
};
} // namespace

//==============================================================================
TaviroProcessor::TaviroProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createLayout())
{
    createModulePool();
    buildKeyMap();

    translator = dynamic_cast<Translator*> (graph.getModule (indexForKey ("midi")));
    bridge = dynamic_cast<Bridge*> (graph.getModule (indexForKey ("out")));
    patchSequencerA = dynamic_cast<FlightComputer*> (graph.getModule (indexForKey ("prgA")));

    // Every module that follows the host tempo: the delays and loop recorders.
    for (int i = 0; i < graph.getNumModules(); ++i)
    {
        if (auto* delay = dynamic_cast<TimeRift*> (graph.getModule (i)))
            hostTempoTargets.push_back (&delay->hostTempo);

        if (auto* looper = dynamic_cast<MemoryCore*> (graph.getModule (i)))
        {
            hostTempoTargets.push_back (&looper->hostTempo);
            loopRecorders.push_back ({ keyForIndex (i), looper });
        }
    }
    jassert (translator != nullptr && bridge != nullptr && patchSequencerA != nullptr);

    graph.setAlwaysOn (indexForKey ("midi"));
    graph.setAlwaysOn (indexForKey ("out"));

    installDefaultPatch();
    ensureCabinetDefaults();
    refreshPlacedHints();
}

TaviroProcessor::~TaviroProcessor()
{
    cancelPendingUpdate();

    // No tick may reach a processor that is going away.
    if (animator != nullptr)
        animator->stopTimer();

    if (morpher != nullptr)
        morpher->stopTimer();
}

void TaviroProcessor::createModulePool()
{
    for (const auto& family : kPoolFamilies)
    {
        for (int i = 0; i < family.instances; ++i)
        {
            const auto key = instanceKey (family.prefix, family.style, i);
            const auto index = graph.addModule (family.create (parameters, key));
            poolInstances.emplace_back (key, index);
        }
    }
}

void TaviroProcessor::buildKeyMap()
{
    keys.clear();

    for (int i = 0; i < graph.getNumModules(); ++i)
        keys.add ({});

    keyIndex.clear();

    for (const auto& [key, index] : poolInstances)
    {
        if (! juce::isPositiveAndBelow (index, keys.size()))
            continue;

        keys.set (index, key);
        keyIndex[key] = index;
    }

    // The patch sequencers run whether or not they are placed or cabled.
    for (int i = 0; i < 24; ++i)
        graph.setAlwaysOn (indexForKey (instanceKey ("prg", KeyStyle::lettered, i)));

    // The morpher watches the first patch sequencer from now on.
    auto freshMorpher = std::make_unique<Morpher> (*this);
    freshMorpher->startTimerHz (Morpher::kRateHz);
    morpher = std::move (freshMorpher);
}

//==============================================================================
int TaviroProcessor::indexForKey (const juce::String& key) const
{
    const auto it = keyIndex.find (key);
    return it == keyIndex.end() ? -1 : it->second;
}

juce::String TaviroProcessor::keyForIndex (int index) const
{
    return juce::isPositiveAndBelow (index, keys.size()) ? keys[index] : juce::String();
}

juce::String TaviroProcessor::ownerKeyForParam (const juce::String& parameterId) const
{
    return longestOwnerKey (keys, parameterId);
}

//==============================================================================
void TaviroProcessor::notifyPatchChanged()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (onPatchChanged)
            onPatchChanged();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void TaviroProcessor::notifyCabinetChanged()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (onCabinetChanged)
            onCabinetChanged();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void TaviroProcessor::handleAsyncUpdate()
{
    if (onPatchChanged)
        onPatchChanged();

    if (onCabinetChanged)
        onCabinetChanged();
}

//==============================================================================
juce::AudioProcessorEditor* TaviroProcessor::createEditor()
{
    return new mobile::MobileEditor (*this, juce::File());
}

bool TaviroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::stereo() || main == juce::AudioChannelSet::mono();
}

//==============================================================================
void TaviroProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    preparedSampleRate = newSampleRate;
    preparedBlockSize = newBlockSize;
    graph.prepareModules (newSampleRate, newBlockSize);
}

void TaviroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    // Raw bytes are read directly: building a MidiMessage for a long system
    // exclusive event would allocate on the audio thread.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 2)
            continue;

        const auto status = metadata.data[0] & 0xf0;

        if (status == 0x90 && metadata.numBytes >= 3 && metadata.data[2] > 0)
            translator->noteOn (metadata.data[1], (float) metadata.data[2] / 127.0f);
        else if (status == 0x80 || (status == 0x90 && metadata.numBytes >= 3))
            translator->noteOff (metadata.data[1]);
        else if (status == 0xc0 && patchSequencerA != nullptr)
            patchSequencerA->selectProgram (metadata.data[1]);
        // Every other message is ignored.
    }

    midi.clear();

    double tempo = 0.0;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                tempo = *bpm;

    for (auto* target : hostTempoTargets)
        target->store (tempo);

    const auto n = juce::jmin (preparedBlockSize, buffer.getNumSamples());
    graph.process (n);

    buffer.clear();

    if (n < 1)
        return;

    const auto& left = bridge->getLeft();
    const auto& right = bridge->getRight();
    const auto k = juce::jmin (n, (int) left.size(), (int) right.size());

    if (buffer.getNumChannels() >= 2)
    {
        buffer.copyFrom (0, 0, left.data(), k);
        buffer.copyFrom (1, 0, right.data(), k);
    }
    else if (buffer.getNumChannels() == 1)
    {
        auto* out = buffer.getWritePointer (0);

        for (int i = 0; i < k; ++i)
            out[i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
    }
}

//==============================================================================
//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TaviroProcessor();
}
