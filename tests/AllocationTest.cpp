// Counts heap allocations on the current thread by replacing the global
// allocation functions, then checks that rendering allocates nothing.

#include "engine/TaviroProcessor.h"
#include "TestModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so allocations made on other threads are never counted against the code under test.
thread_local long allocationCount = 0;
thread_local bool counting = false;

// A size of 0 is raised to 1 because malloc (0) may return null, which would otherwise be taken as
// failure and throw.
void* allocate (std::size_t size)
{
    if (counting)
        ++allocationCount;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Counting runs from construction to destruction; count () must be read while the counter is still
// alive.
struct AllocationCounter
{
    AllocationCounter() { allocationCount = 0; counting = true; }
    ~AllocationCounter() { counting = false; }
    long count() const { return allocationCount; }
};
} // namespace

// Replacing the global forms sends every new in this test program through allocate; the nothrow
// forms use malloc directly and are not counted.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
// Each form of new gets its memory from malloc, so each delete, sized or not, gives it back with
// free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace taviro;

// Checks the counter itself: new std::vector<int> (100) needs at least two blocks, the vector and
// its 100 ints.
TEST (Allocation, CounterSeesAnAllocation)
{
    AllocationCounter counter;
    auto* v = new std::vector<int> (100);
    const auto seen = counter.count();
    delete v;
    EXPECT_GE (seen, 2);
}

TEST (Allocation, RenderingAPatchWithCablesAllocatesNothing)
{
    TaviroProcessor processor;
    auto& graph = processor.getGraph();

    // Adds a test module with the given input and output port kinds and a constant value,
    // returning its index in the graph.
    auto add = [&] (std::vector<Port::Kind> ins, std::vector<Port::Kind> outs, float constant)
    {
        return graph.addModule (std::make_unique<test::TestModule> ("t", std::move (ins), std::move (outs), constant));
    };

    const auto audioSource = add ({}, { Port::audio }, 1.0f);
    const auto shaper = add ({ Port::audio, Port::control }, { Port::audio }, 0.0f);
    const auto out = processor.indexForKey ("out");
    const auto midi = processor.indexForKey ("midi");

    ASSERT_TRUE (graph.addCable ({ audioSource, 0, shaper, 0 }));
    ASSERT_TRUE (graph.addCable ({ midi, 0, shaper, 1 }));
    ASSERT_TRUE (graph.addCable ({ shaper, 0, out, 0 }));
    ASSERT_TRUE (graph.addCable ({ shaper, 0, out, 1 }));
    // A cable from the shaper's output back into its own input, fed from the previous block.
    ASSERT_TRUE (graph.addCable ({ shaper, 0, shaper, 0 }));  // feedback through the previous block

    // Prepared after wiring, so any buffers sized by preparation exist before the first counted
    // block.
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midiIn;
    // Storage is reserved once, so adding events in the loop reuses the same memory.
    midiIn.ensureSize (4096);

    // A sysex event among the notes checks that messages other than notes also pass through
    // without allocating.
    const juce::uint8 sysex[] = { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xf7 };

    long total = 0;

    for (int block = 0; block < 50; ++block)
    {
        midiIn.clear();
        // The note number rises by one per block, and each noteOff ends the previous block's note.
        midiIn.addEvent (juce::MidiMessage::noteOn (1, 40 + block, 0.8f), 0);
        midiIn.addEvent (sysex, (int) sizeof (sysex), 3);
        midiIn.addEvent (juce::MidiMessage::noteOff (1, 39 + block), 10);
        midiIn.addEvent (juce::MidiMessage::programChange (1, 3), 11);

        // Opened after the events are added, so only the processing of this block is counted.
        AllocationCounter counter;
        processor.processBlock (buffer, midiIn);
        graph.process (256);
        total += counter.count();
    }

    EXPECT_EQ (total, 0);
    // A nonzero output shows the zero count is not due to a patch that never ran.
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f);  // the patch really played
    EXPECT_EQ (processor.getCpuLoad().getBlocks(), 50u);  // and the CPU load was measured meanwhile
}

// Drives each module in the graph directly, one at a time, outside the processor's block handling.
TEST (Allocation, NoModuleTypeAllocatesWhileProcessing)
{
    TaviroProcessor processor;
    auto& graph = processor.getGraph();
    processor.prepareToPlay (48000.0, 256);

    // Loop recorders record and overdub on some instances, play on others.
    for (auto id : { "loopA.rec", "loopA.play", "loopB.rec", "loopB.overdub", "loopC.play" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

    for (int index = 0; index < graph.getNumModules(); ++index)
    {
        auto* module = graph.getModule (index);

        for (int block = 0; block < 16; ++block)
        {
            // Each input gets a square wave of period 64: 10 for 32 samples and −3 for 32, shifted
            // by 7 samples each block; in block 1, samples 0 … 24 are high and 25 … 56 low.
            for (auto& in : module->inputs)
                for (size_t i = 0; i < in.buffer.size(); ++i)
                    in.buffer[i] = ((i + (size_t) block * 7) % 64) < 32 ? 10.0f : -3.0f;

            AllocationCounter counter;
            module->process (256);
            // On failure, the message names the module's key.
            EXPECT_EQ (counter.count(), 0) << processor.keyForIndex (index).toStdString();
        }
    }
}

// Random patches on a larger case wire many module types together, which fixed patches might not
// do.
TEST (Allocation, GeneratedPatchesRenderWithoutAllocating)
{
    // Random and Repatch wire many module types at once, in every order.
    TaviroProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setCaseSize (24);
    processor.parameters.state.setProperty ("rpAllModules", true, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midiIn;
    midiIn.ensureSize (1024);

    for (int seed = 1; seed <= 6; ++seed)
    {
        // Seeds 101, 202 … 606; even seeds pass true as the second argument and odd seeds false.
        processor.randomizePatch (seed * 101, (seed % 2) == 0);
        long total = 0;
        float loudest = 0.0f;

        for (int block = 0; block < 60; ++block)
        {
            midiIn.clear();

            // A single note, in the first block only, gives MIDI-driven modules something to play.
            if (block == 0)
                midiIn.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);

            AllocationCounter counter;
            processor.processBlock (buffer, midiIn);
            total += counter.count();
            // The loudest block of all 60 is kept, so one sounding block is enough for the check
            // below.
            loudest = std::max (loudest, buffer.getMagnitude (0, 256));
        }

        EXPECT_EQ (total, 0) << "seed " << seed;
        EXPECT_GT (loudest, 0.0f) << "seed " << seed;
    }
}
