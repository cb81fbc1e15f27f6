/*
 * Tests the processor's cabinet, a case of numbered slots whose module placements are read from a
 * "key@slot" list and resolved by first fit. The tests drive the list through setCabinet,
 * placeModuleAt, setCaseSize, clearSystem and removeFromCase. They read back the resolved
 * placements, the stored list and the callbacks each change fires. In the cases shown, a two-space
 * module may start at column 4 but not at column 5.
 */
#include "ProcessorFixture.h"

using namespace taviro;

namespace
{
using Placements = std::vector<TaviroProcessor::Placement>;

class CabinetTest : public test::ProcessorFixture {};
} // namespace

TEST_F (CabinetTest, DefaultCabinetResolvesToItsSlots)
{
    EXPECT_EQ (processor.getCaseSize(), 24);
    // Slot gaps such as 10, 16, 17, 19 and 21 onward fall after two-space modules or are left
    // free.
    const Placements expected {
        { "midi", 0 }, { "osc1", 1 }, { "osc2", 2 }, { "osc3", 3 }, { "envA", 4 }, { "envB", 5 },
        { "lpgA", 6 }, { "lpgB", 7 }, { "fltA", 8 }, { "spcA", 9 }, { "dlyA", 11 }, { "revA", 12 },
        { "souA", 13 }, { "out", 14 }, { "seq", 15 }, { "kbd", 18 }, { "rotA", 20 },
    };
    EXPECT_EQ (processor.getPlacements(), expected);
    EXPECT_EQ (processor.getPlacedModules().size(), 17);
}

TEST_F (CabinetTest, PlacementListRules)
{
    // Tokens are resolved in order. Explicit slots claim their spaces first, and the rest take the
    // first free fit. A slot past the case, or a module with no room, is reported as given or at
    // the case size and occupies nothing. So in the size-4 case osc5 reports slot 4.
    const struct { int size; const char* modules; Placements expected; const char* why; } cases[] = {
        { 24, "osc1@5,seq@4", { { "osc1", 5 }, { "seq", 0 } }, "a contested pair of spaces moves the later module to the first fit" },
        { 24, "kbd@5", { { "kbd", 0 } }, "a two-space module cannot start in the last column" },
        { 24, "osc1@30", { { "osc1", 30 } }, "a slot beyond the case is reported unchanged" },
        { 24, "osc1@30,osc2", { { "osc1", 30 }, { "osc2", 0 } }, "a slot beyond the case occupies nothing" },
        { 24, "osc1@3,osc2@3", { { "osc1", 3 }, { "osc2", 0 } }, "the earlier token wins a contested space" },
        { 24, " osc1 @ 2 , ,envA,", { { "osc1", 2 }, { "envA", 0 } }, "spaces and empty tokens" },
        { 24, "osc1@x", { { "osc1", 0 } }, "a non-numeric slot reads as 0" },
        { 24, "osc1@-3,osc2", { { "osc1", 0 }, { "osc2", 1 } }, "a negative slot falls back to the first fit" },
        { 24, "seq@4,osc1", { { "seq", 4 }, { "osc1", 0 } }, "a two-space module at columns 4 and 5" },
        { 12, "rotA,rotB,rotC,seq,osc1,osc2,osc3", { { "rotA", 0 }, { "rotB", 2 }, { "rotC", 4 }, { "seq", 6 }, { "osc1", 8 }, { "osc2", 9 }, { "osc3", 10 } }, "first fit over two rows" },
        { 4, "osc1,osc2,osc3,osc4,osc5", { { "osc1", 0 }, { "osc2", 1 }, { "osc3", 2 }, { "osc4", 3 }, { "osc5", 4 } }, "no room: reported at the case size" },
        { 1, "seq", { { "seq", 1 } }, "wider than the case" },
        { 24, "osc1@2147483647", { { "osc1", 2147483647 } }, "a slot at the int limit" },
        { 24, "nosuch@2,osc1", { { "nosuch", 2 }, { "osc1", 0 } }, "keys outside the pool still hold their space" },
    };

    for (const auto& c : cases)
    {
        setCabinet (c.size, c.modules);
        EXPECT_EQ (processor.getPlacements(), c.expected) << c.why;
    }
}

TEST_F (CabinetTest, PlaceModuleAtSearchesTheNearestFreePosition)
{
    // When the wanted spaces are taken, the search tries right and then left at growing distance.
    // In the kbd case at size 12, slot 3 overlaps osc1 and slot 5 is a last column, so slots 2 and
    // 6 tie at distance 2 and the right one wins.
    const struct { int size; const char* modules; const char* key; int slot; const char* result; const char* why; } cases[] = {
        { 24, "", "seq", 11, "seq@10", "the wanted slot is pulled back into its row" },
        { 24, "osc1@2", "osc2", 2, "osc1@2,osc2@3", "right of a taken space first" },
        { 24, "osc1@2,osc3@3", "osc2", 2, "osc1@2,osc3@3,osc2@1", "left when the right is taken" },
        { 24, "osc1@0,osc2@1", "osc1", 5, "osc2@1,osc1@5", "moving a module appends it" },
        { 24, "", "osc1", -7, "osc1@0", "a negative slot is clamped" },
        { 24, "", "osc1", 500, "osc1@23", "a slot past the end is clamped" },
        { 12, "osc1@4", "kbd", 4, "osc1@4,kbd@6", "two spaces: the right candidate wins at equal distance" },
    };

    for (const auto& c : cases)
    {
        setCabinet (c.size, c.modules);
        processor.placeModuleAt (c.key, c.slot);
        EXPECT_EQ (cabinetModules(), c.result) << c.why;
    }
}

TEST_F (CabinetTest, FullCaseIsLeftUnchanged)
{
    setCabinet (4, "osc1,osc2,osc3,osc4");
    processor.placeModuleAt ("osc5", 1);
    EXPECT_EQ (cabinetModules(), "osc1,osc2,osc3,osc4");

    // A case of size 0 has no room at all, so placing a module changes nothing.
    setCabinet (0, "osc1");
    processor.placeModuleAt ("osc2", 0);
    EXPECT_EQ (cabinetModules(), "osc1");
}

TEST_F (CabinetTest, PlacedModulesRunAndHostileSizesAreBounded)
{
    setCabinet (24, "midi,out");
    processor.refreshPlacedHints();
    EXPECT_TRUE (processor.getGraph().isPlaced (processor.indexForKey ("midi")));

    setCabinet (24, "nosuch");
    processor.refreshPlacedHints();
    EXPECT_FALSE (processor.getGraph().isPlaced (processor.indexForKey ("midi")));

    // Each hostile size string must clamp into 0…kMaxCaseSize, so getPlacements stays bounded even
    // for a size near 2e9.
    for (const auto* size : { "2000000000", "-5", "1e300", "many" })
    {
        processor.parameters.state.getChildWithName ("CABINET").setProperty ("size", size, nullptr);
        const auto n = processor.getCaseSize();
        EXPECT_GE (n, 0) << size;
        EXPECT_LE (n, TaviroProcessor::kMaxCaseSize) << size;
        processor.getPlacements();  // must neither hang nor exhaust memory
    }
}

TEST_F (CabinetTest, SetCaseSizeNotifiesAndMovesNothing)
{
    int notified = 0;
    processor.onCabinetChanged = [&] { ++notified; };
    setCabinet (24, "osc1@20");

    // Shrinking the case leaves osc1 listed at 20, outside the case, and still reported there.
    processor.setCaseSize (8);
    EXPECT_EQ (processor.getCaseSize(), 8);
    EXPECT_EQ (cabinetModules(), "osc1@20");
    EXPECT_EQ (notified, 1);
    EXPECT_EQ (processor.getPlacements(), (Placements { { "osc1", 20 } }));
}

TEST_F (CabinetTest, ClearSystemLeavesMidiAndOut)
{
    processor.setCaseSize (8);
    setParameter ("out.master", 2.0f);
    setParameter ("osc3.timbre", 9.0f);
    int patchNotes = 0, cabinetNotes = 0;
    processor.onPatchChanged = [&] { ++patchNotes; };
    processor.onCabinetChanged = [&] { ++cabinetNotes; };

    // The case size is kept, while cables and the set parameters go. The test expects 7 and 2.5
    // back afterwards, and each callback to fire exactly once.
    processor.clearSystem();

    EXPECT_EQ (cabinetModules(), "midi,out");
    EXPECT_EQ (processor.getCaseSize(), 8);
    EXPECT_TRUE (processor.getGraph().copyCables().empty());
    EXPECT_EQ (processor.parameters.state.getChildWithName ("CABLES").getNumChildren(), 0);
    EXPECT_FLOAT_EQ (parameterValue ("out.master"), 7.0f);
    EXPECT_FLOAT_EQ (parameterValue ("osc3.timbre"), 2.5f);
    EXPECT_EQ (patchNotes, 1);
    EXPECT_EQ (cabinetNotes, 1);
}

TEST_F (CabinetTest, RemoveFromCaseOfAnUnlistedModuleChangesNothing)
{
    setCabinet (24, "midi,out");
    int notified = 0;
    processor.onPatchChanged = [&] { ++notified; };

    processor.removeFromCase ("osc9");
    EXPECT_EQ (cabinetModules(), "midi,out");
    EXPECT_EQ (notified, 0);

    // With midi gone, out keeps its resolved slot 1, now written explicitly as "@1".
    processor.removeFromCase ("midi");
    EXPECT_EQ (cabinetModules(), "out@1");
    EXPECT_EQ (notified, 1);
}
