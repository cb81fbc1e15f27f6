/*
 * Builds the engine's fixed module pool and the lookup tables between instance keys, graph
 * indices, module types and parameter owners, then runs the graph once per audio block. The pool
 * must be created before the key map, because every later lookup, moduleAs included, resolves
 * through keyIndex. On the audio thread, processBlock turns raw MIDI into translator notes and
 * program changes for the first patch sequencer. It stores the host tempo into every delay's and
 * loop recorder's atomic, renders the graph and copies the bridge's two channels into the device
 * buffer. Change notifications reach the editor callbacks directly on the message thread and
 * otherwise through the async updater.
 */
#include "engine/TaviroProcessor.h"

#include "engine/InstanceKeys.h"
#include "engine/ModuleTypes.h"
#include "generation/Animator.h"
#include "generation/Morpher.h"
#include "mobile/MobileEditor.h"
#include "modules/Bridge.h"
#include "modules/FlightComputer.h"
#include "modules/MemoryCore.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"

using namespace taviro;


//==============================================================================
TaviroProcessor::TaviroProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createLayout())
{
    // buildKeyMap sizes its tables from graph.getNumModules(), so the pool has to be complete
    // first.
    createModulePool();
    buildKeyMap();

    // moduleAs yields null both for an unknown key and for a module of another class; the jassert
    // below checks all three in debug builds.
    translator = moduleAs<Translator> ("midi");
    bridge = moduleAs<Bridge> ("out");
    patchSequencerA = moduleAs<FlightComputer> ("prgA");

    // Every module that follows the host tempo: the delays and loop recorders.
    for (int i = 0; i < graph.getNumModules(); ++i)
    {
        if (auto* delay = dynamic_cast<TimeRift*> (graph.getModule (i)))
            hostTempoTargets.push_back (&delay->hostTempo);

        if (auto* looper = dynamic_cast<MemoryCore*> (graph.getModule (i)))
        {
            hostTempoTargets.push_back (&looper->hostTempo);
            // Loop recorders are kept with their keys in graph index order.
            loopRecorders.push_back ({ keyForIndex (i), looper });
        }
    }
    jassert (translator != nullptr && bridge != nullptr && patchSequencerA != nullptr);

    // The translator and the bridge run regardless of cabling, as do the patch sequencers set
    // always on in buildKeyMap.
    graph.setAlwaysOn (indexForKey ("midi"));
    graph.setAlwaysOn (indexForKey ("out"));

    installDefaultPatch();
    ensureCabinetDefaults();
    refreshPlacedHints();
}

TaviroProcessor::~TaviroProcessor()
{
    // Drops any pending async notification, so handleAsyncUpdate cannot reach the callbacks of a
    // processor being destroyed.
    cancelPendingUpdate();

    // No tick may reach a processor that is going away.
    if (animator != nullptr)
        animator->stopTimer();

    if (morpher != nullptr)
        morpher->stopTimer();
}

void TaviroProcessor::createModulePool()
{
    for (const auto& type : moduleTypes())
    {
        for (int i = 0; i < type.instances; ++i)
        {
            const auto key = type.key (i);
            // Each type adds type.instances modules, and each key is paired with the index the
            // graph assigned, in creation order.
            const auto index = graph.addModule (type.create (parameters, key));
            poolInstances.emplace_back (key, index);
        }
    }
}

void TaviroProcessor::buildKeyMap()
{
    // Every graph index gets a slot, empty by default, so a module without a pool entry maps back
    // to an empty key.
    keys.clear();

    for (int i = 0; i < graph.getNumModules(); ++i)
        keys.add ({});

    keyIndex.clear();

    for (const auto& [key, index] : poolInstances)
    {
        // Pool entries whose index lies outside the graph are skipped; a duplicated key keeps its
        // last index in keyIndex.
        if (! juce::isPositiveAndBelow (index, keys.size()))
            continue;

        keys.set (index, key);
        keyIndex[key] = index;
    }

    // typeAt mirrors keys one to one, so moduleTypeAt answers by index without a lookup per call.
    typeAt.assign ((size_t) keys.size(), nullptr);

    for (int i = 0; i < keys.size(); ++i)
        typeAt[(size_t) i] = moduleTypeFor (keys[i]);

    // Owners are computed only once keyIndex is complete, since findOwnerKey searches it.
    buildParameterOwners();

    // The patch sequencers run whether or not they are placed or cabled.
    if (const auto* sequencers = moduleTypeOf<FlightComputer>())
        for (int i = 0; i < sequencers->instances; ++i)
            graph.setAlwaysOn (indexForKey (sequencers->key (i)));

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

const ModuleType* TaviroProcessor::moduleTypeAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int) typeAt.size()) ? typeAt[(size_t) index] : nullptr;
}

void TaviroProcessor::buildParameterOwners()
{
    parameterOwners.clear();

    // The longest key caps the prefix search in findOwnerKey, so candidates longer than any key
    // are never tried.
    for (const auto& key : keys)
        longestKeyLength = juce::jmax (longestKeyLength, key.length());

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterOwners[ranged->getParameterID()] = findOwnerKey (ranged->getParameterID());
}

juce::String TaviroProcessor::findOwnerKey (const juce::String& parameterId) const
{
    // Instance keys are short: try the longest proper prefix that could be
    // one first, and shorten it until the key map knows it.
    for (auto length = juce::jmin (parameterId.length() - 1, longestKeyLength); length > 0; --length)
    {
        // The first candidate has min(ID length − 1, longestKeyLength) characters. With keys
        // "osc1" and "osc12", the ID "osc12.timbre" stops at "osc12" before "osc1" is ever tried.
        const auto candidate = parameterId.substring (0, length);

        if (keyIndex.count (candidate) > 0)
            return candidate;
    }

    return {};
}

juce::String TaviroProcessor::ownerKeyForParam (const juce::String& parameterId) const
{
    const auto it = parameterOwners.find (parameterId);
    return it != parameterOwners.end() ? it->second : findOwnerKey (parameterId);
}

//==============================================================================
void TaviroProcessor::notifyPatchChanged()
{
    // Checks that a message manager exists before asking it, so this never creates one; without
    // one, or off its thread, the call is deferred.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (onPatchChanged)
            onPatchChanged();
    }
    else
    {
        // Deferred calls coalesce, and handleAsyncUpdate runs both callbacks, so a patch change
        // also fires onCabinetChanged and the other way round.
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
    // A host opens the editor in a window of its own: resizable within the
    // application window's limits. The patch is the host's (the default, a
    // program it chose, a state it restored): the editor shows it and never
    // replaces it with the first start's welcome rack, which would lose it
    // without a step to undo.
    mobile::MobileEditor::markOpened (*this);
    auto* editor = new mobile::MobileEditor (*this, juce::File());
    editor->setResizeLimits (mobile::MobileEditor::kMinWidth, mobile::MobileEditor::kMinHeight,
                             mobile::MobileEditor::kMaxWidth, mobile::MobileEditor::kMaxHeight);
    // Resizable, but without a corner resizer of its own.
    editor->setResizable (true, false);
    return editor;
}

bool TaviroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto main = layouts.getMainOutputChannelSet();
    // Mono is accepted too; processBlock then writes the mean of the bridge's two channels.
    return main == juce::AudioChannelSet::stereo() || main == juce::AudioChannelSet::mono();
}

//==============================================================================
void TaviroProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    // The block size is kept because processBlock never renders more samples than were prepared.
    preparedSampleRate = newSampleRate;
    preparedBlockSize = newBlockSize;
    graph.prepareModules (newSampleRate, newBlockSize);
}

void TaviroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    // Times the block for the load meter; the last flag switches measuring off during offline
    // rendering.
    const CpuLoadMeter::ScopedBlock timing (cpuLoad, buffer.getNumSamples(), preparedSampleRate, ! isNonRealtime());

    // Raw bytes are read directly: building a MidiMessage for a long system
    // exclusive event would allocate on the audio thread.
    for (const auto metadata : midi)
    {
        // Messages shorter than two bytes carry no data byte; every branch below reads data[1].
        if (metadata.numBytes < 2)
            continue;

        const auto status = metadata.data[0] & 0xf0;

        // A note-on with velocity 0 falls through to the note-off branch. Velocity scales to 0–1,
        // so 64 gives about 0.504.
        if (status == 0x90 && metadata.numBytes >= 3 && metadata.data[2] > 0)
            translator->noteOn (metadata.data[1], (float) metadata.data[2] / 127.0f);
        else if (status == 0x80 || (status == 0x90 && metadata.numBytes >= 3))
            translator->noteOff (metadata.data[1]);
        else if (status == 0xc0 && patchSequencerA != nullptr)
            patchSequencerA->selectProgram (metadata.data[1]);
        // Every other message is ignored.
    }

    midi.clear();

    // Tempo stays 0 when the host offers no play head, position or tempo, and that 0 is what the
    // targets receive.
    double tempo = 0.0;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                tempo = *bpm;

    for (auto* target : hostTempoTargets)
        target->store (tempo);

    // A host block larger than the prepared one is rendered only up to the prepared size. For
    // example, with 512 prepared and 1024 requested, 512 samples are rendered and 512 stay silent.
    const auto n = juce::jmin (preparedBlockSize, buffer.getNumSamples());
    graph.process (n);

    // Clearing after the graph ran leaves extra channels and any samples past k silent.
    buffer.clear();

    // A zero-sample block stays silent without taking the audio lock.
    if (n < 1)
        return;

    // The bridge's buffers are re-prepared by a patch change (clearSystem)
    // under the audio lock, so they are read under it too.
    const juce::SpinLock::ScopedLockType audio (graph.getAudioLock());
    const auto& left = bridge->getLeft();
    const auto& right = bridge->getRight();
    // k never exceeds either bridge buffer, so both copies stay in range.
    const auto k = juce::jmin (n, (int) left.size(), (int) right.size());

    if (buffer.getNumChannels() >= 2)
    {
        buffer.copyFrom (0, 0, left.data(), k);
        buffer.copyFrom (1, 0, right.data(), k);
    }
    else if (buffer.getNumChannels() == 1)
    {
        auto* out = buffer.getWritePointer (0);

        // Mono output averages left and right, so 0.8 and 0.2 give 0.5.
        for (int i = 0; i < k; ++i)
            out[i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
    }
}

//==============================================================================
//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in entry point; the host takes the returned processor.
    return new TaviroProcessor();
}
