/*
 * Turns loosely typed state-tree properties into finite numbers and on/off switches, falling back
 * to the caller's default whenever a property is absent or unreadable.
 */
#include "engine/StateSettings.h"

#include "engine/NumberText.h"

#include <cmath>

namespace taviro
{

bool readFinite (const juce::var& value, double& out)
{
    // Numeric and boolean variants convert directly, so true reads as 1.0, and an infinite double
    // is refused here instead of being parsed as text.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = (double) value;

        if (! std::isfinite (number))
            return false;

        out = number;
        return true;
    }

    double number = 0.0;

    if (! parseFiniteNumber (value.toString(), number))
        return false;

    out = number;
    return true;
}

double readNumberSetting (const juce::ValueTree& state, const juce::Identifier& key, double defaultValue)
{
    double number = defaultValue;
    return state.hasProperty (key) && readFinite (state.getProperty (key), number) ? number : defaultValue;
}

bool readFlagSetting (const juce::ValueTree& state, const juce::Identifier& key, bool defaultValue)
{
    if (! state.hasProperty (key))
        return defaultValue;

    const auto& value = state.getProperty (key);

    if (value.isBool())
        return (bool) value;

    const auto text = value.toString().trim();

    if (text.equalsIgnoreCase ("true"))
        return true;

    if (text.equalsIgnoreCase ("false"))
        return false;

    double number = 0.0;
    // Numeric text counts too: "0" reads as off and "2.5" as on, while text that parses as no
    // finite number keeps the default.
    return readFinite (value, number) ? number != 0.0 : defaultValue;
}

} // namespace taviro
