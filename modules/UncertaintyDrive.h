#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>
#include <cstdint>

namespace taviro
{

/** "UNCERTAINTY DRIVE": noise and random voltages.

    White, pink and red noise; two smooth random voltages that ramp between
    fresh random values at their own rates; a stepped random voltage with 2^N
    levels and two skewed held random voltages, each sampled on a rising
    pulse. All chance comes from one xorshift generator, restarted from the
    same seed by every prepare, so an instance always replays the same
    sequence. */
class UncertaintyDrive : public Module
{
public:
    UncertaintyDrive (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** Asks the next block to clear the three held values and the pulse edge
        memory. Safe to call from any thread. */
    void requestReset() noexcept { resetRequest.store (true); }

    enum Inputs { rateCv1, rateCv2, qrvPulse, srvPulse1, srvPulse2 };
    enum Outputs { white, pink, red, fluct1, fluct2, qrv, srv1, srv2 };

    static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

    /** Value (0 to 1) of smooth random 1 and 2 at the end of the last block. */
    std::atomic<float> indicators[2] { { 0.0f }, { 0.0f } };

    /** Set by the random patch generator; taken by the next block. */
    std::atomic<bool> resetRequest { false };

private:
    struct SmoothRandom
    {
        float phase = 0.0f;
        float previous = 0.5f;
        float target = 0.5f;

        float value() const noexcept { return previous + (target - previous) * phase; }
    };

    std::uint64_t randomState = kSeed;
    float pinkStates[3] {};
    float redState = 0.0f;
    SmoothRandom smooth[2];
    bool previousPulse[3] {};
    float held[3] {};   // qrv, srv1, srv2 in volts

    std::atomic<float>* rate1 = nullptr;
    std::atomic<float>* rate2 = nullptr;
    std::atomic<float>* quantizedN = nullptr;
    std::atomic<float>* storedSkew = nullptr;
};

} // namespace taviro
