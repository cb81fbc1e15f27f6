#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "SPECTRA": a bank of sixteen band-pass filters at fixed centres. Each band
    has a level knob; all share one resonance. Tilt weighs low bands against
    high ones, and Response hands the band levels over to envelope followers
    on the "mod" input's bands (a vocoder at Response 10). Odd bands leave on
    "odd", even bands on "even", their mean on "all". */
class Spectra : public Module
{
public:
    Spectra (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    enum Inputs { audioIn, modIn, tiltIn };
    enum Outputs { oddOut, evenOut, allOut };

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    static constexpr int numBands = 16;

    /** Band centres in Hz, band 1 first. */
    static constexpr float kBandCentres[numBands] = { 35.0f, 50.0f, 75.0f, 110.0f, 160.0f, 235.0f, 350.0f, 500.0f,
                                                      750.0f, 1100.0f, 1600.0f, 2350.0f, 3500.0f, 5000.0f, 7500.0f, 11000.0f };

    /** Per band: min(3 × block peak of the band's output, 1). */
    std::atomic<float> bandMeters[numBands] {};

private:
    // States are kept band-parallel (one array per quantity) so that the
    // per-sample loop over the sixteen bands vectorises.
    struct InputPath
    {
        float z1[numBands] {}, z2[numBands] {};
    };

    struct ModPath
    {
        float z1[numBands] {}, z2[numBands] {}, follower[numBands] {};
    };

    void clearState() noexcept;
    bool isResting (int n) const noexcept;

    InputPath inputPath;
    ModPath modPath;
    float bandCentres[numBands] {};
    float attack = 0.0f, release = 0.0f;

    std::atomic<float>* bandLevels[numBands] {};
    std::atomic<float>* q = nullptr;
    std::atomic<float>* response = nullptr;
    std::atomic<float>* tilt = nullptr;
    std::atomic<float>* level = nullptr;
};

} // namespace taviro
