#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <optional>

namespace taviro
{

/** The share of the audio callback's time budget that rendering takes.

    The audio thread reports each block's render time; the share of the
    block's own duration is smoothed with a time constant of
    kSmoothingSeconds of audio, so the figure reads the same at any block
    size. Both figures are atomics: the audio thread never locks or
    allocates here, and the editor polls them from its timer. */
class CpuLoadMeter
{
public:
    static constexpr double kSmoothingSeconds = 0.5;

    /** Audio thread: a block of `numSamples` at `sampleRate` took `seconds`
        to render. Blocks without samples or rate are ignored. */
    void addBlock (double seconds, int numSamples, double sampleRate) noexcept;

    /** The smoothed share, 0 for an idle callback and 1 for one that uses
        its whole budget (more when it overruns). */
    float getLoad() const noexcept { return load.load (std::memory_order_relaxed); }

    /** Blocks measured so far; it grows while audio runs. */
    std::uint32_t getBlocks() const noexcept { return blocks.load (std::memory_order_relaxed); }

    /** Times one block, from construction to destruction. */
    class ScopedBlock
    {
    public:
        ScopedBlock (CpuLoadMeter& meterToUse, int numSamplesToRender, double rate, bool measure) noexcept
            : meter (measure ? &meterToUse : nullptr), numSamples (numSamplesToRender), sampleRate (rate),
              start (measure ? juce::Time::getHighResolutionTicks() : 0)
        {
        }

        ~ScopedBlock()
        {
            if (meter != nullptr)
                meter->addBlock (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start),
                                 numSamples, sampleRate);
        }

    private:
        CpuLoadMeter* meter;
        int numSamples;
        double sampleRate;
        juce::int64 start;

        JUCE_DECLARE_NON_COPYABLE (ScopedBlock)
    };

    /** Message thread: tells from the block count whether audio runs, by
        polling once per timer tick. Blocks measured before the watch began
        do not count. */
    class Watch
    {
    public:
        /** Polls without a new block after which audio counts as stopped
            (one second of the editor's 20 Hz timer). */
        static constexpr int kQuietPolls = 20;

        explicit Watch (const CpuLoadMeter& meterToWatch) noexcept;

        /** The load in whole percent while audio runs, else nothing. */
        std::optional<int> poll() noexcept;

    private:
        const CpuLoadMeter& meter;
        std::uint32_t lastBlocks;
        int quietPolls = kQuietPolls;
    };

private:
    float smoothed = 0.0f;  // audio thread only
    std::atomic<float> load { 0.0f };
    std::atomic<std::uint32_t> blocks { 0 };
};

} // namespace taviro
