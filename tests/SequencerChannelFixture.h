#pragma once

// One sequencer channel under test, whichever module holds it: a FlightPath
// row (A or B) or the single Orbit channel. The channel behaviour tests are
// written once against this fixture and instantiated for every channel.

#include "engine/TaviroProcessor.h"
#include "modules/FlightPath.h"
#include "modules/Orbit.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace taviro::test
{

constexpr double kSequencerRate = 48000.0;
constexpr int kSequencerBlock = 256;

/** Which channel a parameterised test drives. */
struct SequencerChannelCase
{
    const char* label;
    bool orbit;
    int row;  ///< FlightPath row: 0 = A, 1 = B
};

/** The suite's processor supplies the parameters (see SharedProcessorTest). */
class SequencerTestBase : public SharedProcessorTest
{
protected:
    /** Drives a sequencer with every combination of its channels' parameters
        at the ends of their ranges and clock inputs jumping between ±1e6 V,
        0 V, 10 V, the threshold and a denormal, for many blocks of several
        sizes. Every cv must stay finite, free of denormals and within the
        quantiser's and the knobs' span; every pulse must be 0 or 10. */
    void expectSaneUnderExtremes (Module& m, const juce::StringArray& stems, int maxStages, int publishedStages,
                                  const std::function<int (int)>& published)
    {
        const juce::StringArray groups { ".rate", ".steps", ".glide", ".run", ".root", ".scale", ".quant", ".s" };
        const float clockValues[] = { 1.0e6f, -1.0e6f, 0.0f, 10.0f, 2.5f, 1.0e-30f };
        const int blockSizes[] = { 1, 17, 256 };

        for (int combo = 0; combo < (1 << groups.size()); ++combo)
        {
            for (int c = 0; c < stems.size(); ++c)
            {
                // The second channel takes the opposite ends.
                const auto bits = c == 0 ? combo : ~combo;

                for (int g = 0; g < groups.size(); ++g)
                {
                    const auto normalised = (bits >> g) & 1 ? 1.0f : 0.0f;

                    if (groups[g] == ".s")
                    {
                        for (int j = 1; j <= maxStages; ++j)
                            setNormalised (stems[c] + ".s" + juce::String (j), normalised);
                    }
                    else
                    {
                        setNormalised (stems[c] + groups[g], normalised);
                    }
                }
            }

            const auto blockSize = blockSizes[combo % 3];
            m.prepare (kSequencerRate, blockSize);

            for (int done = 0; done < 12000; done += blockSize)
            {
                for (size_t port = 0; port < m.inputs.size(); ++port)
                    for (int i = 0; i < blockSize; ++i)
                        m.inputs[port].buffer[(size_t) i]
                            = clockValues[(size_t) (((done + i) / (3 + (int) port) + (int) port) % 6)];

                m.process (blockSize);

                for (const auto& out : m.outputs)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto v = out.buffer[(size_t) i];
                        ASSERT_TRUE (std::isfinite (v)) << out.name << " combo " << combo;

                        if (out.kind == Port::pulse)
                        {
                            ASSERT_TRUE (v == 0.0f || v == 10.0f) << out.name << " combo " << combo << ": " << v;
                        }
                        else
                        {
                            ASSERT_TRUE (v == 0.0f || std::abs (v) >= FLT_MIN) << out.name << " combo " << combo;
                            ASSERT_GE (v, -1.2f - 1.0e-5f) << out.name << " combo " << combo;
                            ASSERT_LE (v, 10.0f) << out.name << " combo " << combo;
                        }
                    }
                }

                for (int k = 0; k < publishedStages; ++k)
                {
                    ASSERT_GE (published (k), 0);
                    ASSERT_LT (published (k), maxStages);
                }
            }
        }
    }

};

class SequencerChannelTest : public SequencerTestBase,
                             public ::testing::WithParamInterface<SequencerChannelCase>
{
protected:
    /** Clock input value at sample t since the start of the render. */
    using ClockFn = std::function<float (int t)>;

    struct Rendered
    {
        std::vector<float> cv, pulse;
        std::vector<int> publishedAfterBlock;
    };

    void SetUp() override
    {
        const auto& c = GetParam();

        if (c.orbit)
        {
            stem = "rotE";
            module = std::make_unique<Orbit> (processor->parameters, stem);
            clockInput = Orbit::clk;
            cvOutput = Orbit::cv;
            pulseOutput = Orbit::pulse;
            maxStages = 12;
        }
        else
        {
            module = std::make_unique<FlightPath> (processor->parameters, "seq5");
            stem = c.row == 0 ? "seq5A" : "seq5B";
            clockInput = c.row == 0 ? FlightPath::clkA : FlightPath::clkB;
            cvOutput = c.row == 0 ? FlightPath::cvA : FlightPath::cvB;
            pulseOutput = c.row == 0 ? FlightPath::pulseA : FlightPath::pulseB;
            maxStages = 16;
        }

        // Unquantised, with stage j (from 0) at 0.5 (j + 1) V, so the cv
        // output tells which stage is current.
        set (".quant", 0.0f);

        for (int j = 0; j < maxStages; ++j)
            set (".s" + juce::String (j + 1), 0.5f * (float) (j + 1));

        prepare();
    }

    void prepare (double rate = kSequencerRate, int blockSize = kSequencerBlock)
    {
        module->prepare (rate, blockSize);
    }

    void set (const juce::String& suffix, float value) { SharedProcessorTest::set (stem + suffix, value); }

    /** The stage a cv reading shows under the SetUp stage values. */
    static int stageFromCv (float cv) { return (int) std::lround (cv / 0.5f) - 1; }

    int publishedStage() const
    {
        if (auto* orbit = dynamic_cast<Orbit*> (module.get()))
            return orbit->publishedStage.load();

        return static_cast<FlightPath*> (module.get())->publishedStages[GetParam().row].load();
    }

    /** Renders `total` samples in blocks of the prepared size, with `clock`
        on this channel's clock input and every other input at 0. */
    Rendered render (int total, const ClockFn& clock = {}, int startTime = 0)
    {
        Rendered r;
        const auto blockSize = (int) module->outputs[(size_t) cvOutput].buffer.size();

        for (int done = 0; done < total;)
        {
            const auto n = juce::jmin (blockSize, total - done);

            for (auto& port : module->inputs)
                std::fill (port.buffer.begin(), port.buffer.end(), 0.0f);

            if (clock)
                for (int i = 0; i < n; ++i)
                    module->inputs[(size_t) clockInput].buffer[(size_t) i] = clock (startTime + done + i);

            module->process (n);

            const auto& cv = module->outputs[(size_t) cvOutput].buffer;
            const auto& pulse = module->outputs[(size_t) pulseOutput].buffer;
            r.cv.insert (r.cv.end(), cv.begin(), cv.begin() + n);
            r.pulse.insert (r.pulse.end(), pulse.begin(), pulse.begin() + n);
            r.publishedAfterBlock.push_back (publishedStage());
            done += n;
        }

        return r;
    }

    /** cv after one short block with no clock: the current stage's value. */
    float settledCv()
    {
        return render (16).cv.back();
    }

    /** A clock that is high for `width` samples from each of `starts`. */
    static ClockFn pulsesAt (std::vector<int> starts, int width = 1, float high = 10.0f)
    {
        return [starts, width, high] (int t)
        {
            for (auto s : starts)
                if (t >= s && t < s + width)
                    return high;

            return 0.0f;
        };
    }

    std::unique_ptr<Module> module;
    juce::String stem;
    int clockInput = 0, cvOutput = 0, pulseOutput = 0, maxStages = 0;
};

} // namespace taviro::test
