// The module type table drives the pool, the key map, the widths and the
// typed look-ups; the owner of every parameter is found as before.

#include "ProcessorFixture.h"

#include "engine/InstanceKeys.h"
#include "engine/ModuleTypes.h"
#include "modules/Bulkhead.h"
#include "modules/ContactPlate.h"
#include "modules/FlightComputer.h"
#include "modules/MemoryCore.h"
#include "modules/Prism.h"
#include "modules/ThrusterArray.h"
#include "modules/WarpCore.h"
#include "modules/WaveformReactor.h"

#include <set>

using namespace taviro;

namespace
{
// An empty subclass, so that these tests get their own suite name on the shared fixture.
class ModuleTypesTest : public test::ProcessorFixture {};

// Checks that a built module's ports match the type table's declarations: the same count, and for
// each port a declared index equal to its position, the same name and the same kind.
void expectSamePorts (const std::vector<Port>& built, const std::vector<PortSpec>& declared, const juce::String& where)
{
    ASSERT_EQ (built.size(), declared.size()) << where;

    for (size_t i = 0; i < built.size(); ++i)
    {
        EXPECT_EQ (declared[i].index, (int) i) << where;
        EXPECT_EQ (built[i].name, declared[i].name) << where << " " << (int) i;
        EXPECT_EQ (built[i].kind, declared[i].kind) << where << " " << declared[i].name;
    }
}
} // namespace

TEST_F (ModuleTypesTest, TheTableDrivesThePool)
{
    // Runs over all types in table order, expecting each type's instances to sit back to back in
    // the pool at consecutive indices.
    int index = 0;

    for (const auto& type : moduleTypes())
    {
        for (int i = 0; i < type.instances; ++i, ++index)
        {
            const auto key = type.key (i);
            SCOPED_TRACE (key.toStdString());

            EXPECT_EQ (processor.indexForKey (key), index);
            EXPECT_EQ (processor.keyForIndex (index), key);
            EXPECT_EQ (processor.moduleTypeAt (index), &type);
            EXPECT_EQ (moduleTypeFor (key), &type);
            EXPECT_EQ (TaviroProcessor::moduleWidth (key), type.width);

            auto* module = processor.getGraph().getModule (index);
            ASSERT_NE (module, nullptr);
            // The dynamic type of the pooled module must be exactly the class the table names, not
            // merely a subclass of it.
            EXPECT_EQ (std::type_index (typeid (*module)), type.classType);
            expectSamePorts (module->inputs, type.inputs, key + " inputs");
            expectSamePorts (module->outputs, type.outputs, key + " outputs");
        }
    }

    // The table's instance counts add up to the pool size, and an index of −1, or one just past
    // the end, has no type.
    EXPECT_EQ (index, 386);
    EXPECT_EQ (processor.getGraph().getNumModules(), 386);
    EXPECT_EQ (processor.moduleTypeAt (386), nullptr);
    EXPECT_EQ (processor.moduleTypeAt (-1), nullptr);

    // Fixed points of the pool order that stored patches and the text rely on.
    EXPECT_EQ (processor.indexForKey ("midi"), 0);
    EXPECT_EQ (processor.indexForKey ("seq"), 145);
    EXPECT_EQ (processor.indexForKey ("out"), 385);
    EXPECT_EQ (TaviroProcessor::moduleWidth ("spcA"), 2);
    EXPECT_EQ (TaviroProcessor::moduleWidth ("osc1"), 1);
    // An unknown key still gets width 1.
    EXPECT_EQ (TaviroProcessor::moduleWidth ("nosuch"), 1);

    const auto* bays = moduleTypeOf<Bulkhead>();
    ASSERT_NE (bays, nullptr);

    for (int bay = 0; bay < Bulkhead::kBays; ++bay)
    {
        // bayMod maps a bay to its modulation input; the port names count from 1, so bay 0 is
        // "mod1".
        const auto& mod = bays->inputs[(size_t) Bulkhead::bayMod (bay)];
        EXPECT_EQ (mod.name, "mod" + juce::String (bay + 1));
        EXPECT_EQ (mod.kind, Port::control) << mod.name;
    }
}

TEST_F (ModuleTypesTest, RowsHoldTheirTitlesAndAreDistinct)
{
    // The table holds 21 rows.
    EXPECT_EQ (moduleTypes().size(), 21u);

    std::set<juce::String> prefixes, classNames;
    std::set<std::type_index> classes;

    for (const auto& type : moduleTypes())
    {
        SCOPED_TRACE (type.prefix.toStdString());
        // insert returns false on a repeat, so a prefix, class name or class that appears twice
        // fails the check.
        EXPECT_TRUE (prefixes.insert (type.prefix).second);
        EXPECT_TRUE (classNames.insert (type.className).second);
        EXPECT_TRUE (classes.insert (type.classType).second);
        EXPECT_EQ (moduleTypeOfClass (type.classType), &type);
        EXPECT_EQ (moduleTypeWithPrefix (type.prefix), &type);
        EXPECT_EQ (type.displayName, titleCase (type.panelTitle));
        EXPECT_TRUE (type.width == 1 || type.width == 2);
        EXPECT_NE (type.create, nullptr);
        // A type has an addParameters function exactly when its layoutFamily is positive.
        EXPECT_EQ (type.addParameters != nullptr, type.layoutFamily > 0);

        // The type of a key is the first prefix it begins with; that is only
        // unambiguous while no prefix begins another.
        for (const auto& other : moduleTypes())
            EXPECT_TRUE (&other == &type || ! other.prefix.startsWith (type.prefix)) << other.prefix;
    }

    const struct { const char* prefix; const char* className; const char* displayName; const char* title; const char* subtitle; } rows[] = {
        { "midi", "Translator", "Translator", "TRANSLATOR", "MIDI TO CONTROL VOLTAGE" },
        { "out", "Bridge", "The Bridge", "THE BRIDGE", "OUTPUT + MASTER" },
        { "osc", "WaveformReactor", "Waveform Reactor", "WAVEFORM REACTOR", "DUAL FOLDING OSCILLATOR" },
        { "mm", "Bulkhead", "Utility Bay", "UTILITY BAY", "FOUR SWAPPABLE BAYS" },
        { "prg", "FlightComputer", "Flight Computer", "FLIGHT COMPUTER", "8-SLOT PRESET COMPUTER" },
    };

    for (const auto& r : rows)
    {
        const auto* type = moduleTypeWithPrefix (r.prefix);
        ASSERT_NE (type, nullptr) << r.prefix;
        EXPECT_EQ (type->className, r.className);
        EXPECT_EQ (type->displayName, r.displayName);
        EXPECT_EQ (type->panelTitle, r.title);
        EXPECT_EQ (type->panelSubtitle, r.subtitle);
    }

    // Each word keeps its first letter and lowercases the rest, a hyphenated part stays lowercase,
    // and the double space becomes one.
    EXPECT_EQ (titleCase ("TWELVE-STAGE  CIRCULAR"), "Twelve-stage Circular");
    EXPECT_EQ (titleCase (""), "");
}

TEST_F (ModuleTypesTest, KeysFindTheirTypeByPrefix)
{
    // Any suffix after a prefix matches, so "osc99" finds "osc" even beyond the pool's instances;
    // matching is case-sensitive, so "OSC1" finds nothing.
    const struct { const char* key; const char* prefix; } cases[] = {
        { "osc1", "osc" }, { "osc99", "osc" }, { "envX", "env" }, { "mmA", "mm" }, { "mixB", "mix" },
        { "loopL", "loop" }, { "seq12", "seq" }, { "kbd", "kbd" }, { "out", "out" }, { "midi", "midi" },
        { "prgA", "prg" }, { "shfQ", "shf" }, { "nosuch", nullptr }, { "", nullptr }, { "OSC1", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto* type = moduleTypeFor (c.key);

        if (c.prefix == nullptr)
            EXPECT_EQ (type, nullptr) << c.key;
        else
            EXPECT_TRUE (type != nullptr && type->prefix == c.prefix) << c.key;
    }

    // A lookup by class and a lookup by key must give the same row.
    EXPECT_EQ (moduleTypeOf<WaveformReactor>(), moduleTypeFor ("osc3"));
    EXPECT_EQ (moduleTypeOf<WarpCore>(), moduleTypeFor ("twsB"));
    // The base Module class has no row of its own.
    EXPECT_EQ (moduleTypeOf<Module>(), nullptr);
}

TEST_F (ModuleTypesTest, ModuleAsFindsOnlyPoolModulesOfThatType)
{
    // A key past its family's last instance, a key of another type and an empty key all give null.
    EXPECT_EQ (processor.moduleAs<ContactPlate> ("kbd13"), nullptr);
    EXPECT_EQ (processor.moduleAs<MemoryCore> ("loopM"), nullptr);
    EXPECT_EQ (processor.moduleAs<Prism> ("osc1"), nullptr);
    EXPECT_EQ (processor.moduleAs<Prism> (""), nullptr);

    auto* envelopes = processor.moduleAs<ThrusterArray> ("envX");
    ASSERT_NE (envelopes, nullptr);
    EXPECT_EQ (envelopes, processor.getGraph().getModule (processor.indexForKey ("envX")));
    EXPECT_EQ (envelopes->name, "envX");

    // The typed lookup returns the same object as the processor's dedicated accessor.
    EXPECT_EQ (processor.moduleAs<FlightComputer> ("prgA"), processor.getPatchSequencerA());
    // Asking for the base class matches any module in the pool.
    EXPECT_NE (processor.moduleAs<Module> ("out"), nullptr);
}

TEST_F (ModuleTypesTest, EveryParameterKeepsItsOwner)
{
    juce::StringArray keys;

    for (int i = 0; i < processor.getGraph().getNumModules(); ++i)
        keys.add (processor.keyForIndex (i));

    int checked = 0;

    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto id = ranged->getParameterID();
            const auto owner = processor.ownerKeyForParam (id);
            // Every ranged parameter's owner must agree with longestOwnerKey computed over the
            // full list of pool keys, and it must never be empty.
            EXPECT_EQ (owner, longestOwnerKey (keys, id)) << id;
            EXPECT_TRUE (owner.isNotEmpty()) << id;
            ++checked;
        }
    }

    // The number of ranged parameters checked; a parameter added or removed changes this count.
    EXPECT_EQ (checked, 4149);

    // Identifiers that are no parameter follow the same rule.
    for (auto id : { "osc10.nothing", "seq12Z", "osc1", "out", "", "zz.top", "kbd2x", "loopL.", "mm" })
        EXPECT_EQ (processor.ownerKeyForParam (id), longestOwnerKey (keys, id)) << id;
}

TEST_F (ModuleTypesTest, PlacementsForAnotherCaseSize)
{
    using Placements = std::vector<TaviroProcessor::Placement>;

    // Factory patch 48 lists ten modules, eleven spaces, for an 8-space case.
    processor.setCaseSize (8);
    // Loads factory patch 48 into a case eight spaces wide.
    processor.applyPreset (48);
    ASSERT_EQ (cabinetModules(), "midi,penA,seq,osc1,osc2,envA,lpgA,dlyA,revA,out");

    // Each pair is a key and a starting space. seq starts at 2 and takes two spaces, so osc1
    // starts at 4; lpgA fills space 7. dlyA, revA and out have no room, and each is placed at 8,
    // the case size.
    const Placements inEight { { "midi", 0 }, { "penA", 1 }, { "seq", 2 }, { "osc1", 4 }, { "osc2", 5 },
                               { "envA", 6 }, { "lpgA", 7 }, { "dlyA", 8 }, { "revA", 8 }, { "out", 8 } };
    EXPECT_EQ (processor.getPlacements(), inEight);
    EXPECT_EQ (processor.placementsForSize (8), inEight);

    // Grown to ten spaces, the delay and the reverb find room; the output
    // module still does not.
    const Placements inTen { { "midi", 0 }, { "penA", 1 }, { "seq", 2 }, { "osc1", 4 }, { "osc2", 5 },
                             { "envA", 6 }, { "lpgA", 7 }, { "dlyA", 8 }, { "revA", 9 }, { "out", 10 } };
    // With ten spaces, dlyA takes space 8 and revA space 9; out would start at 10, which equals
    // the size, so it still has no room.
    EXPECT_EQ (processor.placementsForSize (10), inTen);
    // placementsForSize only computes placements; the case size stays as it was.
    EXPECT_EQ (processor.getCaseSize(), 8) << "asking for another size changes nothing";

    // Sizes are bounded as a stored size is.
    EXPECT_EQ (processor.placementsForSize (-5), processor.placementsForSize (0));
    EXPECT_EQ (processor.placementsForSize (1000000), processor.placementsForSize (TaviroProcessor::kMaxCaseSize));
}
