// The knob selection: which knobs the user holds out of animation.

#include "generation/KnobOptOut.h"

namespace taviro::knobOptOut
{

namespace
{
/** The held IDs, ordered by string comparison. Touched on the message
    thread only. */
std::set<juce::String>& optedOut()
{
    static std::set<juce::String> held;
    return held;
}
} // namespace

bool isOn (const juce::String& id)
{
    return optedOut().count (id) == 0;
}

void set (const juce::String& id, bool on)
{
    if (id.isEmpty())
        return;

    if (on)
        optedOut().erase (id);
    else
        optedOut().insert (id);
}

void setAll (bool on, const juce::StringArray& ids)
{
    auto& held = optedOut();
    held.clear();

    if (on)
        return;

    for (const auto& id : ids)
        if (id.isNotEmpty())
            held.insert (id);
}

juce::String toStorage()
{
    juce::StringArray ids;

    for (const auto& id : optedOut())
        ids.add (id);

    return ids.joinIntoString (",");
}

void fromStorage (const juce::String& text)
{
    auto& held = optedOut();
    held.clear();

    // Plain splitting at commas: no quoting, so a quote character stays part
    // of its token.
    for (const auto& token : juce::StringArray::fromTokens (text, ",", ""))
        if (token.isNotEmpty())
            held.insert (token);
}

std::set<juce::String> copyHeld()
{
    return optedOut();
}

} // namespace taviro::knobOptOut
