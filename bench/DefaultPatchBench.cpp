// The whole default patch, as the audio device would run it: a held note
// through oscillator, envelope, low-pass gate and reverb into the bridge.

#include "engine/TaviroProcessor.h"
#include "BenchSupport.h"

static void DefaultPatchHeldNote (benchmark::State& state)
{
    constexpr int kBlock = 256;
    TaviroProcessor processor;
    processor.prepareToPlay (48000.0, kBlock);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
        processor.processBlock (buffer, midi);

    taviro::bench::reportRealTime (state, kBlock);
}
BENCHMARK (DefaultPatchHeldNote);
