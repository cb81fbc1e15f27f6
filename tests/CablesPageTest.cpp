/*
 * Tests the mobile editor's cables page, where a cable is made by tapping an output button and
 * then a matching input. The fixture builds a fixed rack of kbd, osc1, envA and out with no
 * cables, then opens the page. Helpers find the page's buttons and labels by text in page order. A
 * click only acts on an enabled button, and a tap adds the tick that rebuilds the page. The tests
 * cover the button list, enabling inputs by port kind, the refusals of connect, cable stacking,
 * removal with history undo, and taps that arrive before the page catches up.
 */
#include "PageFixture.h"

#include "engine/ModuleTypes.h"

#include <gtest/gtest.h>

using namespace taviro;
using taviro::mobile::MobileEditor;

namespace
{
const char* const kConnected = "Cable connected / inputs can hold a stack";

/** The cables page on a small rack: touch keys, oscillator, envelopes and
    the output, no cables. */
class CablesPageTest : public test::PageFixture
{
protected:
    CablesPageTest()
    {
        // clearSystem leaves midi and out in the case, so the loop removes them as well, giving an
        // empty case for the four placements.
        processor.clearSystem();

        for (const auto& key : processor.getPlacedModules())
            processor.removeFromCase (key);

        processor.setCaseSize (8);
        processor.placeModuleAt ("kbd", 0);
        processor.placeModuleAt ("osc1", 2);
        processor.placeModuleAt ("envA", 3);
        processor.placeModuleAt ("out", 4);
        {
            // The empty cable list is committed under the graph's edit lock, and it is then
            // written to the state so the patch and the graph agree.
            const juce::ScopedLock edit (processor.getGraph().getEditLock());
            processor.getGraph().commit ({});
        }
        processor.writeCablesToState();

        makeEditor();
        editor->showPage ("cables");
    }

    // Module indices are looked up by key, and port indices come from the module type table, so
    // the tests follow any change to either numbering.
    int index (const char* key) { return processor.indexForKey (key); }

    /** The port of that name, as the module type table numbers it. */
    static int input (const char* key, const char* name) { return moduleTypeFor (key)->input (name)->index; }
    static int output (const char* key, const char* name) { return moduleTypeFor (key)->output (name)->index; }

    /** The page's buttons in page order, by their texts. */
    std::vector<juce::TextButton*> buttonsStartingWith (const juce::String& prefix)
    {
        std::vector<juce::TextButton*> found;

        for (auto* item : impl().pageItems)
            if (auto* b = dynamic_cast<juce::TextButton*> (item); b != nullptr && b->getButtonText().startsWith (prefix))
                found.push_back (b);

        return found;
    }

    juce::TextButton* pageButton (const juce::String& text, int nth = 0)
    {
        // nth counts matches down, so nth = 1 returns the second button with that exact text.
        for (auto* item : impl().pageItems)
            if (auto* b = dynamic_cast<juce::TextButton*> (item); b != nullptr && b->getButtonText() == text && nth-- == 0)
                return b;

        return nullptr;
    }

    /** A click on a page button, as a finger's click delivers it. */
    static void click (juce::Button* b)
    {
        ASSERT_NE (b, nullptr);

        // A disabled button is not clicked, as with a real finger, so tests can tap a stale or
        // disabled button and see that nothing happens.
        if (b->isEnabled() && b->onClick)
            b->onClick();
    }

    /** A tap, then the tick that lets the page follow. */
    void tap (juce::Button* b)
    {
        click (b);
        tick();
    }

    /** Chooses an output by tapping its button under its module's heading. */
    void chooseOutput (const char* key, const char* name)
    {
        const auto heading = juce::String (moduleTypeFor (key)->displayName) + " / " + juce::String (key).toUpperCase();
        bool under = false;

        // Each label updates whether the scan is under the wanted module's heading. The first
        // matching "OUT  " button under it is tapped. This tells apart outputs that share a name
        // across modules, such as pitch.
        for (auto* item : impl().pageItems)
        {
            if (auto* l = dynamic_cast<juce::Label*> (item))
                under = l->getText() == heading;
            else if (auto* b = dynamic_cast<juce::TextButton*> (item); under && b != nullptr
                                                                          && b->getButtonText() == juce::String ("OUT  ") + name)
                return tap (b);
        }

        FAIL() << "no output " << name << " under " << heading;
    }

    std::vector<juce::String> labels()
    {
        std::vector<juce::String> texts;

        for (auto* item : impl().pageItems)
            if (auto* l = dynamic_cast<juce::Label*> (item))
                texts.push_back (l->getText());

        return texts;
    }
};

//==============================================================================
TEST_F (CablesPageTest, ListsEveryPlacedModuleWithItsPorts)
{
    EXPECT_EQ (impl().heading.getText(), "Patch by touch  /  outputs then inputs");
    EXPECT_EQ (labels(), (std::vector<juce::String> { "Choose an output. Then choose a matching input.",
                                                      "Contact Plate / KBD", "Waveform Reactor / OSC1",
                                                      "Thruster Array / ENVA", "The Bridge / OUT" }));

    // Every port of every placed module, in port order, 52 high.
    std::vector<juce::String> expected;

    for (const auto* key : { "kbd", "osc1", "envA", "out" })
    {
        for (const auto& port : moduleTypeFor (key)->outputs)
            expected.push_back ("OUT  " + port.name);

        for (const auto& port : moduleTypeFor (key)->inputs)
            expected.push_back ("IN  " + port.name);
    }

    std::vector<juce::String> shown;

    for (int i = 0; i < impl().pageItems.size(); ++i)
        if (auto* b = dynamic_cast<juce::TextButton*> (impl().pageItems[i]))
        {
            shown.push_back (b->getButtonText());
            EXPECT_EQ (impl().itemHeights[(size_t) i], 52);
            // A button's name equals its text.
            EXPECT_EQ (b->getName(), b->getButtonText());
        }

    EXPECT_EQ (shown, expected);
    EXPECT_NE (pageButton ("OUT  final"), nullptr);
    EXPECT_EQ (pageButton ("Cancel cable"), nullptr) << "nothing to cancel";
}

TEST_F (CablesPageTest, EnabledInputsFollowTheKindOfTheChosenOutput)
{
    struct Case
    {
        const char* what;
        const char* key;
        const char* output;  // null: none chosen
        bool audioInputs, otherInputs;
    };

    // The cases run in turn on one page, so each chosen output replaces the one before. Audio
    // outputs enable only audio inputs, while control and pulse outputs enable only the rest.
    const Case table[] = {
        { "nothing chosen", nullptr, nullptr, false, false },
        { "an audio output", "osc1", "final", true, false },
        { "a control output", "envA", "env1", false, true },
        { "a pulse output", "kbd", "pulse", false, true },
    };

    for (const auto& c : table)
    {
        if (c.key != nullptr)
            chooseOutput (c.key, c.output);

        std::vector<bool> audio;

        for (const auto* key : { "kbd", "osc1", "envA", "out" })
            for (const auto& port : moduleTypeFor (key)->inputs)
                audio.push_back (port.kind == Port::audio);

        const auto inputs = buttonsStartingWith ("IN  ");
        ASSERT_EQ (inputs.size(), audio.size()) << c.what;

        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ (inputs[i]->isEnabled(), audio[i] ? c.audioInputs : c.otherInputs)
                << c.what << ": " << inputs[i]->getButtonText();

        // The chosen output is shown pressed, and only that one.
        std::vector<bool> chosen;

        for (const auto* key : { "kbd", "osc1", "envA", "out" })
            for (const auto& port : moduleTypeFor (key)->outputs)
                chosen.push_back (c.key != nullptr && juce::String (key) == c.key && port.name == c.output);

        const auto outputs = buttonsStartingWith ("OUT  ");
        ASSERT_EQ (outputs.size(), chosen.size()) << c.what;

        for (size_t i = 0; i < outputs.size(); ++i)
            EXPECT_EQ (outputs[i]->getToggleState(), chosen[i]) << c.what << ": " << outputs[i]->getButtonText();
    }

    // The last case leaves kbd pulse chosen, so the prompt and the Cancel button are still
    // showing.
    EXPECT_EQ (labels().front(), "Output selected. Tap an input to add a cable.");
    tap (pageButton ("Cancel cable"));
    EXPECT_EQ (impl().pendingOutput, std::make_pair (-1, -1));
    EXPECT_EQ (labels().front(), "Choose an output. Then choose a matching input.");
    EXPECT_EQ (pageButton ("Cancel cable"), nullptr);
}

//==============================================================================
TEST_F (CablesPageTest, ConnectRefusesWhatCannotBeACable)
{
    const int kbd = index ("kbd"), osc = index ("osc1"), env = index ("envA");
    const int pitch = input ("osc1", "pitch"), final = output ("osc1", "final");
    const int modules = processor.getGraph().getNumModules();

    struct Case
    {
        const char* what;
        int sm, sp, dm, dp;
    };

    // The test takes 3 as past kbd's last output and 2 as past osc1's last input. The last two
    // cases join mismatched kinds.
    const Case table[] = {
        { "no source module", -1, 0, osc, pitch },
        { "source beyond the pool", modules, 0, osc, pitch },
        { "no destination module", kbd, 0, -1, pitch },
        { "destination beyond the pool", kbd, 0, modules, pitch },
        { "negative output", kbd, -1, osc, pitch },
        { "negative input", kbd, 0, osc, -1 },
        { "output past the last", kbd, 3, osc, pitch },
        { "input past the last", kbd, 0, osc, 2 },
        { "audio into control", osc, final, osc, pitch },
        { "control into audio", env, 0, index ("out"), 0 },
    };

    for (const auto& c : table)
    {
        const auto entries = processor.getHistory().size();
        // The status is cleared first, so any message a refused connect wrote would show up.
        impl().showStatus ("");
        EXPECT_FALSE (editor->connect (c.sm, c.sp, c.dm, c.dp)) << c.what;
        EXPECT_EQ (statusLine(), "") << c.what << ": silent";
        EXPECT_EQ (processor.getHistory().size(), entries) << c.what;
        EXPECT_TRUE (cables().empty()) << c.what;
    }
}

TEST_F (CablesPageTest, ConnectStacksCablesAndRefusesDuplicates)
{
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    const int kbd = index ("kbd"), osc = index ("osc1"), env = index ("envA");
    const int pitch = input ("osc1", "pitch");

    const Cable first { kbd, output ("kbd", "pitch"), osc, pitch };
    const Cable second { env, output ("envA", "env2"), osc, pitch };

    EXPECT_TRUE (editor->connect (first.sourceModule, first.sourcePort, first.destModule, first.destPort));
    EXPECT_EQ (statusLine(), kConnected);
    // One connect adds one history step. The refused duplicate below adds none, so the index stays
    // at 2.
    EXPECT_EQ (processor.getHistory().getIndex(), 1) << "one step";
    EXPECT_TRUE (impl().pageDirty);

    EXPECT_TRUE (editor->connect (second.sourceModule, second.sourcePort, second.destModule, second.destPort));
    EXPECT_EQ (cables(), (std::vector<Cable> { first, second })) << "two outputs stack into one input";

    impl().showStatus ("");
    EXPECT_FALSE (editor->connect (first.sourceModule, first.sourcePort, first.destModule, first.destPort));
    EXPECT_EQ (statusLine(), "That cable is already connected");
    EXPECT_EQ (processor.getHistory().getIndex(), 2);

    // A module may feed itself: the envelope's first output into its own trigger.
    const Cable self { env, output ("envA", "env1"), env, input ("envA", "trig1") };
    EXPECT_TRUE (editor->connect (self.sourceModule, self.sourcePort, self.destModule, self.destPort));
    EXPECT_EQ (cables().back(), self);
    // Only the three successful connects signal a session change, not the refused duplicate.
    EXPECT_EQ (sessionChanges, 3);

    // The cables travel in the patch.
    EXPECT_EQ (state().getChildWithName ("CABLES").getNumChildren(), 3);
}

TEST_F (CablesPageTest, TappingOutputThenInputMakesTheCableAndDuplicatesKeepTheChoice)
{
    chooseOutput ("kbd", "pitch");
    tap (pageButton ("IN  pitch"));
    EXPECT_EQ (cables().size(), 1u);
    EXPECT_EQ (statusLine(), kConnected);
    // After a cable is made, no output stays chosen, and the input's text shows its cable count.
    EXPECT_EQ (impl().pendingOutput, std::make_pair (-1, -1)) << "a cable made ends the choice";
    EXPECT_NE (pageButton ("IN  pitch  /  1 cables"), nullptr) << "always \" cables\"";

    chooseOutput ("kbd", "pitch");
    // A duplicate leaves the output chosen, so another input can be tapped straight away.
    tap (pageButton ("IN  pitch  /  1 cables"));
    EXPECT_EQ (statusLine(), "That cable is already connected");
    EXPECT_EQ (impl().pendingOutput, std::make_pair (index ("kbd"), output ("kbd", "pitch")));
    EXPECT_EQ (cables().size(), 1u);

    // The choice survives a visit to another page, but not a roll.
    editor->showPage ("rack");
    editor->showPage ("cables");
    EXPECT_TRUE (pageButton ("OUT  pitch")->getToggleState());
    // A roll clears the choice, while moving to another page and back does not.
    editor->roll (MobileEditor::rollReknob);
    EXPECT_EQ (impl().pendingOutput, std::make_pair (-1, -1));
}

TEST_F (CablesPageTest, RemoveLastCableTakesTheLaterOneAndBackBringsItBack)
{
    const int osc = index ("osc1"), pitch = input ("osc1", "pitch");
    const Cable early { index ("kbd"), output ("kbd", "pitch"), osc, pitch };
    const Cable late { index ("envA"), output ("envA", "env3"), osc, pitch };
    ASSERT_TRUE (editor->connect (early.sourceModule, early.sourcePort, osc, pitch));
    ASSERT_TRUE (editor->connect (late.sourceModule, late.sourcePort, osc, pitch));
    // The tick rebuilds the page, so the input shows two cables and the remove button exists.
    tick();

    ASSERT_NE (pageButton ("IN  pitch  /  2 cables"), nullptr);
    const auto entries = processor.getHistory().size();
    // The later of the two cables into pitch is the one removed, and the removal is a single
    // history step that Back undoes.
    tap (pageButton ("Remove last cable at pitch"));
    EXPECT_EQ (cables(), (std::vector<Cable> { early }));
    EXPECT_EQ (statusLine(), "Cable removed / Back restores it");
    EXPECT_EQ (processor.getHistory().size(), entries + 1);
    EXPECT_NE (pageButton ("IN  pitch  /  1 cables"), nullptr);

    press ("Patch history back");
    EXPECT_EQ (cables(), (std::vector<Cable> { early, late }));
}

//==============================================================================
// Taps left over from a page that is about to be rebuilt must not act on
// what the page no longer shows.
TEST_F (CablesPageTest, StaleTapsDoNothing)
{
    const int osc = index ("osc1"), pitch = input ("osc1", "pitch");
    ASSERT_TRUE (editor->connect (index ("kbd"), 0, osc, pitch));
    tick();

    // A second tap on "Remove last cable at" after the only cable went.
    auto* remove = pageButton ("Remove last cable at pitch");
    // click without tick leaves the page unrebuilt, so the same remove button is still held after
    // its cable is gone.
    click (remove);
    ASSERT_TRUE (cables().empty());
    const auto entries = processor.getHistory().size();
    impl().showStatus ("");
    click (remove);  // the page has not been rebuilt yet
    EXPECT_EQ (processor.getHistory().size(), entries) << "no step";
    EXPECT_EQ (statusLine(), "") << "no report of a removal that did not happen";

    // An output whose module left the rack (here by undo) is no longer chosen.
    tick();
    // Back undoes the removal, so the kbd cable returns before envB is placed.
    press ("Patch history back");
    ASSERT_EQ (cables().size(), 1u);
    // envB is placed as a patch change, so one history step takes it out again.
    processor.performPatchChange ([this] { processor.placeModuleAt ("envB", 5); });
    tick();
    chooseOutput ("envB", "env1");
    auto* in = pageButton ("IN  pitch  /  1 cables");
    // envB's env1 is a control output, so the pitch input is enabled.
    ASSERT_TRUE (in->isEnabled());
    ASSERT_TRUE (processor.stepPatchHistory (-1));  // envB leaves the rack
    // The module behind the chosen output has gone, so this tap must make no cable and must drop
    // the choice.
    click (in);                                     // before the page follows
    EXPECT_EQ (cables().size(), 1u) << "no cable from a module that is not in the rack";
    EXPECT_EQ (impl().pendingOutput, std::make_pair (-1, -1));

    tick();
    EXPECT_EQ (labels().front(), "Choose an output. Then choose a matching input.");

    for (auto* b : buttonsStartingWith ("IN  "))
        EXPECT_FALSE (b->isEnabled()) << b->getButtonText();
}

} // namespace
