// The self-audit's script: each stage drives the editor and the engine the
// way a musician would and checks what must hold afterwards. Check texts are
// what the report lists when a check fails.

#include "mobile/AuditRun.h"

#include "engine/PatchHistory.h"
#include "mobile/MobileSession.h"

#include <cmath>

namespace taviro::mobile
{

//==============================================================================
// Stage A: history and the big actions.
void AuditRun::stageA()
{
    // Held by reference, so the later checks see the entries each click adds.
    auto& history = processor->getHistory();

    click ("RANDOM");
    // Random must add a step and leave the index on the last entry: with index 1 the size must be
    // 2, leaving nothing to redo.
    check (history.getIndex() > 0 && history.size() >= history.getIndex() && history.size() == history.getIndex() + 1,
           "Random adds patch history");

    // Back must return to exactly the patch setUp recorded, compared field by field.
    click ("Patch history back");
    const auto afterBack = processor->createPatchXml();
    check (afterBack != nullptr && baseline != nullptr && samePatch (*afterBack, *baseline),
           "Back restores complete prior state");

    // Forward again, so the placement and cables captured next are those of the random patch.
    click ("Patch history forward");
    const auto placed = processor->getPlacedModules();
    const auto cables = cableList();

    click ("REKNOB");
    // Reknob may change knob values only; both the placement and the full cable list must be
    // unchanged.
    check (processor->getPlacedModules() == placed && cableList() == cables, "Reknob preserves rack and cables");

    // Repatch may rewire, so only the placement is compared.
    click ("REPATCH");
    check (processor->getPlacedModules() == placed, "Repatch preserves rack");

    // Stopped clocks and sequencers: a new patch must set them running.
    std::vector<juce::RangedAudioParameter*> runSwitches;

    // Stops every run switch whose id starts with seq, rot or pen and ends in .run, so the next
    // Random has something to switch on.
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto id = ranged->getParameterID();

            if (id.endsWith (".run") && (id.startsWith ("seq") || id.startsWith ("rot") || id.startsWith ("pen")))
            {
                // The value is normalised, and 0 means stopped.
                ranged->setValueNotifyingHost (0.0f);
                runSwitches.push_back (ranged);
            }
        }

    click ("RANDOM");

    // A normalised value above 0.5 counts as running; if no parameter matched, no check is made.
    for (auto* runSwitch : runSwitches)
        check (runSwitch->getValue() > 0.5f, "Random runs " + runSwitch->getParameterID());
}

//==============================================================================
// Stage C: quick save, library and session.
void AuditRun::stageC()
{
    auto& state = processor->parameters.state;
    auto& history = processor->getHistory();

    // The first quick save is kept so it can be recalled later in this stage.
    const auto first = editor->quickSave();
    check (first.existsAsFile(), "Quick Save writes a patch");

    // Parsed only when the file exists; a null result fails the next check.
    const auto saved = first.existsAsFile() ? juce::parseXML (first) : nullptr;
    const auto current = processor->createPatchXml();
    check (saved != nullptr && current != nullptr && samePatch (*saved, *current),
           "Quick Save includes the complete current state");

    const auto entries = history.size();
    const auto second = editor->quickSave();
    // A second save with nothing changed in between must still land in a different file.
    check (second.existsAsFile() && second != first, "Quick Save never overwrites a previous discovery");
    check (history.size() == entries, "Quick Save does not add a random history step");

    click ("RANDOM");
    // Random runs first, so the recall has a different patch to replace.
    check (editor->recall (first), "Library can load a quick save");
    const auto recalled = processor->createPatchXml();
    check (saved != nullptr && recalled != nullptr && samePatch (*recalled, *saved), "Library restores every saved field");

    const auto session = workFolder.getChildFile ("Session.k700k");
    // The flag is removed before saving, so the check after loading expects the load itself to set
    // it.
    state.removeProperty ("mobileOpened", nullptr);
    check (MobileSession::save (*processor, session), "Session saves a desktop-format patch");

    click ("RANDOM");
    check (MobileSession::load (*processor, session), "Session loads on restart");
    check ((bool) state.getProperty ("mobileOpened", false), "Restored desktop patch skips welcome randomisation");

    const auto invalid = workFolder.getChildFile ("Invalid.k700k");
    // The write result is part of the check, so a failed write cannot pass as a rejected load.
    const bool written = invalid.replaceWithText ("not a patch");
    // The snapshots taken either side of the failed load show whether it changed anything.
    const auto before = processor->createPatchXml();
    check (written && ! MobileSession::load (*processor, invalid), "Corrupt session is rejected");
    const auto after = processor->createPatchXml();
    check (before != nullptr && after != nullptr && samePatch (*after, *before),
           "Rejected session preserves the current patch");
}

//==============================================================================
// Stage K: audio renders of random patches.
void AuditRun::stageK()
{
    // Eight patches of 375 blocks × 256 samples each: 96,000 samples, which is two seconds at 48
    // kHz.
    constexpr int kRenders = 8, kBlocks = 375, kBlockSize = 256;

    auto& state = processor->parameters.state;
    // A fixed eight-space case, with both animation-lock flags off, for every roll below.
    processor->setCaseSize (8);
    state.setProperty ("rpUseAnimLocks", false, nullptr);
    state.setProperty ("rkUseAnimLocks", false, nullptr);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < kRenders; ++i)
    {
        // Seeds are spaced 41 apart starting from kEditorSeed (7391, 7432, 7473 …), so each render
        // rolls a different but repeatable patch.
        processor->randomizePatch ((int) kEditorSeed + 41 * i, false);

        double sum = 0.0, peak = 0.0;

        for (int block = 0; block < kBlocks; ++block)
        {
            // Cleared every block, so no earlier output is handed back to processBlock.
            buffer.clear();
            processor->processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int n = 0; n < kBlockSize; ++n)
                {
                    const double sample = buffer.getSample (channel, n);
                    sum += sample * sample;
                    peak = std::max (peak, std::abs (sample));
                }
        }

        // The mean is taken over both channels of every sample: 375 × 256 × 2 = 192,000 values.
        const auto rms = std::sqrt (sum / (double) (kBlocks * kBlockSize * 2));
        // Peak may go 1 % past full scale, the patch must not be silent (RMS above 0.0001), and
        // the RMS must be finite; a NaN sample makes sum and rms NaN, which fails both tests.
        check (peak <= 1.01 && rms > 0.0001 && std::isfinite (rms), "Mobile random audio seed " + juce::String (i));

        auto* record = new juce::DynamicObject();
        // Records the render number i, not the seed that was passed to randomizePatch.
        record->setProperty ("seed", i);
        record->setProperty ("rms", rms);
        record->setProperty ("peak", peak);
        audioRenders.add (juce::var (record));
    }
}

} // namespace taviro::mobile
