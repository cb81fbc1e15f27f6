// The editor edits the patch while the audio device renders it. One thread
// renders blocks without pause while this (the message) thread makes every
// kind of patch change; the output must stay finite throughout. Built with
// ThreadSanitizer (scripts/test-thread-sanitizer.sh) this also shows any
// unsynchronised access between the two.

#include "engine/TaviroProcessor.h"
#include "mobile/MobileSession.h"
#include "modules/MemoryCore.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace
{
constexpr int kBlock = 256;

constexpr int kChanges = 1000;

/** Renders blocks on its own thread until stopped, and remembers whether any
    sample it produced was not finite. */
class AudioThread
{
public:
    explicit AudioThread (TaviroProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, kBlock);
        processor.prepareToPlay (48000.0, kBlock);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running.store (false);

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blockCount.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        int note = 0;

        while (running.load())
        {
            // A note now and then, so that the voices sound while edits land.
            if ((blockCount.load() & 15) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (note++ % 24), (juce::uint8) 100), 0);
            else if ((blockCount.load() & 15) == 8)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < kBlock; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite.store (false);

            blockCount.fetch_add (1);

            // A device asks for a block every 5.3 ms; rendering flat out on
            // a shared machine would only starve the edits of the lock.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    TaviroProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blockCount { 0 };
    std::thread thread;
};
} // namespace

TEST (ConcurrentEditTest, EveryKindOfPatchChangeWhileAudioRuns)
{
    TaviroProcessor processor;
    taviro::test::TemporaryFolder folder;
    const auto sessionFile = folder.get().getChildFile ("Session.k700k");
    ASSERT_TRUE (taviro::mobile::MobileSession::save (processor, sessionFile));

    AudioThread audio (processor);
    juce::Random random (11);

    auto anyCable = [&]() -> std::optional<taviro::Cable>
    {
        const auto cables = processor.getGraph().copyCables();

        if (cables.empty())
            return std::nullopt;

        return cables[(size_t) random.nextInt ((int) cables.size())];
    };

    for (int change = 0; change < kChanges; ++change)
    {
        const auto kind = change % 13;

        processor.performPatchChange ([&]
        {
            switch (kind)
            {
                case 0: processor.randomizePatch (random.nextInt (100000), false); break;
                case 1: processor.randomizePatch (random.nextInt (100000), true); break;
                case 2: processor.reknobPatch (random.nextInt (100000)); break;
                case 3:
                    processor.addCableAndPersist ({ processor.indexForKey ("osc2"), 0, processor.indexForKey ("out"), random.nextInt (4) });
                    break;
                case 4:
                    if (const auto cable = anyCable())
                        processor.removeCableAndPersist (*cable);
                    break;
                case 5:
                    if (const auto cable = anyCable())
                    {
                        auto moved = *cable;
                        moved.destPort = 0;
                        processor.moveCableAndPersist (*cable, moved);
                    }
                    break;
                case 6: processor.applyPreset (random.nextInt (processor.getNumPrograms())); break;
                case 7: processor.setCaseSize (4 + 2 * random.nextInt (11)); break;
                case 8: processor.clearLoops(); break;
                case 9: processor.placeModuleAt ("loopA", random.nextInt (24)); break;
                case 10: processor.removeFromCase (processor.keyForIndex (random.nextInt (processor.getGraph().getNumModules()))); break;
                case 11: processor.clearSystem(); break;
                default:
                    if (auto* p = processor.parameters.getParameter ("osc1.timbre"))
                        p->setValueNotifyingHost (random.nextFloat());
                    break;
            }
        });

        // Steps through the history and session loads are changes of their own.
        if (change % 7 == 3)
            processor.stepPatchHistory (-1);
        else if (change % 7 == 5)
            processor.stepPatchHistory (1);

        if (change % 50 == 25)
        {
            EXPECT_TRUE (taviro::mobile::MobileSession::load (processor, sessionFile));
        }

        if (auto* looper = processor.moduleAs<taviro::MemoryCore> ("loopA"); looper != nullptr && change % 40 == 10)
            looper->clearRecording();
    }

    audio.stop();
    EXPECT_TRUE (audio.allFinite());
    EXPECT_GT (audio.blocks(), 0);
}
