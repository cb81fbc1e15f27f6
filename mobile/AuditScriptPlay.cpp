// The self-audit's later stages: playing the touch plate, the settings and
// the look, touch targets at every window size, and the pictures. Every page
// component is found again after anything that may rebuild the page (a
// refresh, a page change, a roll or a recall): one found before may be gone.

#include "mobile/AuditRun.h"

#include "engine/StateSettings.h"
#include "mobile/MobileAudit.h"
#include "mobile/TouchPlate.h"
#include "modules/ContactPlate.h"
#include "panels/Colours.h"

#include <cmath>

namespace taviro::mobile
{

namespace
{
/** The centre of a pad on a plate of that size, as a finger aims at it. */
juce::Point<float> padCentre (int pad, float width, float height)
{
    // Each pad is inset 2 points inside its cell, so its centre is the cell's centre. E.g. a 5 × 3
    // grid on 300 × 210 has 60 × 70 cells, and pad 12 (column 2, row 2) gives (2 + 120 + 28, 2 +
    // 140 + 33) = (150, 175).
    const auto cellWidth = width / (float) TouchPlate::kColumns, cellHeight = height / (float) TouchPlate::kRows;
    const auto column = pad % TouchPlate::kColumns, row = pad / TouchPlate::kColumns;
    return { 2.0f + (float) column * cellWidth + (cellWidth - 4.0f) / 2.0f,
             2.0f + (float) row * cellHeight + (cellHeight - 4.0f) / 2.0f };
}
} // namespace

//==============================================================================
// Stage H: the touch plate.
void AuditRun::stageH()
{
    // The module belongs to the engine and survives page changes; the plate is a page component
    // and may not.
    auto* module = processor->moduleAs<ContactPlate> ("kbd");

    editor->showModule ("kbd");
    auto* plate = dynamic_cast<TouchPlate*> (findNamed (*editor, "Contact Plate pads"));
    check (plate != nullptr && module != nullptr, "Contact Plate has playable touch controls");

    if (plate == nullptr || module == nullptr)
        return;

    // Glide is turned off, so a pitch change shows in full within one block.
    if (auto* glide = parameter ("kbd.glide"))
        glide->setValueNotifyingHost (0.0f);

    // Prepared and run directly, outside processBlock, so its output buffers can be read after
    // each call.
    module->prepare (48000.0, 256);

    // The pads as the knobs page lays them out, before the script sizes the
    // plate for its gestures.
    for (int pad = 0; pad < TouchPlate::kPads; ++pad)
        check ((float) plate->getHeight() / 3.0f - 4.0f >= 44.0f && (float) plate->getWidth() / 5.0f - 4.0f >= 44.0f,
               "Vuvur pad target at least 44 points");

    // A fixed size, so padCentre gives the same points whatever size the page layout gave the
    // plate.
    plate->setSize (300, 210);
    const auto width = (float) plate->getWidth(), height = (float) plate->getHeight();
    const auto padC = padCentre (0, width, height), padCPlus = padCentre (12, width, height);

    const auto process = [module] { module->process (256); };
    // Pitch and pressure read the last sample of a 256-sample block; pulse reads sample 100.
    const auto pitch = [module] { return module->outputs[ContactPlate::pitchOut].buffer[255]; };
    const auto pulse = [module] { return module->outputs[ContactPlate::pulseOut].buffer[100]; };
    const auto pressure = [module] { return module->outputs[ContactPlate::pressOut].buffer[255]; };
    const auto processTimes = [&process] (int times)
    {
        for (int i = 0; i < times; ++i)
            process();
    };

    press (*plate, padC);
    process();
    // A press on pad 0 must raise the gate above 9.
    check (pulse() > 9.0f, "Vuvur down produces gate");

    dragTo (*plate, padCPlus);
    process();
    // Sliding from pad 0 to pad 12 must read 1.2 ± 0.01 on the pitch output.
    check (std::abs (pitch() - 1.2f) <= 0.01f, "Sliding plays octave pitch");

    lift (*plate, padCPlus);
    process();
    check (pulse() == 0.0f, "Lifting releases gate");

    // Finger 1 is driven through the plate's own methods: at y 4 the pressure must end above 8,
    // and at y 66 below 2, after 20 blocks each.
    plate->press (1, { 30.0f, 4.0f });
    processTimes (20);
    const auto expression = pressure();
    plate->drag (1, { 30.0f, 66.0f });
    processTimes (20);
    check (expression > 8.0f && pressure() < 2.0f, "Vertical position controls expression");

    // Finger 2 on pad 12, while finger 1 is still held, takes the single voice.
    plate->press (2, padCPlus);
    process();
    check (pitch() > 1.19f, "Latest finger owns monophonic voice");

    plate->release (2);
    process();
    // Once finger 2 lifts, finger 1 sounds again and pitch falls below 0.01.
    check (pitch() < 0.01f, "Earlier held finger resumes");

    // Drags to a point outside the plate's top-left corner, away from every pad.
    plate->drag (1, { -5.0f, -5.0f });
    process();
    check (pulse() == 0.0f, "Dragging off pads releases gate");

    const auto index = [this] (const char* key) { return processor->indexForKey (key); };
    // The connections are chained with &&, so after the first refusal the rest are not tried.
    const bool voice = editor->connect (index ("kbd"), 1, index ("envA"), 0)
                    && editor->connect (index ("envA"), 0, index ("lpgA"), 4)
                    && editor->connect (index ("osc1"), 0, index ("lpgA"), 0)
                    && editor->connect (index ("lpgA"), 0, index ("out"), 0);
    check (voice, "Build Contact Plate voice connections");

    // Finger 1 is held on pad 0 for 160 blocks, 40,960 samples per channel (about 0.85 s at 48
    // kHz), run through the whole engine.
    plate->press (1, padC);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double energy = 0.0;

    for (int block = 0; block < 160; ++block)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < 256; ++n)
                energy += (double) buffer.getSample (channel, n) * buffer.getSample (channel, n);
    }

    check (energy > 0.01 && std::isfinite (energy), "Playing Contact Plate produces audible engine output");

    // releaseAll first, so no finger from earlier is still down.
    plate->releaseAll();
    plate->press (1, padC);
    process();
    // The editor-level release must reach the finger held on the plate.
    editor->releaseTouches();
    process();
    check (pulse() == 0.0f, "Suspend releases held touch");

    // The page change takes the plate away; only the module is read after it.
    plate->press (1, padC);
    process();
    editor->showPage ("rack");
    plate = nullptr;
    process();
    check (pulse() == 0.0f, "Leaving play page releases held touch");
}

//==============================================================================
// Stage I: settings and appearance.
void AuditRun::stageI()
{
    auto& state = processor->parameters.state;
    // These lambdas look the components up afresh on every call, since a refresh may replace them.
    const auto caseSlider = [this] { return dynamic_cast<juce::Slider*> (findNamed (*editor, "Random case size")); };
    const auto varySwitch = [this] { return dynamic_cast<juce::Button*> (findNamed (*editor, "Vary case size each time")); };

    editor->showPage ("settings");
    // Item 1 of Action settings; stage L takes the random-settings picture on the same item.
    selectAppearance ("Action settings", 1);
    auto* slider = caseSlider();
    check (slider != nullptr, "Random has a case-size slider");

    if (slider != nullptr)
    {
        // Sent synchronously, so the slider's callback has run before the refresh.
        slider->setValue (10.0, juce::sendNotificationSync);
        editor->refresh();
        slider = caseSlider();
        check (slider != nullptr && slider->getValue() == 10.0, "Case slider retains pending choice after page refresh");

        // Vary is off, so a roll of action 0 must use the slider's value of 10.
        state.setProperty ("randCaseSize", false, nullptr);
        editor->roll (0);
        check (processor->getCaseSize() == 10, "Random uses fixed slider size");

        // Sets the toggle silently and then fires onClick once, as selectAppearance does for combo
        // boxes.
        const auto setVarying = [this, &varySwitch] (bool on)
        {
            if (auto* vary = varySwitch())
            {
                vary->setToggleState (on, juce::dontSendNotification);

                if (vary->onClick)
                    vary->onClick();
            }

            editor->refresh();
        };

        setVarying (true);
        check (readFlagSetting (state, "randCaseSize", false), "Vary case switch changes actual cabinet-size option");

        slider = caseSlider();
        check (slider != nullptr && ! slider->isEnabled(), "Fixed size disabled while varying case");

        setVarying (false);
    }

    selectAppearance ("Action settings", 5);

    // The selector ids are 1-based and the globals 0-based: id 1 is finish 0, and id 17 is finish
    // 16.
    for (int id = 1; id <= 17; ++id)
    {
        selectAppearance ("Panel finish", id);
        check (gThemeIndex == id - 1, "Every desktop finish selectable");
    }

    for (int id = 1; id <= 7; ++id)
    {
        selectAppearance ("Cable colours", id);
        check (gCableWay == id - 1, "Every desktop cable palette selectable");
    }

    // The cable colours are captured with finish id 3 and palette id 1; palette 4 must change
    // them, and palette 1 must bring them back.
    selectAppearance ("Panel finish", 3);
    selectAppearance ("Cable colours", 1);
    const auto finishCables = colours::cables;
    selectAppearance ("Cable colours", 4);
    check (colours::cables != finishCables, "Cable palette changes rendered colours");
    selectAppearance ("Cable colours", 1);
    check (colours::cables == finishCables, "Match finish restores original cable palette");

    const auto saved = editor->quickSave();
    selectAppearance ("Panel finish", 8);
    selectAppearance ("Cable colours", 5);
    // The recall must restore finish id 3 and palette id 1 (globals 2 and 0), as set at the save,
    // over ids 8 and 5.
    check (editor->recall (saved) && gThemeIndex == 2 && gCableWay == 0, "Saved patch restores appearance");

    // Action 0 reads the "rand" switches and action 1 the "rp" ones, e.g. randTheme and
    // randCableWay.
    for (const auto& [action, prefix] : { std::make_pair (0, juce::String ("rand")), std::make_pair (1, juce::String ("rp")) })
    {
        const juce::Identifier themeKey (prefix + "Theme"), cableWayKey (prefix + "CableWay");

        // Four switch settings: g 0 changes neither, 1 the finish only, 2 the cables only, 3 both.
        for (int g = 0; g < 4; ++g)
        {
            const bool changeFinish = (g % 2) == 1, changeCables = g >= 2;
            state.setProperty (themeKey, changeFinish, nullptr);
            state.setProperty (cableWayKey, changeCables, nullptr);

            const auto t0 = gThemeIndex, w0 = gCableWay;
            editor->roll (action);
            const auto t1 = gThemeIndex, w1 = gCableWay;

            // With its switch on, a roll must change the value; with the switch off, it must leave
            // it alone.
            check ((t1 != t0) == changeFinish, "Finish roll respects its independent switch");
            check ((w1 != w0) == changeCables, "Cable roll respects its independent switch");

            // Each roll is undone and then redone; the globals are read after a refresh and must
            // follow the history both ways.
            check (processor->stepPatchHistory (-1), "Appearance action can undo");
            editor->refresh();
            check (gThemeIndex == t0 && gCableWay == w0, "Undo restores appearance with patch");

            check (processor->stepPatchHistory (+1), "Appearance action can redo");
            editor->refresh();
            check (gThemeIndex == t1 && gCableWay == w1, "Redo restores rolled appearance");
        }

        // Both switches go off again before the next action and the later stages.
        state.setProperty (themeKey, false, nullptr);
        state.setProperty (cableWayKey, false, nullptr);
    }
}

//==============================================================================
// Stage J: touch targets and safe areas at eight window sizes.
void AuditRun::stageJ()
{
    // Eight width × height pairs; several sizes appear in both orientations.
    static constexpr int kSizes[][2] = { { 320, 568 }, { 390, 844 }, { 430, 932 },  { 568, 320 },
                                         { 844, 390 }, { 768, 1024 }, { 1024, 768 }, { 600, 800 } };

    for (const auto& [width, height] : kSizes)
    {
        // The same order as render: safe area, layout, then size.
        editor->safeArea = simulatedSafeArea (width, height);
        editor->resized();
        editor->setSize (width, height);
        const auto w = juce::String (width);

        for (const auto* page : { "rack", "knobs", "cables", "modules", "settings", "library" })
        {
            editor->showPage (page);
            const auto safe = editor->safeBounds();

            // Checks the editor's direct children only.
            for (auto* child : editor->getChildren())
            {
                auto* button = dynamic_cast<juce::Button*> (child);

                if (button == nullptr || ! button->isVisible())
                    continue;

                const auto where = juce::String (page) + " " + button->getName() + " " + w;
                const auto bounds = button->getBounds();
                // Every visible button must be at least 44 × 44 and wholly inside the safe bounds;
                // the text names page, button and width, e.g. "44pt target rack RANDOM 390".
                check (bounds.getWidth() >= 44 && bounds.getHeight() >= 44, "44pt target " + where);
                check (bounds.getX() >= safe.getX() && bounds.getY() >= safe.getY() && bounds.getRight() <= safe.getRight()
                           && bounds.getBottom() <= safe.getBottom(),
                       "Safe area " + where);
            }

            // Viewports are checked for height only, at least 44.
            for (auto* child : editor->getChildren())
                if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                    check (viewport->getHeight() >= 44, "Scrollable content remains usable " + w);
        }
    }
}

//==============================================================================
// Stage L: pictures.
void AuditRun::stageL()
{
    // The quick save of the hand-built rack is recalled, so every picture shows that patch.
    check (editor->recall (manualRack), "Restore manual rack for UI renders");
    editor->showModule ("kbd");
    editor->refresh();

    editor->showPage ("modules");
    // "Add modules" and "All" come before the module pictures; "In my rack" comes before the
    // rack-edit picture.
    click ("Add modules");
    click ("All");
    // Each render sets its own size and page, so phone (390 × 844) and tablet (1194 × 834)
    // pictures can follow one another in any order.
    render ("iPhone-modules", 390, 844, "modules");
    render ("iPad-modules", 1194, 834, "modules");
    click ("In my rack");
    render ("iPhone-rack-edit", 390, 844, "modules");
    editor->showModule ("kbd");
    render ("iPhone-contact-plate", 390, 844, "knobs");
    render ("iPhone-rack", 390, 844, "rack");
    render ("iPad-rack", 1194, 834, "rack");
    render ("iPhone-knobs", 390, 844, "knobs");
    render ("iPhone-settings", 390, 844, "settings");
    // The settings page is pictured again after the action selector is switched to item 1.
    selectAppearance ("Action settings", 1);
    render ("iPhone-random-settings", 390, 844, "settings");
}

} // namespace taviro::mobile
