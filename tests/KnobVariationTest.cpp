/*
 * Tests knob variation on a full processor through perturbKnobs and reknobPatch. perturbKnobs
 * walks the parameters in order; each continuous knob whose ID starts with a listed key and is not
 * held by KnobLocks takes one draw. That draw either moves the knob by up to ±amount or, for a
 * musical stage, places it on one of 15 grid positions, and the result is then clipped into the
 * window windowFor gives its ID. reknobPatch reads its amount, melodic mode and lock use from
 * state properties, varies only modules in the rack, marks the patch idea and notifies once. The
 * tests compare snapshots of normalised values taken before and after.
 */
#include "ProcessorFixture.h"

#include "generation/KnobVariation.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace taviro;

namespace
{
// Wraps the fixture's processor with helpers to snapshot and restore normalised values, look up
// IDs by index, classify IDs and run perturbKnobs with a fresh seeded generator.
class KnobVariationTest : public test::ProcessorFixture
{
protected:
    /** Normalised value of every parameter, in parameter order. */
    std::vector<float> snapshot()
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    /** Puts back the knobs that differ from a snapshot. A skewed range does
        not round-trip a normalised value bit for bit, so knobs that already
        match are not touched. */
    void restore (const std::vector<float>& values)
    {
        // values must come from snapshot on this same parameter list, with one entry per parameter
        // in the same order.
        const auto& all = processor.getParameters();

        for (int i = 0; i < all.size(); ++i)
            if (all[i]->getValue() != values[(size_t) i])
                all[i]->setValueNotifyingHost (values[(size_t) i]);
    }

    // Takes the same snapshot from a second processor, so that two processors given the same seed
    // can be compared.
    static std::vector<float> snapshotOf (TaviroProcessor& p)
    {
        std::vector<float> values;

        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    juce::String idAt (int index)
    {
        // The cast treats every parameter as ranged, because the tests select knobs by a prefix of
        // paramID.
        return static_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID;
    }

    // Continuous knobs are exactly the AudioParameterFloat ones; every other parameter class fails
    // the cast.
    static bool isFloat (juce::AudioProcessorParameter* p) { return dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr; }

    /** A sequencer stage: ".s" followed by the stage number. */
    static bool isStage (const juce::String& id)
    {
        const auto suffix = id.fromLastOccurrenceOf (".", false, false);
        // For "seqA.s12" the suffix "s12" starts with 's', is longer than one character and ends
        // in digits, so it is a stage; "seqA.steps" and "osc1.sym" fail the digit test.
        return suffix.startsWithChar ('s') && suffix.length() > 1 && suffix.substring (1).containsOnly ("0123456789");
    }

    /** True when v sits on one of the 15 positions (k + 0.5) / 15. */
    static bool onMusicalGrid (float v)
    {
        // Example: v = 0.5 gives k = 7.0, which is on the grid. v = 0.41 gives k = 5.65, which is
        // 0.35 from the nearest integer, so it is off the grid. The bounds admit k from 0 to 14
        // with a small slack.
        const auto k = v * 15.0f - 0.5f;
        return std::abs (k - std::round (k)) < 1.0e-3f && k > -0.01f && k < 14.01f;
    }

    /** Scrambled seeds: juce::Random is a linear congruential generator, so
        seeds in a row give draws in lock-step (all near 0 for small seeds). */
    static int seedFor (int i)
    {
        // Every step keeps zero at zero, so seedFor (0) returns 0 and any loop starting at seed 0
        // uses a plain zero seed.
        auto x = (juce::uint32) i * 0x9e3779b9u;
        x ^= x >> 16;
        x *= 0x85ebca6bu;
        x ^= x >> 13;
        x *= 0xc2b2ae35u;
        x ^= x >> 16;
        return (int) x;
    }

    void perturb (int seed, const juce::StringArray& keys, float amount, bool musical, const KnobLocks& locks = {})
    {
        // A fresh generator for each call makes a run repeat exactly for the same seed.
        juce::Random rng (seed);
        processor.perturbKnobs (rng, keys, amount, musical, locks);
    }
};

juce::ValueTree stateWithHeld (const juce::var& held)
{
    // A void var leaves "knobHeld" unset, so the absent-property case can be tested separately
    // from an empty string.
    juce::ValueTree state ("PARAMS");

    if (! held.isVoid())
        state.setProperty ("knobHeld", held, nullptr);

    return state;
}
} // namespace

//==============================================================================
TEST (KnobLocks, ReadsHeldKnobsFromTheState)
{
    using Set = std::set<juce::String>;
    // Each case pairs a "knobHeld" value and the enabled flag with the set KnobLocks should hold.
    // Only commas split the text, empty tokens and duplicates drop out, and a disabled lock holds
    // nothing at all.
    const struct { juce::var held; bool enabled; Set expected; const char* why; } cases[] = {
        { "osc1.timbre,osc1.coarse", true, { "osc1.coarse", "osc1.timbre" }, "two IDs" },
        { ",osc1.fine,,envA1.attack,", true, { "envA1.attack", "osc1.fine" }, "empty tokens are skipped" },
        { ",,,", true, {}, "only commas" },
        { "", true, {}, "empty text" },
        { juce::var(), true, {}, "no property" },
        { "osc1.timbre", false, {}, "not enabled" },
        { "\"a,b\"", true, { "\"a", "b\"" }, "quotes are plain characters" },
        { "osc1.timbre,osc1.timbre", true, { "osc1.timbre" }, "duplicates collapse" },
    };

    for (const auto& c : cases)
    {
        const KnobLocks locks (stateWithHeld (c.held), c.enabled);
        EXPECT_EQ (locks.held, c.expected) << c.why;
    }
}

//==============================================================================
TEST_F (KnobVariationTest, NothingHappensWithoutAPositiveAmount)
{
    const auto before = snapshot();

    // Zero, negative and NaN amounts are each expected to leave every knob unchanged.
    for (auto amount : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        juce::Random rng (7);
        processor.perturbKnobs (rng, { "osc1", "envA", "seq" }, amount, true, {});
        EXPECT_EQ (snapshot(), before) << amount;
        // A fresh Random (7) gives the first draw. Had perturbKnobs drawn anything, rng would be
        // further along and would return a different number.
        EXPECT_EQ (rng.nextInt (1000000), juce::Random (7).nextInt (1000000)) << "no number drawn";
    }
}

TEST_F (KnobVariationTest, OnlyContinuousKnobsOfTheListedModulesMove)
{
    // "seq" reaches every sequencer by prefix, while the other keys each name one module.
    const juce::StringArray keys { "osc3", "envB", "seq", "penA" };

    // Every continuous knob starts at 0.5, and eight scrambled seeds then count how often each
    // parameter changed.
    for (auto* p : processor.getParameters())
        if (isFloat (p))
            p->setValueNotifyingHost (0.5f);

    const auto before = snapshot();
    const auto& all = processor.getParameters();

    std::vector<int> timesChanged (before.size(), 0);

    for (int seed = 1; seed <= 8; ++seed)
    {
        // restore resets only the knobs that differ, so every seed starts from the same values.
        restore (before);
        perturb (seedFor (seed), keys, 1.0f, false);
        const auto after = snapshot();

        for (int i = 0; i < all.size(); ++i)
            if (after[(size_t) i] != before[(size_t) i])
                ++timesChanged[(size_t) i];
    }

    int ownedFloats = 0;

    for (int i = 0; i < all.size(); ++i)
    {
        const auto id = idAt (i);
        // Ownership here is a plain prefix test, matching how keys select knobs; anything not
        // owned must stay unchanged across all eight runs.
        const auto owned = id.startsWith ("osc3") || id.startsWith ("envB") || id.startsWith ("seq") || id.startsWith ("penA");

        if (! isFloat (all[i]) || ! owned)
        {
            EXPECT_EQ (timesChanged[(size_t) i], 0) << id;
            continue;
        }

        ++ownedFloats;

        // Each owned continuous knob must move under at least one of the eight seeds.
        if (timesChanged[(size_t) i] == 0)
        {
            ADD_FAILURE() << id << " never moved";
        }
    }

    // Every sequencer counts as owned by "seq": 12 × 2 lanes × 19 knobs.
    EXPECT_GT (ownedFloats, 12 * 2 * 19);

    // Stepped knobs move too; integers, selectors and switches never do.
    for (auto id : { "penA.limit", "seqA.steps", "seq7B.steps" })
        EXPECT_GT (timesChanged[(size_t) param (id).getParameterIndex()], 0) << id;

    for (auto id : { "osc3.transpose", "osc3.order", "osc3.moddest", "envB1.mode", "seqA.run", "seqA.scale", "penA.rule", "penA.run" })
        EXPECT_EQ (timesChanged[(size_t) param (id).getParameterIndex()], 0) << id;
}

TEST_F (KnobVariationTest, KeysMatchByPrefix)
{
    // These values are read before the perturbation. The empty key checks that "" is not treated
    // as a prefix of everything, even though every string starts with it.
    const auto timbre2 = normalised ("osc2.timbre");
    const auto timbre12 = normalised ("osc12.timbre");
    const auto timbre1 = normalised ("osc1.timbre");

    perturb (3, { "osc1", "" }, 0.5f, false);

    EXPECT_NE (normalised ("osc1.timbre"), timbre1);
    EXPECT_NE (normalised ("osc12.timbre"), timbre12) << "osc1 is a prefix of osc12";
    EXPECT_EQ (normalised ("osc2.timbre"), timbre2) << "an empty key matches nothing";
}

TEST_F (KnobVariationTest, HeldKnobsStayWhereTheyAre)
{
    // nosuch.knob names no parameter. The same state is also used with locks disabled, to show
    // that timbre would otherwise move.
    const auto state = stateWithHeld ("osc1.timbre,osc1.coarse,nosuch.knob");
    const KnobLocks locks (state, true);
    const auto before = snapshot();
    bool symMoved = false, timbreMovedUnlocked = false;

    for (int seed = 1; seed <= 20; ++seed)
    {
        restore (before);
        perturb (seedFor (seed), { "osc1" }, 1.0f, true, locks);
        EXPECT_EQ (normalised ("osc1.timbre"), before[(size_t) param ("osc1.timbre").getParameterIndex()]);
        EXPECT_EQ (normalised ("osc1.coarse"), before[(size_t) param ("osc1.coarse").getParameterIndex()]);
        // osc1.sym belongs to osc1 but is not held, so it must move under at least one of the 20
        // seeds.
        symMoved |= normalised ("osc1.sym") != before[(size_t) param ("osc1.sym").getParameterIndex()];

        restore (before);
        // Disabled locks ignore the held list. The same seed is reused, so the only difference
        // from the locked run is the lock.
        perturb (seedFor (seed), { "osc1" }, 1.0f, true, KnobLocks (state, false));
        timbreMovedUnlocked |= normalised ("osc1.timbre") != before[(size_t) param ("osc1.timbre").getParameterIndex()];
    }

    EXPECT_TRUE (symMoved);
    EXPECT_TRUE (timbreMovedUnlocked);
}

TEST_F (KnobVariationTest, HeldIdWithoutAParameterHoldsNothing)
{
    // An unlocked second processor is the reference. Holding a nonexistent ID and the bare key
    // "osc1" must change nothing, so held IDs match whole IDs only and take away no draws.
    TaviroProcessor free;
    juce::Random rng (11);
    free.perturbKnobs (rng, { "osc1", "envA" }, 0.6f, true, {});

    perturb (11, { "osc1", "envA" }, 0.6f, true, KnobLocks (stateWithHeld ("nosuch.knob,osc1"), true));
    EXPECT_EQ (snapshot(), snapshotOf (free));
}

TEST_F (KnobVariationTest, WindowsPullKnobsIntoTheirRange)
{
    // A tiny nudge from the far side of a window lands exactly on its edge.
    const struct { const char* id; float start; float edge; } cases[] = {
        { "lpgA1.level", 0.0f, 0.35f },   { "fltA2.lev", 0.0f, 0.35f },      { "out.lev3", 0.0f, 0.35f },
        { "mixA.master", 0.0f, 0.35f },   { "shfA.mix", 0.0f, 0.35f },       { "mixB.gain", 0.0f, 0.35f },
        { "envA1.attack", 1.0f, 0.35f },  { "envC4.decay", 0.0f, 0.12f },    { "revA.decay", 0.0f, 0.12f },
        { "osc1.coarse", 0.0f, 0.15f },   { "twsA.coarse", 1.0f, 0.85f },    { "fltA1.freq", 1.0f, 0.85f },
        { "shfA.shift", 1.0f, 0.3f },     { "fltA3.q", 1.0f, 0.8f },         { "spcA.q", 1.0f, 0.8f },
        { "fltA1.morph", 1.0f, 0.7f },    { "prgA.morph", 1.0f, 0.7f },      { "seqA.rate", 0.0f, 0.15f },
        { "penA.rate", 0.0f, 0.15f },     { "rtrA2.rate", 0.0f, 0.15f },     { "penA.density", 0.0f, 0.35f },
    };

    for (const auto& c : cases)
    {
        // ownerKeyForParam gives the module key for the ID, so only that module is varied.
        const auto key = processor.ownerKeyForParam (c.id);

        for (int seed = 1; seed <= 4; ++seed)
        {
            // From outside the window a move of at most 0.05 cannot reach the window, so clipping
            // leaves the knob on the near edge. For example, lpgA1.level from 0 ends at 0.35, and
            // envA1.attack from 1 ends at 0.35.
            setNormalised (c.id, c.start);
            perturb (seedFor (seed), { key }, 0.05f, false);
            EXPECT_NEAR (normalised (c.id), c.edge, 1.0e-4f) << c.id;
        }
    }
}

TEST_F (KnobVariationTest, WideVariationStaysInsideTheWindow)
{
    const struct { const char* id; float lo; float hi; } cases[] = {
        { "lpgB2.level", 0.35f, 1.0f }, { "envB1.attack", 0.0f, 0.35f }, { "osc2.coarse", 0.15f, 0.85f },
        { "shfB.shift", 0.0f, 0.3f },   { "fltB1.q", 0.0f, 0.8f },       { "penB.density", 0.35f, 1.0f },
        { "osc2.sym", 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto key = processor.ownerKeyForParam (c.id);
        float lowest = 1.0f, highest = 0.0f;

        for (int seed = 1; seed <= 40; ++seed)
        {
            // Alternating starts at 0 and 1 with amount 1 push the knob well past both edges, so
            // both sides of the clip are exercised.
            setNormalised (c.id, seed % 2 == 0 ? 0.0f : 1.0f);
            perturb (seedFor (seed), { key }, 1.0f, false);
            const auto v = normalised (c.id);
            EXPECT_GE (v, c.lo - 1.0e-4f) << c.id;
            EXPECT_LE (v, c.hi + 1.0e-4f) << c.id;
            lowest = juce::jmin (lowest, v);
            highest = juce::jmax (highest, v);
        }

        // Over 40 seeds the spread must exceed half the window, for example more than 0.35 for
        // osc2.coarse's window of 0.15 to 0.85, so the values are not all stuck on one edge.
        EXPECT_GT (highest - lowest, 0.5f * (c.hi - c.lo)) << c.id << " uses its window";
    }
}

TEST_F (KnobVariationTest, KnobsOfOtherKindsAreNotPulledIntoAWindow)
{
    // Mod frequency is no ".freq", "rate1" no ".rate": both may stay near 0.
    for (auto id : { "osc1.modfreq", "souA.rate1", "osc1.sym", "revA.size", "seqA.glide" })
    {
        setNormalised (id, 0.0f);
        perturb (5, { processor.ownerKeyForParam (id) }, 0.05f, false);
        // From 0 with amount 0.05, a knob with no window ends at no more than 0.05, whereas a
        // windowed knob would be pulled up to its edge.
        EXPECT_LE (normalised (id), 0.0501f) << id;
    }
}

TEST_F (KnobVariationTest, MusicalVariationPutsStagesOnFifteenPositions)
{
    std::set<int> positions;
    int stagesSeen = 0;

    for (int seed = 1; seed <= 3; ++seed)
    {
        // Stages take a fresh grid draw, so the 0.45 amount does not limit where they land.
        perturb (seedFor (seed), { "seq", "rotA" }, 0.45f, true);

        for (auto* p : processor.getParameters())
        {
            const auto id = static_cast<juce::RangedAudioParameter*> (p)->paramID;

            if (! isStage (id) || ! (id.startsWith ("seq") || id.startsWith ("rotA")))
                continue;

            const auto v = p->getValue();
            ++stagesSeen;
            EXPECT_TRUE (onMusicalGrid (v)) << id << " " << v;
            // The grid index is v × 15 − 0.5, so v = 0.5 records position 7.
            positions.insert ((int) std::round (v * 15.0f - 0.5f));
        }
    }

    // Per seed there are 12 sequencers × 2 lanes × 16 stages plus rotA's 12 stages, which is 396,
    // giving 1188 over three seeds.
    EXPECT_EQ (stagesSeen, 3 * (12 * 2 * 16 + 12)) << "every sequencer lane and rotA";
    // At least 12 of the 15 positions must appear, so the draws spread across the grid.
    EXPECT_GE (positions.size(), 12u);
}

TEST_F (KnobVariationTest, StepCountsJumpInMusicalVariation)
{
    // ±0.01 of travel cannot move a 1…16 stage count by more than one stage;
    // musical variation draws it afresh.
    int farJumps = 0;

    for (int seed = 1; seed <= 12; ++seed)
    {
        // convertTo0to1 (8) sets an exact count of 8 stages as the starting point.
        processor.parameters.getParameter ("seqA.steps")->setValueNotifyingHost (
            processor.parameters.getParameter ("seqA.steps")->convertTo0to1 (8.0f));
        perturb (seedFor (seed), { "seq" }, 0.01f, true);
        // A move of more than 1.5 stages can only come from a fresh draw, and more than 3 of the
        // 12 seeds must show one.
        farJumps += std::abs (parameterValue ("seqA.steps") - 8.0f) > 1.5f ? 1 : 0;
    }

    EXPECT_GT (farJumps, 3);
}

TEST_F (KnobVariationTest, NonMusicalStagesAndLookAlikesMoveByTheAmount)
{
    // Starting off the grid: a quantised knob would land on a grid position,
    // a varied one stays within ±amount.
    const struct { const char* id; float start; bool musical; } cases[] = {
        { "seqA.s3", 0.41f, false }, { "rotA.s12", 0.41f, false },
        { "osc1.sym", 0.41f, true }, { "revA.size", 0.41f, true }, { "souA.skew", 0.41f, true },
        { "penA.swing", 0.41f, true }, { "shfA.shift", 0.2f, true },
    };

    for (const auto& c : cases)
    {
        for (int seed = 1; seed <= 6; ++seed)
        {
            // 0.41 is off the grid, and a move of at most 0.01 must keep the knob off it. This
            // shows that stages with musical off, and non-stage knobs with musical on, are varied
            // rather than quantised. shfA.shift starts at 0.2, inside its window, so the clip
            // leaves it alone.
            setNormalised (c.id, c.start);
            perturb (seedFor (seed), { processor.ownerKeyForParam (c.id) }, 0.01f, c.musical);
            EXPECT_NEAR (normalised (c.id), c.start, 0.0101f) << c.id;
            EXPECT_FALSE (onMusicalGrid (normalised (c.id))) << c.id;
        }
    }
}

TEST_F (KnobVariationTest, DrawsOncePerFreeKnobInParameterOrder)
{
    // Walking the parameters in order: held knobs, other modules' knobs and
    // non-continuous parameters take no draw; a musical stage takes
    // nextInt (15), every other knob one nextFloat.
    const juce::StringArray keys { "seq2", "envC", "mixB" };
    // seq2A.s5 is a held stage, so the oracle must skip its musical draw as well.
    const KnobLocks locks (stateWithHeld ("envC1.attack,seq2A.s5,mixB.master"), true);

    for (int seed = 1; seed <= 4; ++seed)
    {
        for (const bool musical : { true, false })
        {
            const auto before = snapshot();
            const auto amount = 0.3f;
            // The oracle replays the expected draws with the same seed, walking the parameters in
            // order and skipping non-float, unowned and held ones.
            juce::Random oracle (seedFor (seed));
            std::vector<float> expected = before;
            const auto& all = processor.getParameters();

            for (int i = 0; i < all.size(); ++i)
            {
                if (! isFloat (all[i]))
                    continue;

                const auto id = idAt (i);

                if (! (id.startsWith ("seq2") || id.startsWith ("envC") || id.startsWith ("mixB")) || locks.isHeld (id))
                    continue;

                // A musical stage becomes (nextInt (15) + 0.5) / 15, so 7 gives 0.5. Any other
                // knob moves by amount × (2 × nextFloat − 1), so a draw of 0.75 adds 0.15 at
                // amount 0.3.
                const auto b = musical && knobVariation::isMusicalStep (id)
                                   ? ((float) oracle.nextInt (15) + 0.5f) / 15.0f
                                   : before[(size_t) i] + amount * (2.0f * oracle.nextFloat() - 1.0f);
                auto* p = static_cast<juce::RangedAudioParameter*> (all[i]);
                // The value is clipped into its window and then taken through the parameter's real
                // range and back, so it lands where the parameter's own rounding puts it.
                expected[(size_t) i] = p->convertTo0to1 (p->convertFrom0to1 (knobVariation::windowFor (id).clipValue (b)));
            }

            juce::Random rng (seedFor (seed));
            processor.perturbKnobs (rng, keys, amount, musical, locks);
            const auto after = snapshot();

            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_NEAR (after[i], expected[i], 1.0e-5f) << idAt ((int) i) << " seed " << seed << " musical " << musical;

            // Equal next draws show that perturbKnobs consumed exactly as many numbers as the
            // oracle.
            EXPECT_EQ (rng.nextInt(), oracle.nextInt()) << "no further draw";
        }
    }
}

TEST_F (KnobVariationTest, SameSeedSameKnobs)
{
    const juce::StringArray keys { "osc1", "envA", "seq", "dlyA", "mixA" };
    TaviroProcessor same, other;

    // The fixture's processor and same both use seed 1234 with no locks; other uses 1235 and must
    // end up different.
    perturb (1234, keys, 0.7f, true);

    juce::Random rngSame (1234), rngOther (1235);
    same.perturbKnobs (rngSame, keys, 0.7f, true, {});
    other.perturbKnobs (rngOther, keys, 0.7f, true, {});

    EXPECT_EQ (snapshotOf (same), snapshot());
    EXPECT_NE (snapshotOf (other), snapshot());
}

//==============================================================================
class ReknobTest : public KnobVariationTest
{
protected:
    // Reknob settings, the patch name and the patch idea are all properties of this state tree.
    juce::ValueTree state() { return processor.parameters.state; }

    // Normalised values of every non-float parameter, in order, used to show that reknob leaves
    // them alone.
    std::vector<float> nonFloatValues()
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            if (! isFloat (p))
                values.push_back (p->getValue());

        return values;
    }
};

TEST_F (ReknobTest, ReturnsTheNameAndMarksThePatchReknobbed)
{
    state().setProperty ("patchName", "Blue Hour", nullptr);
    // The current patchName is returned unchanged, and patchIdea becomes "reknobbed".
    EXPECT_EQ (processor.reknobPatch (1), "Blue Hour");
    EXPECT_EQ (state()["patchName"].toString(), "Blue Hour");
    EXPECT_EQ (state()["patchIdea"].toString(), "reknobbed");

    state().removeProperty ("patchName", nullptr);
    state().setProperty ("patchIdea", "something else", nullptr);
    // With no patchName the result is empty and the property is not created, yet patchIdea is
    // still overwritten.
    EXPECT_EQ (processor.reknobPatch (2), "");
    EXPECT_EQ (state()["patchIdea"].toString(), "reknobbed");
    EXPECT_FALSE (state().hasProperty ("patchName"));
}

TEST_F (ReknobTest, AmountIsClampedAndStillMoves)
{
    // Knobs whose defaults lie inside their windows: each moves by at most
    // the amount actually used.
    const char* probes[] = { "osc1.timbre", "osc1.sym", "osc2.fine", "osc3.modindex", "dlyA.xfeed",
                             "souA.skew", "spcA.tilt", "revA.diff", "fltA1.lev", "envA1.decay" };
    // limit bounds each probe's move. bigMoves says whether some probe must move by more than
    // 0.05.
    const struct { juce::var amount; float limit; bool bigMoves; const char* why; } cases[] = {
        { 0.0, 0.05f, false, "0 is clamped up to 0.05" },
        { -3.0, 0.05f, false, "negative is clamped up to 0.05" },
        { 0.3, 0.3f, true, "in range" },
        { "nan", 0.45f, true, "text without a number reads as the default 0.45" },
        { juce::var(), 0.45f, true, "absent reads as 0.45" },
    };

    state().setProperty ("rkMelodic", false, nullptr);
    const auto before = snapshot();

    for (const auto& c : cases)
    {
        restore (before);

        if (c.amount.isVoid())
            state().removeProperty ("rkAmount", nullptr);
        else
            state().setProperty ("rkAmount", c.amount, nullptr);

        processor.reknobPatch (99);
        float largest = 0.0f;

        for (auto id : probes)
        {
            // Every probe's move must stay within the amount actually used, and at least one probe
            // must move at all.
            const auto delta = std::abs (normalised (id) - before[(size_t) param (id).getParameterIndex()]);
            EXPECT_LE (delta, c.limit + 1.0e-5f) << id << ": " << c.why;
            largest = juce::jmax (largest, delta);
        }

        EXPECT_GT (largest, 0.0f) << c.why;
        EXPECT_EQ (largest > 0.05f, c.bigMoves) << c.why;

        // Every value must stay finite, including after the non-numeric amount.
        for (auto v : snapshot())
            EXPECT_TRUE (std::isfinite (v)) << c.why;
    }
}

TEST_F (ReknobTest, MelodicSettingDecidesHowStagesMove)
{
    const char* stages[] = { "seqA.s1", "seqA.s9", "seqB.s16", "rotA.s1", "rotA.s12" };

    for (auto id : stages)
        setNormalised (id, 0.41f);

    const auto offGrid = snapshot();
    processor.reknobPatch (5);  // "rkMelodic" defaults to true

    for (auto id : stages)
        EXPECT_TRUE (onMusicalGrid (normalised (id))) << id;

    // With melodic off and amount 0.2, stages move by at most 0.2 from 0.41 and at least one stays
    // off the grid.
    restore (offGrid);
    state().setProperty ("rkMelodic", false, nullptr);
    state().setProperty ("rkAmount", 0.2, nullptr);
    processor.reknobPatch (5);
    int offGridCount = 0;

    for (auto id : stages)
    {
        EXPECT_NEAR (normalised (id), 0.41f, 0.2001f) << id;
        offGridCount += onMusicalGrid (normalised (id)) ? 0 : 1;
    }

    EXPECT_GT (offGridCount, 0);
}

TEST_F (ReknobTest, HeldKnobsFollowTheSetting)
{
    state().setProperty ("knobHeld", "osc1.timbre", nullptr);
    const auto before = snapshot();
    const auto timbre = normalised ("osc1.timbre");
    bool movedWhenNotUsed = false;

    for (int seed = 1; seed <= 10; ++seed)
    {
        restore (before);
        // With rkUseAnimLocks on, the knobHeld list applies and timbre stays exactly where it was.
        // With it off, the same seed must move timbre in at least one of ten runs.
        state().setProperty ("rkUseAnimLocks", true, nullptr);
        processor.reknobPatch (seedFor (seed));
        EXPECT_EQ (normalised ("osc1.timbre"), timbre);

        restore (before);
        state().setProperty ("rkUseAnimLocks", false, nullptr);
        processor.reknobPatch (seedFor (seed));
        movedWhenNotUsed |= normalised ("osc1.timbre") != timbre;
    }

    EXPECT_TRUE (movedWhenNotUsed);
}

TEST_F (ReknobTest, LeavesSwitchesSelectorsIntegersCablesAndRackAlone)
{
    setParameter ("osc1.transpose", 7.0f);
    setParameter ("kbd.transpose", -5.0f);
    setParameter ("twsA.transpose", 12.0f);
    setParameter ("envA1.mode", 2.0f);
    setParameter ("seqA.run", 1.0f);
    // These modules are placed in the rack so that reknob reaches them; the transposes and modes
    // are set to non-default values.
    setCabinet (24, "osc1,twsA,envA,seq,kbd,dlyA");

    const auto fixedValues = nonFloatValues();
    const auto cables = processor.getGraph().copyCables();
    const auto modules = cabinetModules();

    for (int seed = 0; seed < 10; ++seed)
    {
        state().setProperty ("rkAmount", 1.0, nullptr);
        processor.reknobPatch (seedFor (seed));
        EXPECT_EQ (parameterValue ("osc1.transpose"), 7.0f);
        EXPECT_EQ (parameterValue ("kbd.transpose"), -5.0f);
        EXPECT_EQ (parameterValue ("twsA.transpose"), 12.0f);
    }

    // After ten full-amount reknobs, the non-float values, the cables and the rack contents must
    // all be unchanged.
    EXPECT_EQ (nonFloatValues(), fixedValues);
    EXPECT_EQ (processor.getGraph().copyCables(), cables);
    EXPECT_EQ (cabinetModules(), modules);
}

TEST_F (ReknobTest, MovesOnlyTheRack)
{
    // The rack holds osc1, a placement "o" and envA.
    setCabinet (24, "osc1,o,envA");
    const auto before = snapshot();
    processor.reknobPatch (17);
    const auto after = snapshot();
    const auto& all = processor.getParameters();
    int movedInRack = 0;

    for (int i = 0; i < all.size(); ++i)
    {
        const auto id = idAt (i);
        const auto inRack = id.startsWith ("osc1") || id.startsWith ("envA");  // osc1 also reaches osc10 … osc19

        if (! inRack)
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << id << ": a placement that is no instance key reaches nothing";
        else
            movedInRack += after[(size_t) i] != before[(size_t) i] ? 1 : 0;
    }

    // More than 20 knobs under those prefixes must change, showing that reknob acted on the rack.
    EXPECT_GT (movedInRack, 20);
}

TEST_F (ReknobTest, SameSeedSameKnobsAndOneNotification)
{
    int notifications = 0;
    // Counting calls shows that one reknob sends one notification, not one per knob.
    processor.onPatchChanged = [&] { ++notifications; };

    const auto before = snapshot();
    EXPECT_EQ (processor.reknobPatch (777), "");
    EXPECT_EQ (notifications, 1);
    EXPECT_NE (snapshot(), before);

    // Fresh processors with seed 777 must match the fixture's result, while seed 778 must not.
    TaviroProcessor same, other;
    same.reknobPatch (777);
    other.reknobPatch (778);
    EXPECT_EQ (snapshotOf (same), snapshot());
    EXPECT_NE (snapshotOf (other), snapshot());
}

TEST_F (ReknobTest, OnePatchChangeUndoesIt)
{
    const auto before = normalised ("osc1.timbre");
    // Wrapping reknob in performPatchChange records it as one history step, so a single step back
    // restores timbre and removes the patchIdea that reknob set.
    processor.performPatchChange ([&] { processor.reknobPatch (3); });
    ASSERT_NE (normalised ("osc1.timbre"), before);

    ASSERT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_NEAR (normalised ("osc1.timbre"), before, 1.0e-6f);
    EXPECT_FALSE (state().hasProperty ("patchIdea"));
}
