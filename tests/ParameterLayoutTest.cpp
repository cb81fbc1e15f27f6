/*
 * Checks the parameter layout that a TaviroProcessor builds: how many parameters there are, their
 * order, identifiers, display names, value kinds, ranges, defaults, skews and choice texts. One
 * processor is built for the whole suite, and each test reads it through param, which looks an
 * identifier up in the processor's parameter tree, or through positionOf, which scans the
 * processor's parameter list. The tests only read the processor, so they can run in any order
 * against the same instance. A last free-standing test checks taviro::skewForCentre directly, with
 * no processor.
 */
#include "engine/TaviroProcessor.h"
#include "modules/ParameterRows.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** The whole layout, built once: a processor per test would rebuild 4,149 parameters. */
class ParameterLayoutTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite, so every TEST_F below reads
    // the same fully built processor.
    static void SetUpTestSuite() { processor = new TaviroProcessor(); }
    // Runs once after the last test of the suite; resetting the pointer leaves no dangling pointer
    // if the suite is set up again.
    static void TearDownTestSuite() { delete processor; processor = nullptr; }

    // Returns nullptr for an identifier the tree does not hold, which is how the tests tell a
    // missing parameter apart from a present one.
    static juce::RangedAudioParameter* param (const juce::String& id)
    {
        return processor->parameters.getParameter (id);
    }

    // Gives the index of a parameter in the processor's flat parameter list, which is the order
    // the layout registered it in, or -1 when no parameter has that identifier.
    static int positionOf (const juce::String& id)
    {
        const auto& all = processor->getParameters();

        // Linear scan over all 4,149 entries on each call, which is affordable here because only a
        // few dozen positions are asked for.
        for (int i = 0; i < all.size(); ++i)
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]); p != nullptr && p->getParameterID() == id)
                return i;

        return -1;
    }

    // Raw pointer owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TaviroProcessor* processor;
};

// Static members need one definition outside the class; it stays null until the suite starts.
TaviroProcessor* ParameterLayoutTest::processor = nullptr;
} // namespace

TEST_F (ParameterLayoutTest, HoldsEveryParameterOnceInFamilyOrder)
{
    const auto& all = processor->getParameters();
    // ASSERT rather than EXPECT, because the position checks below are only meaningful when the
    // count is exactly right.
    ASSERT_EQ (all.size(), 4149);

    std::set<juce::String> ids;

    for (auto* p : all)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        // std::set::insert returns false in .second for an identifier already seen, so any
        // duplicate fails the test and prints its name.
        EXPECT_TRUE (ids.insert (ranged->getParameterID()).second) << ranged->getParameterID();
        // Each parameter must carry version hint 1, the value a host sees through the parameter's
        // ParameterID.
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }

    // The first and last positions pin both ends of the list, so a parameter added or removed
    // anywhere shifts at least one of the family positions below.
    EXPECT_EQ (positionOf ("osc1.coarse"), 0);
    EXPECT_EQ (positionOf ("out.master"), 4148);

    // First parameter of each family, in layout order, with its position.
    const struct { const char* id; int position; } families[] = {
        { "osc1.coarse", 0 },      { "envA1.attack", 240 },  { "lpgA1.level", 528 },
        { "dlyA.timeA", 720 },     { "penA.rate", 1032 },    { "mmA1.type", 1248 },
        { "prgA.rate", 1536 },     { "revA.pre", 1656 },     { "kbd.transpose", 1824 },
        { "mixA1.level", 1848 },   { "twsA.coarse", 2184 },  { "shfA.shift", 2376 },
        { "loopA.bars", 2424 },    { "rtrA1.level", 2496 },  { "fltA1.freq", 2736 },
        { "rotA.rate", 3024 },     { "spcA.b1", 3252 },      { "souA.rate1", 3492 },
        { "seqA.rate", 3588 },     { "out.lev1", 4140 },
    };

    // Each family's first position equals the total count of all earlier families; for example
    // "envA1.attack" at 240 means the oscillator family before it holds 240 parameters.
    for (const auto& f : families)
        EXPECT_EQ (positionOf (f.id), f.position) << f.id;
}

TEST_F (ParameterLayoutTest, IdentifiersAndDisplayNames)
{
    // The pairs show how identifiers map to names: numbered identifiers such as "kbd2" or "seq12B"
    // become letters, so 2 gives "B" and 12 gives "L", while a family's first instance has no
    // number in its identifier.
    const struct { const char* id; const char* name; } cases[] = {
        { "osc1.coarse", "Waveform Reactor A Frequency" },
        { "osc24.modindex", "Waveform Reactor X Mod Index" },
        { "envA1.attack", "Thruster Array A1 Attack" },
        { "envX4.mode", "Thruster Array X4 Mode" },
        { "lpgA1.level", "Iris Gate A1 Level" },
        { "lpgX4.mode", "Iris Gate X4 Mode" },
        { "dlyA.timeA", "Time Rift A Time A" },
        { "dlyX.divB", "Time Rift X Division B" },
        { "penA.rate", "Pulsar A Rate" },
        { "penX.set", "Pulsar X Div Set" },
        { "mmA1.type", "Bulkhead A1 Type" },
        { "mmX4.k2", "Bulkhead X4 K2" },
        { "prgA.rate", "Flight Computer A Rate" },
        { "prgX.morph", "Flight Computer X Morph Time" },
        { "revA.pre", "Void Chamber A Pre-Delay" },
        { "revX.mix", "Void Chamber X Mix" },
        { "kbd.transpose", "Contact Plate A Transpose" },
        { "kbd2.glide", "Contact Plate B Glide" },
        { "kbd12.glide", "Contact Plate L Glide" },
        { "mixA1.level", "Conflux A 1 Level" },
        { "mixA6.pan", "Conflux A 6 Pan" },
        { "mixA.gain", "Conflux A Preamp Gain" },
        { "mixX.master", "Conflux X Master" },
        { "twsA.coarse", "Warp Core A Frequency" },
        { "twsX.modindex", "Warp Core X Mod Index" },
        { "shfA.shift", "Doppler A Shift" },
        { "shfX.mix", "Doppler X Mix" },
        { "loopA.bars", "Memory Core A Length" },
        { "loopL.quant", "Memory Core L Quantize" },
        { "rtrA1.level", "Vector Field A 1 Level" },
        { "rtrL4.dir", "Vector Field L 4 Reverse" },
        { "fltA1.freq", "Prism A1 Freq" },
        { "fltX3.morph", "Prism X3 Morph" },
        { "rotA.rate", "Orbit A Rate" },
        { "rotA.s7", "Orbit A Stage 7" },
        { "rotL.s12", "Orbit L Stage 12" },
        { "spcA.b1", "Spectra A Band 1" },
        { "spcA.b16", "Spectra A Band 16" },
        { "spcL.level", "Spectra L Level" },
        { "souA.rate1", "Uncertainty Drive A Fluct Rate 1" },
        { "souX.skew", "Uncertainty Drive X Stored Skew" },
        { "seqA.rate", "Flight Path AA Rate" },
        { "seqB.rate", "Flight Path AB Rate" },
        { "seqA.s16", "Flight Path AA Stage 16" },
        { "seq2A.root", "Flight Path BA Root" },
        { "seq12B.quant", "Flight Path LB Quantize" },
        { "out.lev1", "Bridge 1 Level" },
        { "out.pan4", "Bridge 4 Pan" },
        { "out.master", "Bridge Master" },
    };

    for (const auto& c : cases)
    {
        auto* p = param (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        // getName is given a limit of 100 characters, well above the longest expected name, so no
        // name is cut short before it is compared.
        EXPECT_EQ (p->getName (100), c.name) << c.id;
    }

    // These identifiers fall just outside what the layout holds, such as a numbered first
    // keyboard, index 0, a 25th oscillator or a fifth output, so each lookup must return nullptr.
    for (auto missing : { "kbd1.glide", "seq1A.rate", "osc0.coarse", "osc25.coarse", "envY1.attack", "rotM.rate", "out.lev5" })
        EXPECT_EQ (param (missing), nullptr) << missing;
}

TEST_F (ParameterLayoutTest, SkewIsDerivedFromTheCentreValue)
{
    // Each case gives a range and the value that should sit at the middle of the control's travel,
    // together with the skew expected for them.
    const struct { const char* id; float start, end, centre; double skew; } cases[] = {
        { "osc1.coarse", 27.5f, 3520.0f, 261.63f, 0.25648403 },
        { "osc1.modfreq", 0.05f, 1000.0f, 6.0f, 0.13526633 },
        { "envA1.attack", 0.0005f, 10.0f, 0.05f, 0.13057756 },
        { "envA1.decay", 0.002f, 10.0f, 0.3f, 0.19730656 },
        { "fltA1.freq", 30.0f, 12000.0f, 800.0f, 0.252626 },
        { "dlyA.timeA", 0.01f, 2.5f, 0.3f, 0.3223705 },
        { "dlyA.damp", 500.0f, 16000.0f, 5000.0f, 0.56045288 },
        { "dlyA.modrate", 0.05f, 5.0f, 0.5f, 0.28906482 },
        { "revA.decay", 0.2f, 20.0f, 2.5f, 0.32197878 },
        { "revA.damp", 1000.0f, 16000.0f, 5000.0f, 0.52441394 },
        { "seqA.rate", 0.1f, 30.0f, 2.0f, 0.25150436 },
        { "penA.rate", 0.1f, 30.0f, 2.5f, 0.27479783 },
        { "souA.rate1", 0.05f, 25.0f, 1.5f, 0.24361041 },
        { "rtrA1.rate", 0.0f, 10.0f, 0.5f, 0.23137821 },
        { "shfA.shift", 0.1f, 5000.0f, 100.0f, 0.17713943 },
        { "prgA.rate", 0.01f, 4.0f, 0.25f, 0.24659196 },
        { "prgA.morph", 0.0f, 60.0f, 4.0f, 0.25595802 },
    };

    for (const auto& c : cases)
    {
        auto* p = param (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_EQ (range.interval, 0.0f) << c.id;
        EXPECT_FALSE (range.symmetricSkew) << c.id;
        // The expected skews fit JUCE's rule that the centre maps to 0.5. That rule gives skew =
        // log 0.5 / log ((centre - start) / (end - start)). For "osc1.coarse" this is 0.6931 /
        // 2.7024, which comes to 0.2565.
        EXPECT_NEAR (range.skew, c.skew, 1.0e-6) << c.id;
        // The same property read back through the range itself: JUCE computes convertTo0to1 as the
        // normalised proportion raised to the skew, so the centre must come out at 0.5.
        EXPECT_NEAR (range.convertTo0to1 (c.centre), 0.5f, 1.0e-5f) << c.id;
    }
}

TEST_F (ParameterLayoutTest, KindsRangesAndDefaults)
{
    // continuous and stepped are both AudioParameterFloat and differ only in the range interval;
    // integer, toggle and selector are told apart by their JUCE parameter class.
    enum Kind { continuous, stepped, integer, toggle, selector };
    const struct { const char* id; Kind kind; float start, end, defaultValue; } cases[] = {
        { "osc3.fine", continuous, -1.0f, 1.0f, 0.0f },
        { "osc3.timbre", continuous, 0.0f, 10.0f, 2.5f },
        { "osc3.transpose", integer, -24.0f, 24.0f, 0.0f },
        { "osc3.order", selector, 0.0f, 1.0f, 0.0f },
        { "envB2.mode", selector, 0.0f, 2.0f, 1.0f },
        { "envB2.attack", continuous, 0.0005f, 10.0f, 0.003f },
        { "lpgC3.mode", selector, 0.0f, 2.0f, 1.0f },
        { "dlyA.fb", continuous, 0.0f, 1.1f, 0.45f },
        { "dlyA.sync", toggle, 0.0f, 1.0f, 0.0f },
        { "dlyA.divA", selector, 0.0f, 12.0f, 8.0f },
        { "dlyA.divB", selector, 0.0f, 12.0f, 5.0f },
        { "dlyA.tempo", continuous, 20.0f, 300.0f, 120.0f },
        { "penA.limit", stepped, 1.0f, 8.0f, 4.0f },
        { "penA.density", continuous, 0.0f, 10.0f, 10.0f },
        { "penA.rule", selector, 0.0f, 4.0f, 0.0f },
        { "mmA1.k1", continuous, 0.0f, 10.0f, 5.0f },
        { "prgA.slots", stepped, 2.0f, 8.0f, 8.0f },
        { "prgA.order", selector, 0.0f, 2.0f, 0.0f },
        { "revA.size", continuous, 0.5f, 1.5f, 1.0f },
        { "kbd.transpose", integer, -24.0f, 24.0f, 0.0f },
        { "kbd.glide", continuous, 0.0f, 0.5f, 0.02f },
        { "mixA1.level", continuous, 0.0f, 10.0f, 6.0f },
        { "mixA.master", continuous, 0.0f, 10.0f, 7.0f },
        { "twsA.twist", continuous, 0.0f, 10.0f, 3.0f },
        { "shfA.shift", continuous, 0.1f, 5000.0f, 50.0f },
        { "loopA.bars", selector, 0.0f, 4.0f, 2.0f },
        { "loopA.rec", toggle, 0.0f, 1.0f, 0.0f },
        { "rtrA1.angle", continuous, 0.0f, 10.0f, 0.0f },
        { "rtrA2.angle", continuous, 0.0f, 10.0f, 2.5f },
        { "rtrA4.angle", continuous, 0.0f, 10.0f, 7.5f },
        { "fltA2.lev", continuous, 0.0f, 10.0f, 7.0f },
        { "rotA.steps", stepped, 1.0f, 12.0f, 8.0f },
        { "spcA.b5", continuous, 0.0f, 10.0f, 6.0f },
        { "spcA.tilt", continuous, 0.0f, 10.0f, 5.0f },
        { "souA.n", stepped, 1.0f, 6.0f, 3.0f },
        { "seqA.steps", stepped, 1.0f, 16.0f, 8.0f },
        { "seqA.scale", selector, 0.0f, 15.0f, 2.0f },
        { "seqA.root", selector, 0.0f, 11.0f, 0.0f },
        { "seqA.quant", toggle, 0.0f, 1.0f, 1.0f },
        { "seqB.run", toggle, 0.0f, 1.0f, 0.0f },
        { "out.lev3", continuous, 0.0f, 10.0f, 5.0f },
        { "out.pan3", continuous, -1.0f, 1.0f, -0.7f },
        { "out.pan4", continuous, -1.0f, 1.0f, 0.7f },
    };

    for (const auto& c : cases)
    {
        auto* p = param (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        const auto& range = p->getNormalisableRange();

        // Each kind is checked by the class the parameter object must have; a failed dynamic_cast
        // yields nullptr and fails the EXPECT_NE.
        switch (c.kind)
        {
            case continuous:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << c.id;
                EXPECT_EQ (range.interval, 0.0f) << c.id;
                break;
            case stepped:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << c.id;
                EXPECT_EQ (range.interval, 1.0f) << c.id;
                break;
            case integer:  EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr) << c.id; break;
            case toggle:   EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr) << c.id; break;
            case selector: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr) << c.id; break;
        }

        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;

        // The raw value a module reads is the default in its own units (an index for selectors).
        EXPECT_NEAR (processor->parameters.getRawParameterValue (c.id)->load(), c.defaultValue, 1.0e-5f) << c.id;
        // getDefaultValue is normalised to 0..1, so it is mapped back through the range to compare
        // it in the parameter's own units.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), c.defaultValue, 1.0e-4f) << c.id;
    }
}

TEST_F (ParameterLayoutTest, SelectorChoiceTexts)
{
    // Copies the choice list of a selector so it can be compared whole or indexed.
    auto choices = [] (const char* id) { return dynamic_cast<juce::AudioParameterChoice*> (param (id))->choices; };

    EXPECT_EQ (choices ("dlyA.divA"), juce::StringArray ({ "1/1", "1/2.", "1/2", "1/2T", "1/4.", "1/4", "1/4T",
                                                          "1/8.", "1/8", "1/8T", "1/16", "1/16T", "1/32" }));
    // Index 8 is the default of "dlyA.divA" in KindsRangesAndDefaults, so the default division
    // reads "1/8".
    EXPECT_EQ (choices ("dlyA.divA")[8], "1/8");
    EXPECT_EQ (choices ("seqA.scale")[0], "CHROMATIC");
    EXPECT_EQ (choices ("seqA.scale")[2], "MINOR");
    EXPECT_EQ (choices ("seqA.scale")[15], "PHRYG DOM");
    // Both families must offer the same scale list, in the same order, so that equal indices name
    // the same scale.
    EXPECT_EQ (choices ("rotA.scale"), choices ("seqA.scale"));
    EXPECT_EQ (choices ("penA.set"), juce::StringArray ({ "All", "Odd", "Even", "Prime", "Triplet", "Fib", "Pow2" }));
    EXPECT_EQ (choices ("prgA.order"), juce::StringArray ({ "FORWARD", "PING-PONG", "RANDOM" }));
    EXPECT_EQ (choices ("mmA1.type"), juce::StringArray ({ "Atten", "Slew", "AR", "VCA", "LFO" }));
    EXPECT_EQ (choices ("loopA.quant"), juce::StringArray ({ "Off", "1/4", "1/8", "1/16", "1/32" }));
}

TEST (ParameterRows, SkewForCentreMatchesTheFormula)
{
    // With the centre halfway along a linear range, the proportion is 0.5, so the skew is log 0.5
    // / log 0.5, which is exactly 1 and means no skew.
    EXPECT_NEAR (taviro::skewForCentre (0.0f, 10.0f, 5.0f), 1.0, 1.0e-7);
    // The same numbers as the "osc1.coarse" case above, so the shared helper and the registered
    // parameter agree.
    EXPECT_NEAR (taviro::skewForCentre (27.5f, 3520.0f, 261.63f), 0.25648403, 1.0e-7);
}
