// The knobs page: the controls of one placed module at finger size. A
// chooser picks the module; a touch-keys module shows its playing plate
// first; continuous parameters get a Knob each, stepped ones (choices,
// switches, whole numbers) a button that steps them on every tap.

#include "generation/KnobOptOut.h"
#include "mobile/Knob.h"
#include "mobile/MobileEditorImpl.h"
#include "mobile/ModuleCatalogue.h"
#include "mobile/TouchPlate.h"
#include "modules/ContactPlate.h"

namespace taviro::mobile
{

namespace
{
// Property names in the processor's state tree; MobileEditor.cpp reads and writes the same names.
const juce::Identifier kKnobHeld ("knobHeld"), kAnimKnobMode ("animKnobMode");

// Row heights in pixels for the module chooser, the touch plate, a knob and a stepper button.
constexpr int kChooserHeight = 52, kPlateHeight = 210, kKnobHeight = 152, kStepHeight = 64;

juce::String stepText (const juce::RangedAudioParameter& parameter)
{
    // The name and current value on two lines; the stepper's refresher compares against this text
    // on every tick.
    return parameter.getName (100) + "\n" + parameter.getCurrentValueAsText();
}
} // namespace

void MobileEditor::toggleAnimationKnob (const juce::String& parameterId)
{
    auto& engine = impl->processor;

    // Only float parameters get knobs, so only they can be chosen for animation.
    if (dynamic_cast<juce::AudioParameterFloat*> (engine.parameters.getParameter (parameterId)) == nullptr)
        return;

    knobOptOut::set (parameterId, ! knobOptOut::isOn (parameterId));

    auto& state = engine.parameters.state;
    // The whole held set is stored as one string. The mode becomes custom because the choice is
    // now made knob by knob.
    state.setProperty (kKnobHeld, knobOptOut::toStorage(), nullptr);
    state.setProperty (kAnimKnobMode, "custom", nullptr);
    // No rebuild is requested, since this runs from the knob's own mouseDown; the knob's badge
    // changes on the next tick's repaint.
    engine.syncAnimationSelection();
    impl->sessionChanged();
}

//==============================================================================
void MobileEditor::Impl::buildKnobs()
{
    const auto placed = processor.getPlacedModules();

    // A module removed since the last build falls back to the first placed one, or to none when
    // nothing is placed.
    if (! placed.contains (selectedModule))
        selectedModule = placed.isEmpty() ? juce::String() : placed[0];

    heading.setText (choosingKnobs ? "Choose knobs  /  tap to animate or hold" : "Vuvur a knob and drag up or down",
                     juce::dontSendNotification);

    auto* chooser = add (std::make_unique<juce::ComboBox> ("Module"), kChooserHeight);

    // Item ids start at 1 because a ComboBox id of 0 means nothing is selected. With no selected
    // module, indexOf gives -1, so the chooser shows no selection.
    for (int i = 0; i < placed.size(); ++i)
        chooser->addItem (moduleName (placed[i]) + "  /  " + placed[i].toUpperCase(), i + 1);

    chooser->setSelectedId (placed.indexOf (selectedModule) + 1, juce::dontSendNotification);
    chooser->onChange = [this, chooser, placed]
    {
        const auto chosen = chooser->getSelectedId() - 1;

        if (juce::isPositiveAndBelow (chosen, placed.size()))
        {
            selectedModule = placed[chosen];
            // The page is only marked dirty, because rebuilding here would delete this chooser
            // inside its own callback; the timer rebuilds on its next tick.
            pageDirty = true;
        }
    };

    if (selectedModule.startsWith ("kbd"))
    {
        // Only a kbd module that really is a ContactPlate gets the playing plate.
        if (auto* contactPlate = processor.moduleAs<ContactPlate> (selectedModule))
        {
            label ("Play the pads / slide up for more expression");
            add (std::make_unique<TouchPlate> (*contactPlate), kPlateHeight);
            label ("PITCH to oscillator CV; PULSE to envelope trigger; PRESS to modulation.");
        }
    }

    button (choosingKnobs ? "Done choosing knobs" : "Choose animator knobs", [this]
    {
        choosingKnobs = ! choosingKnobs;
        pageDirty = true;
    }, choosingKnobs ? kAmber : kButton);

    if (selectedModule.isEmpty())
        return;

    const auto caption = moduleName (selectedModule);

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        // A parameter belongs to this page when ownerKeyForParam returns the selected module's
        // key.
        if (parameter == nullptr || processor.ownerKeyForParam (parameter->getParameterID()) != selectedModule)
            continue;

        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        {
            auto* knob = add (std::make_unique<Knob> (*parameter, caption), kKnobHeight);
            const auto id = parameter->getParameterID();
            knob->isChoosing = [this] { return choosingKnobs; };
            knob->onChooseTap = [this, id] { editor.toggleAnimationKnob (id); };
            knob->onChangeEnded = [this] { sessionChanged(); };
            // layoutPage sets runs of items with this grid value out in rows of cells instead of
            // one full-width row each.
            knob->getProperties().set ("pageGrid", kTouchKnobGrid);
            // The timer uses these pairs to move the knob with the parameter while no finger holds
            // it.
            pageKnobs.push_back ({ knob, parameter });
            continue;
        }

        const auto text = stepText (*parameter);
        auto* stepper = button (text, [this, parameter]
        {
            const auto next = nextStepValue (parameter->getValue(), parameter->getNumSteps());
            // The jump is wrapped in one gesture so the host sees a single edit.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (next);
            parameter->endChangeGesture();
            sessionChanged();
        });
        stepper->setName (parameter->getParameterID());
        // Replaces the 52 pixel default height that button recorded.
        itemHeights.back() = kStepHeight;

        refreshers.push_back ([stepper, parameter]
        {
            const auto now = stepText (*parameter);

            // The text is set only when it differs, so an unchanged value costs nothing on each
            // tick.
            if (stepper->getButtonText() != now)
                stepper->setButtonText (now);
        });
    }
}

} // namespace taviro::mobile
