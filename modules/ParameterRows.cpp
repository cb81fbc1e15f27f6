/*
 * Builds the parameter objects for the module panels. ParameterRows puts a shared stem in front of
 * each identifier and display name and appends the new parameter to a list. The range helpers
 * centre a chosen value on the knob's travel. rawParameter is the read side: it looks up a
 * parameter's live atomic value by identifier.
 */
#include "modules/ParameterRows.h"

#include <cmath>

namespace taviro
{
std::atomic<float>* rawParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    auto* value = parameters.getRawParameterValue (id);
    // The assertion only acts in debug builds; in a release build a missing identifier comes back
    // as a null pointer.
    jassert (value != nullptr);
    return value;
}


float skewForCentre (float start, float end, float centre)
{
    // JUCE maps knob proportion p to start + (end − start)·p^(1/skew), so putting centre at p =
    // 0.5 gives this ratio. For 27.5…3520 Hz centred on 261.63 the fraction is about 0.067 and the
    // skew about 0.256. A centre at the midpoint gives skew 1, which is linear.
    return (float) (std::log (0.5) / std::log (((double) centre - start) / ((double) end - start)));
}

juce::NormalisableRange<float> linearRange (float start, float end)
{
    return { start, end, 0.0f, 1.0f, false };
}

juce::NormalisableRange<float> centredRange (float start, float end, float centre)
{
    return { start, end, 0.0f, skewForCentre (start, end, centre), false };
}

namespace ranges
{
    juce::NormalisableRange<float> oscillatorFrequency() { return centredRange (27.5f, 3520.0f, 261.63f); }
    juce::NormalisableRange<float> bipolar()             { return linearRange (-1.0f, 1.0f); }
    juce::NormalisableRange<float> panelScale()          { return linearRange (0.0f, 10.0f); }
    juce::NormalisableRange<float> modulationFrequency() { return centredRange (0.05f, 1000.0f, 6.0f); }
}

ParameterRows::ParameterRows (ParameterList& l, juce::String ids, juce::String names)
    : list (l), idStem (std::move (ids)), nameStem (std::move (names))
{
}

juce::ParameterID ParameterRows::idFor (const juce::String& suffix) const
{
    return { idStem + suffix, 1 };
}

void ParameterRows::continuous (const juce::String& suffix, const juce::String& name,
                                juce::NormalisableRange<float> range, float defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterFloat> (idFor (suffix), nameStem + name, range, defaultValue));
}

void ParameterRows::stepped (const juce::String& suffix, const juce::String& name, int minimum, int maximum, int defaultValue)
{
    // Unlike integer, this remains a float parameter, and its range snaps to whole steps of 1.
    juce::NormalisableRange<float> range ((float) minimum, (float) maximum, 1.0f);
    list.push_back (std::make_unique<juce::AudioParameterFloat> (idFor (suffix), nameStem + name, range, (float) defaultValue));
}

void ParameterRows::integer (const juce::String& suffix, const juce::String& name, int minimum, int maximum, int defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterInt> (idFor (suffix), nameStem + name, minimum, maximum, defaultValue));
}

void ParameterRows::toggle (const juce::String& suffix, const juce::String& name, bool defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (idFor (suffix), nameStem + name, defaultValue));
}

void ParameterRows::selector (const juce::String& suffix, const juce::String& name,
                              const juce::StringArray& choices, int defaultIndex)
{
    list.push_back (std::make_unique<juce::AudioParameterChoice> (idFor (suffix), nameStem + name, choices, defaultIndex));
}

} // namespace taviro
