// The settings page: how the next RANDOM, REPATCH, REKNOB and animation
// behave, and how the patch looks. Every control is bound to a property of
// the patch, so settings travel with saved patches, the session and history.

#include "engine/StateSettings.h"
#include "mobile/MobileEditorImpl.h"
#include "panels/Finishes.h"

#include <cmath>

#include <memory>

namespace taviro::mobile
{

namespace
{
/** The chooser's items; a section is the item's text in lower case. */
const juce::StringArray kSections { "Random", "Repatch", "Reknob", "Animate", "Appearance" };

/** The chooser's item id of a section, 0 for a name outside the list. */
int sectionId (const juce::String& section)
{
    // The item ids follow the list's order from 1, as addItemList gives them below. For example,
    // "reknob" is at index 2, so its id is 3.
    for (int i = 0; i < kSections.size(); ++i)
        if (kSections[i].toLowerCase() == section)
            return i + 1;

    // An id of 0 makes the chooser show no item.
    return 0;
}

using Impl = MobileEditor::Impl;

void randomSection (Impl& in)
{
    const auto& state = in.processor.parameters.state;
    // This is read once, when the page is built. The toggle further down marks the page dirty, so
    // the rebuilt page enables or disables the slider to match.
    const bool varying = readFlagSetting (state, "randCaseSize", false);

    in.label ("Case size for the next RANDOM");

    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider->setName ("Random case size");
    slider->setTitle ("Random case size");
    // Steps of 2 from 4 give only even sizes: 4, 6, … 24, which is eleven positions.
    slider->setRange (4.0, 24.0, 2.0);
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 40);
    slider->setTextValueSuffix (" spaces");
    // The size the next RANDOM will apply: a stored size it would refuse
    // shows the case as it is.
    slider->setValue (in.nextCaseSize().value_or (in.processor.getCaseSize()), juce::dontSendNotification);
    slider->updateText();
    slider->setEnabled (! varying);
    slider->setViewportIgnoreDragFlag (true);
    // The lambda holds the slider's raw pointer; the callback belongs to the slider itself, so the
    // pointer is valid whenever it runs.
    slider->onValueChange = [&in, raw = slider.get()]
    {
        // The value is stored as an int. With a step of 2 it is already whole, so nothing is lost.
        in.processor.parameters.state.setProperty ("mobileNextCase", (int) raw->getValue(), nullptr);
        // Unlike a toggle, this leaves pageDirty alone, because no other control depends on the
        // size.
        in.sessionChanged();
    };
    in.add (std::move (slider), 56);

    in.toggle ("Vary case size each time", "randCaseSize", false);
    in.toggle ("Vary how full the case is", "randCaseVary", false);
    in.toggle ("Change panel finish", "randTheme", false);
    in.toggle ("Change cable colours", "randCableWay", false);
    in.setting ("Minimum cable density", "randPatchMin", 0.35);
    in.setting ("Maximum cable density", "randPatchMax", 0.9);
    in.toggle ("Include delay", "randDelay", true);
    in.toggle ("Include reverb", "randReverb", true);
}

void repatchSection (Impl& in)
{
    const auto& state = in.processor.parameters.state;

    in.toggle ("Change panel finish", "rpTheme", false);
    in.toggle ("Change cable colours", "rpCableWay", false);
    // The density slider stays greyed while each RANDOM rolls its own density. Clicking the toggle
    // below rebuilds the page, which updates this.
    in.setting ("Cable density", "rpDensity", 0.6)->setEnabled (! readFlagSetting (state, "rpDensityRandom", false));
    in.toggle ("Roll density each time", "rpDensityRandom", false);

    double lastDensity = 0.0;

    // The line appears only once a finite last density is stored. For example, 0.634 and 11.6
    // cables read "Last roll: 63% / 12 cables".
    if (readFinite (state.getProperty ("rpLastDensity"), lastDensity))
        in.label ("Last roll: " + juce::String (juce::roundToInt (lastDensity * 100.0)) + "% / "
                  + juce::String (juce::roundToInt (readNumberSetting (state, "rpLastCableCount", 0.0))) + " cables");

    in.setting ("Shared and stacked modulation", "rpStack", 0.45);
    in.setting ("Knob variation", "rpKnobVar", 0.25);
    in.toggle ("Use every module", "rpAllModules", false);
    in.toggle ("Use animator knob selection", "rpUseAnimLocks", false);
    in.toggle ("Include delay", "rpDelay", true);
    in.toggle ("Include reverb", "rpReverb", true);
}

void reknobSection (Impl& in)
{
    in.setting ("How far knobs move", "rkAmount", 0.45);
    in.toggle ("Keep the result musical", "rkMelodic", true);
    in.toggle ("Use animator knob selection", "rkUseAnimLocks", false);
}

void animateSection (Impl& in)
{
    // When the property is absent the mode is "custom", so the "Custom selection" button shows as
    // on.
    const auto mode = in.processor.parameters.state.getProperty ("animKnobMode", "custom").toString();

    in.label ("Choose which knobs may move");

    // One button per mode; only the one matching the stored mode is drawn toggled. Each callback
    // keeps its own juce::String copy of the choice.
    for (const auto& [text, choice] : { std::make_pair ("All knobs", "all"), std::make_pair ("No knobs", "none"),
                                        std::make_pair ("Custom selection", "custom") })
        in.button (text, [&in, choice = juce::String (choice)] { in.selectAnimation (choice); })
            ->setToggleState (mode == choice, juce::dontSendNotification);

    in.button ("Choose knobs by touch", [&in]
    {
        // The flag is set before the page change, so the knobs page opens already choosing.
        in.choosingKnobs = true;
        in.requestPage ("knobs");
    }, kViolet);

    // Speed is cheap to apply, so it goes through at every step of a drag.
    in.setting ("Animation speed", "animSpeed", 0.5, [&in] { in.processor.applyAnimSpeed(); });

    // Rebuilding the animation takes tens of milliseconds: a drag applies
    // its depth once per tick and when it ends, not at every step. A change
    // still waiting when the page goes is applied then.
    auto waiting = std::shared_ptr<bool> (new bool (false), [&in] (bool* pending)
    {
        if (*pending)
            in.processor.rebuildAnimation();

        delete pending;
    });
    // A weak reference keeps the drag-end handler and the refresher from extending the flag's
    // life. Once the slider is gone, lock() returns null and nothing is rebuilt.
    const auto applyDepth = [&in, w = std::weak_ptr<bool> (waiting)]
    {
        if (auto pending = w.lock(); pending != nullptr && *pending)
        {
            *pending = false;
            in.processor.rebuildAnimation();
        }
    };

    // Each drag step only marks the change as pending; the rebuild itself waits.
    auto* depth = in.setting ("Animation depth", "animAmount", 0.35, [waiting] { *waiting = true; });
    depth->onDragEnd = applyDepth;
    // The refresher entry is what applies the pending depth periodically during a drag.
    in.refreshers.push_back (applyDepth);
}

void appearanceSection (Impl& in)
{
    // The third argument picks the list: true for panel finishes, false for cable colours.
    in.appearanceChoice ("Panel finish", kThemeProperty, true);
    in.appearanceChoice ("Cable colours", kCableWayProperty, false);
    in.label ("Saved with your patch. Random and Repatch can optionally change these too.");
}
} // namespace

//==============================================================================
juce::TextButton* MobileEditor::Impl::toggle (const juce::String& text, const juce::Identifier& key, bool defaultValue)
{
    // The button is created with no click action; onClick is replaced just below.
    auto* item = button (text, {});
    item->setClickingTogglesState (true);
    // The stored flag, or its default, sets the look without a notification, so building the page
    // writes nothing to the state.
    item->setToggleState (readFlagSetting (processor.parameters.state, key, defaultValue), juce::dontSendNotification);
    item->onClick = [this, item, key]
    {
        // Flags are stored as the ints 1 and 0.
        processor.parameters.state.setProperty (key, item->getToggleState() ? 1 : 0, nullptr);
        sessionChanged();
        // Marking the page dirty rebuilds it, so controls that depend on this flag, such as a
        // greyed slider, follow the change.
        pageDirty = true;
    };
    return item;
}

juce::Slider* MobileEditor::Impl::setting (const juce::String& text, const juce::Identifier& key, double defaultValue,
                                           std::function<void()> onChange)
{
    label (text);

    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider->setName (text);
    slider->setTitle (text);
    // The slider works in fractions. The text shows them as percent, so 0.35 reads "35 %".
    slider->setRange (0.0, 1.0, 0.01);
    // The text box is read-only; the value changes only by dragging.
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, true, 56, 32);
    slider->textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (value * 100.0)) + " %"; };
    // The value is set without a notification, so building the page neither writes the state nor
    // fires onChange.
    slider->setValue (readNumberSetting (processor.parameters.state, key, defaultValue), juce::dontSendNotification);
    slider->updateText();
    slider->setViewportIgnoreDragFlag (true);
    slider->onValueChange = [this, raw = slider.get(), key, onChange = std::move (onChange)]
    {
        // The property is written before onChange runs, so the callback sees the new value in the
        // state.
        processor.parameters.state.setProperty (key, raw->getValue(), nullptr);

        if (onChange)
            onChange();

        sessionChanged();
    };
    return add (std::move (slider), 52);
}

juce::ComboBox* MobileEditor::Impl::appearanceChoice (const juce::String& text, const juce::Identifier& key, bool isFinish)
{
    label (text);

    auto box = std::make_unique<juce::ComboBox> (text);
    box->setTitle (text);
    box->addItemList (isFinish ? finishNames() : cableWayNames(), 1);

    // What the panels wear: a stored index out of range shows the one drawn.
    const auto& state = processor.parameters.state;
    // Each item id is the index plus one; for example, index 0 selects id 1.
    box->setSelectedId ((isFinish ? patchFinishIndex (state) : patchCableWayIndex (state)) + 1, juce::dontSendNotification);

    box->onChange = [this, raw = box.get(), key]
    {
        // The id is turned back into an index. With nothing selected the id is 0, which gives -1,
        // and that is ignored.
        const auto chosen = raw->getSelectedId() - 1;

        if (chosen < 0)
            return;

        // The write goes through performPatchChange. After it, restoreAppearance redraws the
        // panels and the page is marked for rebuild.
        processor.performPatchChange ([this, &key, chosen] { processor.parameters.state.setProperty (key, chosen, nullptr); });
        restoreAppearance();
        pageDirty = true;
        sessionChanged();
    };

    return add (std::move (box), 52);
}

void MobileEditor::Impl::buildSettings()
{
    heading.setText ("Shape the next discovery", juce::dontSendNotification);

    auto chooser = std::make_unique<juce::ComboBox> ("Action settings");
    chooser->setTitle ("Action settings");
    chooser->addItemList (kSections, 1);
    // A section outside the list shows no item (and the animation settings).
    chooser->setSelectedId (sectionId (settingsSection), juce::dontSendNotification);
    // Choosing an item stores its text in lower case, which is the form sectionId and the dispatch
    // below expect. For example, "Appearance" becomes "appearance".
    chooser->onChange = [this, raw = chooser.get()]
    {
        if (raw->getSelectedId() == 0)
            return;

        settingsSection = raw->getText().toLowerCase();
        pageDirty = true;
    };
    add (std::move (chooser), 52);

    // Any section name not matched here falls through to the animation settings.
    if (settingsSection == "appearance")
        appearanceSection (*this);
    else if (settingsSection == "random")
        randomSection (*this);
    else if (settingsSection == "repatch")
        repatchSection (*this);
    else if (settingsSection == "reknob")
        reknobSection (*this);
    else
        animateSection (*this);
}

} // namespace taviro::mobile
