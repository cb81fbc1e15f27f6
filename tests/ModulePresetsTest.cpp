/*
 * Checks the per-type preset lists from zorv: which types have lists, each list's size and its
 * first and last names, and that the same list object comes back on every call. Every entry is
 * applied to the first and last instance of its type, and each value must land on a parameter
 * owned by that key. Choice values read back as the names they stand for. applyModulePreset clamps
 * values that lie outside a range and skips suffixes that match no parameter. Each preset value's
 * parameter id is the instance key followed by the value's suffix.
 */
#include "ProcessorFixture.h"

#include "generation/ModulePresets.h"

using namespace taviro;

namespace
{
class ModulePresetsTest : public test::ProcessorFixture
{
protected:
    // Finds a preset by name. On a miss it records a failure but still returns a reference to a
    // static default-constructed preset, so the calling test can carry on.
    const zorv::ModulePreset& preset (const juce::String& type, const juce::String& name)
    {
        for (const auto& p : zorv::modulePresetsFor (type))
            if (p.name == name)
                return p;

        ADD_FAILURE() << "no preset " << name << " for " << type;
        static const zorv::ModulePreset none;
        return none;
    }

    // The displayed text of the current value, which lets choice parameters be checked by the
    // names behind their indices.
    juce::String text (const juce::String& id)
    {
        return processor.parameters.getParameter (id)->getCurrentValueAsText();
    }
};

// One entry per type that has presets; the instance test below asserts that its own table has the
// same number of rows.
const char* const kTypesWithPresets[] = { "osc", "tws", "env", "lpg", "flt", "dly", "rev", "sou", "pen",
                                          "mm", "rot", "seq", "spc", "rtr", "mix", "kbd", "shf" };
} // namespace

TEST (ModulePresets, ListsPerTypeInTheirOrder)
{
    const struct { const char* type; size_t count; const char* first; const char* last; } cases[] = {
        { "osc", 8, "Pure Sine", "Sub Bass" },          { "tws", 7, "Clean PD", "Sub Grit" },
        { "env", 7, "Pluck (all)", "Staggered Quad" },  { "lpg", 5, "Struck (all)", "Drone Open" },
        { "flt", 5, "Lowpass Warm", "Three-Band" },     { "dly", 6, "Slapback", "Dub Infinite" },
        { "rev", 6, "Small Room", "Dark Chamber" },      { "sou", 6, "Slow Drift", "Sparse Lows" },
        { "pen", 6, "Straight 1/8", "Ratchet Chaos" },  { "mm", 5, "Utility Set", "Envelope Pair" },
        { "rot", 5, "Minor Circle", "Fast Twelve" },    { "seq", 5, "A: 8 Minor", "Free (no quant)" },
        { "spc", 6, "Flat", "Comb" },                    { "rtr", 5, "Static Corners", "Fast Rotor" },
        { "mix", 4, "Unity", "Preamp Boost" },           { "kbd", 5, "Direct", "Fifth Up" },
        { "shf", 6, "Subtle Detune", "Thin Chorus" },
    };

    for (const auto& c : cases)
    {
        const auto& list = zorv::modulePresetsFor (c.type);
        ASSERT_EQ (list.size(), c.count) << c.type;
        EXPECT_EQ (list.front().name, c.first) << c.type;
        EXPECT_EQ (list.back().name, c.last) << c.type;
        // Comparing addresses shows that each call returns the same stored list rather than
        // building a new one.
        EXPECT_EQ (&zorv::modulePresetsFor (c.type), &list) << "built once: " << c.type;

        for (const auto& p : list)
            EXPECT_FALSE (p.values.empty()) << p.name;
    }

    // The lookup takes an exact type name: types without presets, an empty string, an instance key
    // such as "osc1" and a wrong case all give an empty list.
    for (auto type : { "loop", "midi", "out", "prg", "", "osc1", "OSC" })
        EXPECT_TRUE (zorv::modulePresetsFor (type).empty()) << type;
}

TEST_F (ModulePresetsTest, EveryEntryNamesAParameterAndAppliesItsValue)
{
    // First and last instance of each type: "seq" and "seq12", "osc1" and "osc24" …
    const struct { const char* type; const char* firstKey; const char* lastKey; } instances[] = {
        { "osc", "osc1", "osc24" }, { "tws", "twsA", "twsX" }, { "env", "envA", "envX" }, { "lpg", "lpgA", "lpgX" },
        { "flt", "fltA", "fltX" },  { "dly", "dlyA", "dlyX" }, { "rev", "revA", "revX" }, { "sou", "souA", "souX" },
        { "pen", "penA", "penX" },  { "mm", "mmA", "mmX" },    { "rot", "rotA", "rotL" }, { "seq", "seq", "seq12" },
        { "spc", "spcA", "spcL" },  { "rtr", "rtrA", "rtrL" }, { "mix", "mixA", "mixX" }, { "kbd", "kbd", "kbd12" },
        { "shf", "shfA", "shfX" },
    };

    ASSERT_EQ (std::size (instances), std::size (kTypesWithPresets));

    for (const auto& instance : instances)
    {
        // The first and last instance cover both ends of each family, including the bare key "seq"
        // against "seq12".
        for (auto key : { instance.firstKey, instance.lastKey })
        {
            for (const auto& p : zorv::modulePresetsFor (instance.type))
            {
                zorv::applyModulePreset (processor.parameters, key, p);

                // The parameter id is key plus suffix; for example, "envB" with the suffix
                // "4.attack" gives "envB4.attack".
                for (const auto& [suffix, value] : p.values)
                {
                    const auto id = juce::String (key) + suffix;
                    auto* parameter = processor.parameters.getParameter (id);
                    ASSERT_NE (parameter, nullptr) << p.name << ": " << id;
                    // The parameter must belong to the key it was applied to; for instance,
                    // "seq2A.steps" has to resolve to "seq2", not to the bare "seq".
                    EXPECT_EQ (processor.ownerKeyForParam (id), key) << id;

                    const auto& range = parameter->getNormalisableRange();
                    // These two checks apply to the preset's own value, so a stored value that
                    // only fits after clamping still fails here.
                    EXPECT_GE (value, range.start) << p.name << ": " << id << " lies in its range";
                    EXPECT_LE (value, range.end) << p.name << ": " << id << " lies in its range";
                    // The tolerance grows with the value: 1e-4 at or below magnitude 1, and 0.078
                    // for a value of 780.
                    EXPECT_NEAR (parameterValue (id), value, 1.0e-4f * juce::jmax (1.0f, std::abs (value)))
                        << p.name << ": " << id;
                }
            }
        }
    }
}

TEST_F (ModulePresetsTest, ValuesMeanWhatTheirNamesSay)
{
    // Choice parameters take their index: the names read back as texts.
    zorv::applyModulePreset (processor.parameters, "osc7", preset ("osc", "Bell"));
    EXPECT_EQ (text ("osc7.moddest"), "Amp");
    EXPECT_NEAR (parameterValue ("osc7.modfreq"), 780.0f, 0.05f);

    zorv::applyModulePreset (processor.parameters, "osc8", preset ("osc", "Sub Bass"));
    EXPECT_EQ (parameterValue ("osc8.transpose"), -12.0f);
    EXPECT_EQ (text ("osc8.order"), "Higher");

    zorv::applyModulePreset (processor.parameters, "envB", preset ("env", "Staggered Quad"));
    // A single preset sets all four channels of the instance.
    for (auto channel : { "1", "2", "3", "4" })
        EXPECT_EQ (text (juce::String ("envB") + channel + ".mode"), "Cyclic");
    EXPECT_NEAR (parameterValue ("envB4.attack"), 4.1f, 1.0e-3f);

    zorv::applyModulePreset (processor.parameters, "lpgC", preset ("lpg", "Filter Only"));
    EXPECT_EQ (text ("lpgC4.mode"), "Filter");

    zorv::applyModulePreset (processor.parameters, "dlyB", preset ("dly", "Dotted Eighth"));
    EXPECT_EQ (text ("dlyB.divA"), "1/8.");
    EXPECT_EQ (parameterValue ("dlyB.sync"), 1.0f);

    zorv::applyModulePreset (processor.parameters, "dlyC", preset ("dly", "Dub Infinite"));
    EXPECT_NEAR (parameterValue ("dlyC.fb"), 1.02f, 1.0e-5f) << "feedback past unity is in range";

    zorv::applyModulePreset (processor.parameters, "rotB", preset ("rot", "Whole Tone"));
    EXPECT_EQ (text ("rotB.scale"), "WHOLE TONE");
    EXPECT_EQ (parameterValue ("rotB.steps"), 12.0f);

    zorv::applyModulePreset (processor.parameters, "seq2", preset ("seq", "A: 16 Pent"));
    EXPECT_EQ (text ("seq2A.scale"), "MIN PENT");
    EXPECT_EQ (text ("seq2A.root"), "A");
    EXPECT_EQ (parameterValue ("seq2A.steps"), 16.0f);
    EXPECT_EQ (parameterValue ("seqA.steps"), 8.0f) << "the bare key's sequencer is another instance";

    zorv::applyModulePreset (processor.parameters, "mmD", preset ("mm", "Utility Set"));
    EXPECT_EQ (text ("mmD1.type"), "Atten");
    EXPECT_EQ (text ("mmD3.type"), "VCA");
    EXPECT_EQ (text ("mmD4.type"), "LFO");

    zorv::applyModulePreset (processor.parameters, "penC", preset ("pen", "Prime Dividers"));
    EXPECT_EQ (text ("penC.set"), "Prime");
    EXPECT_EQ (parameterValue ("penC.run"), 1.0f);

    zorv::applyModulePreset (processor.parameters, "rtrB", preset ("rtr", "Counter Spin"));
    EXPECT_EQ (parameterValue ("rtrB2.dir"), 1.0f);
    EXPECT_EQ (parameterValue ("rtrB3.dir"), 0.0f);
}

TEST_F (ModulePresetsTest, OutOfRangeValuesAreClampedAndUnknownSuffixesSkipped)
{
    // Values past both ends of their ranges, a choice index past the last choice, and one suffix
    // with no parameter behind it.
    const zorv::ModulePreset wild { "wild", { { ".timbre", 42.0f }, { ".nosuch", 3.0f }, { ".transpose", -99.0f },
                                              { ".moddest", 17.0f }, { ".sym", -5.0f } } };
    zorv::applyModulePreset (processor.parameters, "osc4", wild);

    // Each value is clamped to its range end: the top of timbre is 10, the bottom of transpose is
    // −24, the highest moddest index reads "Amp", and the bottom of sym is 0.
    EXPECT_EQ (parameterValue ("osc4.timbre"), 10.0f);
    EXPECT_EQ (parameterValue ("osc4.transpose"), -24.0f);
    EXPECT_EQ (text ("osc4.moddest"), "Amp");
    EXPECT_EQ (parameterValue ("osc4.sym"), 0.0f);
    // The unknown suffix is skipped; no parameter is created for it.
    EXPECT_EQ (processor.parameters.getParameter ("osc4.nosuch"), nullptr);
}
