#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace zorv
{

/** A named starting point for one module type: parameter suffixes with the
    plain values they take. The full parameter ID is the instance key
    followed by the suffix ("1.decay" on "envB" is "envB1.decay"). Choice
    parameters take their index, switches 0 or 1. */
struct ModulePreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/** The presets of a module type ("osc", "env", "seq" …) in their fixed
    order. Each list is built on first request and lives for the program's
    lifetime; types without presets get an empty list. */
const std::vector<ModulePreset>& modulePresetsFor (const juce::String& type);

/** Sets every value of `preset` on instance `key` with host notification.
    Values outside a parameter's range are clamped by the range conversion;
    a suffix that names no parameter of the instance is skipped. */
void applyModulePreset (juce::AudioProcessorValueTreeState& parameters, const juce::String& key,
                        const ModulePreset& preset);

} // namespace zorv
