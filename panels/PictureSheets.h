#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class TaviroProcessor;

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
    std::function<juce::Image (TaviroProcessor&)> make;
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

/** Every module panel at `scale` under finish `finish`: 1 is full size,
    0.55 the phone rack's scale. */
juce::Image panels (TaviroProcessor&, int finish, float scale);

/** The panels' displays in their states: sequencer stages lit, the loop
    recorder recording and playing, the vector field's dots, the filter
    bank's levels, the patch computer's slots, a held pad, lit lamps, the
    delay synced. */
juce::Image displays (TaviroProcessor&);

/** Close-ups of the crowded places of the panels, at three times full size. */
juce::Image closeUps (TaviroProcessor&);

/** `component` painted whole (children included) at `scale` into `image`
    with its top-left corner at `topLeft` (in image pixels). */
void paintInto (juce::Image& image, juce::Component& component, juce::Point<int> topLeft, float scale);

/** Writes `sheet` as folder/name.png; false when it cannot be written. */
bool write (const Sheet& sheet, TaviroProcessor& processor, const juce::File& folder);

} // namespace taviro::sheets
