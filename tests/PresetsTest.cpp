/*
 * Checks the factory preset table and what applying an entry does to the processor. The first
 * tests read `presets::factory()` directly: names and categories in order, the exact settings of
 * some entries, where sequencer stages fall, how reverb and delay settings are added, and the
 * cable and cabinet data for each layout. `ApplyPresetTest` then drives the processor's program
 * interface. It checks that parameters are reset and then set, that values are clamped, and that
 * cables and the cabinet list are replaced. It also checks out-of-range numbers and editor
 * notifications. The local helpers `listed`, `settingOf` and `landed` read an entry the same way
 * the processor is expected to apply it: in order, with the last duplicate winning and the
 * parameter range clamping the result.
 */
#include "generation/Presets.h"
#include "tests/ProcessorFixture.h"

#include "modules/Bridge.h"
#include "modules/Conflux.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/WaveformReactor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace taviro;

namespace
{
// Table names in program order: seven runs of 16, so entry i belongs to category i / 16.
const char* const kNames[112] = {
    "Prime Emitter", "Ion Injector", "Impact Sensor", "Quartz Chime", "Mass Driver", "Air Scrubber", "Alloy Horn",
    "Telemetry Bell", "Plasma Lance", "Thermal Coil", "Regolith Organ", "Inertial Damper", "Harmonic Manifold",
    "Subspace Rumble", "Observation Deck", "Servo Marimba",
    "Star Chart", "Trajectory Plotter", "Autopilot", "Gyro Wheel", "Salvage Rig", "Hydroponics Bay", "Antigrav Lift",
    "Fusion Engine", "Decaying Orbit", "Coolant Leak", "Nav Circuit", "Slow Scanner", "Sensor Grid", "Spillway Cascade",
    "Drift Compensator", "Pulse Manifold",
    "Frost Vent", "Flow Regulator", "Marker Lights", "Derelict Beacon", "Canyon Sounder", "Watch Bell", "Oxygen Reed",
    "Copper Winding", "Observation Dome", "Shuttle Run", "Viewport Garden", "Woven Filament", "Landing Steps",
    "Atmosphere Probe", "Quiet Apogee", "Homing Signal",
    "Prime Actuator", "Spiral Governor", "Ratchet Assembly", "Odd Gearbox", "Failing Gyro", "Triplet Turbine",
    "Particle Density", "Pendulum Rig", "Clockwork Servos", "Power Coupling", "Cracked Flywheel", "Swing Arm",
    "Polyrhythm Lattice", "Burst Thruster", "Metric Slip", "Twin Chronometers",
    "Nebula Bank", "Deep Field Array", "Aurora Shield", "Tidal Generator", "Cargo Hold", "Slow Ignition", "Ion Haze",
    "Iron Shroud", "Cryo Bay", "Comms Chorus", "Dust Cloud", "Shield Shimmer", "Dark Matter Vent", "Cabin Static",
    "Choral Duct", "Endless Corridor",
    "Ghost Transmission", "Klaxon", "Static Field", "Plate Ping", "Airlock Cycle", "Fuel Sputter", "Proximity Alert",
    "Breach Sheet", "Radiation Counter", "Debris Impact", "Feedback Cascade", "Corroded Relay", "Swarm Contact",
    "Engine Room", "Launch Sequence", "Detonation",
    "First Contact", "Xeno Query", "Hollow Greeting", "Diffraction Comb", "Signal Decoder", "Spectrograph",
    "Crystal Bank", "Ballast Shelf", "Chrome Sheen", "Transponder", "Scanner Sweep", "Beam Splitter", "Empty Hull",
    "Whisper Array", "Metal Resonator", "Star Spectrum",
};

// Indexed by program / 16. For example, program 19 gives 19 / 16 = 1, so "Sequences", which
// matches `getProgramName (19)` below.
const char* const kCategories[7] = { "Melodic", "Sequences", "Songlines", "Rhythmic", "Atmospheric", "FX", "Spectral" };

/** Programs whose sequencer is the circular one. */
const std::set<int> kOrbitPrograms { 19, 21, 27, 31, 34, 36, 39, 42, 44, 46 };

/** A setting as six significant digits, the way the entries are written down. */
juce::String sixDigits (float value)
{
    // With %.6g, 0.7345712 prints as "0.734571" and a whole value such as 4.0 prints as "4", so
    // the expected strings below can list both kinds.
    return juce::String::formatted ("%.6g", (double) value);
}

// Keeps every setting in table order, duplicates included, so a value written twice shows up twice
// in the joined text.
juce::String listed (const presets::Def& def)
{
    juce::StringArray items;

    for (const auto& [id, value] : def.settings)
        items.add (id + " " + sixDigits (value));

    return items.joinIntoString (", ");
}

// Notes per octave that the stage check assumes for each scale number: 0 gives 12; 10, 11 and 14
// give 5; 12 and 13 give 6; every other number gives 7.
int scaleNotes (int scale)
{
    if (scale == 0) return 12;
    if (scale == 10 || scale == 11 || scale == 14) return 5;
    if (scale == 12 || scale == 13) return 6;
    return 7;
}

// Scans the whole list and keeps the last match, so a later duplicate wins, the same rule the
// apply tests expect. The NaN fallback means "not set", which callers test with `std::isnan`.
float settingOf (const presets::Def& def, const juce::String& id, float fallback = NAN)
{
    float result = fallback;

    for (const auto& [settingId, value] : def.settings)
        if (settingId == id)
            result = value;

    return result;
}
} // namespace

//==============================================================================
TEST (PresetsTable, HoldsTheEntriesInOrderWithCategoriesAndLayouts)
{
    const auto& table = presets::factory();
    // ASSERT rather than EXPECT, so a short table stops the test before the loop indexes past its
    // end.
    ASSERT_EQ (table.size(), 112u);

    const presets::PatchLayout categoryLayout[7] = { presets::melodicLayout, presets::sequenceLayout, presets::sequenceLayout,
                                                     presets::rhythmLayout, presets::droneLayout, presets::effectsLayout,
                                                     presets::spectralLayout };

    for (int i = 0; i < 112; ++i)
    {
        SCOPED_TRACE (i);
        const auto& def = table[(size_t) i];
        EXPECT_EQ (def.name, juce::String (kNames[i]));
        EXPECT_EQ (def.category, juce::String (kCategories[i / 16]));
        // The circular-sequencer programs override their category's layout. For example, program
        // 19 sits in Sequences but gets `orbitLayout`. Sequences and Songlines otherwise share
        // `sequenceLayout`.
        EXPECT_EQ (def.layout, kOrbitPrograms.count (i) != 0 ? presets::orbitLayout : categoryLayout[i / 16]);
    }

    // Comparing addresses shows that each call returns a reference to the same table object.
    EXPECT_EQ (&presets::factory(), &table) << "the table is built once";
}

TEST (PresetsTable, TellingEntriesComeOutSettingBySetting)
{
    struct Case
    {
        int program;
        const char* settings;
    };

    // The expected text is exact, so reordering, dropping a duplicate or changing rounding fails.
    // Program 1 sets `envA1.decay` to 0.11 and then 0.55, and program 19 sets `seqA.run` to 1 and
    // then 0 before turning on `rotA`.
    const Case cases[] = {
        { 1, "envA1.mode 0, envA1.attack 0.0006, envA1.decay 0.11, osc1.timbre 8.2, osc1.order 1, osc1.moddest 2, "
             "osc1.modfreq 7.5, osc1.modindex 8.5, envA1.decay 0.55, revA.decay 2.6, revA.damp 1.5, dlyA.fb 0.45, "
             "revA.size 0.734571, revA.diff 0.448311, revA.pre 0.0218973" },
        { 16, "seqA.run 1, seqA.quant 1, envA1.mode 0, envA1.attack 0.001, envA1.decay 0.18, out.lev2 4.5, "
              "osc1.timbre 5.5, seqA.root 0, seqA.scale 2, seqA.rate 3.5, seqA.steps 8, seqA.s1 4.04762, "
              "seqA.s2 1.19048, seqA.s3 1.66667, seqA.s4 1.66667, seqA.s5 5.95238, seqA.s6 1.66667, seqA.s7 5, "
              "seqA.s8 2.61905, seqA.s9 0.238095, seqA.s10 3.09524, seqA.s11 4.52381, seqA.s12 4.04762, "
              "seqA.s13 1.66667, seqA.s14 3.09524, seqA.s15 2.61905, seqA.s16 1.66667, out.lev3 0, out.lev4 0, "
              "dlyA.sync 1, dlyA.divA 4, dlyA.divB 4, dlyA.pingpong 0, dlyA.fb 0.615594, dlyA.damp 11189.6" },
        { 19, "seqA.run 1, seqA.quant 1, envA1.mode 0, envA1.attack 0.001, envA1.decay 0.18, out.lev2 4.5, "
              "rotA.glide 0.05, seqA.run 0, rotA.run 1, rotA.quant 1, rotA.root 4, rotA.scale 15, rotA.rate 5, "
              "rotA.steps 12, rotA.s1 0.238095, rotA.s2 0.238095, rotA.s3 3.09524, rotA.s4 6.42857, "
              "rotA.s5 5.95238, rotA.s6 2.61905, rotA.s7 0.238095, rotA.s8 3.09524, rotA.s9 4.04762, "
              "rotA.s10 3.57143, rotA.s11 6.42857, rotA.s12 0.714286, out.lev3 0, out.lev4 0, dlyA.sync 1, "
              "dlyA.divA 4, dlyA.divB 3, dlyA.pingpong 1, dlyA.fb 0.467234, dlyA.damp 6375.76" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (listed (presets::factory()[(size_t) c.program]), juce::String (c.settings)) << "program " << c.program;
}

TEST (PresetsTable, StagesSitInTheMiddleOfAQuantiserCellOfTheLowerTwoThirds)
{
    for (const auto& def : presets::factory())
    {
        for (const juce::String p : { "seqA", "rotA" })
        {
            // An entry is checked for a prefix only when it sets both the scale and stage 1; other
            // entries are skipped.
            const auto scale = settingOf (def, p + ".scale");

            if (std::isnan (scale) || std::isnan (settingOf (def, p + ".s1")))
                continue;

            SCOPED_TRACE ((def.name + " " + p).toStdString());
            const auto n = scaleNotes ((int) scale);
            // `seqA` has 16 stages and `rotA` has 12. The loop runs one stage further to check
            // that no stage beyond the count is set.
            const auto count = p == "seqA" ? 16 : 12;
            std::set<int> cells;

            for (int d = 1; d <= count + 1; ++d)
            {
                const auto value = settingOf (def, p + ".s" + juce::String (d));

                if (d > count)
                {
                    EXPECT_TRUE (std::isnan (value)) << "stage beyond the sequencer's count";
                    continue;
                }

                // Inverts value = (k + 0.5) × 10 / (3n), so each of the 2n cells is 10 / (3n)
                // wide. Together they cover 20/3 of the 0 to 10 range. For example, with scale 2
                // (n = 7), 4.04762 × 2.1 − 0.5 = 8.0, which is cell 8 of 14.
                const auto k = value * 3.0f * (float) n / 10.0f - 0.5f;
                EXPECT_NEAR (k, std::round (k), 1.0e-4f) << "stage " << d << " = " << value;
                EXPECT_GE (std::round (k), 0.0f);
                EXPECT_LT (std::round (k), 2.0f * (float) n);
                cells.insert ((int) std::round (k));
            }

            // At least three distinct cells, so a sequence cannot sit on one or two notes.
            EXPECT_GT (cells.size(), 2u) << "stages vary";
            EXPECT_LE (settingOf (def, p + ".steps"), (float) count);
        }
    }
}

TEST (PresetsTable, FinishingGivesEveryEntryAReverbOrDryReturnsAndClockedLayoutsADelayChoice)
{
    int dry = 0, wet = 0, synced = 0, free = 0, muted = 0;

    for (const auto& def : presets::factory())
    {
        SCOPED_TRACE (def.name.toStdString());
        // An entry counts as reverberant only when both size and pre-delay are set; one of them
        // alone counts as dry.
        const auto hasReverb = ! std::isnan (settingOf (def, "revA.size")) && ! std::isnan (settingOf (def, "revA.pre"));
        // The dry branch adds zero returns only where the entry lacks them:
        // Songlines set both to 6 in their own list and keep them.
        const auto isDry = ! hasReverb;
        (isDry ? dry : wet)++;

        if (isDry)
        {
            // Dry entries must carry both return levels: 0 normally, or 6 for Songlines. A dry
            // entry must also have no `revA.diff`.
            const auto expected = def.category == "Songlines" ? 6.0f : 0.0f;
            EXPECT_EQ (settingOf (def, "out.lev3"), expected);
            EXPECT_EQ (settingOf (def, "out.lev4"), expected);
            EXPECT_TRUE (std::isnan (settingOf (def, "revA.diff")));
        }

        if (def.category == "FX" || def.category == "Atmospheric")
        {
            EXPECT_TRUE (hasReverb);
        }

        // Clocked layouts are the sequence, orbit and rhythm ones; these are the only ones that
        // may choose a delay style.
        const auto clocked = def.layout == presets::sequenceLayout || def.layout == presets::orbitLayout
                             || def.layout == presets::rhythmLayout;
        const auto isSynced = settingOf (def, "dlyA.sync") == 1.0f;
        // A free-running delay is recognised by `timeB` and `xfeed` both being set; a synced one
        // by `dlyA.sync` being exactly 1.
        const auto isFree = ! std::isnan (settingOf (def, "dlyA.timeB")) && ! std::isnan (settingOf (def, "dlyA.xfeed"));
        // The muted branch adds "out.lev2" 0 only where the entry lacks the
        // delay return, and every clocked category sets it in its base list.
        const auto isMuted = ! isSynced && ! isFree;

        if (clocked)
        {
            // The two styles exclude each other, and every clocked entry keeps a positive delay
            // return level.
            EXPECT_FALSE (isSynced && isFree);
            EXPECT_GT (settingOf (def, "out.lev2"), 0.0f);
            synced += isSynced;
            free += isFree;
            muted += isMuted;
        }
        else
        {
            // Non-clocked layouts never get a `dlyA.sync` setting at all.
            EXPECT_TRUE (std::isnan (settingOf (def, "dlyA.sync")));
        }
    }

    // The totals make sure each branch is exercised: some dry and more wet entries, plus at least
    // one synced, free and muted delay.
    EXPECT_GT (dry, 0);
    EXPECT_GT (wet, dry);
    EXPECT_GT (synced, 0);
    EXPECT_GT (free, 0);
    EXPECT_GT (muted, 0);
}

TEST (PresetsTable, LayoutCablesAndCabinets)
{
    // A layout number outside the table falls back to the very same melodic cable list, while the
    // cabinet lookup returns null.
    EXPECT_EQ (&presets::cablesForLayout (7), &presets::cablesForLayout (presets::melodicLayout));
    EXPECT_EQ (&presets::cablesForLayout (-1), &presets::cablesForLayout (presets::melodicLayout));
    EXPECT_EQ (presets::cabinetForLayout (7), nullptr);
    EXPECT_EQ (presets::cabinetForLayout (-1), nullptr);

    // Expected cable count for each layout, indexed by layout number.
    const size_t cableCounts[] = { 10, 11, 13, 15, 11, 16, 17 };

    for (int layout = 0; layout < presets::kNumLayouts; ++layout)
    {
        SCOPED_TRACE (layout);
        EXPECT_EQ (presets::cablesForLayout (layout).size(), cableCounts[layout]);

        // Every module a cable names stands in the layout's cabinet.
        const auto cabinet = juce::StringArray::fromTokens (presets::cabinetForLayout (layout), ",", {});

        // The cabinet string is a comma-separated list of module keys; each cable's source and
        // destination must appear in it.
        for (const auto& c : presets::cablesForLayout (layout))
        {
            EXPECT_TRUE (cabinet.contains (c.sourceKey)) << c.sourceKey;
            EXPECT_TRUE (cabinet.contains (c.destKey)) << c.destKey;
        }
    }
}

//==============================================================================
namespace
{
// Both cable helpers format a cable as "source:port>dest:port" with module keys, so the live graph
// and the table can be compared as ordered vectors.
class ApplyPresetTest : public test::ProcessorFixture
{
protected:
    std::vector<juce::String> graphCables()
    {
        std::vector<juce::String> result;

        for (const auto& c : processor.getGraph().copyCables())
            result.push_back (processor.keyForIndex (c.sourceModule) + ":" + juce::String (c.sourcePort) + ">"
                              + processor.keyForIndex (c.destModule) + ":" + juce::String (c.destPort));

        return result;
    }

    static std::vector<juce::String> layoutCables (int layout)
    {
        std::vector<juce::String> result;

        for (const auto& c : presets::cablesForLayout (layout))
            result.push_back (juce::String (c.sourceKey) + ":" + juce::String (c.sourcePort) + ">" + juce::String (c.destKey)
                              + ":" + juce::String (c.destPort));

        return result;
    }

    int storedCableCount()
    {
        // Counts the persisted copy of the cables in the state tree, separate from the live graph.
        return processor.parameters.state.getChildWithName ("CABLES").getNumChildren();
    }

    /** The value a plain setting takes once the parameter's range has had it. */
    float landed (const juce::String& id, float plain)
    {
        // A round trip through the normalised 0 to 1 value clamps to the range and applies its
        // snapping. For example, `revA.size` 8 lands on the range end.
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->convertTo0to1 (plain));
    }

    void expectAtDefault (const juce::String& id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Compares normalised values, so the tolerance is the same for every range.
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << id;
    }
};
} // namespace

TEST_F (ApplyPresetTest, ProgramInterfaceNamesTheEntries)
{
    EXPECT_EQ (processor.getNumPrograms(), 112);
    // Names are "Category / Name" for indices 0 to 111.
    EXPECT_EQ (processor.getProgramName (0), "Melodic / Prime Emitter");
    EXPECT_EQ (processor.getProgramName (19), "Sequences / Gyro Wheel");
    EXPECT_EQ (processor.getProgramName (111), "Spectral / Star Spectrum");
    // Indices outside the table give an empty name rather than failing.
    EXPECT_EQ (processor.getProgramName (112), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ApplyPresetTest, PrimeEmitterLeavesEveryParameterAtItsDefaultButTheReverbCharacter)
{
    // Knobs moved away first, so the reset has something to undo.
    setParameter ("osc1.timbre", 9.0f);
    setParameter ("envB3.decay", 7.0f);
    setParameter ("seqA.s5", 8.0f);
    // Moving three knobs first shows that applying resets everything the entry does not set.
    processor.applyPreset (0);

    const auto& def = presets::factory()[0];
    const std::set<juce::String> finished { "revA.decay", "revA.size", "revA.damp", "revA.diff", "revA.pre" };
    // Prime Emitter's list holds only the five reverb settings added when the entry is finished.
    ASSERT_EQ (def.settings.size(), finished.size());

    for (const auto& [id, value] : def.settings)
    {
        EXPECT_TRUE (finished.count (id) != 0) << id;
        EXPECT_FLOAT_EQ (parameterValue (id), landed (id, value)) << id;
    }

    int checked = 0;

    for (auto* parameter : processor.getParameters())
    {
        // Every parameter must be ranged; otherwise its default cannot be read, so the test stops.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);

        if (finished.count (ranged->getParameterID()) == 0)
        {
            expectAtDefault (ranged->getParameterID());
            ++checked;
        }
    }

    // The expected count is the total number of parameters, 4149, minus the five reverb
    // identifiers. Adding or removing a parameter changes this number.
    EXPECT_EQ (checked, 4149 - 5);
}

TEST_F (ApplyPresetTest, LaterDuplicatesWinAndValuesAreClampedByTheRange)
{
    processor.applyPreset (1);  // "Ion Injector"
    // 0.55 is the later of the two `envA1.decay` values, so the last write wins.
    EXPECT_NEAR (parameterValue ("envA1.decay"), 0.55f, 1.0e-4f);
    // The entry's `revA.damp` of 1.5 lands exactly on the range start, so clamping has pulled it
    // up.
    EXPECT_FLOAT_EQ (parameterValue ("revA.damp"), processor.parameters.getParameterRange ("revA.damp").start);
    EXPECT_NEAR (parameterValue ("osc1.timbre"), 8.2f, 1.0e-4f);

    processor.applyPreset (12);  // "Harmonic Manifold": revA.size 8 beyond the range
    EXPECT_FLOAT_EQ (parameterValue ("revA.size"), processor.parameters.getParameterRange ("revA.size").end);
    // Compared through `landed` because the range may snap 0.28 to a nearby step.
    EXPECT_NEAR (parameterValue ("envA1.attack"), landed ("envA1.attack", 0.28f), 1.0e-6f);
}

TEST_F (ApplyPresetTest, EverySettingOfEveryEntryLandsOnItsParameter)
{
    // The last value for each identifier, clamped, is what the knob shows;
    // every identifier the table names exists in the parameter tree.
    for (int program = 0; program < 112; ++program)
    {
        SCOPED_TRACE (program);
        processor.applyPreset (program);
        // The map keeps only the last value for each identifier, the same rule as `settingOf`.
        std::map<juce::String, float> last;

        for (const auto& [id, value] : presets::factory()[(size_t) program].settings)
            last[id] = value;

        for (const auto& [id, value] : last)
        {
            ASSERT_NE (processor.parameters.getParameter (id), nullptr) << id;
            // The tolerance grows with size. For example, a value of 11189.6 allows about 1.12,
            // which covers float rounding at large magnitudes.
            EXPECT_NEAR (parameterValue (id), landed (id, value), 1.0e-4f * (1.0f + std::abs (value))) << id;
        }
    }
}

TEST_F (ApplyPresetTest, EachLayoutReplacesEveryCableAndTheCabinetList)
{
    // Indexed by layout number: each program listed is one whose layout is that number.
    const int programOfLayout[presets::kNumLayouts] = { 0, 16, 64, 80, 19, 96, 48 };
    // The case size of 18 and a cabinet holding modules such as `osc3`, `mixA` and `rtrA` give the
    // layouts something to replace.
    setCabinet (18, "midi,mixA,osc3,envB,rtrA");

    for (int layout = 0; layout < presets::kNumLayouts; ++layout)
    {
        SCOPED_TRACE (layout);
        // Cables into modules that no layout places: they must go too.
        processor.addCableAndPersist (cable ("osc3", WaveformReactor::finalOut, "mixA", Conflux::in1));
        // Extra cables are added on every pass because the previous apply removed them.
        processor.addCableAndPersist (cable ("mixA", Conflux::outL, "out", Bridge::in1 + 1));
        processor.addCableAndPersist (cable ("souB", UncertaintyDrive::white, "rtrA", VectorField::in1));

        processor.applyPreset (programOfLayout[layout]);
        // The graph must match the table exactly and in order, so nothing old survives and nothing
        // is duplicated.
        EXPECT_EQ (graphCables(), layoutCables (layout));
        // The persisted tree must match too; it is replaced, not appended to.
        EXPECT_EQ (storedCableCount(), (int) layoutCables (layout).size());
        EXPECT_EQ (cabinetModules(), juce::String (presets::cabinetForLayout (layout)));
        // The layout sets which modules are present but leaves the case size alone.
        EXPECT_EQ (processor.getCaseSize(), 18) << "the case size stays";
        EXPECT_EQ (processor.getCurrentProgram(), programOfLayout[layout]);
    }
}

TEST_F (ApplyPresetTest, LayoutNumbersOutsideTheTableGiveMelodicCablesAndKeepTheCabinet)
{
    setCabinet (12, "osc3,mixA");
    // Layout 9 is outside the table, so melodic cables are installed.
    processor.installPresetCables (9);
    EXPECT_EQ (graphCables(), layoutCables (presets::melodicLayout));
    // Installing drone cables and then −3 returns to melodic cables, so the fallback also replaces
    // the cables.
    processor.installPresetCables (presets::droneLayout);
    processor.installPresetCables (-3);
    EXPECT_EQ (graphCables(), layoutCables (presets::melodicLayout));

    // Unlike the cables, an out-of-range layout leaves the cabinet untouched.
    processor.setCabinetForLayout (7);
    processor.setCabinetForLayout (-1);
    EXPECT_EQ (cabinetModules(), "osc3,mixA");
    processor.setCabinetForLayout (presets::spectralLayout);
    EXPECT_EQ (cabinetModules(), juce::String (presets::cabinetForLayout (presets::spectralLayout)));
}

TEST_F (ApplyPresetTest, ApplyingRemovesThePatchNameAndIdea)
{
    for (int program : { 0, 33, 95 })
    {
        // The properties are set again on each pass, since the previous apply removed the two
        // names.
        processor.parameters.state.setProperty ("patchName", "Old Name", nullptr);
        processor.parameters.state.setProperty ("patchIdea", "an idea", nullptr);
        processor.parameters.state.setProperty ("theme", 3, nullptr);
        processor.applyPreset (program);
        EXPECT_FALSE (processor.parameters.state.hasProperty ("patchName")) << program;
        EXPECT_FALSE (processor.parameters.state.hasProperty ("patchIdea")) << program;
        EXPECT_TRUE (processor.parameters.state.hasProperty ("theme")) << "other properties stay";
    }
}

TEST_F (ApplyPresetTest, OutOfRangeProgramsChangeNothing)
{
    setParameter ("osc1.timbre", 9.0f);
    processor.addCableAndPersist (cable ("osc3", WaveformReactor::finalOut, "mixA", Conflux::in1));
    // A text snapshot of the whole patch; bad numbers must leave it unchanged and keep program 0
    // current.
    const auto before = patchText();

    for (int program : { -1, 112, 1000 })
    {
        processor.applyPreset (program);
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (patchText(), before) << program;
    }
}

TEST_F (ApplyPresetTest, SetCurrentProgramAppliesOnlyAnotherNumber)
{
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    // Program 3 sets `osc1.modfreq` to 780.
    EXPECT_NEAR (parameterValue ("osc1.modfreq"), landed ("osc1.modfreq", 780.0f), 1.0e-3f);

    // The same number again keeps a knob moved since.
    setParameter ("osc1.timbre", 9.5f);
    processor.addCableAndPersist (cable ("osc3", WaveformReactor::finalOut, "mixA", Conflux::in1));
    // Setting the current number again applies nothing, so the moved knob and the extra cable both
    // stay.
    processor.setCurrentProgram (3);
    EXPECT_FLOAT_EQ (parameterValue ("osc1.timbre"), 9.5f);
    // One more than the melodic layout: the cable added above.
    EXPECT_EQ (graphCables().size(), layoutCables (presets::melodicLayout).size() + 1);

    // Another number re-applies in full, reset included.
    processor.setCurrentProgram (4);
    // Program 4 sets `osc1.timbre` to 6. `osc1.modfreq` goes back to its default because the reset
    // runs before the entry's settings.
    EXPECT_NEAR (parameterValue ("osc1.timbre"), 6.0f, 1.0e-4f);
    expectAtDefault ("osc1.modfreq");
    // The extra cable is gone because the cables are replaced.
    EXPECT_EQ (graphCables(), layoutCables (presets::melodicLayout));

    // The program number travels in the patch.
    EXPECT_TRUE (patchText().contains ("preset=\"4\""));
}

TEST_F (ApplyPresetTest, CableAndCabinetChangesNotifyTheEditorOnTheMessageThread)
{
    // The callbacks are counted on this thread, so the test needs the message thread.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    int patchCalls = 0, cabinetCalls = 0;
    processor.onPatchChanged = [&] { ++patchCalls; };
    processor.onCabinetChanged = [&] { ++cabinetCalls; };

    processor.installPresetCables (presets::droneLayout);
    // Installing cables notifies the patch listener once and leaves the cabinet listener alone.
    EXPECT_EQ (patchCalls, 1);
    EXPECT_EQ (cabinetCalls, 0);

    processor.setCabinetForLayout (presets::droneLayout);
    processor.setCabinetForLayout (11);  // no layout: nothing changes, nobody is told
    // Only the drone call counts.
    EXPECT_EQ (cabinetCalls, 1);

    processor.installDefaultPatch();  // the default patch tells nobody
    // Still 1: the default patch left the count unchanged.
    EXPECT_EQ (patchCalls, 1);

    // A full apply notifies each listener once more: 2 patch calls and 2 cabinet calls.
    processor.applyPreset (70);
    EXPECT_EQ (patchCalls, 2);
    EXPECT_EQ (cabinetCalls, 2);
}
