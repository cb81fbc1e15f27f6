#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>
#include <cstdint>

namespace taviro
{

/** "PULSAR": clock, dividers and ratchet.

    A clock with swing, running on its own or ticking on rising edges of
    "clkIn"; two dividers whose ratios are picked from a division set; a copy
    of the clock that lets each tick through with probability Density / 10;
    and a ratchet that splits the time between two burst triggers into R
    evenly spaced pulses, R stepping from burst to burst by the chosen rule
    up to Limit. Bursts follow rising edges on "ratIn"; while that input is
    quiet for more than twice its last period they follow the clock instead.
    Every output is a 10 V pulse of 4 ms. */
class Pulsar : public Module
{
public:
    Pulsar (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** Steps the ratchet count by a rule (0 "Up" … 4 "Drunk") within 1 … limit.
        A limit below 1 counts as 1; an unknown rule only holds the count in range. */
    void advanceRule (int rule, int limit) noexcept;

    enum Inputs { clkIn, ratIn };
    enum Outputs { tick, divA, divB, ratchet, tock };
    enum Rules { ruleUp, ruleDown, ruleUpDown, ruleRandom, ruleDrunk };

    struct DivisionSet
    {
        const char* name;
        std::int32_t divisions[16];
        std::int32_t count;
    };

    static constexpr int kNumDivSets = 7;
    static const DivisionSet divSets[kNumDivSets];

    static constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ull;

    /** tick, divA, divB, ratchet: 1 when that output is high at the end of the block. */
    std::atomic<float> indicators[4] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };

    /** The current ratchet count R (pulses per burst). */
    int getRatchetCount() const noexcept { return ratchetCount; }

private:
    float nextRandom() noexcept;
    void startBurst (int rule, int limit) noexcept;
    void refreshIndicators() noexcept;

    float clockPhase = 0.0f;
    float swingPhase = 0.0f;
    int counterA = 0, counterB = 0;
    int countdowns[5] {};   // tick, divA, divB, ratchet, tock
    int ratchetCount = 1;
    int ratchetDirection = 1;
    int measuredPeriod = 0;
    int burstCountdown = -1;
    int ratchetSpacing = 0;
    int ratchetRemaining = 0;
    int triggerCounter = 0;
    int pulseLength = 0;
    bool previousClock = false, previousRatchetInput = false, ratchetArmed = false;
    std::uint64_t randomState = kSeed;

    std::atomic<float>* rate = nullptr;
    std::atomic<float>* swing = nullptr;
    std::atomic<float>* run = nullptr;
    std::atomic<float>* divAKnob = nullptr;
    std::atomic<float>* divBKnob = nullptr;
    std::atomic<float>* rule = nullptr;
    std::atomic<float>* limit = nullptr;
    std::atomic<float>* density = nullptr;
    std::atomic<float>* set = nullptr;
};

} // namespace taviro
