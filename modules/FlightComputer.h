#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>
#include <cstdint>

namespace taviro
{

/** "FLIGHT COMPUTER": patch sequencer.

    Steps through 2 … 8 slots (forward, ping-pong or random) on rising edges
    of "advIn" or on its own clock, and marks every change of slot with a
    4 ms pulse on "chg". It only decides when and where to move: the slot is
    published through atomics, and the processor's morpher, watching the
    change counter, does the morph on the message thread. */
class FlightComputer : public Module
{
public:
    FlightComputer (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** Moves to a slot exactly as an advance does: the slot becomes current
        and is published, the change counter counts up and the "chg" pulse
        starts (it is written by the next process). The slot is held to
        0 … slot count − 1. Audio thread only (the processor calls it from its
        block callback before the graph runs); allocates nothing, takes no lock. */
    void selectSlot (int slot) noexcept;

    /** A MIDI program change: the slot for that program number under the
        current "Slots" setting, then selectSlot. Audio thread only. */
    void selectProgram (int programNumber) noexcept;

    /** The slot count for a "Slots" value: rounded to the nearest integer
        (halves away from zero) and held to 2 … 8. */
    static int slotCountFor (float slotsValue) noexcept;

    /** The slot a program change selects: 0 for a negative number, else the
        number capped at the last slot. */
    static int slotForProgram (int programNumber, int slotCount) noexcept;

    /** The "Morph Time" setting in seconds, for the morpher. */
    float getMorphSeconds() const noexcept { return morph->load (std::memory_order_relaxed); }

    enum Inputs { advIn };
    enum Outputs { chg };
    enum Orders { forward, pingPong, random };

    static constexpr int kMaxSlots = 8;
    static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

    /** Counts every slot change; the morpher starts a morph when it moves. */
    std::atomic<int> changeCounter { 0 };
    /** The current slot, 0-based. */
    std::atomic<int> publishedSlot { 0 };
    /** 1 while "chg" is high at the end of the block. */
    std::atomic<float> indicator { 0.0f };
    /** The slot the morpher last started moving to; written by the morpher. */
    std::atomic<int> appliedSlot { 0 };

private:
    int nextSlot (int slotCount, int order) noexcept;
    void moveTo (int slot) noexcept;

    std::atomic<float>* rate = nullptr;
    std::atomic<float>* run = nullptr;
    std::atomic<float>* order = nullptr;
    std::atomic<float>* slots = nullptr;
    std::atomic<float>* morph = nullptr;

    double clockPhase = 0.0;
    int pulseCountdown = 0;
    int pulseLength = 0;
    int currentSlot = 0;
    int direction = 1;
    bool previousAdvance = false;
    std::uint64_t randomState = kSeed;
};

} // namespace taviro
