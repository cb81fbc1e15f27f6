#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "THE BRIDGE": four audio inputs with level and equal-power pan, summed to
    stereo and driven through a soft clipper by the master control. The
    processor copies its two buffers to the device. */
class Bridge : public Module
{
public:
    explicit Bridge (juce::AudioProcessorValueTreeState& parameters);

    static void addParameters (ParameterList& list);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    static constexpr int kInputs = 4;

    /** Input n (from 1) is in1 + n − 1. */
    enum Inputs { in1 = 0 };

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    const std::vector<float>& getLeft() const noexcept { return left; }
    const std::vector<float>& getRight() const noexcept { return right; }

    std::atomic<float> leftMeter { 0.0f };
    std::atomic<float> rightMeter { 0.0f };

private:
    std::vector<float> left, right;
    std::atomic<float>* levels[4] {};
    std::atomic<float>* pans[4] {};
    std::atomic<float>* master = nullptr;
};

} // namespace taviro
