// Every module type of the pool, driven hard: huge inputs, sudden steps and
// every parameter at both ends of its range must never produce a
// non-finite sample.

#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
// The block size used both for prepare and for every process call; each input buffer is filled
// with this many samples.
constexpr int kBlock = 256;

// A single processor serves every test in the suite: it is built in SetUpTestSuite and deleted in
// TearDownTestSuite.
class ModulePoolTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        processor = new TaviroProcessor();

        // Groups each ranged parameter under its owning module key, so that setAll can drive all
        // of one instance's parameters together.
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                owned[processor->ownerKeyForParam (ranged->getParameterID())].push_back (ranged);
    }

    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
        owned.clear();
    }

    /** One instance of each module type: the first key of every prefix. */
    static std::vector<int> oneOfEachType()
    {
        std::vector<int> indices;
        std::set<juce::String> seen;

        for (int i = 0; i < processor->getGraph().getNumModules(); ++i)
        {
            const auto key = processor->keyForIndex (i);
            // Strips trailing digits and the capitals A–X to leave the type prefix: "osc24" gives
            // "osc", "envX" gives "env", "seq12" gives "seq". The lowercase prefix itself is never
            // touched.
            const auto prefix = key.trimCharactersAtEnd ("0123456789ABCDEFGHIJKLMNOPQRSTUVWX");

            // insert reports true only for a prefix not yet seen, so only the first index of each
            // type is kept.
            if (seen.insert (prefix).second)
                indices.push_back (i);
        }

        return indices;
    }

    static void setAll (const juce::String& key, float normalised)
    {
        // setValueNotifyingHost takes a normalised value, so 0 and 1 are the two ends of every
        // range.
        for (auto* p : owned[key])
            p->setValueNotifyingHost (normalised);
    }

    static TaviroProcessor* processor;
    static std::map<juce::String, std::vector<juce::RangedAudioParameter*>> owned;
};

TaviroProcessor* ModulePoolTest::processor = nullptr;
std::map<juce::String, std::vector<juce::RangedAudioParameter*>> ModulePoolTest::owned;
} // namespace

TEST_F (ModulePoolTest, EveryTypeStaysFiniteUnderExtremeInputsAndSettings)
{
    // A fixed seed makes the random-noise inputs the same on every run.
    juce::Random random (42);

    for (auto index : oneOfEachType())
    {
        auto* module = processor->getGraph().getModule (index);
        const auto key = processor->keyForIndex (index);
        SCOPED_TRACE (key.toStdString());
        module->prepare (48000.0, kBlock);

        for (auto setting : { 0.0f, 1.0f, 0.5f })
        {
            setAll (key, setting);

            for (int block = 0; block < 24; ++block)
            {
                for (size_t in = 0; in < module->inputs.size(); ++in)
                {
                    auto& buffer = module->inputs[in].buffer;

                    for (int i = 0; i < kBlock; ++i)
                    {
                        // Adding the input number to the block number shifts the pattern across
                        // inputs, so each input meets every stimulus over six blocks; for example,
                        // block 2 on input 1 gives case 3, which is random noise.
                        switch ((block + (int) in) % 6)
                        {
                            // The six stimuli are: alternating ±1e6, a step from 1e6 down to 0
                            // halfway through, silence, random values within ±1e6, a 0/10 square,
                            // and a constant −1e6.
                            case 0:  buffer[(size_t) i] = (i & 1) ? 1.0e6f : -1.0e6f; break;
                            case 1:  buffer[(size_t) i] = i < kBlock / 2 ? 1.0e6f : 0.0f; break;
                            case 2:  buffer[(size_t) i] = 0.0f; break;
                            case 3:  buffer[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 1.0e6f; break;
                            // (i / 7) & 1 flips every seven samples: samples 0–6 give 0, samples
                            // 7–13 give 10.
                            case 4:  buffer[(size_t) i] = 10.0f * (float) ((i / 7) & 1); break;
                            default: buffer[(size_t) i] = -1.0e6f; break;
                        }
                    }
                }

                // The ASSERT on the outputs below stops at the first non-finite sample, and the
                // trace names the output, the setting and the block.
                module->process (kBlock);

                for (const auto& out : module->outputs)
                    for (auto sample : out.buffer)
                        ASSERT_TRUE (std::isfinite (sample)) << out.name << " at setting " << setting << ", block " << block;
            }
        }

        // Back to silence: the module settles without producing anything non-finite.
        setAll (key, 0.5f);
        // Silent inputs, so that any blow-up during settling comes from the module's own state.
        for (auto& in : module->inputs)
            std::fill (in.buffer.begin(), in.buffer.end(), 0.0f);

        for (int block = 0; block < 8; ++block)
        {
            module->process (kBlock);
            for (const auto& out : module->outputs)
                for (auto sample : out.buffer)
                    ASSERT_TRUE (std::isfinite (sample)) << out.name << " settling";
        }

        // Returns the module's parameters to their defaults, so the shared processor is not left
        // at the last setting.
        for (auto* p : owned[key])
            p->setValueNotifyingHost (p->getDefaultValue());
    }
}
