#include "generation/KnobOptOut.h"

#include <gtest/gtest.h>

namespace knobOptOut = taviro::knobOptOut;

namespace
{
/** The selection is process-wide: every test starts and ends with no knob held. */
class KnobOptOutTest : public ::testing::Test
{
protected:
    void SetUp() override { knobOptOut::setAll (true, {}); }
    void TearDown() override { knobOptOut::setAll (true, {}); }
};
} // namespace

TEST_F (KnobOptOutTest, EveryKnobAnimatesUntilHeld)
{
    EXPECT_TRUE (knobOptOut::isOn ("osc1.timbre"));
    EXPECT_EQ (knobOptOut::toStorage(), "");

    knobOptOut::set ("osc1.timbre", false);
    EXPECT_FALSE (knobOptOut::isOn ("osc1.timbre"));
    EXPECT_TRUE (knobOptOut::isOn ("osc12.timbre"));  // no prefix matching
    EXPECT_TRUE (knobOptOut::isOn ("osc1"));

    knobOptOut::set ("osc1.timbre", false);  // holding twice holds once
    EXPECT_EQ (knobOptOut::toStorage(), "osc1.timbre");

    knobOptOut::set ("osc1.timbre", true);
    EXPECT_TRUE (knobOptOut::isOn ("osc1.timbre"));
    EXPECT_EQ (knobOptOut::toStorage(), "");

    knobOptOut::set ("envA1.attack", true);  // releasing a knob that is not held
    knobOptOut::set ("", false);             // an empty ID names no knob
    EXPECT_EQ (knobOptOut::toStorage(), "");
    EXPECT_TRUE (knobOptOut::copyHeld().empty());
}

TEST_F (KnobOptOutTest, StorageListsTheHeldIdsInStringOrder)
{
    // Added out of order; capitals sort before small letters.
    for (auto id : { "osc2.timbre", "envA1.attack", "osc10.coarse", "Zeta.x", "osc1.timbre" })
        knobOptOut::set (id, false);

    const juce::String expected ("Zeta.x,envA1.attack,osc1.timbre,osc10.coarse,osc2.timbre");
    EXPECT_EQ (knobOptOut::toStorage(), expected);

    const auto held = knobOptOut::copyHeld();
    juce::StringArray inCopyOrder;

    for (const auto& id : held)
        inCopyOrder.add (id);

    EXPECT_EQ (inCopyOrder.joinIntoString (","), expected);

    // Round trip: reading the storage string gives the same set back.
    knobOptOut::setAll (true, {});
    knobOptOut::fromStorage (expected);
    EXPECT_EQ (knobOptOut::copyHeld(), held);
    EXPECT_EQ (knobOptOut::toStorage(), expected);
    EXPECT_FALSE (knobOptOut::isOn ("osc10.coarse"));
    EXPECT_TRUE (knobOptOut::isOn ("osc10.fine"));
}

TEST_F (KnobOptOutTest, ReadingReplacesTheSetAndSkipsEmptyTokens)
{
    knobOptOut::set ("dlyA.fb", false);

    struct Case { const char* text; const char* stored; };
    const Case cases[] = {
        { "", "" },
        { ",", "" },
        { ",,osc1.timbre,,envA1.decay,", "envA1.decay,osc1.timbre" },
        { "osc1.timbre,osc1.timbre", "osc1.timbre" },
        { "a, b", " b,a" },              // only commas split; the space stays part of its token
        { "\"q\",x", "\"q\",x" },        // no quoting either
    };

    for (const auto& c : cases)
    {
        knobOptOut::fromStorage (c.text);
        EXPECT_EQ (knobOptOut::toStorage(), c.stored) << c.text;
        EXPECT_TRUE (knobOptOut::isOn ("dlyA.fb")) << c.text;  // the earlier set is gone
        EXPECT_TRUE (knobOptOut::isOn ("")) << c.text;
    }
}

TEST_F (KnobOptOutTest, SetAllHoldsEveryIdOrReleasesAll)
{
    knobOptOut::set ("revA.size", false);

    knobOptOut::setAll (false, { "osc1.timbre", "", "envA1.attack" });
    EXPECT_EQ (knobOptOut::toStorage(), "envA1.attack,osc1.timbre");  // replaces, skips the empty ID
    EXPECT_TRUE (knobOptOut::isOn ("revA.size"));

    knobOptOut::setAll (true, { "osc1.timbre", "envA1.attack" });
    EXPECT_EQ (knobOptOut::toStorage(), "");
    EXPECT_TRUE (knobOptOut::isOn ("osc1.timbre"));

    knobOptOut::setAll (false, {});
    EXPECT_EQ (knobOptOut::toStorage(), "");
}

TEST_F (KnobOptOutTest, TheCopyIsIndependentOfTheSelection)
{
    knobOptOut::set ("osc1.timbre", false);
    auto held = knobOptOut::copyHeld();
    held.insert ("osc2.timbre");
    knobOptOut::set ("osc1.timbre", true);

    EXPECT_EQ (held.size(), 2u);
    EXPECT_TRUE (knobOptOut::isOn ("osc2.timbre"));
    EXPECT_TRUE (knobOptOut::copyHeld().empty());
}
