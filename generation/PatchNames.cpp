// Patch names: an adjective and a noun drawn from two fixed tables. Every
// name is legal as a file name as it stands (no digits, brackets or path
// characters), so a generated name is also the saved file's name.

#include "engine/TaviroProcessor.h"

namespace
{
const char* const first[] = {
    "Velvet", "Copper", "Glass", "Hollow", "Distant", "Amber", "Cobalt", "Salt", "Iron", "Paper",
    "Quiet", "Silver", "Static", "Tidal", "Woven", "Lucid", "Feral", "Humid", "Marbled", "Opal",
    "Pale", "Slow", "Bright", "Bitter", "Cinder", "Dusty", "Electric", "Frayed", "Granite", "Idle",
    "Lunar", "Mossy", "Nervous", "Ochre", "Patient", "Restless", "Sodium", "Tender", "Vacant", "Warm",
};

const char* const second[] = {
    "Pendulum", "Drift", "Bloom", "Lattice", "Cascade", "Engine", "Chorus", "Circuit", "Orbit", "Ritual",
    "Weather", "Chamber", "Garden", "Harbour", "Mantra", "Beacon", "Tide", "Ladder", "Rain", "Bell",
    "Motor", "Thread", "Spiral", "Field", "Hymn", "Lantern", "Meridian", "Nocturne", "Parade", "Quarry",
    "Signal", "Terrace", "Undertow", "Verge", "Window", "Anchor",
};

constexpr int kNumFirst = (int) (sizeof (first) / sizeof (first[0]));
constexpr int kNumSecond = (int) (sizeof (second) / sizeof (second[0]));

static_assert (kNumFirst == 40, "forty adjectives");
static_assert (kNumSecond == 36, "thirty-six nouns");
} // namespace

juce::String TaviroProcessor::generatePatchName (juce::Random& rng)
{
    // Two draws, adjective first: the same generator state always gives the
    // same name, and callers that draw further keep their sequence.
    const auto adjective = rng.nextInt (kNumFirst);
    const auto noun = rng.nextInt (kNumSecond);
    return juce::String (first[adjective]) + " " + second[noun];
}
