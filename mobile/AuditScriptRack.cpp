// The self-audit's knob-animation and rack-building stages: choosing the
// knobs that animate on the knobs page, adding into a space tapped on the
// rack, and building a rack by hand in the module browser, with the case
// growing, undo, moves and removal.

#include "mobile/AuditRun.h"

#include "engine/ModuleTypes.h"
#include "generation/Animator.h"
#include "generation/Morpher.h"
#include "mobile/MobileAudit.h"
#include "mobile/RackCanvas.h"
#include "modules/FlightComputer.h"

#include <algorithm>
#include <cmath>

namespace taviro::mobile
{

namespace
{
// True when the key is among the placed modules; the stages use it to check adds, undos and
// removals by key.
bool placed (TaviroProcessor& processor, const juce::String& key)
{
    return processor.getPlacedModules().contains (key);
}
} // namespace

//==============================================================================
// Stage B: knob animation.
void AuditRun::stageB()
{
    auto& state = processor->parameters.state;

    // Selecting none before custom clears any knob selection left over, so the custom list starts
    // empty, as the check below requires.
    editor->selectAnimation ("none");
    editor->selectAnimation ("custom");
    processor->setAnimating (true);
    // Reads the animator's knob list afresh on each call, giving an empty list without an
    // animator, so each check sees the list as it stands at that moment.
    const auto animatedKnobs = [this]() -> std::vector<TaviroProcessor::Animator::KnobEntry>
    {
        const auto* animator = processor->getAnimator();
        return animator != nullptr ? animator->knobs : std::vector<TaviroProcessor::Animator::KnobEntry> {};
    };
    check (processor->getAnimator() != nullptr && animatedKnobs().empty(), "None then Custom keeps every knob held");

    // The fixture knob: the first continuous parameter of a module in the rack.
    juce::RangedAudioParameter* knob = nullptr;
    // The placed keys are read once; the loop takes the first AudioParameterFloat whose owner is
    // among them, so choice and boolean parameters are passed over.
    const auto racked = processor->getPlacedModules();

    for (auto* p : processor->getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
            f != nullptr && racked.contains (processor->ownerKeyForParam (f->getParameterID())))
        {
            knob = f;
            break;
        }

    check (knob != nullptr, "A racked knob is available");

    // With no such knob, all knob steps are skipped; the failed check above has already been
    // recorded.
    if (knob != nullptr)
    {
        editor->showModule (processor->ownerKeyForParam (knob->getParameterID()));
        click ("Choose animator knobs");
        // The slider is looked up by the parameter's name, cut to at most 100 characters, so it is
        // found only if named after its parameter.
        fixtureKnob = dynamic_cast<juce::Slider*> (findNamed (*editor, knob->getName (100)));
        check (fixtureKnob != nullptr, "Vuvur knob exists");

        if (fixtureKnob != nullptr)
        {
            // Comparing the raw value before and after catches a selecting tap that also moves the
            // knob.
            const auto v = knob->getValue();
            tapKnob();
            check (knob->getValue() == v, "Choosing knob does not alter its value");

            const auto list = animatedKnobs();
            check (list.size() == 1 && list.front().parameter == knob, "Vuvur enables only the selected knob");

            // Twenty timer ticks are run by hand, so the animation advances without the message
            // loop; the knob must then have moved more than 0.001 from its value when chosen.
            if (auto* animator = processor->getAnimator())
                for (int i = 0; i < 20; ++i)
                    animator->timerCallback();

            check (std::abs (knob->getValue() - v) > 0.001f, "Selected knob really animates");

            tapKnob();
            check (animatedKnobs().empty(), "Second touch stops the knob");
        }

        // The page is rebuilt by what follows: the knob found here goes.
        fixtureKnob = nullptr;

        // In custom mode every knob not chosen counts as held; with animation stopped and both
        // lock properties set, REKNOB and REPATCH must leave this knob's value exactly as read
        // here.
        processor->setAnimating (false);
        state.setProperty ("rkUseAnimLocks", true, nullptr);
        const auto v = knob->getValue();
        click ("REKNOB");
        check (knob->getValue() == v, "Reknob respects held knob");

        state.setProperty ("rpUseAnimLocks", true, nullptr);
        click ("REPATCH");
        check (knob->getValue() == v, "Repatch respects held knob");
    }

    editor->selectAnimation ("all");
    processor->setAnimating (true);
    editor->refresh();

    // A slot change of the patch sequencer that has not been carried out yet.
    auto* morpher = processor->getMorpher();
    auto* sequencer = processor->getPatchSequencerA();

    // Marks a morph as running and bumps the sequencer's change counter without handling it,
    // leaving an automatic recall pending for RANDOM to cancel.
    if (morpher != nullptr && sequencer != nullptr)
    {
        morpher->active = true;
        ++sequencer->changeCounter;
    }

    click ("RANDOM");
    // The morpher must be stopped and its lastChange must equal the counter, so the bumped change
    // counts as handled; a null morpher or sequencer fails this check.
    check (morpher != nullptr && sequencer != nullptr && ! morpher->active
               && morpher->lastChange == sequencer->changeCounter.load(),
           "Random cancels old automatic recall");

    // Each anchor must equal its knob's value within 0.00001, so animation swings around the new
    // random patch rather than the old one.
    for (const auto& entry : animatedKnobs())
        check (std::abs (entry.anchor - entry.parameter->getValue()) <= 0.00001f,
               "Animation recentres on new patch values");

    if (const auto list = animatedKnobs(); ! list.empty())
    {
        auto* first = list.front().parameter;

        // Five ticks move the phase on from where it started, so a phase reset by the switch to
        // custom would show in the comparison.
        if (auto* animator = processor->getAnimator())
            for (int i = 0; i < 5; ++i)
                animator->timerCallback();

        const auto phase = animatedKnobs().front().phase;
        editor->selectAnimation ("custom");
        editor->refresh();

        // kept stays false if the first knob is missing from the custom list, so losing the knob
        // and changing its phase both fail.
        bool kept = false;

        for (const auto& entry : animatedKnobs())
            if (entry.parameter == first)
                kept = std::abs (entry.phase - phase) <= 0.00001f;

        check (kept, "Selection UI preserves live animation phase");
    }

    processor->setAnimating (false);
}

//==============================================================================
// Stage F: adding into an empty space tapped on the rack.
void AuditRun::stageF()
{
    auto& p = *processor;

    // The rack is emptied and set to twelve spaces before the rack page is shown, so its
    // empty-slot targets come from that fixture.
    editor->emptyRack();
    editor->refresh();
    editor->resizeRack (12);
    editor->refresh();
    editor->showPage ("rack");

    const bool rackShown = dynamic_cast<RackCanvas*> (findNamed (*editor, "Modular rack")) != nullptr;
    check (rackShown, "Rack exists for empty-slot gestures");

    if (! rackShown)
        return;

    // Slot 12 must offer no non-empty target in this twelve-space rack, while slot 4 must have
    // one.
    bool twelveShown = false;

    if (auto* rack = dynamic_cast<RackCanvas*> (findNamed (*editor, "Modular rack")))
        for (const auto& slot : rack->emptySlots)
            if (slot.slot == 12 && slot.bounds.getWidth() > 0 && slot.bounds.getHeight() > 0)
                twelveShown = true;

    const auto four = emptySlotBounds (4);
    check (four.getWidth() > 0 && four.getHeight() > 0 && ! twelveShown,
           "Only actual vacant cabinet slots are add targets");

    // The extra true makes this tap a scroll across the slot; the page must stay on the rack, and
    // only the plain tap after it opens the browser.
    tapEmptySlot (4, true);
    check (editor->currentPage() == "rack", "Scrolling across empty slot does not open browser");

    tapEmptySlot (4);
    check (editor->currentPage() == "modules", "Empty slot opens module browser");

    click ("+ Add Contact Plate");
    // The two-space plate, key kbd, must sit exactly at slot 4, the tapped space, and the page
    // must be back on the rack.
    const auto placements = p.getPlacements();
    check (editor->currentPage() == "rack"
               && std::find (placements.begin(), placements.end(), TaviroProcessor::Placement ("kbd", 4)) != placements.end(),
           "Two-space module lands exactly in tapped slot and returns to rack");

    check (p.stepPatchHistory (-1), "Undo targeted add");

    editor->refresh();
    // Slot 5 sits at the row edge, so the two-space plate has no room there and its card is a
    // disabled No room button.
    tapEmptySlot (5);
    auto* noRoom = dynamic_cast<juce::Button*> (findNamed (*editor, "No room Contact Plate"));
    check (noRoom != nullptr && ! noRoom->isEnabled(), "Two-space module disabled at row edge");

    // With slot 5 still the target, adding the plate must be refused rather than moved to some
    // other free space.
    check (! editor->addModule ("kbd"), "Invalid targeted addition cannot relocate elsewhere");

    // A one-space module fits the same slot, so this add goes through and must land at slot 5.
    click ("+ Add Waveform Reactor");
    const auto after = p.getPlacements();
    check (std::find (after.begin(), after.end(), TaviroProcessor::Placement ("osc1", 5)) != after.end(),
           "One-space module fills tapped row-edge slot");
}

//==============================================================================
// Stage G: the module browser and a rack built by hand.
void AuditRun::stageG()
{
    auto& p = *processor;

    editor->emptyRack();
    editor->refresh();
    // The four-space case is the starting size that the growth and undo checks below compare
    // against.
    check (editor->resizeRack (4), "Compact rack fixture");

    editor->refresh();
    editor->showPage ("modules");
    click ("Add modules");
    click ("All");
    click ("+ Add Contact Plate");
    check (placed (p, "kbd"), "One-tap Contact Plate card adds module");

    click ("+ Add Waveform Reactor");
    check (placed (p, "osc1"), "One-tap oscillator card adds module");

    // Growing the case and adding the module must undo as one step: the next undo has to bring
    // back this size and remove envA together.
    const int before = p.getCaseSize();
    click ("+ Add Thruster Array");
    check (p.getCaseSize() > before && placed (p, "envA"), "Add grows full case automatically");

    check (p.stepPatchHistory (-1), "Undo automatic case growth");
    editor->refresh();
    check (p.getCaseSize() == before && ! placed (p, "envA"), "Undo restores module and original case size together");

    click ("In my rack");
    click ("Remove Contact Plate");
    check (! placed (p, "kbd"), "Remove directly from rack card");

    click ("Undo");
    // The visible Undo button must bring the removed plate back.
    check (placed (p, "kbd"), "Visible Undo restores removed card");

    click ("Add modules");
    click ("Effects");
    // The Effects filter must show an effects card and hide the oscillator card; All is chosen
    // again so later lookups see every card.
    check (findNamed (*editor, "+ Add Void Chamber") != nullptr && findNamed (*editor, "+ Add Waveform Reactor") == nullptr,
           "Category filter narrows browser");
    click ("All");

    editor->emptyRack();
    editor->refresh();
    // Emptying leaves only the output module, key out, placed.
    check (p.getPlacedModules() == juce::StringArray ("out"), "Empty rack retains only output");

    check (editor->resizeRack (12), "Manual rack resize");

    // The && chain stops at the first failed placement, so a failure leaves the later modules
    // unplaced.
    const bool voice = editor->rackModule ("kbd", 1) && editor->rackModule ("osc1", 3)
                    && editor->rackModule ("envA", 4) && editor->rackModule ("lpgA", 5);
    check (voice, "Build a playable voice by hand");

    editor->refresh();
    // lpgA sits at slot 5, so shrinking to four spaces must be refused.
    check (! editor->resizeRack (4), "Shrinking cannot hide modules");

    check (editor->rackModule ("osc1", 8), "Move module into a free space");
    editor->refresh();
    const auto placements = p.getPlacements();
    check (std::find (placements.begin(), placements.end(), TaviroProcessor::Placement ("osc1", 8)) != placements.end(),
           "Move persists exact slot");

    // The oscillator's pitch input (the last of that name), else its first
    // control input.
    const auto* oscillator = moduleTypeFor ("osc1");
    // The first loop keeps overwriting pitch, so the last input named pitch wins; without one, the
    // first control input is taken, and if neither exists pitch stays -1 and connect rejects the
    // port.
    int pitch = -1;

    for (const auto& input : oscillator->inputs)
        if (input.name == "pitch")
            pitch = input.index;

    if (pitch < 0)
        for (const auto& input : oscillator->inputs)
            if (input.kind == Port::control)
            {
                pitch = input.index;
                break;
            }

    // Plate output 0 goes to that input; withCable records the resulting cable list for the exact
    // comparisons after undo and recall.
    check (editor->connect (p.indexForKey ("kbd"), 0, p.indexForKey ("osc1"), pitch), "Manual Contact Plate pitch cable");
    const auto withCable = cableList();

    // Removing the plate must take its cable with it, leaving the list empty since it was the only
    // cable.
    editor->removeRackModule ("kbd");
    editor->refresh();
    check (! placed (p, "kbd") && cableList().empty(), "Remove module removes its cables");

    // One undo must restore both the module and its cable, matching withCable exactly.
    check (p.stepPatchHistory (-1), "Undo module removal");
    editor->refresh();
    check (placed (p, "kbd") && cableList() == withCable, "Undo restores module and cable");

    // The saved state is kept in manualRack; the rack is emptied before recalling, so a recall
    // that changed nothing would fail the comparison.
    manualRack = editor->quickSave();
    editor->emptyRack();
    editor->refresh();
    check (editor->recall (manualRack) && cableList() == withCable, "Save and recall custom rack");
}

} // namespace taviro::mobile
