#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

/** The factory patches: a fixed table of 112 entries in seven categories of
    sixteen. An entry's position is its program number. */
namespace presets
{

/** Which cable set and cabinet list a factory patch installs. */
enum PatchLayout : std::int32_t
{
    melodicLayout = 0,
    sequenceLayout = 1,
    droneLayout = 2,
    effectsLayout = 3,
    orbitLayout = 4,
    spectralLayout = 5,
    rhythmLayout = 6,
};

constexpr int kNumLayouts = 7;

/** One factory patch: parameter settings in plain units, applied in order
    (a later entry for the same identifier wins), and a layout. */
struct Def
{
    juce::String name;
    juce::String category;
    PatchLayout layout = melodicLayout;
    std::vector<std::pair<juce::String, float>> settings;
};

/** The table, built once on first use. */
const std::vector<Def>& factory();

/** A cable between instance keys, as a layout lists it. */
struct LayoutCable
{
    const char* sourceKey;
    int sourcePort;
    const char* destKey;
    int destPort;
};

/** The cables of a layout in the order they are added; any value outside
    0–6 gives the melodic layout's cables. */
const std::vector<LayoutCable>& cablesForLayout (int layout);

/** The cabinet's module list of a layout, or nullptr outside 0–6. */
const char* cabinetForLayout (int layout);

} // namespace presets
