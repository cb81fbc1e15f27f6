#pragma once

#include <juce_core/juce_core.h>

#include <set>

/** The knob selection: the parameter IDs the user holds out of knob
    animation (and, when the generators are told to respect it, out of
    Repatch and Reknob). A knob animates unless its ID is held here.

    One process-wide set, created on first use; message thread only. Its
    storage form is the patch property "knobHeld": the held IDs in set
    order joined with ",", empty when none. */
namespace taviro::knobOptOut
{

/** True when the knob animates, that is when `id` is not held. */
bool isOn (const juce::String& id);

/** on: releases `id` from the held set; off: holds it. An empty ID is ignored. */
void set (const juce::String& id, bool on);

/** Empties the held set; with on false, then holds every (non-empty) ID of `ids`. */
void setAll (bool on, const juce::StringArray& ids);

/** The held IDs in set order joined with ",", no spaces, no escaping. */
juce::String toStorage();

/** Empties the held set, then holds every non-empty token of `text` split at ",". */
void fromStorage (const juce::String& text);

/** A copy of the held set (the random generator uses it as its locks). */
std::set<juce::String> copyHeld();

} // namespace taviro::knobOptOut
