// The morpher: carries out the patch sequencer's slot changes by loading the
// slot's patch and gliding the knobs to it; and the slot references it reads.

#include "generation/Morpher.h"

#include "generation/PatchLibrary.h"
#include "generation/Presets.h"
#include "engine/PatchFile.h"
#include "modules/FlightComputer.h"

#include <cmath>
#include <cstdint>

namespace
{
const juce::String kSlotPrefix ("prgSlot");
const juce::String kFactoryRef ("f:"), kLibraryRef ("l:");

/** Morphs this short or shorter are a jump. */
constexpr double kJumpSeconds = 0.02;

/** Smaller differences are not written, so idle knobs stay quiet. */
constexpr float kMinStep = 0.0005f;

juce::Identifier slotProperty (int n)
{
    return kSlotPrefix + juce::String (n);
}
} // namespace

//==============================================================================
juce::String TaviroProcessor::slotRef (int n) const
{
    if (! juce::isPositiveAndBelow (n, taviro::FlightComputer::kMaxSlots))
        return {};

    return parameters.state.getProperty (slotProperty (n)).toString();
}

void TaviroProcessor::setSlotRef (int n, const juce::String& ref)
{
    if (juce::isPositiveAndBelow (n, taviro::FlightComputer::kMaxSlots))
        parameters.state.setProperty (slotProperty (n), ref, nullptr);
}

//==============================================================================
TaviroProcessor::Morpher::Morpher (TaviroProcessor& owner)
    : processor (owner), libraryRoot (zorv::PatchLibrary::rootFolder())
{
}

TaviroProcessor::Morpher::~Morpher()
{
    stopTimer();
}

void TaviroProcessor::Morpher::begin (int slot)
{
    from.clear();
    to.clear();
    active = false;

    const auto numFactory = (int) presets::factory().size();

    if (numFactory == 0)
        return;

    const auto s = juce::jlimit (0, taviro::FlightComputer::kMaxSlots - 1, slot);
    auto ref = processor.slotRef (s);

    if (ref.isEmpty())
    {
        // Every library patch, category by category, each in its own order.
        juce::Array<juce::File> files;

        if (libraryRoot != juce::File())
            for (const auto& category : zorv::PatchLibrary::categories (libraryRoot))
                files.addArray (zorv::PatchLibrary::patches (libraryRoot, category));

        // 32-bit arithmetic that wraps instead of overflowing; the raw slot
        // argument takes part, as the caller gave it.
        const auto seed = (std::uint32_t) starts * 40503u + (std::uint32_t) slot * 977u + 40503u;
        ++starts;

        juce::Random rng ((juce::int64) (std::int32_t) seed);
        const auto k = rng.nextInt (numFactory + files.size());

        ref = k < numFactory ? kFactoryRef + juce::String (k)
                             : kLibraryRef + files[k - numFactory].getFullPathName();
        processor.setSlotRef (s, ref);
    }

    // The start values of the knobs; the patch sequencer's own parameters
    // (every kind) are kept aside so they survive the load.
    std::vector<Value> sequencerSettings;

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr)
            continue;

        if (parameter->paramID.startsWith ("prg"))
            sequencerSettings.emplace_back (parameter, parameter->getValue());
        else if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
            from.emplace_back (parameter, parameter->getValue());
    }

    if (ref.startsWith (kLibraryRef))
    {
        // Only a regular file of sane size holding a patch ("PARAMS" root)
        // may replace the state: another root would turn the state tree into
        // a foreign type and the next session save into a file the loader
        // refuses. Anything else erases the reference and changes nothing.
        const auto path = ref.substring (kLibraryRef.length());
        std::unique_ptr<juce::XmlElement> xml;

        if (juce::File::isAbsolutePath (path))
            xml = taviro::readPatchFile (juce::File (path), processor.parameters.state.getType());

        if (xml == nullptr)
        {
            processor.setSlotRef (s, {});
            return;
        }

        // The slot references belong to the sequencer too: the loaded file
        // would otherwise replace them with its own (or none), and a slot
        // would no longer play the patch it was given.
        juce::StringArray refs;

        for (int n = 0; n < taviro::FlightComputer::kMaxSlots; ++n)
            refs.add (processor.slotRef (n));

        processor.loadStateFromXml (*xml);

        for (int n = 0; n < taviro::FlightComputer::kMaxSlots; ++n)
            processor.setSlotRef (n, refs[n]);
    }
    else
    {
        const auto program = ref.substring (2).getLargeIntValue();
        processor.applyPreset ((int) juce::jlimit ((juce::int64) 0, (juce::int64) numFactory - 1, program));
    }

    for (const auto& [parameter, value] : sequencerSettings)
        parameter->setValueNotifyingHost (value);

    to.reserve (from.size());

    for (const auto& entry : from)
        to.emplace_back (entry.first, entry.first->getValue());

    if (auto* sequencer = processor.getPatchSequencerA())
    {
        const auto seconds = (double) sequencer->getMorphSeconds();

        if (std::isfinite (seconds) && seconds > kJumpSeconds)
        {
            // Back to where the knobs were; the timer glides them over.
            for (const auto& [parameter, value] : from)
                parameter->setValueNotifyingHost (value);

            elapsed = 0.0;
            duration = seconds;
            active = true;
        }
    }
}

void TaviroProcessor::Morpher::timerCallback()
{
    if (auto* sequencer = processor.getPatchSequencerA())
    {
        const auto counter = sequencer->changeCounter.load();

        if (counter != lastChange)
        {
            lastChange = counter;
            const auto slot = sequencer->publishedSlot.load();
            sequencer->appliedSlot.store (slot);
            begin (slot);
            return;
        }
    }

    if (! active)
        return;

    elapsed += 1.0 / kRateHz;
    const auto t = juce::jlimit (0.0, 1.0, elapsed / juce::jmax (duration, 0.001));
    const auto w = (float) (t * t * (3.0 - 2.0 * t));

    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
    {
        auto* parameter = from[i].first;

        if (parameter == nullptr)
            continue;

        const auto v = from[i].second + (to[i].second - from[i].second) * w;

        if (std::abs (parameter->getValue() - v) > kMinStep)
            parameter->setValueNotifyingHost (v);
    }

    if (t >= 1.0)
        active = false;
}
