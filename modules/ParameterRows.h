#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace taviro
{

using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

/** Skew that puts `centre` at the middle of the knob travel. */
float skewForCentre (float start, float end, float centre);

juce::NormalisableRange<float> linearRange (float start, float end);
juce::NormalisableRange<float> centredRange (float start, float end, float centre);

/** Ranges shared by several module types. */
namespace ranges
{
    juce::NormalisableRange<float> oscillatorFrequency();  // 27.5 … 3520 Hz, centre 261.63
    juce::NormalisableRange<float> bipolar();              // −1 … 1
    juce::NormalisableRange<float> panelScale();           // 0 … 10
    juce::NormalisableRange<float> modulationFrequency();  // 0.05 … 1000 Hz, centre 6
}

/** Appends parameters whose identifiers and display names share a stem:
    identifier = idStem + suffix, name = nameStem + name. */
/** The live value of parameter `id`, for a module to read on the audio
    thread; the parameter must exist. */
std::atomic<float>* rawParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id);

class ParameterRows
{
public:
    ParameterRows (ParameterList& list, juce::String idStem, juce::String nameStem);

    void continuous (const juce::String& suffix, const juce::String& name,
                     juce::NormalisableRange<float> range, float defaultValue);
    void stepped (const juce::String& suffix, const juce::String& name, int minimum, int maximum, int defaultValue);
    void integer (const juce::String& suffix, const juce::String& name, int minimum, int maximum, int defaultValue);
    void toggle (const juce::String& suffix, const juce::String& name, bool defaultValue);
    void selector (const juce::String& suffix, const juce::String& name,
                   const juce::StringArray& choices, int defaultIndex);

private:
    juce::ParameterID idFor (const juce::String& suffix) const;

    ParameterList& list;
    juce::String idStem, nameStem;
};

} // namespace taviro
