/*
 * Drives the processor's undo history through ProcessorFixture. performPatchChange records
 * snapshots, stepPatchHistory moves one entry at a time and restores that entry's snapshot, and
 * PatchHistory::pack and unpack turn snapshots into zlib streams and back. The tests cover the
 * step rules, the kMaxHistory cap, dropping the forward entries, and how edits made outside an
 * action are kept.
 */
#include "ProcessorFixture.h"

using namespace taviro;

namespace
{
class PatchHistoryTest : public test::ProcessorFixture
{
protected:
    /** One undoable action that sets the case size. */
    void resizeCase (int size)
    {
        // On an empty history the first action leaves two entries, the state before and after,
        // with the index on the second; each later action adds one. The default case size,
        // restored by stepping back, is 24.
        processor.performPatchChange ([&] { processor.setCaseSize (size); });
    }
};
} // namespace

TEST (PatchHistoryPacking, SnapshotsAreZlibStreamsThatRoundTrip)
{
    juce::MemoryBlock state;
    // 5000 copies of a 13-byte phrase make 65,000 bytes. The data repeats this much, so packing
    // must bring it under a tenth, 6,500 bytes.
    for (int i = 0; i < 5000; ++i)
        state.append ("PARAMS value ", 13);

    const auto packed = PatchHistory::pack (state);
    ASSERT_GE (packed.getSize(), 2u);
    EXPECT_EQ ((juce::uint8) packed[0], 0x78);  // zlib header
    EXPECT_EQ ((juce::uint8) packed[1], 0x01);  // level 1
    EXPECT_LT (packed.getSize(), state.getSize() / 10);
    EXPECT_EQ (PatchHistory::unpack (packed), state);
    // Data that is not a zlib stream unpacks to an empty block.
    EXPECT_TRUE (PatchHistory::unpack (juce::MemoryBlock ("junk", 4)).isEmpty());
}

TEST_F (PatchHistoryTest, OneActionGivesTwoEntriesToStepBetween)
{
    resizeCase (12);
    EXPECT_EQ (processor.getHistory().size(), 2);
    EXPECT_EQ (processor.getHistory().getIndex(), 1);

    EXPECT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_EQ (processor.getCaseSize(), 24);
    EXPECT_FALSE (processor.stepPatchHistory (-1));

    EXPECT_TRUE (processor.stepPatchHistory (1));
    EXPECT_EQ (processor.getCaseSize(), 12);
    EXPECT_FALSE (processor.stepPatchHistory (1));
}

TEST_F (PatchHistoryTest, OnlySingleStepsInsideTheHistoryAreTaken)
{
    EXPECT_FALSE (processor.stepPatchHistory (-1));  // empty history
    resizeCase (12);
    resizeCase (16);

    // Only steps of exactly +1 or -1 are taken, and 0 is refused as well. The index stays at 2 and
    // the case size at 16.
    for (auto step : { 0, 2, -2, 5 })
        EXPECT_FALSE (processor.stepPatchHistory (step)) << step;

    EXPECT_EQ (processor.getHistory().getIndex(), 2);
    EXPECT_EQ (processor.getCaseSize(), 16);
}

TEST_F (PatchHistoryTest, ANewActionDropsTheForwardStates)
{
    resizeCase (12);
    resizeCase (16);
    ASSERT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_EQ (processor.getCaseSize(), 12);

    // Taking an action from index 1 drops the entry for 16. That leaves three entries: the
    // default, 12 and 20.
    resizeCase (20);
    EXPECT_FALSE (processor.stepPatchHistory (1));
    EXPECT_EQ (processor.getHistory().size(), 3);

    ASSERT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_EQ (processor.getCaseSize(), 12);
}

TEST_F (PatchHistoryTest, ChangesSinceTheLastStepAreKeptWhenLeavingIt)
{
    resizeCase (12);
    setParameter ("out.master", 3.0f);  // a knob turn outside any patch change

    // Before leaving the current entry, stepping saves the present state into it. The knob turn to
    // 3 therefore comes back on the step forward, while stepping back shows the default of 7.
    ASSERT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_FLOAT_EQ (parameterValue ("out.master"), 7.0f);

    ASSERT_TRUE (processor.stepPatchHistory (1));
    EXPECT_FLOAT_EQ (parameterValue ("out.master"), 3.0f);
    EXPECT_EQ (processor.getCaseSize(), 12);
}

TEST_F (PatchHistoryTest, AtMostAHundredEntries)
{
    // 150 actions would make 151 entries. The list is capped at kMaxHistory, with the index on the
    // last entry (99), and 99 steps back reach entry 0.
    for (int i = 0; i < 150; ++i)
        resizeCase (4 + 2 * (i % 10));

    EXPECT_EQ (processor.getHistory().size(), PatchHistory::kMaxHistory);
    EXPECT_EQ (processor.getHistory().getIndex(), 99);

    int backSteps = 0;
    while (processor.stepPatchHistory (-1))
        ++backSteps;

    EXPECT_EQ (backSteps, 99);
}

TEST_F (PatchHistoryTest, AnUnreadableSnapshotIsRefusedAfterRefreshingTheCurrentEntry)
{
    resizeCase (12);
    // Entry 0 is replaced with bytes that unpack to nothing, so restoring it has to fail.
    processor.getHistory().entry (0) = juce::MemoryBlock ("not zlib", 8);
    setParameter ("out.master", 4.0f);

    // The step is refused and the index stays at 1. The knob turn made just before is still
    // written into entry 1, as the fresh processor below reads back.
    EXPECT_FALSE (processor.stepPatchHistory (-1));
    EXPECT_EQ (processor.getHistory().getIndex(), 1);
    EXPECT_EQ (processor.getCaseSize(), 12);

    // The current entry now holds the knob turn.
    const auto current = PatchHistory::unpack (processor.getHistory().entry (1));
    TaviroProcessor other;
    other.setStateInformation (current.getData(), (int) current.getSize());
    EXPECT_FLOAT_EQ (other.parameters.getRawParameterValue ("out.master")->load(), 4.0f);
}

TEST_F (PatchHistoryTest, AnActionThatChangesNothingStillAddsAStep)
{
    // An empty lambda and an empty std::function both still count as actions: the first makes two
    // entries and the second one more, 3 in all.
    processor.performPatchChange ([] {});
    processor.performPatchChange ({});
    EXPECT_EQ (processor.getHistory().size(), 3);
    EXPECT_TRUE (processor.stepPatchHistory (-1));
}

TEST_F (PatchHistoryTest, RemovingFromAnEmptyJackStillRewritesAndNotifies)
{
    int notified = 0;
    processor.onPatchChanged = [&] { ++notified; };
    // Removing the CABLES child means the call has to recreate it. The jack has no cable, yet the
    // state is still rewritten and the listener is notified exactly once.
    processor.parameters.state.removeChild (processor.parameters.state.getChildWithName ("CABLES"), nullptr);

    processor.removeLastCableAtAndPersist (processor.indexForKey ("out"), 0, true);

    EXPECT_TRUE (processor.parameters.state.getChildWithName ("CABLES").isValid());
    EXPECT_EQ (notified, 1);
}
