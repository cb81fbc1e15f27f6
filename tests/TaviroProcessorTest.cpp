/*
 * Tests TaviroProcessor: the instance-key helpers, the module pool's layout and key map, MIDI
 * handling through the translator, output-bus behaviour, notifications, program changes, host
 * tempo, and the default patch. The ProcessorTest fixture gives each test a fresh processor plus
 * helpers. render builds a cleared buffer and a MIDI buffer and runs processBlock on them, and
 * pitch and pulse read the translator's output buffers afterwards. Tests that expect sound call
 * prepareToPlay first, since render never prepares the processor.
 */
#include "engine/InstanceKeys.h"
#include "engine/TaviroProcessor.h"
#include "modules/Bridge.h"
#include "modules/FlightComputer.h"
#include "modules/MemoryCore.h"
#include "modules/TimeRift.h"
#include "modules/IrisGate.h"
#include "modules/ThrusterArray.h"
#include "modules/Translator.h"
#include "modules/VoidChamber.h"
#include "modules/WaveformReactor.h"
#include "TestModule.h"

#include <gtest/gtest.h>

#include <thread>

using namespace taviro;

namespace
{
// Places the messages at sample positions 0, 1, 2 and so on, which keeps their order and puts them
// all at the start of the block.
juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    int position = 0;

    for (const auto& m : messages)
        buffer.addEvent (m, position++);

    return buffer;
}

class ProcessorTest : public ::testing::Test
{
protected:
    // Resizes and clears the buffer on every call, so any value read afterwards was written by
    // processBlock.
    void render (std::initializer_list<juce::MidiMessage> messages = {}, int numSamples = 256, int channels = 2)
    {
        out.setSize (channels, numSamples);
        out.clear();
        auto midi = midiOf (messages);
        processor.processBlock (out, midi);
    }

    // Reads sample 0 of the translator's pitch output. The tests show 0 for note 60 and 0.4 for
    // note 64, four semitones above it.
    float pitch() const { return processor.getTranslator()->outputs[Translator::pitchOut].buffer[0]; }
    float pulse (int i) const { return processor.getTranslator()->outputs[Translator::pulseOut].buffer[(size_t) i]; }

    /** Adds an audio source with a constant output and cables it into the bridge's first input. */
    test::TestModule& addAudioSource (float value)
    {
        // A constant source with no inputs and one audio output. Its raw pointer is taken before
        // the graph takes ownership, so the test can still inspect its call records.
        auto source = std::make_unique<test::TestModule> ("source", std::vector<Port::Kind> {},
                                                          std::vector<Port::Kind> { Port::audio }, value);
        auto* raw = source.get();
        const auto index = processor.getGraph().addModule (std::move (source));
        // Cables the source's output 0 to input 0 of the module keyed "out".
        EXPECT_TRUE (processor.getGraph().addCable ({ index, 0, processor.indexForKey ("out"), 0 }));
        return *raw;
    }

    // Converts the plain value into the parameter's 0..1 range before setting it. An unknown id
    // fails the test and returns from this helper only.
    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    TaviroProcessor processor;
    juce::AudioBuffer<float> out;
};
} // namespace

// single uses the bare prefix. numbered counts from 1, lettered counts from A, and bareFirst is
// bare for instance 0 and then numbers from 2, so instance 11 gives kbd12.
TEST (InstanceKeys, FamiliesNameTheirInstances)
{
    const struct { const char* prefix; KeyStyle style; int instance; const char* key; } cases[] = {
        { "midi", KeyStyle::single, 0, "midi" },
        { "osc", KeyStyle::numbered, 0, "osc1" },
        { "osc", KeyStyle::numbered, 23, "osc24" },
        { "env", KeyStyle::lettered, 0, "envA" },
        { "env", KeyStyle::lettered, 23, "envX" },
        { "rot", KeyStyle::lettered, 11, "rotL" },
        { "seq", KeyStyle::bareFirst, 0, "seq" },
        { "seq", KeyStyle::bareFirst, 1, "seq2" },
        { "kbd", KeyStyle::bareFirst, 11, "kbd12" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (instanceKey (c.prefix, c.style, c.instance), c.key) << c.key;
}

// The owner is the longest key that is a proper prefix of the id. For example, "osc12.coarse" has
// both osc1 and osc12 as prefixes, and osc12 wins.
TEST (InstanceKeys, OwnerIsTheLongestProperPrefix)
{
    const juce::StringArray keys { "osc1", "osc10", "osc12", "seq", "seq2", "seq12", "kbd", "kbd2", "envA", "mixB", "out" };

    const struct { const char* id; const char* owner; } cases[] = {
        { "osc1.coarse", "osc1" },   { "osc10.coarse", "osc10" }, { "osc12.coarse", "osc12" },
        { "seq2.rate", "seq2" },     { "seqA.rate", "seq" },      { "seq12B.s1", "seq12" },
        { "kbd.glide", "kbd" },      { "kbd2.glide", "kbd2" },    { "envA1.attack", "envA" },
        { "mixB6.pan", "mixB" },     { "out.pan4", "out" },
        { "osc1", "" },              // a key must be strictly shorter than the identifier
        { "lpgA1.mode", "" },        // no key is a prefix
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (longestOwnerKey (keys, c.id), c.owner) << c.id;
}

// Every index survives a round trip through keyForIndex and indexForKey. midi takes the first slot
// and out the last, and out-of-range or unknown lookups give "" or -1.
TEST_F (ProcessorTest, KeyMapCoversThePool)
{
    const auto count = processor.getGraph().getNumModules();

    for (int i = 0; i < count; ++i)
        EXPECT_EQ (processor.indexForKey (processor.keyForIndex (i)), i);

    EXPECT_EQ (processor.indexForKey ("midi"), 0);
    EXPECT_EQ (processor.indexForKey ("out"), count - 1);
    EXPECT_EQ (processor.indexForKey ("seq1"), -1);
    EXPECT_EQ (processor.indexForKey (""), -1);
    EXPECT_EQ (processor.keyForIndex (-1), "");
    EXPECT_EQ (processor.keyForIndex (count), "");
    EXPECT_EQ (processor.ownerKeyForParam ("out.master"), "out");
    // A key equal to the whole identifier owns nothing, so "out" gives "".
    EXPECT_EQ (processor.ownerKeyForParam ("out"), "");

    EXPECT_TRUE (processor.getGraph().isAlwaysOn (processor.indexForKey ("midi")));
    EXPECT_TRUE (processor.getGraph().isAlwaysOn (processor.indexForKey ("out")));
}

// Checks the processor's fixed properties: it takes no input channels and two output channels, and
// accepts mono and stereo outputs but rejects 5.1.
TEST_F (ProcessorTest, FixedProperties)
{
    EXPECT_EQ (processor.getName(), "ZORV 700-K");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMS");

    auto layout = processor.getBusesLayout();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}

// Later notes take over the pitch, and releasing one falls back to a note still held.
TEST_F (ProcessorTest, NotesFollowLastNotePriority)
{
    processor.prepareToPlay (48000.0, 256);

    render ({ juce::MidiMessage::noteOn (1, 60, 1.0f) });
    EXPECT_FLOAT_EQ (pitch(), 0.0f);
    // The gate is high at 10 by the last sample of the block that started the note.
    EXPECT_EQ (pulse (255), 10.0f);

    render ({ juce::MidiMessage::noteOn (1, 64, 0.5f) });
    EXPECT_FLOAT_EQ (pitch(), 0.4f);
    EXPECT_EQ (pulse (0), 0.0f);  // retrigger gap
    EXPECT_EQ (pulse (32), 10.0f);

    // Releasing the newest note returns to the held C without reopening the gate gap, unlike a new
    // note-on.
    render ({ juce::MidiMessage::noteOff (1, 64) });
    EXPECT_FLOAT_EQ (pitch(), 0.0f);  // back to the still-held C
    EXPECT_EQ (pulse (0), 10.0f);     // no new gap

    // This note-on is on channel 3, yet it still releases the C played on channel 1.
    render ({ juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0) });  // velocity 0 releases
    EXPECT_EQ (pulse (0), 0.0f);
    EXPECT_EQ (processor.getTranslator()->gateIndicator.load(), 0.0f);
}

// Controller, pitch-wheel, aftertouch and all-notes-off messages must leave both the gate and its
// indicator at zero.
TEST_F (ProcessorTest, OtherMidiMessagesAreIgnored)
{
    processor.prepareToPlay (48000.0, 64);

    render ({ juce::MidiMessage::controllerEvent (1, 7, 100),
              juce::MidiMessage::pitchWheel (1, 9000),
              juce::MidiMessage::aftertouchChange (1, 60, 90),
              juce::MidiMessage::allNotesOff (1) },
            64);

    EXPECT_EQ (pulse (0), 0.0f);
    EXPECT_EQ (processor.getTranslator()->gateIndicator.load(), 0.0f);
}

// The buffer is pre-filled with 0.3 so the test can tell whether processBlock wrote silence or
// left the buffer alone.
TEST_F (ProcessorTest, SilentAndIdleBeforePrepare)
{
    auto& source = addAudioSource (5.0f);

    out.setSize (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (out.getWritePointer (ch), 0.3f, 256);

    juce::MidiBuffer midi;
    processor.processBlock (out, midi);

    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    // The recorded count must be 0 rather than the initial -1, so no call the source receives asks
    // it for a sample.
    EXPECT_EQ (source.lastNumSamples, 0);  // no module runs any sample
}

// Samples past the prepared 256 must be zero while the prepared part still carries the source's
// signal.
TEST_F (ProcessorTest, LargerBlocksThanPreparedAreSilentBeyondThePreparedSize)
{
    addAudioSource (5.0f);
    processor.prepareToPlay (48000.0, 256);

    render ({}, 512);

    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.1f);
    EXPECT_GT (out.getMagnitude (1, 0, 256), 0.1f);
    EXPECT_EQ (out.getMagnitude (0, 256, 256), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 256, 256), 0.0f);
}

TEST_F (ProcessorTest, StereoCopiesTheBridgeAndMonoHalvesItsSum)
{
    addAudioSource (5.0f);
    setParameter ("out.pan1", -1.0f);  // channel 1 hard left: left and right differ
    processor.prepareToPlay (48000.0, 128);

    render ({}, 128, 2);
    const auto left = out.getSample (0, 10);
    const auto right = out.getSample (1, 10);
    // The expected left sample is tanh of the source's 5 scaled by these factors: drive 0.686, and
    // 0.686 × 0.2 × 5 × 0.7 = 0.4802, giving tanh ≈ 0.4466.
    const auto drive = 0.7f * 0.7f * 1.4f;
    EXPECT_NEAR (left, std::tanh (drive * 0.2f * 5.0f * 0.7f), 1.0e-5f);
    EXPECT_NEAR (right, 0.0f, 1.0e-6f);
    // The stereo output is the bridge's own left buffer copied exactly.
    EXPECT_EQ (left, processor.getBridge()->getLeft()[10]);

    render ({}, 128, 1);
    // A single-channel bus gets the average of the bridge's left and right.
    EXPECT_NEAR (out.getSample (0, 10), (left + right) * 0.5f, 1.0e-6f);

    render ({}, 128, 3);
    // A third output channel beyond stereo is left silent.
    EXPECT_EQ (out.getMagnitude (2, 0, 128), 0.0f);
}

// Calls made on the message thread run their callback at once. A call from another thread is
// queued and only runs when the dispatch loop turns.
TEST_F (ProcessorTest, NotificationsAreSynchronousOnlyOnTheMessageThread)
{
    int patchCalls = 0, cabinetCalls = 0;
    processor.onPatchChanged = [&] { ++patchCalls; };
    processor.onCabinetChanged = [&] { ++cabinetCalls; };

    processor.notifyPatchChanged();
    EXPECT_EQ (patchCalls, 1);
    processor.notifyCabinetChanged();
    EXPECT_EQ (cabinetCalls, 1);

    std::thread other ([&] { processor.notifyPatchChanged(); });
    other.join();
    EXPECT_EQ (patchCalls, 1);  // deferred

    // Running the dispatch loop for 200 ms delivers the queued update, which fires both callbacks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (patchCalls, 2);
    EXPECT_EQ (cabinetCalls, 2);  // the async update reports both
}

// Each program change must land on the listed slot for that slots setting and raise changeCounter
// by exactly one.
TEST_F (ProcessorTest, ProgramChangesSelectASlotOfTheFirstPatchSequencer)
{
    auto* sequencer = processor.getPatchSequencerA();
    ASSERT_NE (sequencer, nullptr);
    processor.prepareToPlay (48000.0, 64);

    // All 24 patch sequencers, prgA to prgX, are marked always-on.
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE (processor.getGraph().isAlwaysOn (processor.indexForKey (instanceKey ("prg", KeyStyle::lettered, i))));

    const struct { float slots; int program; int slot; } cases[] = { { 4.0f, 5, 3 }, { 4.0f, 1, 1 }, { 9.7f, 20, 7 }, { 2.0f, 0, 0 } };

    for (const auto& c : cases)
    {
        setParameter ("prgA.slots", c.slots);
        const auto changes = sequencer->changeCounter.load();
        render ({ juce::MidiMessage::programChange (1, c.program) }, 64);
        EXPECT_EQ (sequencer->publishedSlot.load(), c.slot) << c.program;
        EXPECT_EQ (sequencer->changeCounter.load(), changes + 1) << c.program;
    }
}

TEST_F (ProcessorTest, HostTempoReachesEveryDelayAndLoopRecorder)
{
    struct FixedTempo : juce::AudioPlayHead
    {
        // Reports a tempo only when bpm is positive; otherwise it returns a position without one.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm > 0.0)
                info.setBpm (bpm);
            return info;
        }

        double bpm = 90.0;
    };

    FixedTempo head;
    processor.prepareToPlay (48000.0, 64);
    auto delayTempo = [&] (const char* key)
    {
        return dynamic_cast<TimeRift*> (processor.getGraph().getModule (processor.indexForKey (key)))->hostTempo.load();
    };

    processor.setPlayHead (&head);
    render ({}, 64);
    // dlyA and dlyX are the first and last delays, and loopL is the last loop recorder. All of
    // them receive the host tempo.
    EXPECT_EQ (delayTempo ("dlyA"), 90.0);
    EXPECT_EQ (delayTempo ("dlyX"), 90.0);
    EXPECT_EQ (dynamic_cast<MemoryCore*> (processor.getGraph().getModule (processor.indexForKey ("loopL")))->hostTempo.load(), 90.0);

    head.bpm = 0.0;  // a position without a tempo
    render ({}, 64);
    EXPECT_EQ (delayTempo ("dlyA"), 0.0);

    head.bpm = 133.0;
    render ({}, 64);
    processor.setPlayHead (nullptr);
    render ({}, 64);
    // With the play head removed after a 133 BPM block, the tempo reads 0 rather than keeping the
    // last value.
    EXPECT_EQ (delayTempo ("dlyM"), 0.0);
}

TEST_F (ProcessorTest, ThePoolHoldsEveryInstanceInCreationOrder)
{
    // 386 modules in all: indices 0 to 385, running from midi to out.
    EXPECT_EQ (processor.getGraph().getNumModules(), 386);

    // Each entry is the index of a family's first instance. For example, the oscillators fill 1 to
    // 24, so the envelopes start at 25.
    const struct { const char* key; int index; } firsts[] = {
        { "midi", 0 },    { "osc1", 1 },    { "osc24", 24 },  { "envA", 25 },   { "lpgA", 49 },   { "dlyA", 73 },
        { "revA", 97 },   { "souA", 121 },  { "seq", 145 },   { "seq2", 146 },  { "seq12", 156 }, { "kbd", 157 },
        { "kbd12", 168 }, { "mixA", 169 },  { "rtrA", 193 },  { "loopA", 205 }, { "loopL", 216 }, { "twsA", 217 },
        { "shfA", 241 },  { "fltA", 265 },  { "penA", 289 },  { "mmA", 313 },   { "prgA", 337 },  { "prgX", 360 },
        { "rotA", 361 },  { "spcA", 373 },  { "spcL", 384 },  { "out", 385 },
    };

    for (const auto& f : firsts)
        EXPECT_EQ (processor.indexForKey (f.key), f.index) << f.key;

    // Keys outside each family's range are absent: no seq1 or kbd1 under bareFirst, no osc0 or
    // osc25, and no letter past each family's count.
    for (auto missing : { "seq1", "kbd1", "osc0", "osc25", "envY", "rotM", "loopM" })
        EXPECT_EQ (processor.indexForKey (missing), -1) << missing;

    EXPECT_EQ (processor.keyForIndex (386), "");
    EXPECT_EQ (processor.getGraph().getModule (processor.indexForKey ("seq"))->name, "seq");
    EXPECT_EQ (processor.getGraph().getModule (0)->name, "translator");
    EXPECT_EQ (processor.getGraph().getModule (385)->name, "bridge");
}

TEST_F (ProcessorTest, AnEmptiedPatchStillRunsTheAlwaysOnModules)
{
    // Commits an empty cable list and clears the placements, leaving only the always-on modules
    // active.
    processor.getGraph().commit ({});
    processor.writePlacements ({});

    int running = 0;
    for (int i = 0; i < processor.getGraph().getNumModules(); ++i)
        if (processor.getGraph().isActive (i))
        {
            ++running;
            const auto key = processor.keyForIndex (i);
            EXPECT_TRUE (key == "midi" || key == "out" || key.startsWith ("prg")) << key;
        }

    // 26 = midi + out + the 24 patch sequencers.
    EXPECT_EQ (running, 26);
}

TEST_F (ProcessorTest, AFreshProcessorHoldsTheDefaultPatch)
{
    // The default patch runs the translator into osc1 and envA, then envA and osc1 into lpgA, and
    // lpgA both straight to out and through revA's two outputs.
    const std::vector<Cable> expected {
        { processor.indexForKey ("midi"), Translator::pitchOut, processor.indexForKey ("osc1"), WaveformReactor::pitchIn },
        { processor.indexForKey ("midi"), Translator::pulseOut, processor.indexForKey ("envA"), ThrusterArray::trig1 },
        { processor.indexForKey ("envA"), ThrusterArray::env1, processor.indexForKey ("lpgA"), IrisGate::cv1 },
        { processor.indexForKey ("osc1"), WaveformReactor::finalOut, processor.indexForKey ("lpgA"), IrisGate::in1 },
        { processor.indexForKey ("lpgA"), IrisGate::out1, processor.indexForKey ("out"), Bridge::in1 },
        { processor.indexForKey ("lpgA"), IrisGate::out1, processor.indexForKey ("revA"), VoidChamber::inL },
        { processor.indexForKey ("revA"), VoidChamber::outL, processor.indexForKey ("out"), Bridge::in1 + 2 },
        { processor.indexForKey ("revA"), VoidChamber::outR, processor.indexForKey ("out"), Bridge::in1 + 3 },
    };
    EXPECT_EQ (processor.getGraph().copyCables(), expected);
    // The cable list is also mirrored into the saved state as eight children of CABLES.
    EXPECT_EQ (processor.parameters.state.getChildWithName ("CABLES").getNumChildren(), 8);

    // A key played through it is heard; without one it stays silent.
    processor.prepareToPlay (48000.0, 256);
    render ({}, 256);
    // With no note the default patch is silent.
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    float loudest = 0.0f;
    render ({ juce::MidiMessage::noteOn (1, 60, 1.0f) }, 256);
    // 40 blocks of 256 samples cover about 0.21 s at 48 kHz. The loudest sample must be clearly
    // audible and stay within full scale.
    for (int block = 0; block < 40; ++block)
    {
        render ({}, 256);
        loudest = juce::jmax (loudest, out.getMagnitude (0, 256), out.getMagnitude (1, 256));
    }
    EXPECT_GT (loudest, 0.05f);
    EXPECT_LE (loudest, 1.0f);
}
