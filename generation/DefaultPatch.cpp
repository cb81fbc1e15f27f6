// The default patch every new processor starts from: a MIDI-played voice
// through an envelope-opened low-pass gate, dry and through a reverb.

#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"
#include "modules/Bridge.h"
#include "modules/IrisGate.h"
#include "modules/ThrusterArray.h"
#include "modules/Translator.h"
#include "modules/VoidChamber.h"
#include "modules/WaveformReactor.h"

namespace
{
using namespace taviro;

const std::vector<presets::LayoutCable> kDefaultPatchCables {
    { "midi", Translator::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "midi", Translator::pulseOut, "envA", ThrusterArray::trig1 },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};
} // namespace

void TaviroProcessor::installDefaultPatch()
{
    installKeyedCables (kDefaultPatchCables);
}

void TaviroProcessor::installKeyedCables (const std::vector<presets::LayoutCable>& cables)
{
    {
        const juce::ScopedLock edit (graph.getEditLock());
        graph.commit ({});
    }

    // A cable naming a module the pool does not hold is skipped; one whose
    // ports do not exist is refused by the graph.
    for (const auto& c : cables)
    {
        const auto source = indexForKey (c.sourceKey);
        const auto dest = indexForKey (c.destKey);

        if (source >= 0 && dest >= 0)
            graph.addCable ({ source, c.sourcePort, dest, c.destPort });
    }

    writeCablesToState();
}
