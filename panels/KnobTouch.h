#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace taviro::knobTouch
{

/** The parameters whose knob a finger or the mouse is holding right now.
    Knob widgets add their parameter on press and remove it on release; the
    knob animation leaves these knobs to the user. Message thread only. */
extern std::set<const juce::AudioProcessorParameter*> active;

} // namespace taviro::knobTouch
