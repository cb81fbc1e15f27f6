/*
 * Tests the Translator module, which turns noteOn and noteOff calls into pitch, pulse and velocity
 * outputs. Each test prepares at 48 kHz with a block size, queues note events, runs process once
 * per block, then reads the output buffers and the gate indicator. The events queued before a
 * process call decide that block's output, so several presses and releases in one block leave only
 * their net result. The tests check that a new note opens with a low pulse gap at the start of the
 * block, and that releasing one key returns to a key still held without a gap.
 */
#include "modules/Translator.h"

#include <gtest/gtest.h>

using taviro::Translator;

namespace
{
class TranslatorTest : public ::testing::Test
{
protected:
    // Tests call this before their first process call, passing the same block size that process
    // then gets.
    void prepare (int blockSize) { translator.prepare (48000.0, blockSize); }

    const std::vector<float>& out (int port) const { return translator.outputs[(size_t) port].buffer; }

    /** Number of leading samples of the pulse output equal to `value`. */
    int leadingRun (float value, int n) const
    {
        // Counts from sample 0 and stops at the first sample that differs, so a 32-sample gap
        // before 10 V gives leadingRun (0.0f, 256) == 32.
        int i = 0;
        while (i < n && out (Translator::pulseOut)[(size_t) i] == value)
            ++i;
        return i;
    }

    Translator translator;
};
} // namespace

TEST_F (TranslatorTest, PortsInIndexOrder)
{
    ASSERT_EQ (translator.outputs.size(), 3u);
    EXPECT_TRUE (translator.inputs.empty());
    EXPECT_EQ (translator.name, "translator");
    EXPECT_EQ (translator.outputs[Translator::pitchOut].name, "pitch");
    EXPECT_EQ (translator.outputs[Translator::pitchOut].kind, taviro::Port::control);
    EXPECT_EQ (translator.outputs[Translator::pulseOut].name, "pulse");
    EXPECT_EQ (translator.outputs[Translator::pulseOut].kind, taviro::Port::pulse);
    EXPECT_EQ (translator.outputs[Translator::velocityOut].name, "vel");
    EXPECT_EQ (translator.outputs[Translator::velocityOut].kind, taviro::Port::control);
}

TEST_F (TranslatorTest, RetriggerGapIsAQuarterBlockUpTo32Samples)
{
    // Expected gap is a quarter of the block, rounded down, capped at 32: a block of 10 gives 2,
    // and a block of 3 gives 0, so it has no gap.
    const struct { int blockSize; int gap; } cases[] = { { 256, 32 }, { 128, 32 }, { 64, 16 }, { 10, 2 }, { 3, 0 } };

    for (const auto& c : cases)
    {
        Translator t;
        t.prepare (48000.0, c.blockSize);
        t.noteOn (60, 1.0f);
        t.process (c.blockSize);

        const auto& pulse = t.outputs[Translator::pulseOut].buffer;
        for (int i = 0; i < c.blockSize; ++i)
            EXPECT_EQ (pulse[(size_t) i], i < c.gap ? 0.0f : 10.0f) << "block " << c.blockSize << " sample " << i;

        // The next block has no retrigger: high throughout.
        t.process (c.blockSize);
        EXPECT_EQ (t.outputs[Translator::pulseOut].buffer[0], 10.0f);
    }
}

TEST_F (TranslatorTest, LegatoNoteRetriggersAndReleaseReturnsWithoutGap)
{
    prepare (256);
    translator.noteOn (60, 0.5f);
    translator.process (256);
    EXPECT_FLOAT_EQ (out (Translator::pitchOut)[0], 0.0f);

    translator.noteOn (64, 0.5f);
    translator.process (256);
    EXPECT_FLOAT_EQ (out (Translator::pitchOut)[255], 0.4f);
    // Key 60 is still held, yet the new key still drops the pulse for the first 32 samples of this
    // 256-sample block.
    EXPECT_EQ (leadingRun (0.0f, 256), 32);

    translator.noteOff (64);
    translator.process (256);
    EXPECT_FLOAT_EQ (out (Translator::pitchOut)[0], 0.0f);
    EXPECT_EQ (leadingRun (10.0f, 256), 256);
    EXPECT_EQ (translator.gateIndicator.load(), 1.0f);

    translator.noteOff (60);
    translator.process (256);
    EXPECT_EQ (leadingRun (0.0f, 256), 256);
    EXPECT_EQ (translator.gateIndicator.load(), 0.0f);
    EXPECT_FLOAT_EQ (out (Translator::pitchOut)[0], 0.0f);  // the last note's pitch stays
}

TEST_F (TranslatorTest, NotePressedAndReleasedInsideOneBlockStillPulses)
{
    prepare (100);
    translator.noteOn (72, 0.25f);
    translator.noteOff (72);
    translator.process (100);

    // A press and release queued in the same 100-sample block keep the pulse high for the first
    // half only, 50 samples.
    EXPECT_EQ (leadingRun (10.0f, 100), 50);
    EXPECT_EQ (out (Translator::pulseOut)[99], 0.0f);
    EXPECT_FLOAT_EQ (out (Translator::pitchOut)[0], 1.2f);
    EXPECT_EQ (translator.gateIndicator.load(), 0.0f);

    translator.process (100);
    EXPECT_EQ (leadingRun (0.0f, 100), 100);
}

TEST_F (TranslatorTest, VelocityVoltageAndRepeatedKeys)
{
    prepare (16);
    translator.noteOn (60, 1.0f);
    translator.process (16);
    EXPECT_FLOAT_EQ (out (Translator::velocityOut)[0], 10.0f);

    // A second noteOn of key 60 counts as one held key, yet its velocity replaces the first one.
    translator.noteOn (60, 0.001f);  // the same key again: held once
    translator.process (16);
    EXPECT_NEAR (out (Translator::velocityOut)[15], 2.008f, 1.0e-5f);

    translator.noteOff (60);  // a single release frees it
    translator.process (16);
    EXPECT_EQ (translator.gateIndicator.load(), 0.0f);
    EXPECT_NEAR (out (Translator::velocityOut)[0], 2.008f, 1.0e-5f);  // velocity keeps its value
}

TEST_F (TranslatorTest, SeveralEventsInOneBlockLeaveTheLastState)
{
    prepare (32);
    translator.noteOn (48, 1.0f);
    translator.noteOn (50, 1.0f);
    translator.noteOn (53, 1.0f);
    translator.noteOff (53);
    translator.noteOff (48);
    translator.process (32);

    // In these tests pitch reads (note − 60) / 10: 50 gives −1.0, 64 gives 0.4 and 72 gives 1.2.
    EXPECT_NEAR (out (Translator::pitchOut)[0], -1.0f, 1.0e-6f);  // 50 is the note left
    // The gap for a 32-sample block is 32 / 4 = 8 samples.
    EXPECT_EQ (leadingRun (0.0f, 32), 8);  // retrigger with the gate on
}
