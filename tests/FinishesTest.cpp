/*
 * Tests the global appearance state. applyTheme installs one row of kFinishes into the colours
 * slots, the cable palette, gGloss and gSurface, clamps its index, and bumps gThemeGen on every
 * call. applyCableWay swaps only the cables, applyAppearance acts only when theme or way differs,
 * and applyPatchAppearance reads both from a ValueTree. stepAurora animates colours only under the
 * Aurora finish. The globals outlive each test, so cases capture gThemeGen before acting and check
 * the increase, and several loops depend on what the previous case left behind.
 */
#include "PanelTestSupport.h"

#include "panels/Finishes.h"

#include <cmath>

namespace taviro::test
{
namespace
{

using Finishes = AppearanceTest;

// Wraps a packed ARGB word as a juce::Colour so expected values compare directly with the slots.
juce::Colour argb (juce::uint32 v) { return juce::Colour (v); }

// Copies the live cable slots into a vector so a whole palette compares with one EXPECT_EQ against
// cablesOf.
std::vector<juce::Colour> currentCables()
{
    return { colours::cables.begin(), colours::cables.end() };
}

// Builds the same vector shape from the six packed words a finish row or cable palette stores.
std::vector<juce::Colour> cablesOf (const std::array<juce::uint32, 6>& values)
{
    std::vector<juce::Colour> c;

    for (auto v : values)
        c.push_back (juce::Colour (v));

    return c;
}

// Run alone (as CTest runs each test), this sees the slots as the process
// starts: exactly what applyTheme (0) leaves, with no finish change counted.
TEST (FinishesAtStart, SlotsAreWhatClassicSilverLeaves)
{
    // Any earlier applyTheme in this process has already changed the globals, so the start-up
    // comparison would fail for reasons of test order, not of the code.
    if (gThemeGen != 0)
        GTEST_SKIP() << "a finish was applied earlier in this process";

    // Snapshot of every colour slot before any finish is applied; equal to the snapshot after
    // applyTheme (0), it shows the start-up values are exactly row 0.
    const std::vector<juce::Colour> before { colours::panel, colours::panelHi, colours::panelLo, colours::panelEdge,
                                             colours::cabinet, colours::text, colours::textDim, colours::boxLine,
                                             colours::accent, colours::headerLight, colours::knobBlue, colours::jackOrange,
                                             colours::capRed, colours::capBlue, colours::capCream, colours::capBlack,
                                             colours::sigLow, colours::sigHigh };
    const auto cablesBefore = currentCables();
    EXPECT_EQ (gThemeIndex, 0);
    EXPECT_EQ (gCableWay, 0);
    EXPECT_FLOAT_EQ (gGloss, 0.34f);
    EXPECT_EQ (gSurface, 0);
    EXPECT_EQ (colours::panel, argb (0xffd2d1cc));

    applyTheme (0);
    const std::vector<juce::Colour> after { colours::panel, colours::panelHi, colours::panelLo, colours::panelEdge,
                                            colours::cabinet, colours::text, colours::textDim, colours::boxLine,
                                            colours::accent, colours::headerLight, colours::knobBlue, colours::jackOrange,
                                            colours::capRed, colours::capBlue, colours::capCream, colours::capBlack,
                                            colours::sigLow, colours::sigHigh };
    EXPECT_EQ (before, after);
    EXPECT_EQ (cablesBefore, currentCables());
    EXPECT_FLOAT_EQ (gGloss, 0.34f);
    // Counting from zero, one call makes this the first finish change the caches can see.
    EXPECT_EQ (gThemeGen, 1);
}

TEST_F (Finishes, ApplyThemeClampsAndInstallsTheRow)
{
    struct Case
    {
        int index, installed;
        const char* name;
    };

    // Index -1 clamps to 0 and 99 clamps to 16, so the valid finishes run 0 through 16; the names
    // confirm which row landed.
    for (const auto& c : { Case { -1, 0, "Classic Silver" }, Case { 0, 0, "Classic Silver" }, Case { 3, 3, "Neon" },
                           Case { 4, 4, "Blueprint" }, Case { 6, 6, "Chrome" }, Case { 12, 12, "Saucer Chrome" },
                           Case { 16, 16, "Abduction Beam" }, Case { 99, 16, "Abduction Beam" } })
    {
        SCOPED_TRACE (c.index);
        // Taken per case because every call, clamped or not, must add exactly one.
        const int generation = gThemeGen;
        applyTheme (c.index);
        const auto& row = kFinishes[(size_t) c.installed];

        EXPECT_EQ (gThemeIndex, c.installed);
        EXPECT_STREQ (row.name, c.name);
        EXPECT_EQ (gThemeGen, generation + 1);
        EXPECT_FLOAT_EQ (gGloss, row.gloss);
        EXPECT_EQ (gSurface, row.surface);

        // Slots copied straight from the row; panel, capRed, capCream and capBlack are computed
        // and are checked in DerivedSlotsFollowTheRow.
        for (auto [slot, value] : { std::pair { &colours::panelHi, row.panelHi }, { &colours::panelLo, row.panelLo },
                                    { &colours::panelEdge, row.panelEdge }, { &colours::cabinet, row.cabinet },
                                    { &colours::text, row.text }, { &colours::textDim, row.textDim },
                                    { &colours::boxLine, row.boxLine }, { &colours::accent, row.accent },
                                    { &colours::headerLight, row.headerLight }, { &colours::knobBlue, row.knobBlue },
                                    { &colours::jackOrange, row.jackOrange }, { &colours::capBlue, row.capBlue },
                                    { &colours::sigLow, row.sigLow }, { &colours::sigHigh, row.sigHigh } })
            EXPECT_EQ (*slot, argb (value)) << hex (*slot);

        EXPECT_EQ (currentCables(), cablesOf (row.cables));
    }

    // The same finish again is still a change the caches must see.
    const int generation = gThemeGen;
    // The last case already installed 16, so this call changes no colour yet must still count.
    applyTheme (16);
    EXPECT_EQ (gThemeGen, generation + 1);
}

TEST_F (Finishes, DerivedSlotsFollowTheRow)
{
    struct Case
    {
        int finish;
        juce::Colour* slot;
        juce::uint32 expected;
    };

    // Derived values are computed, so they are compared with coloursNear rather than exactly.
    for (const auto& c : { Case { 0, &colours::panel, 0xffd2d1cc }, Case { 0, &colours::capRed, 0xffc3602f },
                           Case { 0, &colours::capCream, 0xffc5c3be }, Case { 0, &colours::capBlack, 0xff19191c },
                           Case { 4, &colours::panel, 0xff1a3556 }, Case { 4, &colours::capBlack, 0xffbcbcbc },
                           Case { 6, &colours::panel, 0xffdadee4 }, Case { 6, &colours::capBlack, 0xff171a1f },
                           Case { 8, &colours::capCream, 0xffcdb19d } })
    {
        SCOPED_TRACE (c.finish);
        applyTheme (c.finish);
        EXPECT_TRUE (coloursNear (*c.slot, argb (c.expected)));
    }
}

TEST_F (Finishes, CablePalettesOverrideAndSurviveFinishChanges)
{
    // highlighter is what cable way 3 installs; brass is what finish 7 brings back when the cables
    // match the finish.
    const std::vector<juce::Colour> highlighter = cablesOf ({ 0xffff3ea5, 0xff2ee6d6, 0xffb4ff3a, 0xffff9a2e, 0xff7a5aff, 0xffffe83a });
    const std::vector<juce::Colour> brass = cablesOf ({ 0xff164a5e, 0xff7a1f2c, 0xff23303f, 0xff2f6b52, 0xfff2e6c8, 0xff4a2360 });

    applyCableWay (3);
    EXPECT_EQ (gCableWay, 3);
    EXPECT_EQ (currentCables(), highlighter);

    applyTheme (7);
    EXPECT_EQ (currentCables(), highlighter) << "a chosen palette survives the finish";

    // "Match the finish" alone leaves the cables as they are ...
    applyCableWay (0);
    EXPECT_EQ (gCableWay, 0);
    EXPECT_EQ (currentCables(), highlighter);

    // ... the appearance rule re-applies the finish to bring its own back.
    gCableWay = 3;
    EXPECT_TRUE (applyAppearance (7, 0));
    EXPECT_EQ (gThemeIndex, 7);
    EXPECT_EQ (gCableWay, 0);
    EXPECT_EQ (currentCables(), brass);

    // Out-of-range ways clamp, 9 to 6 and -3 to 0, so ways run 0 through 6; the last pair leaves
    // palette 1 installed for the final check.
    for (auto [way, installed] : { std::pair { 9, 6 }, { -3, 0 }, { 6, 6 }, { 1, 1 } })
    {
        applyCableWay (way);
        EXPECT_EQ (gCableWay, installed) << way;
    }

    EXPECT_EQ (currentCables(), cablesOf (kCablePalettes[1].colours));
}

TEST_F (Finishes, AppearanceIsAppliedOnlyWhenItDiffers)
{
    struct Case
    {
        int theme, way, expectTheme, expectWay;
        bool changes;
    };

    // Each case starts where the previous one left the globals.
    for (const auto& c : { Case { 0, 0, 0, 0, false }, Case { 7, 0, 7, 0, true }, Case { 7, 0, 7, 0, false },
                           Case { 7, 3, 7, 3, true }, Case { 99, 9, 16, 6, true }, Case { 16, 6, 16, 6, false },
                           Case { -5, -1, 0, 0, true } })
    {
        // The first case expects no change, so it starts from theme 0 and way 0; 99/9 clamps to
        // 16/6, the repeat of 16/6 then finds nothing to do, and -5/-1 clamps back to 0/0.
        SCOPED_TRACE (juce::String (c.theme) + "/" + juce::String (c.way));
        const int generation = gThemeGen;
        // The return value says whether anything was applied, and gThemeGen moves only when it is
        // true.
        EXPECT_EQ (applyAppearance (c.theme, c.way), c.changes);
        EXPECT_EQ (gThemeIndex, c.expectTheme);
        EXPECT_EQ (gCableWay, c.expectWay);
        EXPECT_EQ (gThemeGen, generation + (c.changes ? 1 : 0));
    }
}

TEST_F (Finishes, PatchAppearanceReadsTheStateProperties)
{
    struct Case
    {
        juce::var theme, way;
        int expectTheme, expectWay;
    };

    // Numbers and numeric strings are read as given; missing, non-numeric, NaN and infinite values
    // fall to 0; 1e12 clamps to 16 and -1e12 to 0; way 5.9 gives 5, so fractions are cut, not
    // rounded.
    for (const auto& c : { Case { 7, 3, 7, 3 }, Case { "12", "2", 12, 2 }, Case { {}, {}, 0, 0 },
                           Case { "nan", "inf", 0, 0 }, Case { 1.0e12, -1.0e12, 16, 0 }, Case { "fish", 5.9, 0, 5 } })
    {
        SCOPED_TRACE (c.theme.toString() + "/" + c.way.toString());
        juce::ValueTree state ("PARAMS");

        // A void var stands for an absent property, so the {} case tests the defaults.
        if (! c.theme.isVoid())
            state.setProperty (kThemeProperty, c.theme, nullptr);

        if (! c.way.isVoid())
            state.setProperty (kCableWayProperty, c.way, nullptr);

        applyPatchAppearance (state);
        EXPECT_EQ (gThemeIndex, c.expectTheme);
        EXPECT_EQ (gCableWay, c.expectWay);
    }

    // These are the keys under which a patch's state stores the appearance.
    EXPECT_EQ (kThemeProperty.toString(), "theme");
    EXPECT_EQ (kCableWayProperty.toString(), "cableway");
}

TEST_F (Finishes, NamesInIndexOrder)
{
    const auto finishes = finishNames();
    // Index 16 is the last finish, matching the clamp seen in ApplyThemeClampsAndInstallsTheRow.
    ASSERT_EQ (finishes.size(), kNumFinishes);
    EXPECT_EQ (finishes[0], "Classic Silver");
    EXPECT_EQ (finishes[5], "Aurora");
    EXPECT_EQ (finishes[16], "Abduction Beam");

    const auto ways = cableWayNames();
    ASSERT_EQ (ways.size(), kNumCableWays);
    EXPECT_EQ (ways[0], "Match the finish");
    EXPECT_EQ (ways[6], "Copper + ice");
}

TEST_F (Finishes, AuroraCyclesOnlyOnItsOwnFinish)
{
    const auto knobBlue = colours::knobBlue;
    // Under any other finish a step reports false and leaves both phase and colours alone.
    EXPECT_FALSE (stepAurora());
    EXPECT_EQ (gAuroraPhase, 0.0f);
    EXPECT_EQ (colours::knobBlue, knobBlue);

    applyTheme (kAuroraFinish);
    const int generation = gThemeGen;

    // Phase reaches 0.25 after 180 ticks; the loop below completes kAuroraTicksPerCycle ticks and
    // expects a whole cycle.
    for (int tick = 0; tick < 180; ++tick)
        ASSERT_TRUE (stepAurora());

    EXPECT_NEAR (gAuroraPhase, 0.25f, 1.0e-5f);
    EXPECT_TRUE (coloursNear (colours::knobBlue, argb (0xff5a92c7)));
    EXPECT_TRUE (coloursNear (colours::accent, argb (0xff7845e6)));
    EXPECT_TRUE (coloursNear (colours::jackOrange, argb (0xffd99557)));
    // The animated colours change while gThemeGen stays put.
    EXPECT_EQ (gThemeGen, generation) << "the animation is no finish change";

    for (int tick = 180; tick < kAuroraTicksPerCycle; ++tick)
        stepAurora();

    // After a full cycle the phase may sit just above 0 or just below 1, so the distance to either
    // end is measured.
    const float distance = std::min (gAuroraPhase, 1.0f - gAuroraPhase);
    EXPECT_LT (distance, 1.0e-5f) << gAuroraPhase;
    EXPECT_EQ (gThemeGen, generation);

    // Leaving Aurora stops the cycle where it is.
    applyTheme (0);
    const float phase = gAuroraPhase;
    EXPECT_FALSE (stepAurora());
    EXPECT_EQ (gAuroraPhase, phase);
}

} // namespace
} // namespace taviro::test
