// Named starting points per module type, applied by the random patch
// generator before it varies knobs.

#include "generation/ModulePresets.h"

namespace zorv
{
namespace
{
using List = std::vector<ModulePreset>;

// Holds named starting settings for each module type and writes one of them onto a placed module.
// Each list builder keeps its presets in a function-local static that is built on first call and
// then lives for the rest of the program, so the references handed out stay valid.
// modulePresetsFor maps a type string to its builder through a fixed table and falls back to a
// shared empty list. A preset is a name plus pairs of parameter-ID suffix and value in the knob's
// own units, not normalised. applyModulePreset appends each suffix to a module key, looks the
// parameter up and writes the converted value; knobs a preset does not name keep their current
// settings.
const List& oscillatorPresets()
{
    // Suffixes that start with "." join the module key directly, so key "osc1" with ".timbre"
    // gives "osc1.timbre". Each value is in the parameter's own range and is converted only when
    // applied.
    static const List list {
        { "Pure Sine", { { ".timbre", 0.3f }, { ".sym", 5.0f }, { ".order", 0.0f }, { ".moddest", 0.0f } } },
        { "Soft Fold", { { ".timbre", 3.0f }, { ".sym", 5.0f }, { ".order", 0.0f }, { ".moddest", 0.0f } } },
        { "Deep Fold", { { ".timbre", 7.5f }, { ".sym", 6.5f }, { ".order", 1.0f }, { ".moddest", 0.0f } } },
        { "Metallic FM", { { ".timbre", 2.5f }, { ".moddest", 1.0f }, { ".modindex", 5.0f }, { ".modfreq", 430.0f } } },
        { "Bell", { { ".timbre", 3.0f }, { ".moddest", 3.0f }, { ".modindex", 6.0f }, { ".modfreq", 780.0f } } },
        { "Slow Vibrato", { { ".timbre", 2.0f }, { ".moddest", 1.0f }, { ".modindex", 1.2f }, { ".modfreq", 5.5f } } },
        { "Timbre Sweep", { { ".timbre", 4.0f }, { ".moddest", 2.0f }, { ".modindex", 6.0f }, { ".modfreq", 0.35f } } },
        { "Sub Bass", { { ".transpose", -12.0f }, { ".timbre", 5.0f }, { ".sym", 6.0f }, { ".order", 1.0f } } },
    };
    return list;
}

const List& twistPresets()
{
    // Within a preset, values are written in list order, and each write reaches the host as a
    // separate change. "Twist LFO" and "Crush FM" therefore set ".moddest" before their other
    // knobs.
    static const List list {
        { "Clean PD", { { ".twist", 2.0f }, { ".crush", 0.0f }, { ".moddest", 0.0f } } },
        { "Pinched", { { ".twist", 7.5f }, { ".crush", 0.0f } } },
        { "8-Bit", { { ".twist", 3.0f }, { ".crush", 6.0f } } },
        { "Broken Console", { { ".twist", 8.0f }, { ".crush", 8.5f } } },
        { "Twist LFO", { { ".moddest", 2.0f }, { ".modindex", 5.0f }, { ".modfreq", 0.6f }, { ".twist", 4.0f } } },
        { "Crush FM", { { ".moddest", 3.0f }, { ".modindex", 7.0f }, { ".modfreq", 120.0f }, { ".crush", 4.0f } } },
        { "Sub Grit", { { ".transpose", -12.0f }, { ".twist", 6.0f }, { ".crush", 3.0f } } },
    };
    return list;
}

const List& envelopePresets()
{
    // These suffixes begin with a channel digit and no dot, so key "envA" with "1.mode" gives
    // "envA1.mode". "Pluck (all)" and "Staggered Quad" set all four channels. The other envelope
    // presets touch channel 1 only, so channels 2 to 4 keep their settings.
    static const List list {
        { "Pluck (all)", { { "1.mode", 0.0f }, { "1.attack", 0.001f }, { "1.decay", 0.15f },
                           { "2.mode", 0.0f }, { "2.attack", 0.001f }, { "2.decay", 0.15f },
                           { "3.mode", 0.0f }, { "3.attack", 0.001f }, { "3.decay", 0.15f },
                           { "4.mode", 0.0f }, { "4.attack", 0.001f }, { "4.decay", 0.15f } } },
        { "Percussive", { { "1.mode", 0.0f }, { "1.attack", 0.0008f }, { "1.decay", 0.07f } } },
        { "Organ Sustain", { { "1.mode", 1.0f }, { "1.attack", 0.01f }, { "1.decay", 0.25f } } },
        { "Slow Swell", { { "1.mode", 1.0f }, { "1.attack", 1.6f }, { "1.decay", 2.4f } } },
        { "LFO Slow", { { "1.mode", 2.0f }, { "1.attack", 2.5f }, { "1.decay", 2.5f } } },
        { "LFO Fast", { { "1.mode", 2.0f }, { "1.attack", 0.08f }, { "1.decay", 0.08f } } },
        { "Staggered Quad", { { "1.mode", 2.0f }, { "1.attack", 1.0f }, { "1.decay", 1.0f },
                              { "2.mode", 2.0f }, { "2.attack", 1.7f }, { "2.decay", 1.7f },
                              { "3.mode", 2.0f }, { "3.attack", 2.6f }, { "3.decay", 2.6f },
                              { "4.mode", 2.0f }, { "4.attack", 4.1f }, { "4.decay", 4.1f } } },
    };
    return list;
}

const List& gatePresets()
{
    // "VCA Only" and "Filter Only" set only the four modes, so each channel's level stays where it
    // was. "Half Open" changes channel 1 alone.
    static const List list {
        { "Struck (all)", { { "1.mode", 1.0f }, { "1.level", 0.0f }, { "2.mode", 1.0f }, { "2.level", 0.0f },
                            { "3.mode", 1.0f }, { "3.level", 0.0f }, { "4.mode", 1.0f }, { "4.level", 0.0f } } },
        { "VCA Only", { { "1.mode", 0.0f }, { "2.mode", 0.0f }, { "3.mode", 0.0f }, { "4.mode", 0.0f } } },
        { "Filter Only", { { "1.mode", 2.0f }, { "2.mode", 2.0f }, { "3.mode", 2.0f }, { "4.mode", 2.0f } } },
        { "Half Open", { { "1.mode", 1.0f }, { "1.level", 4.0f } } },
        { "Drone Open", { { "1.mode", 1.0f }, { "1.level", 8.0f }, { "2.mode", 1.0f }, { "2.level", 8.0f } } },
    };
    return list;
}

const List& filterPresets()
{
    // No preset here sets every knob. "Three-Band" sets morph and freq for three channels but no
    // ".q", so each channel's q carries over.
    static const List list {
        { "Lowpass Warm", { { "1.morph", 0.0f }, { "1.freq", 700.0f }, { "1.q", 3.0f } } },
        { "Bandpass Vocal", { { "1.morph", 5.0f }, { "1.freq", 1100.0f }, { "1.q", 7.0f } } },
        { "Highpass Air", { { "1.morph", 10.0f }, { "1.freq", 2600.0f }, { "1.q", 2.0f } } },
        { "Resonant Sweep", { { "1.morph", 3.0f }, { "1.freq", 400.0f }, { "1.q", 8.5f } } },
        { "Three-Band", { { "1.morph", 0.0f }, { "1.freq", 300.0f }, { "2.morph", 5.0f }, { "2.freq", 1200.0f },
                          { "3.morph", 10.0f }, { "3.freq", 4000.0f } } },
    };
    return list;
}

const List& delayPresets()
{
    // Some presets set the free times ".timeA"/".timeB" and others the divisions ".divA"/".divB".
    // Whichever pair a preset leaves out keeps its current value, as do ".damp" and ".pingpong"
    // where they are not listed.
    static const List list {
        { "Slapback", { { ".sync", 0.0f }, { ".timeA", 0.09f }, { ".timeB", 0.12f }, { ".fb", 0.15f }, { ".pingpong", 0.0f } } },
        { "Dotted Eighth", { { ".sync", 1.0f }, { ".divA", 7.0f }, { ".divB", 5.0f }, { ".fb", 0.45f } } },
        { "Ping-Pong 1/8", { { ".sync", 1.0f }, { ".divA", 8.0f }, { ".divB", 8.0f }, { ".fb", 0.55f }, { ".pingpong", 1.0f } } },
        { "Triplet Wash", { { ".sync", 1.0f }, { ".divA", 9.0f }, { ".divB", 6.0f }, { ".fb", 0.6f }, { ".damp", 4000.0f } } },
        { "Tape Warble", { { ".sync", 0.0f }, { ".timeA", 0.38f }, { ".fb", 0.5f }, { ".modrate", 0.7f },
                           { ".moddepth", 4.5f }, { ".damp", 3500.0f } } },
        { "Dub Infinite", { { ".sync", 1.0f }, { ".divA", 5.0f }, { ".divB", 5.0f }, { ".fb", 1.02f },
                            { ".damp", 2600.0f }, { ".pingpong", 1.0f } } },
    };
    return list;
}

const List& reverbPresets()
{
    // Every reverb preset sets ".decay", ".size" and ".damp". ".pre", ".mod" and ".diff" appear in
    // only some presets and otherwise keep their current values.
    static const List list {
        { "Small Room", { { ".decay", 0.8f }, { ".size", 0.6f }, { ".pre", 0.005f }, { ".damp", 7000.0f } } },
        { "Concert Hall", { { ".decay", 3.2f }, { ".size", 1.15f }, { ".pre", 0.03f }, { ".damp", 5000.0f } } },
        { "Cathedral", { { ".decay", 8.0f }, { ".size", 1.4f }, { ".pre", 0.06f }, { ".damp", 3400.0f } } },
        { "Infinite Space", { { ".decay", 18.0f }, { ".size", 1.5f }, { ".damp", 2600.0f }, { ".mod", 0.5f } } },
        { "Bright Plate", { { ".decay", 2.4f }, { ".size", 0.85f }, { ".damp", 12000.0f }, { ".diff", 0.65f } } },
        { "Dark Chamber", { { ".decay", 5.0f }, { ".size", 1.1f }, { ".damp", 1800.0f } } },
    };
    return list;
}

const List& noisePresets()
{
    // Every noise preset sets ".skew". The two rate knobs and ".n" appear only where listed.
    static const List list {
        { "Slow Drift", { { ".rate1", 0.15f }, { ".rate2", 0.09f }, { ".skew", 5.0f } } },
        { "Nervous", { { ".rate1", 8.0f }, { ".rate2", 12.0f }, { ".skew", 5.0f } } },
        { "Coin Toss", { { ".n", 1.0f }, { ".skew", 5.0f } } },
        { "Octave Steps", { { ".n", 4.0f }, { ".skew", 5.0f } } },
        { "Sparse Highs", { { ".skew", 8.5f }, { ".rate1", 1.0f } } },
        { "Sparse Lows", { { ".skew", 1.5f }, { ".rate1", 1.0f } } },
    };
    return list;
}

const List& clockPresets()
{
    // Every clock preset writes ".run" as 1, alongside a different subset of rate, swing, density,
    // divider and rule knobs.
    static const List list {
        { "Straight 1/8", { { ".rate", 4.0f }, { ".swing", 0.0f }, { ".density", 10.0f }, { ".set", 0.0f }, { ".run", 1.0f } } },
        { "Swung", { { ".rate", 3.4f }, { ".swing", 7.0f }, { ".density", 10.0f }, { ".run", 1.0f } } },
        { "Prime Dividers", { { ".set", 3.0f }, { ".divA", 2.0f }, { ".divB", 4.5f }, { ".run", 1.0f } } },
        { "Fibonacci", { { ".set", 5.0f }, { ".divA", 2.5f }, { ".divB", 5.5f }, { ".run", 1.0f } } },
        { "Thinned Tock", { { ".density", 4.0f }, { ".rate", 6.0f }, { ".run", 1.0f } } },
        { "Ratchet Chaos", { { ".rule", 3.0f }, { ".limit", 6.0f }, { ".rate", 3.0f }, { ".run", 1.0f } } },
    };
    return list;
}

const List& utilityPresets()
{
    static const List list {
        { "Utility Set", { { "1.type", 0.0f }, { "2.type", 1.0f }, { "3.type", 3.0f }, { "4.type", 4.0f } } },
        { "Four Attenuators", { { "1.type", 0.0f }, { "2.type", 0.0f }, { "3.type", 0.0f }, { "4.type", 0.0f } } },
        { "Dual Slew + VCA", { { "1.type", 1.0f }, { "2.type", 1.0f }, { "3.type", 3.0f }, { "4.type", 3.0f } } },
        { "LFO Bank", { { "1.type", 4.0f }, { "1.k1", 2.0f }, { "2.type", 4.0f }, { "2.k1", 4.0f },
                        { "3.type", 4.0f }, { "3.k1", 6.0f }, { "4.type", 4.0f }, { "4.k1", 8.0f } } },
        { "Envelope Pair", { { "1.type", 2.0f }, { "2.type", 2.0f }, { "3.type", 3.0f }, { "4.type", 3.0f } } },
    };
    return list;
}

const List& orbitPresets()
{
    // Every orbit preset writes ".run" as 1. Only the first three set root, scale and quant, so
    // "Glide Wheel" and "Fast Twelve" leave those as they were.
    static const List list {
        { "Minor Circle", { { ".root", 0.0f }, { ".scale", 2.0f }, { ".steps", 8.0f }, { ".quant", 1.0f }, { ".run", 1.0f } } },
        { "Pentatonic", { { ".root", 9.0f }, { ".scale", 11.0f }, { ".steps", 10.0f }, { ".quant", 1.0f }, { ".run", 1.0f } } },
        { "Whole Tone", { { ".root", 0.0f }, { ".scale", 13.0f }, { ".steps", 12.0f }, { ".quant", 1.0f }, { ".run", 1.0f } } },
        { "Glide Wheel", { { ".glide", 0.12f }, { ".rate", 1.6f }, { ".run", 1.0f } } },
        { "Fast Twelve", { { ".rate", 8.0f }, { ".steps", 12.0f }, { ".run", 1.0f } } },
    };
    return list;
}

const List& sequencerPresets()
{
    // Suffixes carry a channel letter, so key "seq1" with "A.steps" gives "seq1A.steps". "Free (no
    // quant)" writes only the two quant knobs and touches nothing else on either channel.
    static const List list {
        { "A: 8 Minor", { { "A.root", 0.0f }, { "A.scale", 2.0f }, { "A.steps", 8.0f }, { "A.quant", 1.0f }, { "A.run", 1.0f } } },
        { "A: 16 Pent", { { "A.root", 9.0f }, { "A.scale", 11.0f }, { "A.steps", 16.0f }, { "A.quant", 1.0f }, { "A.run", 1.0f } } },
        { "A: Glide Line", { { "A.glide", 0.1f }, { "A.rate", 2.2f }, { "A.run", 1.0f } } },
        { "A+B Polyrhythm", { { "A.steps", 8.0f }, { "A.rate", 4.0f }, { "A.run", 1.0f },
                              { "B.steps", 6.0f }, { "B.rate", 4.0f }, { "B.run", 1.0f } } },
        { "Free (no quant)", { { "A.quant", 0.0f }, { "B.quant", 0.0f } } },
    };
    return list;
}

const List& spectraPresets()
{
    // The eight band knobs are ".b1" to ".b8". "Bright Tilt", "Dark Tilt" and "Vocoder Follow"
    // leave all bands untouched.
    static const List list {
        { "Flat", { { ".b1", 6.0f }, { ".b2", 6.0f }, { ".b3", 6.0f }, { ".b4", 6.0f }, { ".b5", 6.0f },
                    { ".b6", 6.0f }, { ".b7", 6.0f }, { ".b8", 6.0f }, { ".tilt", 5.0f }, { ".response", 0.0f } } },
        { "Vocal Formant", { { ".b1", 2.0f }, { ".b2", 9.0f }, { ".b3", 3.0f }, { ".b4", 8.0f }, { ".b5", 4.0f },
                             { ".b6", 2.0f }, { ".b7", 1.0f }, { ".b8", 1.0f }, { ".q", 7.5f } } },
        { "Bright Tilt", { { ".tilt", 9.0f }, { ".q", 4.0f } } },
        { "Dark Tilt", { { ".tilt", 1.0f }, { ".q", 4.0f } } },
        { "Vocoder Follow", { { ".response", 6.5f }, { ".q", 8.0f } } },
        { "Comb", { { ".b1", 10.0f }, { ".b2", 0.0f }, { ".b3", 10.0f }, { ".b4", 0.0f }, { ".b5", 10.0f },
                    { ".b6", 0.0f }, { ".b7", 10.0f }, { ".b8", 0.0f }, { ".q", 9.0f } } },
    };
    return list;
}

const List& routerPresets()
{
    // ".dir" is written only by "Counter Spin", and only for channels 2 and 4. Every other preset
    // leaves each channel's direction as it is.
    static const List list {
        { "Static Corners", { { "1.angle", 1.2f }, { "1.radius", 9.0f }, { "1.rate", 0.0f },
                              { "2.angle", 3.7f }, { "2.radius", 9.0f }, { "2.rate", 0.0f },
                              { "3.angle", 6.2f }, { "3.radius", 9.0f }, { "3.rate", 0.0f },
                              { "4.angle", 8.7f }, { "4.radius", 9.0f }, { "4.rate", 0.0f } } },
        { "Slow Orbit", { { "1.rate", 0.08f }, { "2.rate", 0.11f }, { "3.rate", 0.06f }, { "4.rate", 0.09f },
                          { "1.radius", 8.0f }, { "2.radius", 8.0f }, { "3.radius", 8.0f }, { "4.radius", 8.0f } } },
        { "Counter Spin", { { "1.rate", 0.3f }, { "2.rate", 0.3f }, { "2.dir", 1.0f },
                            { "3.rate", 0.5f }, { "4.rate", 0.5f }, { "4.dir", 1.0f } } },
        { "Centred Mono", { { "1.radius", 0.0f }, { "2.radius", 0.0f }, { "3.radius", 0.0f }, { "4.radius", 0.0f } } },
        { "Fast Rotor", { { "1.rate", 2.5f }, { "1.radius", 10.0f } } },
    };
    return list;
}

const List& mixerPresets()
{
    // Pan values are negative for left placements and are mapped through each pan parameter's own
    // range on apply. "Preamp Boost" changes only the gain and channel 1's level.
    static const List list {
        { "Unity", { { "1.level", 6.0f }, { "2.level", 6.0f }, { "3.level", 6.0f }, { "4.level", 6.0f },
                     { "5.level", 6.0f }, { "6.level", 6.0f }, { ".master", 7.0f }, { ".gain", 0.0f } } },
        { "Spread Wide", { { "1.pan", -1.0f }, { "2.pan", 1.0f }, { "3.pan", -0.5f }, { "4.pan", 0.5f },
                           { "5.pan", -0.2f }, { "6.pan", 0.2f } } },
        { "Mono Sum", { { "1.pan", 0.0f }, { "2.pan", 0.0f }, { "3.pan", 0.0f }, { "4.pan", 0.0f },
                        { "5.pan", 0.0f }, { "6.pan", 0.0f } } },
        { "Preamp Boost", { { ".gain", 7.0f }, { "1.level", 4.0f } } },
    };
    return list;
}

const List& keysPresets()
{
    // Each keys preset sets glide, transpose or both. A preset that names one of them leaves the
    // other unchanged.
    static const List list {
        { "Direct", { { ".glide", 0.0f }, { ".transpose", 0.0f } } },
        { "Legato Glide", { { ".glide", 0.12f } } },
        { "Octave Up", { { ".transpose", 12.0f } } },
        { "Octave Down", { { ".transpose", -12.0f } } },
        { "Fifth Up", { { ".transpose", 7.0f } } },
    };
    return list;
}

const List& shifterPresets()
{
    // Every shifter preset sets both ".shift" and ".mix". Their values range widely in the knob's
    // own units, and each is mapped through the parameter's range.
    static const List list {
        { "Subtle Detune", { { ".shift", 2.0f }, { ".mix", 6.0f } } },
        { "Barberpole", { { ".shift", 0.4f }, { ".mix", 10.0f } } },
        { "Bell Metal", { { ".shift", 170.0f }, { ".mix", 10.0f } } },
        { "Inharmonic", { { ".shift", 730.0f }, { ".mix", 10.0f } } },
        { "Extreme", { { ".shift", 3200.0f }, { ".mix", 10.0f } } },
        { "Thin Chorus", { { ".shift", 5.5f }, { ".mix", 4.0f } } },
    };
    return list;
}

const List& noPresets()
{
    // A single shared empty list, returned for unknown types so that callers can iterate the
    // result without a null check.
    static const List list;
    return list;
}
} // namespace

// Matching compares the whole string for equality, so "rev" finds the reverb list but a module key
// such as "rev1" matches no entry and gets the empty list.
const std::vector<ModulePreset>& modulePresetsFor (const juce::String& type)
{
    using Builder = const List& (*)();

    // The table stores builder function pointers rather than lists. A list is therefore only built
    // when its type is first asked for.
    static const std::pair<const char*, Builder> table[] = {
        { "osc", oscillatorPresets }, { "tws", twistPresets },   { "env", envelopePresets },
        { "lpg", gatePresets },       { "flt", filterPresets },  { "dly", delayPresets },
        { "rev", reverbPresets },     { "sou", noisePresets },   { "pen", clockPresets },
        { "mm", utilityPresets },     { "rot", orbitPresets },   { "seq", sequencerPresets },
        { "spc", spectraPresets },    { "rtr", routerPresets },  { "mix", mixerPresets },
        { "kbd", keysPresets },       { "shf", shifterPresets },
    };

    // A linear scan in table order. The names are distinct, so at most one entry can match.
    for (const auto& [name, build] : table)
        if (type == name)
            return build();

    // Unknown or empty type strings end up here.
    return noPresets();
}

// The parameter ID is key + suffix with no separator added. For example, key "lpgA" with "1.level"
// looks up "lpgA1.level".
void applyModulePreset (juce::AudioProcessorValueTreeState& parameters, const juce::String& key,
                        const ModulePreset& preset)
{
    // IDs the tree does not hold return no parameter and are skipped. The range conversion clamps,
    // so a value beyond a knob's travel lands on its end before being written with host
    // notification.
    for (const auto& [suffix, value] : preset.values)
        if (auto* parameter = parameters.getParameter (key + suffix))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

} // namespace zorv
