#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Picture sheets for reviewing how panels and widgets look: each paints
    components into an image, without a display. The sheets set parameters
    and the appearance as they need; each puts the appearance back. */
namespace taviro::sheets
{

struct Sheet
{
    juce::String name;  ///< its file is name + ".png"
    juce::String description;
    std::function<juce::Image (juce::AudioProcessorValueTreeState&)> make;
};

/** Every sheet, in order. A new sheet is one more entry in this list. */
const std::vector<Sheet>& all();

/** Every widget in its states: jack kinds × directions, LED levels, knobs
    of every cap role, mini knobs, steppers, selectors, toggles, hold button. */
juce::Image widgets (juce::AudioProcessorValueTreeState&);

/** The five panel surfaces, each on the first finish that uses it. */
juce::Image surfaces (juce::AudioProcessorValueTreeState&);

/** The sample panel under each of the 17 finishes, with its own cables. */
juce::Image finishes (juce::AudioProcessorValueTreeState&);

/** The sample panel under "Classic Silver" with each of the 7 cable palettes. */
juce::Image palettes (juce::AudioProcessorValueTreeState&);

/** The sample panel at the rack's scales, painted from its caches. */
juce::Image scales (juce::AudioProcessorValueTreeState&);

/** `component` painted whole (children included) at `scale` into `image`
    with its top-left corner at `topLeft` (in image pixels). */
void paintInto (juce::Image& image, juce::Component& component, juce::Point<int> topLeft, float scale);

/** Writes `sheet` as folder/name.png; false when it cannot be written. */
bool write (const Sheet& sheet, juce::AudioProcessorValueTreeState& state, const juce::File& folder);

} // namespace taviro::sheets
