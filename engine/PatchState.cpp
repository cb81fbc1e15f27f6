// The patch state: the processor's "PARAMS" tree with its "CABLES", "LOOPS"
// and "CABINET" children, and its XML and binary forms.

#include "engine/TaviroProcessor.h"

#include "engine/PatchFile.h"
#include "engine/StateSettings.h"
#include "generation/Animator.h"

#include "modules/MemoryCore.h"

#include <cmath>
#include <set>
#include <tuple>

using namespace taviro;

namespace
{
const juce::Identifier kCables ("CABLES"), kCable ("CABLE"), kLoops ("LOOPS");
const juce::Identifier kSourceKey ("sk"), kSourcePort ("sp"), kDestKey ("dk"), kDestPort ("dp");
const juce::Identifier kPreset ("preset"), kParam ("PARAM"), kId ("id"), kValue ("value");
const juce::Identifier kLoop ("LOOP"), kLoopKey ("key"), kEvents ("ev");
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> TaviroProcessor::createPatchXml()
{
    writeCablesToState();
    writeLoopsToState();
    parameters.state.setProperty (kPreset, currentProgram, nullptr);
    return parameters.copyState().createXml();
}

void TaviroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createPatchXml())
        copyXmlToBinary (*xml, destData);
}

void TaviroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The binary state is copyXmlToBinary's: a marker, the length of the
    // text, the text. The text is read by the patch file reader, so state
    // handed in from anywhere meets the same limits as a file; and only a
    // patch may replace the state: a foreign element would turn the state
    // tree into another type, and the next session save would write a file
    // the loader refuses.
    constexpr juce::uint32 binaryXmlMarker = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMarker)
        return;

    const auto length = juce::jmin ((juce::uint32) sizeInBytes - 8, juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (auto xml = parsePatchText (juce::addBytesToPointer (data, 8), length, parameters.state.getType()))
        loadStateFromXml (*xml);
}

void TaviroProcessor::loadStateFromXml (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);

    if (! tree.isValid())
        return;

    // Parameter values from a file must be numbers in range: anything else
    // falls back to the parameter's default, so nothing non-finite ever
    // reaches a module.
    for (auto child : tree)
    {
        if (! child.hasType (kParam))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (kId).toString());

        if (parameter == nullptr || ! child.hasProperty (kValue))
            continue;

        const auto& range = parameter->getNormalisableRange();
        double value = 0.0;

        if (readFinite (child.getProperty (kValue), value))
            value = juce::jlimit ((double) range.start, (double) range.end, value);
        else
            value = range.convertFrom0to1 (parameter->getDefaultValue());

        child.setProperty (kValue, value, nullptr);
    }

    parameters.replaceState (tree);

    // A patch without animation running has no animator; one with it keeps
    // the animator, which re-anchors on the loaded values below.
    if (! readFlagSetting (parameters.state, "animOn", false))
        animator.reset();

    const auto lastProgram = juce::jmax (0, getNumPrograms() - 1);
    double preset = currentProgram;

    if (readFinite (parameters.state.getProperty (kPreset, currentProgram), preset))
        currentProgram = (int) juce::jlimit (0.0, (double) lastProgram, preset);

    rebuildCablesFromState();
    ensureCabinetDefaults();
    refreshPlacedHints();
    readLoopsFromState();
    reanchorAnimation();
    notifyCabinetChanged();
}

//==============================================================================
void TaviroProcessor::writeCablesToState()
{
    auto cablesNode = parameters.state.getOrCreateChildWithName (kCables, nullptr);
    cablesNode.removeAllChildren (nullptr);

    for (const auto& c : graph.copyCables())
    {
        const auto sourceKey = keyForIndex (c.sourceModule);
        const auto destKey = keyForIndex (c.destModule);

        if (sourceKey.isEmpty() || destKey.isEmpty())
            continue;

        juce::ValueTree cable (kCable);
        cable.setProperty (kSourceKey, sourceKey, nullptr);
        cable.setProperty (kSourcePort, c.sourcePort, nullptr);
        cable.setProperty (kDestKey, destKey, nullptr);
        cable.setProperty (kDestPort, c.destPort, nullptr);
        cablesNode.appendChild (cable, nullptr);
    }
}

void TaviroProcessor::rebuildCablesFromState()
{
    const auto cablesNode = parameters.state.getChildWithName (kCables);

    if (! cablesNode.isValid())
    {
        installDefaultPatch();
        notifyPatchChanged();
        return;
    }

    // The same list one addCable per entry would give (invalid entries and
    // duplicates dropped, order kept), committed once: a file with
    // thousands of entries loads without re-sorting the graph each time.
    std::vector<Cable> cables;
    std::set<std::tuple<int, int, int, int>> seen;

    for (const auto& child : cablesNode)
    {
        if (! child.hasProperty (kSourceKey))
            continue;

        const auto source = indexForKey (child.getProperty (kSourceKey).toString());
        const auto dest = indexForKey (child.getProperty (kDestKey).toString());

        if (source < 0 || dest < 0)
            continue;

        const Cable cable { source, (int) child.getProperty (kSourcePort, 0), dest, (int) child.getProperty (kDestPort, 0) };

        if (graph.isValid (cable) && seen.emplace (cable.sourceModule, cable.sourcePort, cable.destModule, cable.destPort).second)
            cables.push_back (cable);
    }

    const auto hadEntries = cablesNode.getNumChildren() > 0;

    {
        const juce::ScopedLock edit (graph.getEditLock());
        graph.commit (std::move (cables));
    }

    if (graph.copyCables().empty() && hadEntries)
        installDefaultPatch();

    notifyPatchChanged();
}

//==============================================================================
void TaviroProcessor::writeLoopsToState()
{
    auto loops = parameters.state.getOrCreateChildWithName (kLoops, nullptr);
    loops.removeAllChildren (nullptr);

    for (const auto& [key, recorder] : loopRecorders)
    {
        const auto events = recorder->encode();

        if (events.isEmpty())
            continue;

        juce::ValueTree loop (kLoop);
        loop.setProperty (kLoopKey, key, nullptr);
        loop.setProperty (kEvents, events, nullptr);
        loops.appendChild (loop, nullptr);
    }
}

void TaviroProcessor::readLoopsFromState()
{
    clearLoops();

    for (const auto& loop : parameters.state.getChildWithName (kLoops))
    {
        const auto key = loop.getProperty (kLoopKey).toString();

        for (const auto& [recorderKey, recorder] : loopRecorders)
            if (recorderKey == key)
                recorder->decode (loop.getProperty (kEvents).toString());
    }
}

void TaviroProcessor::clearLoops()
{
    for (const auto& recorder : loopRecorders)
        recorder.second->clearRecording();
}
