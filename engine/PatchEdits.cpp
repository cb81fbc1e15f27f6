// Patch edits: every user action as one undoable history step, and the cable
// operations that write themselves back into the state tree.

#include "engine/TaviroProcessor.h"

#include "generation/Morpher.h"
#include "modules/FlightComputer.h"

using namespace taviro;

// Snapshots the whole state before and after the action and hands both snapshots to history.
// However many changes the action makes, it becomes a single undo step.
void TaviroProcessor::performPatchChange (const std::function<void()>& action)
{
    juce::MemoryBlock before;
    getStateInformation (before);
    history.beginChange (before);

    // The morph is stopped both before and after the action, so no morph is active when the after
    // snapshot is taken.
    stopPatchMorph();

    if (action)
        action();

    stopPatchMorph();

    juce::MemoryBlock after;
    getStateInformation (after);
    history.endChange (after);
}

bool TaviroProcessor::stepPatchHistory (int step)
{
    if (! history.canMove (step))
        return false;

    juce::MemoryBlock current;
    getStateInformation (current);
    // The current state goes in together with the step. An empty result means there is nothing to
    // restore, and the state is then left untouched.
    const auto data = history.move (step, current);

    if (data.isEmpty())
        return false;

    // The morph is stopped around the restore, the same way as around an edit in
    // performPatchChange.
    stopPatchMorph();
    setStateInformation (data.getData(), (int) data.getSize());
    stopPatchMorph();
    return true;
}

void TaviroProcessor::stopPatchMorph()
{
    if (morpher == nullptr)
        return;

    morpher->from.clear();
    morpher->to.clear();
    morpher->active = false;

    // A slot change the sequencer has already counted starts no morph.
    if (patchSequencerA != nullptr)
        morpher->lastChange = patchSequencerA->changeCounter.load();
}

void TaviroProcessor::addCableAndPersist (const Cable& cable)
{
    // Each cable edit is written to the state and announced only when the graph accepts it; a
    // rejected edit changes nothing else.
    if (! graph.addCable (cable))
        return;

    writeCablesToState();
    notifyPatchChanged();
}

bool TaviroProcessor::moveCableAndPersist (const Cable& from, const Cable& to)
{
    if (! graph.replaceCable (from, to))
        return false;

    writeCablesToState();
    notifyPatchChanged();
    return true;
}

void TaviroProcessor::removeCableAndPersist (const Cable& cable)
{
    if (! graph.removeCable (cable))
        return;

    writeCablesToState();
    notifyPatchChanged();
}

void TaviroProcessor::removeLastCableAtAndPersist (int module, int port, bool into)
{
    // into selects the last cable ending at this port, otherwise the last one leaving it. The
    // state is written and listeners are told either way.
    if (into)
        graph.removeLastCableInto (module, port);
    else
        graph.removeLastCableFrom (module, port);

    writeCablesToState();
    notifyPatchChanged();
}
