// The default patch every new processor starts from: a MIDI-played voice
// through an envelope-opened low-pass gate, dry and through a reverb.

#include "engine/TaviroProcessor.h"

namespace
{
struct KeyedCable
{
    const char* sourceKey;
    int sourcePort;
    const char* destKey;
    int destPort;
};

const KeyedCable kDefaultPatchCables[] = {
    { "midi", 0, "osc1", 0 },  // pitch → pitch
    { "midi", 1, "envA", 0 },  // pulse → trig1
    { "envA", 0, "lpgA", 4 },  // env1 → cv1
    { "osc1", 0, "lpgA", 0 },  // final → in1
    { "lpgA", 0, "out", 0 },   // out1 → in1
    { "lpgA", 0, "revA", 0 },  // out1 → inL
    { "revA", 0, "out", 2 },   // outL → in3
    { "revA", 1, "out", 3 },   // outR → in4
};
} // namespace

void TaviroProcessor::installDefaultPatch()
{
    {
        const juce::ScopedLock edit (graph.getEditLock());
        graph.commit ({});
    }

    // Cables naming modules the pool does not hold are skipped.
    for (const auto& c : kDefaultPatchCables)
    {
        const auto source = indexForKey (c.sourceKey);
        const auto dest = indexForKey (c.destKey);

        if (source >= 0 && dest >= 0)
            graph.addCable ({ source, c.sourcePort, dest, c.destPort });
    }

    writeCablesToState();
}
