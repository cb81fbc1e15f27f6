#include "engine/TaviroProcessor.h"

#include "engine/InstanceKeys.h"
#include "mobile/MobileEditor.h"
#include "modules/Bridge.h"
#include "modules/IrisGate.h"
#include "modules/ThrusterArray.h"
#include "modules/Translator.h"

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
    { "env", 24, KeyStyle::lettered, &makeModule<ThrusterArray> },
    { "lpg", 24, KeyStyle::lettered, &makeModule<IrisGate> },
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
    jassert (translator != nullptr && bridge != nullptr);

    graph.setAlwaysOn (indexForKey ("midi"));
    graph.setAlwaysOn (indexForKey ("out"));
}

TaviroProcessor::~TaviroProcessor()
{
    cancelPendingUpdate();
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

// The factory patch table is not part of the engine core; until it is, the
// processor offers the single program hosts require.
int TaviroProcessor::getNumPrograms() { return 1; }

void TaviroProcessor::setCurrentProgram (int index)
{
    if (index != currentProgram && juce::isPositiveAndBelow (index, getNumPrograms()))
        currentProgram = index;
}

const juce::String TaviroProcessor::getProgramName (int) { return {}; }

bool TaviroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::stereo() || main == juce::AudioChannelSet::mono();
}

//==============================================================================
void TaviroProcessor::prepareToPlay (double sampleRate, int blockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = blockSize;
    graph.prepareModules (sampleRate, blockSize);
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
        // Every other message is ignored. Program changes (0xc0) are for the
        // patch sequencer "prgA", which is not in the pool yet.
    }

    midi.clear();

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
void TaviroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TaviroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TaviroProcessor();
}
