// The knobs held by a finger or the mouse.

#include "panels/KnobTouch.h"

namespace taviro::knobTouch
{

std::set<const juce::AudioProcessorParameter*> active;

} // namespace taviro::knobTouch
