/*
 * Tests the processor's knob animator, which at a fixed timer rate swings each selected continuous
 * knob of a placed module along a sine around its own centre (the anchor), inside bounds taken
 * from its variation window. The fixture resets the global knob selection and touch set around
 * each test and places a three-module cabinet. Tests advance time by calling timerCallback
 * directly through ticks, so motion happens step by step and repeats exactly. Animation settings
 * are properties on the state tree, set before animation is switched on or followed by
 * applyAnimSpeed. Switching off keeps the animator alive for an eight-tick glide back to the
 * anchors, after which it empties and stops.
 */
#include "ProcessorFixture.h"

#include "generation/Animator.h"
#include "generation/KnobOptOut.h"
#include "generation/KnobVariation.h"
#include "panels/KnobTouch.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>

using namespace taviro;

namespace
{
using Animator = TaviroProcessor::Animator;
using KnobEntry = Animator::KnobEntry;

// Phase given to a knob whose anchor sits at the top of its window, so its sine starts by moving
// it down; other knobs start at phase 0 and move up first.
const float kPi = juce::MathConstants<float>::pi;

class AnimatorTest : public test::ProcessorFixture
{
protected:
    // knobOptOut and knobTouch hold namespace-level state shared by every test, so both are reset
    // here and in TearDown to keep one test's deselected or held knobs from reaching the next.
    void SetUp() override
    {
        knobOptOut::setAll (true, {});
        knobTouch::active.clear();
        // The default cabinet places osc1, envA and mixA; tests that need other modules call
        // setCabinet again before switching animation on.
        setCabinet (24, "osc1,envA,mixA");
    }

    void TearDown() override
    {
        knobOptOut::setAll (true, {});
        knobTouch::active.clear();
    }

    // The EXPECT only records a failure and does not stop the test, so this is used once an
    // animator is known to exist, as after an ASSERT on getAnimator.
    Animator& animator()
    {
        auto* a = processor.getAnimator();
        EXPECT_NE (a, nullptr);
        return *a;
    }

    // Linear search by parameter ID; nullptr means the knob is not animated. The pointer points
    // into the knobs vector, so tests look it up again after anything that may rebuild or resize
    // that vector.
    const KnobEntry* entryFor (const juce::String& id)
    {
        for (const auto& entry : animator().knobs)
            if (entry.parameter->paramID == id)
                return &entry;

        return nullptr;
    }

    // One animation step per call, run synchronously instead of waiting for the real timer.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            animator().timerCallback();
    }

    // Animation settings are plain properties on the state tree, not host parameters; nullptr
    // skips the undo manager.
    void setting (const char* key, const juce::var& value)
    {
        processor.parameters.state.setProperty (key, value, nullptr);
    }

    // Void until setAnimating first writes the flag, so the tests can tell never set from false.
    juce::var animOn() { return processor.parameters.state.getProperty ("animOn"); }
};

// Only float parameters count as continuous; boolean, choice and integer parameters fail this cast
// and are left out of animation.
bool isContinuous (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
}
} // namespace

//==============================================================================
TEST_F (AnimatorTest, SwitchingOnAndOffWritesAnimOn)
{
    EXPECT_EQ (processor.getAnimator(), nullptr);
    EXPECT_FALSE (processor.isAnimating());

    processor.setAnimating (false);  // nothing to switch off
    EXPECT_EQ (processor.getAnimator(), nullptr);
    // Switching off with no animator also leaves animOn unwritten.
    EXPECT_TRUE (animOn().isVoid());

    processor.setAnimating (true);
    ASSERT_NE (processor.getAnimator(), nullptr);
    EXPECT_TRUE (processor.isAnimating());
    EXPECT_TRUE (animator().running);
    EXPECT_EQ (animator().ticks, 0);
    // rebuilds counts the seeded rebuilds of this animator; switching on does exactly one.
    EXPECT_EQ (animator().rebuilds, 1);
    EXPECT_FALSE (animator().knobs.empty());
    EXPECT_TRUE (animator().isTimerRunning());
    // A 50 ms interval, so 20 ticks a second.
    EXPECT_EQ (animator().getTimerInterval(), 1000 / 20);
    EXPECT_TRUE ((bool) animOn());

    // The same state again changes nothing.
    auto* first = processor.getAnimator();
    // Asking for the state already in force keeps the same animator object and draws no new
    // rebuild.
    processor.setAnimating (true);
    EXPECT_EQ (processor.getAnimator(), first);
    EXPECT_EQ (animator().rebuilds, 1);

    ticks (5);
    // Switching off keeps the same object and its running timer for the glide back, resets its
    // tick count and writes false into animOn rather than clearing it.
    processor.setAnimating (false);
    EXPECT_EQ (processor.getAnimator(), first);
    EXPECT_FALSE (processor.isAnimating());
    EXPECT_FALSE (animator().running);
    EXPECT_EQ (animator().ticks, 0);
    EXPECT_TRUE (animator().isTimerRunning());  // gliding back
    EXPECT_FALSE (animOn().isVoid());
    EXPECT_FALSE ((bool) animOn());

    // On again: a fresh animator, rebuilt from its own first seed.
    processor.setAnimating (true);
    ASSERT_NE (processor.getAnimator(), nullptr);
    EXPECT_TRUE (animator().running);
    // rebuilds back at 1 and ticks at 0 show the counters restarted instead of carrying on from
    // the run before.
    EXPECT_EQ (animator().rebuilds, 1);
    EXPECT_EQ (animator().ticks, 0);
    EXPECT_TRUE ((bool) animOn());
}

TEST_F (AnimatorTest, OnlySelectedContinuousKnobsOfPlacedModulesAnimate)
{
    // "o" is no module; osc12, seq2 and mixB are not placed, though their IDs
    // start with a placed key.
    setCabinet (24, "osc1,seq,mixA,o");
    // Deselecting with false must remove these two IDs from the animated list as well.
    knobOptOut::set ("osc1.timbre", false);
    knobOptOut::set ("seqA.rate", false);

    processor.setAnimating (true);

    std::vector<juce::String> expected;
    int skippedKinds = 0;

    for (auto* p : processor.getParameters())
    {
        // Every processor parameter is taken to be ranged, so the cast yields its ID.
        const auto id = static_cast<juce::RangedAudioParameter*> (p)->paramID;
        const auto owner = processor.ownerKeyForParam (id);

        // Builds the expected list with the animator's own rules: owner among the placed modules,
        // continuous, and still selected.
        if (owner != "osc1" && owner != "seq" && owner != "mixA")
            continue;

        if (! isContinuous (p))
            ++skippedKinds;
        else if (id != "osc1.timbre" && id != "seqA.rate")
            expected.push_back (id);
    }

    // Both guards keep the case from being vacuous: some parameters are rejected by kind, and more
    // than twenty remain.
    ASSERT_GT (skippedKinds, 0);  // the rack has switches and selectors to leave out
    ASSERT_GT (expected.size(), 20u);

    std::vector<juce::String> animated;

    for (const auto& entry : animator().knobs)
        animated.push_back (entry.parameter->paramID);

    EXPECT_EQ (animated, expected);  // in parameter order

    // Entries start centred on the knobs' values, inside their windows.
    for (const auto& entry : animator().knobs)
    {
        const auto v = entry.parameter->getValue();
        const auto window = knobVariation::windowFor (entry.parameter->paramID);
        EXPECT_EQ (entry.last, v);
        EXPECT_EQ (entry.anchor, v);
        // upper is the window end, or the value itself when the knob sits above its window, and
        // lower likewise below: 0.6 with a 0–0.35 window gives upper 0.6 and lower 0.
        EXPECT_EQ (entry.upper, juce::jmax (window.getEnd(), v)) << entry.parameter->paramID;
        EXPECT_EQ (entry.lower, juce::jmin (v, window.getStart())) << entry.parameter->paramID;
        // Depth is animAmount scaled by 0.3, so 0.35 gives 0.105.
        EXPECT_NEAR (entry.depth, 0.35f * 0.3f, 1.0e-6f);  // default "animAmount"
        EXPECT_GT (entry.baseSpeed, 0.0f);
        EXPECT_EQ (entry.speed, entry.baseSpeed);  // "animSpeed" 0.5: factor 1
    }
}

TEST_F (AnimatorTest, AKnobAtTheTopOfItsWindowMovesDownFirst)
{
    // Full amount: depth 1.0 × 0.3 = 0.3.
    setting ("animAmount", 1.0);

    struct Case { const char* id; float value; bool atTop; };
    const Case cases[] = {
        { "osc1.timbre", 1.0f, true },     // window 0–1, at its end
        { "envA1.attack", 0.6f, true },    // above its window 0–0.35: the anchor is the top
        { "mixA1.level", 0.99995f, true }, // within 0.0001 of the end
        { "osc1.sym", 0.5f, false },
        { "envA1.decay", 0.12f, false },   // at the bottom of its window
    };

    for (const auto& c : cases)
        setNormalised (c.id, c.value);

    processor.setAnimating (true);

    for (const auto& c : cases)
    {
        const auto* entry = entryFor (c.id);
        ASSERT_NE (entry, nullptr) << c.id;
        // A knob counts as at the top when its anchor lies within 0.0001 of upper, so 0.99995
        // against upper 1 qualifies; top knobs start at π and move down, the others at 0 and move
        // up.
        EXPECT_EQ (entry->phase, c.atTop ? kPi : 0.0f) << c.id;
    }

    // Up to a quarter cycle of the fastest knob: every knob has moved, each
    // in its own direction and never past the centre the other way.
    float fastest = 0.0f;

    for (const auto& c : cases)
        fastest = juce::jmax (fastest, entryFor (c.id)->speed);

    // Ticks in a quarter cycle of the fastest knob, reading speed as cycles a second: at 20 ticks
    // a second and a fastest speed of 1.5, (int) (20 / 6) is 3. Within that span every knob is
    // still on its first swing away from its anchor.
    const auto quarter = (int) ((float) Animator::kRateHz / (4.0f * fastest));
    // Guards against a speed so high that the sampling span shrinks to a tick or two.
    ASSERT_GE (quarter, 3);
    std::map<juce::String, std::pair<float, float>> range;

    for (int i = 0; i < quarter; ++i)
    {
        ticks (1);

        for (const auto& c : cases)
        {
            // try_emplace seeds each knob's range with its value after the first tick; later ticks
            // only widen it.
            auto& [lowest, highest] = range.try_emplace (c.id, normalised (c.id), normalised (c.id)).first->second;
            lowest = juce::jmin (lowest, normalised (c.id));
            highest = juce::jmax (highest, normalised (c.id));
        }
    }

    for (const auto& c : cases)
    {
        const auto anchor = entryFor (c.id)->anchor;
        const auto [lowest, highest] = range[c.id];

        if (c.atTop)
        {
            // Top knobs must drop more than 0.005 below the anchor and never rise above it.
            EXPECT_LT (lowest, anchor - 0.005f) << c.id;
            EXPECT_LE (highest, anchor) << c.id;
        }
        else
        {
            EXPECT_GT (highest, anchor + 0.005f) << c.id;
            // The others must rise more than 0.005 and never fall below the anchor, with 1e-6
            // allowed for rounding.
            EXPECT_GE (lowest, anchor - 1.0e-6f) << c.id;
        }
    }
}

TEST_F (AnimatorTest, KnobsStayInsideTheirBoundsOverManyTicks)
{
    // Seven modules give more than fifty animated knobs.
    setCabinet (24, "osc1,envA,mixA,fltA,seq,dlyA,revA");
    setting ("animAmount", 1.0);
    setting ("animSpeed", 1.0);
    setNormalised ("envA1.attack", 0.7f);   // above its window
    setNormalised ("mixA1.level", 0.1f);    // below its window
    // fltA1.q starts high and is checked below never to rise past 0.95.
    setNormalised ("fltA1.q", 0.95f);

    processor.setAnimating (true);
    ASSERT_GT (animator().knobs.size(), 50u);

    std::map<const juce::RangedAudioParameter*, std::pair<float, float>> seen;

    for (int i = 0; i < 1200; ++i)  // one minute
    {
        ticks (1);

        for (const auto& entry : animator().knobs)
        {
            const auto v = entry.parameter->getValue();
            // The allowed band is lower to upper widened to include the anchor, with 1e-5 slack
            // for float rounding.
            const auto lo = juce::jmin (entry.anchor, entry.lower), hi = juce::jmax (entry.upper, entry.anchor);
            // ASSERT ends the test at the first breach instead of reporting the same fault on
            // every later tick.
            ASSERT_GE (v, lo - 1.0e-5f) << entry.parameter->paramID << " tick " << i;
            ASSERT_LE (v, hi + 1.0e-5f) << entry.parameter->paramID << " tick " << i;

            auto& [lowest, highest] = seen.try_emplace (entry.parameter, v, v).first->second;
            lowest = juce::jmin (lowest, v);
            highest = juce::jmax (highest, v);
        }
    }

    // They did move: in a minute every knob swings through most of its depth.
    int moving = 0;

    // A knob counts as moving when its seen range spans more than 0.1.
    for (const auto& entry : animator().knobs)
        if (seen[entry.parameter].second - seen[entry.parameter].first > 0.1f)
            ++moving;

    // With 50 knobs, integer division asks for more than 37 of them to have moved.
    EXPECT_GT (moving, (int) animator().knobs.size() * 3 / 4);

    // Knobs outside their windows move only back towards them.
    EXPECT_LE (seen[&param ("envA1.attack")].second, 0.7f + 1.0e-6f);
    // envA1.attack started at 0.7, above its window: it must never go higher, yet fall below 0.65
    // towards the window.
    EXPECT_LT (seen[&param ("envA1.attack")].first, 0.65f);
    // mixA1.level started at 0.1, below its window, and must never go lower.
    EXPECT_GE (seen[&param ("mixA1.level")].first, 0.1f - 1.0e-6f);
    EXPECT_LE (seen[&param ("fltA1.q")].second, 0.95f + 1.0e-6f);
}

TEST_F (AnimatorTest, SpeedSettingScalesEverySpeedByPowersOfTwo)
{
    processor.setAnimating (true);
    std::vector<float> base;

    for (const auto& entry : animator().knobs)
        base.push_back (entry.speed);

    // The speed factor is 2^(5 × (animSpeed − 0.5)): 1 gives 2^2.5 ≈ 5.657, 0.75 gives 2^1.25, 0.5
    // gives 1, 0 gives 2^-2.5.
    const auto top = std::pow (2.0f, 2.5f);

    struct Case { juce::var speed; float factor; };
    // Numbers outside 0 to 1 clamp to the ends, so −3 acts as 0 and 7 as 1; the two strings give
    // factor 1.
    const Case cases[] = {
        { 1.0, top }, { 0.0, 1.0f / top }, { 0.5, 1.0f }, { 0.75, std::pow (2.0f, 1.25f) },
        { -3.0, 1.0f / top }, { 7.0, top }, { "nan", 1.0f }, { "fast", 1.0f },
    };

    for (const auto& c : cases)
    {
        setting ("animSpeed", c.speed);
        // applyAnimSpeed rescales the live entries from the new setting.
        processor.applyAnimSpeed();

        for (size_t i = 0; i < base.size(); ++i)
        {
            // speed is recomputed from the unchanged baseSpeed each time, so applying speeds one
            // after another never compounds; the tolerance is relative to each base.
            EXPECT_NEAR (animator().knobs[i].speed, base[i] * c.factor, base[i] * 1.0e-5f) << c.speed.toString();
            EXPECT_EQ (animator().knobs[i].baseSpeed, base[i]);
        }
    }

    // 5.656854 is 2^2.5, the ratio from the middle setting to the top; 0.17677669 is 2^-2.5.
    EXPECT_NEAR (Animator::speedFactor (1.0) / Animator::speedFactor (0.5), 5.656854f, 1.0e-5f);
    EXPECT_NEAR (Animator::speedFactor (0.0), 0.17677669f, 1.0e-7f);
}

TEST_F (AnimatorTest, AGrabbedOrMovedKnobBecomesTheNewCentre)
{
    setting ("animAmount", 1.0);
    setting ("animSpeed", 1.0);
    processor.setAnimating (true);
    ticks (10);

    auto& timbre = param ("osc1.timbre");

    // Held by a finger: it stays where the finger puts it.
    knobTouch::active.insert (&timbre);
    timbre.setValueNotifyingHost (0.8f);

    for (int i = 0; i < 10; ++i)
    {
        ticks (1);
        // While the knob is held, each tick makes the anchor follow its value and keeps phase at
        // 0, so motion resumes from there on release.
        EXPECT_EQ (timbre.getValue(), 0.8f);
        EXPECT_EQ (entryFor ("osc1.timbre")->anchor, 0.8f);
        EXPECT_EQ (entryFor ("osc1.timbre")->phase, 0.0f);
    }

    // Released, it drifts around the new centre, upwards first.
    knobTouch::active.clear();
    float lowest = 1.0f, highest = 0.0f;

    // Sixty ticks, three seconds at the top speed factor, are enough for a first upward swing.
    for (int i = 0; i < 60; ++i)
    {
        ticks (1);
        lowest = juce::jmin (lowest, timbre.getValue());
        highest = juce::jmax (highest, timbre.getValue());
    }

    const auto depth = entryFor ("osc1.timbre")->depth;
    EXPECT_EQ (entryFor ("osc1.timbre")->anchor, 0.8f);
    EXPECT_GT (highest, 0.81f);
    // Downward motion reaches at most one depth below the new anchor, 0.8 − 0.3 = 0.5 at full
    // amount, and upward motion stops at 1.
    EXPECT_GE (lowest, 0.8f - depth - 1.0e-5f);
    EXPECT_LE (highest, 1.0f);

    // Moved by anyone else (an editor, a morph): re-centred too.
    const auto sym = normalised ("osc1.sym");
    // A jump far from the current value, so the change cannot be mistaken for drift.
    setNormalised ("osc1.sym", sym > 0.5f ? 0.2f : 0.9f);
    const auto moved = normalised ("osc1.sym");
    // On the next tick the entry sees a value different from last, the value it wrote itself, and
    // re-centres there at phase 0 without moving the knob.
    ticks (1);
    EXPECT_EQ (entryFor ("osc1.sym")->anchor, moved);
    EXPECT_EQ (entryFor ("osc1.sym")->last, moved);
    EXPECT_EQ (entryFor ("osc1.sym")->phase, 0.0f);
    EXPECT_EQ (normalised ("osc1.sym"), moved);
}

TEST_F (AnimatorTest, SwitchingOffGlidesBackInExactlyEightTicks)
{
    setting ("animAmount", 1.0);
    setting ("animSpeed", 1.0);
    processor.setAnimating (true);
    // After 37 ticks the knobs sit partway through their swings, away from their anchors.
    ticks (37);

    // Records each knob's value at switch-off together with its anchor.
    std::map<juce::String, std::pair<float, float>> startAndAnchor;

    for (const auto& entry : animator().knobs)
        startAndAnchor[entry.parameter->paramID] = { entry.parameter->getValue(), entry.anchor };

    processor.setAnimating (false);
    ticks (7);

    // After seven ticks an eighth of each way is left.
    int farOff = 0;

    for (const auto& [id, sa] : startAndAnchor)
    {
        const auto [start, anchor] = sa;
        // The glide closes the gap in equal eighths: a knob at 0.6 with anchor 0.4 sits at 0.425
        // after seven ticks.
        EXPECT_NEAR (normalised (id) - anchor, (start - anchor) / 8.0f, 2.0e-4f) << id;

        // farOff makes sure some knob was actually displaced, so the checks above are not vacuous.
        if (std::abs (normalised (id) - anchor) > 0.001f)
            ++farOff;
    }

    EXPECT_GT (farOff, 0);
    EXPECT_EQ (animator().knobs.size(), startAndAnchor.size());
    EXPECT_TRUE (animator().isTimerRunning());

    // The eighth tick lands each knob on its anchor; the animator then empties its entries and
    // stops its timer.
    ticks (1);

    for (const auto& [id, sa] : startAndAnchor)
        EXPECT_NEAR (normalised (id), sa.second, 1.0e-5f) << id;

    EXPECT_TRUE (animator().knobs.empty());
    EXPECT_FALSE (animator().isTimerRunning());
    EXPECT_FALSE (processor.isAnimating());
}

TEST_F (AnimatorTest, GlidingBackLeavesKnobsTheUserTakes)
{
    setting ("animAmount", 1.0);
    setting ("animSpeed", 1.0);
    processor.setAnimating (true);
    ticks (25);

    processor.setAnimating (false);
    // Two of the eight glide ticks.
    ticks (2);

    // Three ways of taking a knob during the glide: holding it, moving it and deselecting it.
    knobTouch::active.insert (&param ("osc1.timbre"));
    const auto held = normalised ("osc1.timbre");
    setNormalised ("osc1.sym", 0.05f);
    knobOptOut::set ("envA1.decay", false);
    const auto deselected = normalised ("envA1.decay");
    const auto count = animator().knobs.size();

    ticks (6);

    // The remaining six ticks finish the glide on schedule and drop all entries.
    EXPECT_EQ (animator().knobs.size(), 0u);
    // None of the three taken knobs is pulled further towards its anchor.
    EXPECT_EQ (normalised ("osc1.timbre"), held);
    EXPECT_EQ (normalised ("osc1.sym"), 0.05f);
    EXPECT_EQ (normalised ("envA1.decay"), deselected);
    EXPECT_GT (count, 3u);
}

TEST_F (AnimatorTest, RebuildsAreSeededAndDeterministic)
{
    setCabinet (24, "osc1,envA,mixA,fltA,seq");
    // With both random flags set, depth and spread are drawn from the animator's seeded generator
    // instead of being read from the settings.
    setting ("animAmountRandom", true);
    setting ("animVarianceRandom", true);

    // A twin processor given the same cabinet and flags must build identical entries.
    TaviroProcessor twin;
    // Only the CABINET node's properties are copied, not its children.
    twin.parameters.state.getOrCreateChildWithName ("CABINET", nullptr).copyPropertiesFrom (
        processor.parameters.state.getChildWithName ("CABINET"), nullptr);
    twin.parameters.state.setProperty ("animAmountRandom", true, nullptr);
    twin.parameters.state.setProperty ("animVarianceRandom", true, nullptr);

    processor.setAnimating (true);
    twin.setAnimating (true);

    // Compares every drawn or derived field except last.
    const auto same = [] (const std::vector<KnobEntry>& a, const std::vector<KnobEntry>& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].parameter->paramID != b[i].parameter->paramID || a[i].anchor != b[i].anchor
                || a[i].lower != b[i].lower || a[i].upper != b[i].upper || a[i].baseSpeed != b[i].baseSpeed
                || a[i].speed != b[i].speed || a[i].phase != b[i].phase || a[i].depth != b[i].depth)
                return false;

        return true;
    };

    ASSERT_FALSE (animator().knobs.empty());
    EXPECT_TRUE (same (animator().knobs, twin.getAnimator()->knobs));

    // A drawn depth is shared by every knob, within its range.
    const auto depth = animator().knobs.front().depth;
    // A drawn depth spans 0.15 to 0.9 of full amount, scaled by 0.3, so 0.045 to 0.27.
    EXPECT_GE (depth, 0.15f * 0.3f);
    EXPECT_LE (depth, 0.9f * 0.3f);

    for (const auto& entry : animator().knobs)
        EXPECT_EQ (entry.depth, depth);

    // The next rebuild draws anew, the same on both.
    const auto firstDraws = animator().knobs;
    // A second rebuild draws different numbers, yet the two processors stay in step.
    processor.rebuildAnimation();
    twin.rebuildAnimation();
    EXPECT_EQ (animator().rebuilds, 2);
    EXPECT_TRUE (same (animator().knobs, twin.getAnimator()->knobs));
    EXPECT_FALSE (same (animator().knobs, firstDraws));

    // Unmoved knobs keep their centres and places on the sine across it.
    for (size_t i = 0; i < firstDraws.size(); ++i)
    {
        // Across the rebuild, knobs that were not moved keep their anchor and phase.
        EXPECT_EQ (animator().knobs[i].anchor, firstDraws[i].anchor);
        EXPECT_EQ (animator().knobs[i].phase, firstDraws[i].phase);
    }
}

TEST_F (AnimatorTest, RebuildDrawsFollowTheSeededOrder)
{
    // The draws of one rebuild, in order: the depth and the spread when they
    // are random, one rate per placement (also for a key that is no module),
    // then one speed draw per fresh knob.
    setCabinet (24, "osc1,o,envA,mixA");
    setting ("animAmount", 0.8);
    setting ("animVariance", 0.3);

    struct Case { bool randomDepth, randomSpread; };
    const Case cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        setting ("animAmountRandom", c.randomDepth);
        setting ("animVarianceRandom", c.randomSpread);
        // Off then on replaces the animator, so each case starts from the first rebuild's seed.
        processor.setAnimating (false);
        processor.setAnimating (true);
        ASSERT_EQ (animator().rebuilds, 1);

        // The test's own generator, seeded as the animator's first rebuild must be, replays the
        // expected draws in the order given above.
        juce::Random rng ((juce::int64) (std::uint32_t) 2654435761u);
        // A random depth is 0.15 + 0.75u; otherwise the animAmount of 0.8 is used as it stands.
        const auto depth = c.randomDepth ? 0.15f + 0.75f * rng.nextFloat() : 0.8f;
        const auto variance = c.randomSpread ? rng.nextFloat() : 0.3f;

        std::map<juce::String, float> rates;

        // One rate per cabinet key in placement order, "o" included, so it shifts all later draws;
        // rate = 0.03 + 0.12 × u × (variance + 0.25), e.g. u 0.5 with variance 0.3 gives 0.063.
        for (const auto* key : { "osc1", "o", "envA", "mixA" })
            rates[key] = 0.03f + 0.12f * rng.nextFloat() * (variance + 0.25f);

        size_t i = 0;

        for (auto* p : processor.getParameters())
        {
            const auto id = static_cast<juce::RangedAudioParameter*> (p)->paramID;
            const auto owner = processor.ownerKeyForParam (id);

            // Walks the parameters in order with the animator's own filter, so each kept ID must
            // match the next entry.
            if (! isContinuous (p) || (owner != "osc1" && owner != "envA" && owner != "mixA"))
                continue;

            ASSERT_LT (i, animator().knobs.size()) << id;
            const auto& entry = animator().knobs[i++];
            ASSERT_EQ (entry.parameter->paramID, id);

            // One speed draw per knob, in parameter order.
            const auto w = rng.nextFloat();
            // baseSpeed = rate × (0.6 + 0.8 × w × (variance + 0.2)): rate 0.063, w 0.5 and
            // variance 0.3 give 0.063 × 0.8 = 0.0504.
            EXPECT_FLOAT_EQ (entry.baseSpeed, rates[owner] * (0.6f + 0.8f * w * (variance + 0.2f))) << id;
            // All knobs of a rebuild share one depth.
            EXPECT_FLOAT_EQ (entry.depth, depth * 0.3f) << id;
        }

        // No entries exist beyond those the walk predicted.
        EXPECT_EQ (i, animator().knobs.size());
    }
}

TEST_F (AnimatorTest, SelectionChangesKeepTheMotionOfRemainingKnobs)
{
    setting ("animAmount", 1.0);
    setting ("animSpeed", 1.0);
    processor.setAnimating (true);
    ticks (15);

    const auto before = animator().knobs;
    const auto rebuilds = animator().rebuilds;

    knobOptOut::set ("osc1.timbre", false);
    // syncAnimationSelection drops or adds entries to match the selection without a rebuild.
    processor.syncAnimationSelection();

    EXPECT_EQ (animator().rebuilds, rebuilds);  // keeping draws no new seed
    EXPECT_EQ (entryFor ("osc1.timbre"), nullptr);
    ASSERT_EQ (animator().knobs.size(), before.size() - 1);

    size_t j = 0;

    for (const auto& old : before)
    {
        if (old.parameter->paramID == "osc1.timbre")
            continue;

        // The remaining knobs keep their relative order, phase, speed and anchor.
        const auto& now = animator().knobs[j++];
        EXPECT_EQ (now.parameter, old.parameter);
        EXPECT_EQ (now.phase, old.phase);
        EXPECT_EQ (now.speed, old.speed);
        EXPECT_EQ (now.anchor, old.anchor);
    }

    // Selected again, it joins as a fresh knob centred where it is.
    knobOptOut::set ("osc1.timbre", true);
    processor.syncAnimationSelection();
    ASSERT_NE (entryFor ("osc1.timbre"), nullptr);
    // The rejoining knob gets a fresh entry centred on its current value.
    EXPECT_EQ (entryFor ("osc1.timbre")->anchor, normalised ("osc1.timbre"));
    EXPECT_EQ (animator().knobs.size(), before.size());
}

TEST_F (AnimatorTest, NewPatchesReanchorTheAnimation)
{
    setting ("animAmount", 1.0);
    processor.setAnimating (true);
    ticks (20);

    // True when every entry's anchor equals its value and its phase follows the top-of-window
    // rule, and at least one entry exists.
    const auto centredOnCurrentValues = [this]
    {
        for (const auto& entry : animator().knobs)
            if (entry.anchor != entry.parameter->getValue() || entry.phase != (entry.anchor >= entry.upper - 1.0e-4f ? kPi : 0.0f))
                return false;

        return ! animator().knobs.empty();
    };

    // Applying a preset re-anchors all entries while animation stays on.
    processor.applyPreset (40);
    EXPECT_TRUE (centredOnCurrentValues());
    EXPECT_TRUE (processor.isAnimating());

    ticks (20);
    processor.reknobPatch (7);
    EXPECT_TRUE (centredOnCurrentValues());

    ticks (20);
    // After clearSystem, only knobs owned by the midi and out keys remain animated.
    processor.clearSystem();
    EXPECT_TRUE (processor.isAnimating());

    for (const auto& entry : animator().knobs)
    {
        const auto owner = processor.ownerKeyForParam (entry.parameter->paramID);
        EXPECT_TRUE (owner == "midi" || owner == "out") << entry.parameter->paramID;
    }

    // A loaded patch with animation on keeps it, re-centred; one with
    // animation off has no animator.
    setCabinet (24, "osc1,envA");
    // createPatchXml stores the animOn flag, which loadStateFromXml reads to decide whether an
    // animator exists.
    auto xml = processor.createPatchXml();
    ASSERT_TRUE ((bool) xml->getBoolAttribute ("animOn"));
    processor.loadStateFromXml (*xml);
    ASSERT_NE (processor.getAnimator(), nullptr);
    EXPECT_TRUE (centredOnCurrentValues());

    // The attribute "0" reads as false.
    xml->setAttribute ("animOn", "0");
    processor.loadStateFromXml (*xml);
    EXPECT_EQ (processor.getAnimator(), nullptr);
    EXPECT_FALSE (processor.isAnimating());
    processor.reanchorAnimation();  // nothing to re-anchor
    // applyAnimSpeed with no animator creates none.
    processor.applyAnimSpeed();
    EXPECT_EQ (processor.getAnimator(), nullptr);
}

TEST_F (AnimatorTest, RebuildingWithoutAnimationDoesNothing)
{
    // Without an animator, these calls do nothing.
    processor.rebuildAnimation();
    processor.syncAnimationSelection();
    EXPECT_EQ (processor.getAnimator(), nullptr);

    processor.setAnimating (true);
    processor.setAnimating (false);
    const auto count = animator().knobs.size();
    // While gliding back, rebuild and sync leave the entries alone and count no rebuild.
    processor.rebuildAnimation();
    processor.syncAnimationSelection();
    EXPECT_EQ (animator().rebuilds, 1);
    EXPECT_EQ (animator().knobs.size(), count);

    // Re-anchoring while gliding back drops the glide.
    processor.reanchorAnimation();
    EXPECT_TRUE (animator().knobs.empty());
}
