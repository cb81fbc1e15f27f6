// The factory table. Most entries are partly generated: sequencer stages come
// from a seeded generator and a finishing pass gives every entry a reverb and
// delay character derived from its table position. All arithmetic that feeds
// a value is unsigned 32-bit or single precision, so the table is the same on
// every machine and every run.

#include "generation/Presets.h"

#include "modules/Bridge.h"
#include "modules/ContactPlate.h"
#include "modules/FlightPath.h"
#include "modules/IrisGate.h"
#include "modules/Orbit.h"
#include "modules/Prism.h"
#include "modules/Pulsar.h"
#include "modules/Spectra.h"
#include "modules/ThrusterArray.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VoidChamber.h"
#include "modules/WaveformReactor.h"

#include <algorithm>

namespace presets
{

namespace
{
using namespace taviro;

using Settings = std::vector<std::pair<juce::String, float>>;

// Same spellings as the category folders in PatchLibrary::standardFolders. finish compares an
// entry's category with kAtmospheric and kEffects to pick its reverb and delay treatment.
const char* const kMelodic = "Melodic";
const char* const kSequences = "Sequences";
const char* const kSonglines = "Songlines";
const char* const kRhythmic = "Rhythmic";
const char* const kAtmospheric = "Atmospheric";
const char* const kEffects = "FX";
const char* const kSpectral = "Spectral";

// Builds one table entry. The category base settings come first and the row's own follow, so any
// identifier both lists set appears twice, the row's value later.
Def mk (const char* category, const char* name, PatchLayout layout, const Settings& base, const Settings& own)
{
    Def def;
    def.name = name;
    def.category = category;
    def.layout = layout;
    // Only a capacity hint for what addSequencerHead, addStages, the per-category loops and finish
    // append later; the vector still grows past it when a longer entry needs more.
    def.settings.reserve (base.size() + own.size() + 40);
    def.settings.insert (def.settings.end(), base.begin(), base.end());
    // The row's own settings follow the base ones in the list.
    def.settings.insert (def.settings.end(), own.begin(), own.end());
    return def;
}

/** Notes per octave of the sequencer scale with this index. */
std::uint32_t notesPerOctave (int scale)
{
    // Only the low four bits count, so scale 16 reads as 0 and the result is always 12, 7, 6 or 5.
    // Scale 10 gives 5 notes and scale 12 gives 6, for example.
    switch (scale & 15)
    {
        case 0: return 12;
        case 10: case 11: case 14: return 5;
        case 12: case 13: return 6;
        default: return 7;
    }
}

/** Appends `count` stage values, each the middle of one quantiser cell in
    the lower two thirds of the 0–10 stage range. */
void addStages (Def& def, std::uint32_t seed, int scale, const juce::String& prefix, int count)
{
    // Fixes the stage grid for this scale: 2n cells per stage value, each 10 / (3n) wide, so the
    // highest cell ends at two thirds of 10.
    const auto n = notesPerOctave (scale);
    // Mixes the row's seed before the first step so neighbouring seeds (11, 21, 33 …) start far
    // apart. All of it is unsigned arithmetic that wraps by definition, so every platform gets the
    // same stages.
    std::uint32_t s = seed * 2654435761u + 12345u;

    for (int d = 1; d <= count; ++d)
    {
        // One linear congruential step per stage; the stage count never changes how earlier stages
        // come out.
        s = s * 1664525u + 1013904223u;
        // Takes the upper bits, which vary more than the low ones of this generator, and folds
        // them onto the 2n cells. With n = 7 that gives k in 0–13.
        const auto k = (s >> 16) % (2u * n);
        // Centre of cell k. With n = 7 a cell is 10/21 ≈ 0.476 wide, so k = 0 gives ≈ 0.238 and k
        // = 13 gives ≈ 6.43, always below 6.67.
        const float value = ((float) k + 0.5f) * 10.0f / (float) (3u * n);
        // Stage identifiers count from 1, e.g. "seqA.s1" to "seqA.s16".
        def.settings.emplace_back (prefix + juce::String (d), value);
    }
}

//==============================================================================
const Settings kSequenceBase { { "seqA.run", 1 }, { "seqA.quant", 1 }, { "envA1.mode", 0 }, { "envA1.attack", 0.001f },
                               { "envA1.decay", 0.18f }, { "out.lev2", 4.5f } };

// The rhythm layout clocks the sequencer from penA (see kRhythmCables), so penA runs and the
// sequencer's own run switch is off. The second envelope and osc2 carry the ratchet voice an
// octave up.
const Settings kRhythmBase { { "penA.run", 1 }, { "seqA.run", 0 }, { "seqA.quant", 1 }, { "envA1.mode", 0 },
                             { "envA1.attack", 0.001f }, { "envA1.decay", 0.15f }, { "envA2.mode", 0 },
                             { "envA2.attack", 0.0008f }, { "envA2.decay", 0.08f }, { "osc2.transpose", 12 },
                             { "osc2.timbre", 6 }, { "out.lev2", 5.5f } };

// Shared by every Atmospheric entry: long envelopes on both voices, both reverb return levels up,
// and slow fluctuation rates.
const Settings kDroneBase { { "envA1.mode", 2 }, { "envA2.mode", 2 }, { "envA1.attack", 2.5f }, { "envA1.decay", 3.5f },
                            { "envA2.attack", 4 }, { "envA2.decay", 5 }, { "out.lev3", 6 }, { "out.lev4", 6 },
                            { "osc1.timbre", 3 }, { "osc2.timbre", 2.5f }, { "souA.rate1", 0.3f }, { "souA.rate2", 0.2f } };

// Shared by every FX entry; each row then adds its own sequencer, delay and filter settings on
// top.
const Settings kEffectsBase { { "envA2.mode", 2 }, { "envA2.attack", 0.8f }, { "envA2.decay", 1.2f }, { "dlyA.fb", 0.75f },
                              { "out.lev1", 7 }, { "out.lev2", 6 }, { "out.lev3", 5 }, { "out.lev4", 5 } };

// Shared by every Spectral entry; the two lpg channels are panned apart, matching the spectral
// cables that route odd and even outputs to separate channels.
const Settings kSpectralBase { { "envA1.mode", 1 }, { "envA1.attack", 0.02f }, { "envA1.decay", 0.6f }, { "lpgA1.mode", 0 },
                               { "lpgA2.mode", 0 }, { "out.lev1", 6 }, { "out.lev2", 6 }, { "out.pan1", -0.6f },
                               { "out.pan2", 0.6f }, { "revA.decay", 3 }, { "spcA.level", 7 } };

// A row whose whole character is a name plus settings, used by the Melodic and FX tables.
struct OwnRow
{
    const char* name;
    Settings own;
};

// Melodic entries have no base list. "Prime Emitter" has no own settings either, so it holds only
// what finish adds.
const OwnRow kMelodicRows[] = {
    { "Prime Emitter", {} },
    { "Ion Injector", { { "envA1.mode", 0 }, { "envA1.attack", 0.0006f }, { "envA1.decay", 0.11f }, { "osc1.timbre", 8.2f },
                        { "osc1.order", 1 }, { "osc1.moddest", 2 }, { "osc1.modfreq", 7.5f }, { "osc1.modindex", 8.5f },
                        { "envA1.decay", 0.55f }, { "revA.decay", 2.6f }, { "revA.damp", 1.5f }, { "dlyA.fb", 0.45f } } },
    { "Impact Sensor", { { "envA1.mode", 0 }, { "envA1.attack", 0.0008f }, { "envA1.decay", 0.055f }, { "osc1.timbre", 2.4f },
                         { "osc1.transpose", -12 }, { "osc1.sym", 3 }, { "osc1.moddest", 1 }, { "osc1.modfreq", 0.8f },
                         { "osc1.modindex", 3 }, { "revA.decay", 0.3f }, { "out.lev3", 1 }, { "out.lev4", 1 } } },
    { "Quartz Chime", { { "osc1.moddest", 3 }, { "osc1.modindex", 6 }, { "osc1.modfreq", 780 }, { "osc1.timbre", 3 },
                        { "envA1.mode", 0 }, { "envA1.decay", 0.8f }, { "revA.decay", 3.5f } } },
    { "Mass Driver", { { "osc1.transpose", -12 }, { "osc1.timbre", 6 }, { "osc1.sym", 6.5f }, { "envA1.decay", 0.3f },
                       { "revA.decay", 1 }, { "out.lev3", 3 }, { "out.lev4", 3 } } },
    { "Air Scrubber", { { "osc1.timbre", 1.2f }, { "envA1.attack", 0.06f }, { "envA1.decay", 0.5f }, { "revA.decay", 2.8f },
                        { "out.lev3", 6 }, { "out.lev4", 6 } } },
    { "Alloy Horn", { { "osc1.timbre", 6.2f }, { "envA1.attack", 0.03f }, { "lpgA1.level", 2 } } },
    { "Telemetry Bell", { { "osc1.moddest", 1 }, { "osc1.modindex", 4.5f }, { "osc1.modfreq", 420 }, { "osc1.timbre", 2.5f },
                          { "envA1.mode", 0 }, { "envA1.decay", 1.2f }, { "revA.decay", 4 } } },
    { "Plasma Lance", { { "osc1.timbre", 8.5f }, { "osc1.order", 1 }, { "osc1.sym", 3 }, { "envA1.attack", 0.004f },
                        { "envA1.decay", 0.25f } } },
    { "Thermal Coil", { { "osc1.timbre", 0.5f }, { "envA1.decay", 0.6f }, { "revA.decay", 2 }, { "out.master", 8 } } },
    { "Regolith Organ", { { "osc1.timbre", 2 }, { "osc1.moddest", 3 }, { "osc1.modindex", 2.5f }, { "osc1.modfreq", 6 },
                          { "envA1.attack", 0.02f } } },
    { "Inertial Damper", { { "osc1.timbre", 1.8f }, { "osc1.sym", 6.8f }, { "envA1.mode", 1 }, { "envA1.attack", 0.09f },
                           { "envA1.decay", 0.9f }, { "lpgA1.mode", 2 }, { "revA.decay", 3.4f }, { "revA.damp", 2 } } },
    { "Harmonic Manifold", { { "osc1.timbre", 6.4f }, { "osc1.order", 1 }, { "osc1.sym", 8 }, { "osc1.moddest", 2 },
                             { "osc1.modfreq", 0.35f }, { "osc1.modindex", 5 }, { "envA1.mode", 1 }, { "envA1.attack", 0.28f },
                             { "envA1.decay", 1.6f }, { "revA.decay", 4.5f }, { "revA.size", 8 } } },
    { "Subspace Rumble", { { "osc1.transpose", -12 }, { "osc1.timbre", 7.5f }, { "osc1.sym", 7 }, { "osc1.moddest", 2 },
                           { "osc1.modindex", 3 }, { "osc1.modfreq", 3.2f } } },
    { "Observation Deck", { { "osc1.timbre", 1.8f }, { "envA1.attack", 0.12f }, { "envA1.decay", 1.8f }, { "revA.decay", 6 },
                            { "out.lev3", 6.5f }, { "out.lev4", 6.5f } } },
    { "Servo Marimba", { { "osc1.timbre", 3.6f }, { "osc1.order", 1 }, { "osc1.sym", 2.2f }, { "osc1.moddest", 1 },
                         { "osc1.modfreq", 2 }, { "osc1.modindex", 1.6f }, { "envA1.mode", 0 }, { "envA1.attack", 0.0009f },
                         { "envA1.decay", 0.22f }, { "revA.decay", 0.35f }, { "out.lev2", 3.8f } } },
};

/** A row of the sequence categories: P is seqA, or rotA when `orbit`. */
struct SequenceRow
{
    // Table positions follow row order, and factory references use those positions, so inserting a
    // row shifts every later entry.
    const char* name;
    // Picks rotA with 12 stages and orbitLayout over seqA with 16 stages and sequenceLayout.
    bool orbit;
    Settings own;
    // Written as seqA/rotA root and scale; scale also sets the stage grid through notesPerOctave.
    int root, scale;
    float rate;
    // Clamped to 12 for rotA and 16 for seqA. The stage values are written for all 12 or 16 stages
    // whatever this count is.
    int steps;
    // Feeds addStages only; the same seed and scale always give the same stages.
    std::uint32_t seed;
};

// Positional fields: name, orbit, own settings, root, scale, rate, steps, seed. "Star Chart" runs
// seqA on root 0, scale 2 (7 notes per octave), rate 3.5, 8 steps, seed 11.
const SequenceRow kSequenceRows[] = {
    { "Star Chart", false, { { "osc1.timbre", 5.5f } }, 0, 2, 3.5f, 8, 11 },
    { "Trajectory Plotter", false, { { "envA1.decay", 0.14f } }, 9, 11, 6, 16, 21 },
    { "Autopilot", false, { { "osc1.timbre", 4 }, { "dlyA.fb", 0.55f } }, 2, 5, 8, 16, 33 },
    { "Gyro Wheel", true, { { "rotA.glide", 0.05f } }, 4, 15, 5, 12, 44 },
    { "Salvage Rig", false, { { "osc1.timbre", 6.5f }, { "osc1.order", 1 } }, 7, 12, 4.5f, 12, 55 },
    { "Hydroponics Bay", true, { { "revA.decay", 4 }, { "dlyA.timeA", 0.6f } }, 3, 14, 3, 8, 66 },
    { "Antigrav Lift", false, { { "osc1.moddest", 3 }, { "osc1.modindex", 3 }, { "osc1.modfreq", 5 } }, 0, 13, 5.5f, 16, 77 },
    { "Fusion Engine", false, { { "osc1.timbre", 3 } }, 0, 10, 7, 8, 88 },
    { "Decaying Orbit", false, { { "seqA.glide", 0.12f }, { "envA1.decay", 0.5f } }, 5, 2, 2.2f, 16, 99 },
    { "Coolant Leak", false, { { "osc1.timbre", 8 }, { "osc1.order", 1 }, { "osc1.sym", 3.5f }, { "dlyA.fb", 0.6f } }, 4, 11, 9, 16, 111 },
    { "Nav Circuit", false, { { "envA1.mode", 0 }, { "envA1.attack", 0.004f }, { "envA1.decay", 0.85f }, { "osc1.timbre", 2.6f },
                              { "osc1.sym", 7.5f }, { "revA.decay", 3.2f } }, 9, 5, 2.6f, 12, 123 },
    { "Slow Scanner", true, { { "rotA.glide", 0.03f }, { "revA.decay", 3.5f } }, 0, 1, 1.6f, 8, 135 },
    { "Sensor Grid", false, { { "osc1.timbre", 4.5f }, { "envA1.decay", 0.1f }, { "dlyA.timeA", 0.25f }, { "dlyA.fb", 0.5f } }, 2, 10, 5, 16, 147 },
    { "Spillway Cascade", false, { { "dlyA.xfeed", 0.7f } }, 7, 4, 7.5f, 16, 159 },
    { "Drift Compensator", false, { { "seqA.glide", 0.08f } }, 0, 2, 4, 16, 171 },
    { "Pulse Manifold", true, { { "osc1.timbre", 7 }, { "envA1.decay", 0.07f }, { "dlyA.fb", 0.65f }, { "dlyA.xfeed", 0.5f } }, 0, 0, 12, 8, 183 },
};

// Like SequenceRow but without own settings. glide, timbre and decay become the sequencer's glide,
// osc1.timbre and envA1.decay, appended after the head settings.
struct SonglineRow
{
    const char* name;
    bool orbit;
    int root, scale;
    float rate;
    int steps;
    float glide, timbre, decay;
    std::uint32_t seed;
};

// Seeds are odd numbers from 201 to 231, kept apart from the other tables' seeds.
const SonglineRow kSonglineRows[] = {
    { "Frost Vent", false, 0, 10, 2.8f, 8, 0.04f, 1.8f, 0.5f, 201 },
    { "Flow Regulator", false, 7, 1, 3.4f, 16, 0.06f, 2.4f, 0.6f, 203 },
    { "Marker Lights", true, 4, 14, 2.2f, 8, 0.05f, 2, 0.8f, 205 },
    { "Derelict Beacon", false, 9, 10, 4.2f, 12, 0, 3.5f, 0.25f, 207 },
    { "Canyon Sounder", true, 2, 5, 1.4f, 12, 0.1f, 1.5f, 1.2f, 209 },
    { "Watch Bell", false, 4, 3, 2, 8, 0.02f, 3, 1, 211 },
    { "Oxygen Reed", false, 11, 6, 3, 16, 0.07f, 1.2f, 0.45f, 213 },
    { "Copper Winding", true, 0, 1, 1.8f, 10, 0.03f, 2.6f, 0.7f, 215 },
    { "Observation Dome", false, 5, 7, 3.8f, 16, 0.04f, 2, 0.4f, 217 },
    { "Shuttle Run", false, 9, 4, 2.6f, 12, 0.08f, 2.8f, 0.55f, 219 },
    { "Viewport Garden", true, 3, 11, 3.2f, 12, 0, 4, 0.3f, 221 },
    { "Woven Filament", false, 7, 8, 4.6f, 16, 0.05f, 2.2f, 0.35f, 223 },
    { "Landing Steps", true, 10, 2, 2.4f, 9, 0.06f, 1.9f, 0.6f, 225 },
    { "Atmosphere Probe", false, 2, 13, 3.6f, 16, 0.09f, 1.4f, 0.5f, 227 },
    { "Quiet Apogee", true, 5, 15, 1.6f, 11, 0.12f, 2.1f, 0.9f, 229 },
    { "Homing Signal", false, 0, 1, 2.1f, 8, 0.03f, 2.5f, 0.8f, 231 },
};

// rate through limit become the penA settings of the same names. root and scale go to seqA, and
// seed feeds the 16 seqA stages.
struct RhythmRow
{
    const char* name;
    float rate, swing, density, rule, set, divA, divB, limit;
    int root, scale;
    std::uint32_t seed;
    Settings own;
};

// Positional: name, rate, swing, density, rule, set, divA, divB, limit, root, scale, seed, own.
const RhythmRow kRhythmRows[] = {
    { "Prime Actuator", 4.5f, 0, 10, 0, 3, 2, 4, 4, 0, 2, 301, {} },
    { "Spiral Governor", 3.6f, 2, 10, 2, 5, 2.5f, 5, 5, 9, 11, 303, {} },
    { "Ratchet Assembly", 2.8f, 0, 9, 3, 0, 2, 3.5f, 6, 4, 14, 305, { { "revA.decay", 4 } } },
    { "Odd Gearbox", 5.2f, 0, 10, 0, 1, 3, 5.5f, 3, 7, 12, 307, {} },
    { "Failing Gyro", 3.2f, 1.5f, 8.5f, 4, 0, 2.2f, 4.2f, 5, 2, 5, 309, { { "seqA.glide", 0.05f } } },
    { "Triplet Turbine", 6, 0, 10, 0, 4, 2.8f, 4.6f, 4, 0, 10, 311, {} },
    { "Particle Density", 7.5f, 0, 4.5f, 3, 0, 1.5f, 3, 6, 5, 2, 313, { { "dlyA.fb", 0.55f } } },
    { "Pendulum Rig", 3, 6.5f, 10, 0, 0, 2, 4, 4, 7, 8, 315, {} },
    { "Clockwork Servos", 8, 0, 10, 1, 6, 2.4f, 4.8f, 5, 2, 10, 317,
      { { "envA1.decay", 0.045f }, { "osc1.timbre", 8.5f }, { "osc1.order", 1 }, { "revA.decay", 0.4f }, { "dlyA.fb", 0 } } },
    { "Power Coupling", 5.5f, 0, 10, 0, 6, 2, 5, 4, 0, 2, 319, {} },
    { "Cracked Flywheel", 4.2f, 3.5f, 7, 3, 1, 3.2f, 5.8f, 6, 6, 15, 321, {} },
    { "Swing Arm", 3.4f, 8, 10, 2, 0, 2, 3.6f, 3, 9, 1, 323, {} },
    { "Polyrhythm Lattice", 2.6f, 0, 10, 0, 3, 3.5f, 6.5f, 5, 5, 5, 325, { { "revA.decay", 5 } } },
    { "Burst Thruster", 6.5f, 0, 9, 3, 6, 2.6f, 4.4f, 8, 4, 11, 327, {} },
    { "Metric Slip", 2.2f, 4.5f, 8, 4, 5, 2.8f, 5.2f, 5, 0, 13, 329, { { "seqA.glide", 0.08f } } },
    { "Twin Chronometers", 4.8f, 1, 10, 2, 2, 2.2f, 6, 4, 7, 2, 331, { { "dlyA.xfeed", 0.6f } } },
};

// coarse1 and coarse2 are appended as osc1.coarse and osc2.coarse after the row's own settings, as
// written here.
struct DroneRow
{
    const char* name;
    float coarse1, coarse2;
    Settings own;
};

// Each row's own settings override or add to kDroneBase, mostly longer reverbs and slower
// envelopes.
const DroneRow kDroneRows[] = {
    { "Nebula Bank", 65.41f, 98, { { "revA.decay", 10 } } },
    { "Deep Field Array", 49, 73.42f, { { "revA.decay", 14 }, { "revA.damp", 2800 }, { "osc1.moddest", 3 }, { "osc1.modindex", 2 },
                                        { "osc1.modfreq", 0.15f } } },
    { "Aurora Shield", 130.81f, 196, { { "osc2.timbre", 3.1f }, { "revA.size", 1.4f }, { "fltA1.freq", 2400 }, { "fltA1.morph", 3 } } },
    { "Tidal Generator", 55, 82.41f, { { "envA1.attack", 6 }, { "envA1.decay", 7 }, { "envA2.attack", 8 }, { "envA2.decay", 9 },
                                       { "revA.decay", 12 } } },
    { "Cargo Hold", 41.2f, 61.74f, { { "osc1.timbre", 4 }, { "revA.decay", 16 }, { "revA.damp", 2000 }, { "souA.rate1", 0.1f } } },
    { "Slow Ignition", 87.31f, 130.81f, { { "envA1.attack", 2 }, { "envA2.attack", 3.5f }, { "osc1.timbre", 1.5f }, { "osc2.timbre", 1 },
                                          { "revA.size", 1.3f } } },
    { "Ion Haze", 220, 329.63f, { { "osc1.timbre", 1 }, { "osc2.timbre", 1.4f }, { "revA.decay", 7 }, { "revA.damp", 9000 },
                                  { "out.lev3", 5 }, { "out.lev4", 5 } } },
    { "Iron Shroud", 58.27f, 87.31f, { { "osc1.order", 1 }, { "osc1.timbre", 5 }, { "osc2.timbre", 4 }, { "revA.decay", 11 },
                                       { "revA.damp", 2500 } } },
    { "Cryo Bay", 146.83f, 220, { { "envA1.attack", 4 }, { "envA2.attack", 6 }, { "revA.decay", 15 }, { "revA.size", 1.5f },
                                  { "revA.damp", 4000 } } },
    { "Comms Chorus", 110, 164.81f, { { "osc1.moddest", 3 }, { "osc1.modindex", 2 }, { "osc1.modfreq", 0.4f }, { "osc2.moddest", 3 },
                                      { "osc2.modindex", 2 }, { "osc2.modfreq", 0.55f } } },
    { "Dust Cloud", 32.7f, 49, { { "revA.decay", 10 }, { "revA.damp", 1800 }, { "out.master", 7.5f } } },
    { "Shield Shimmer", 261.63f, 392, { { "osc2.timbre", 2.6f }, { "revA.decay", 12 }, { "revA.size", 1.45f }, { "revA.damp", 12000 } } },
    { "Dark Matter Vent", 36.71f, 55, { { "osc1.order", 1 }, { "osc1.timbre", 6 }, { "osc2.timbre", 5 }, { "revA.decay", 18 },
                                        { "revA.damp", 1500 }, { "fltA1.freq", 300 }, { "fltA1.q", 5 } } },
    { "Cabin Static", 73.42f, 110, { { "souA.rate1", 2.5f }, { "souA.rate2", 3.5f }, { "revA.decay", 6 } } },
    { "Choral Duct", 164.81f, 246.94f, { { "envA1.attack", 1.5f }, { "envA2.attack", 2.5f }, { "revA.decay", 9 }, { "revA.size", 1.2f },
                                         { "revA.damp", 6500 } } },
    { "Endless Corridor", 98, 146.83f, { { "revA.decay", 20 }, { "revA.size", 1.5f }, { "envA1.attack", 5 }, { "envA1.decay", 8 } } },
};

// Rows here usually switch on the sequencer themselves, since kEffectsBase leaves it alone.
const OwnRow kEffectsRows[] = {
    { "Ghost Transmission", { { "seqA.run", 1 }, { "seqA.rate", 2 }, { "dlyA.fb", 0.8f }, { "dlyA.timeA", 0.7f }, { "dlyA.timeB", 0.9f },
                              { "envA1.decay", 0.3f }, { "souA.rate1", 4 } } },
    { "Klaxon", { { "osc1.moddest", 1 }, { "osc1.modindex", 5 }, { "osc1.modfreq", 4 }, { "envA2.attack", 0.5f }, { "dlyA.fb", 0.85f },
                  { "dlyA.timeA", 0.45f }, { "seqA.run", 1 }, { "seqA.rate", 1.2f } } },
    { "Static Field", { { "envA1.mode", 0 }, { "envA1.decay", 0.05f }, { "seqA.run", 1 }, { "seqA.rate", 10 }, { "lpgA1.mode", 0 },
                        { "dlyA.fb", 0.3f }, { "fltA1.morph", 8.5f }, { "fltA1.freq", 3200 } } },
    { "Plate Ping", { { "osc1.timbre", 9 }, { "osc1.order", 1 }, { "envA1.mode", 0 }, { "envA1.decay", 0.12f }, { "seqA.run", 1 },
                      { "seqA.rate", 3 }, { "dlyA.timeA", 0.21f }, { "dlyA.fb", 0.7f }, { "revA.decay", 3 } } },
    { "Airlock Cycle", { { "lpgA1.mode", 2 }, { "envA2.attack", 2 }, { "envA2.decay", 3 }, { "dlyA.fb", 0.5f }, { "revA.decay", 8 },
                         { "souA.rate1", 0.3f }, { "fltA1.morph", 5 }, { "fltA1.freq", 1200 }, { "fltA1.q", 6 } } },
    { "Fuel Sputter", { { "seqA.run", 1 }, { "seqA.rate", 14 }, { "envA1.mode", 0 }, { "envA1.decay", 0.03f }, { "dlyA.timeA", 0.09f },
                        { "dlyA.fb", 0.6f }, { "dlyA.xfeed", 0.8f } } },
    { "Proximity Alert", { { "osc1.moddest", 1 }, { "osc1.modindex", 7 }, { "osc1.modfreq", 62 }, { "envA1.mode", 0 },
                           { "envA1.decay", 0.2f }, { "seqA.run", 1 }, { "seqA.rate", 6 } } },
    { "Breach Sheet", { { "out.lev1", 8 }, { "lpgA1.mode", 2 }, { "envA2.attack", 0.1f }, { "envA2.decay", 4 }, { "revA.decay", 16 },
                        { "revA.damp", 2200 }, { "dlyA.fb", 0.45f } } },
    { "Radiation Counter", { { "seqA.run", 1 }, { "seqA.rate", 18 }, { "envA1.mode", 0 }, { "envA1.decay", 0.02f }, { "lpgA1.mode", 0 },
                             { "dlyA.timeA", 0.12f }, { "dlyA.timeB", 0.19f }, { "dlyA.fb", 0.5f } } },
    { "Debris Impact", { { "souA.rate1", 6 }, { "dlyA.timeA", 1.4f }, { "dlyA.timeB", 1.9f }, { "dlyA.fb", 0.75f }, { "revA.decay", 10 },
                         { "envA2.attack", 1.2f }, { "envA2.decay", 2 } } },
    { "Feedback Cascade", { { "dlyA.fb", 1.02f }, { "dlyA.timeA", 0.32f }, { "dlyA.timeB", 0.43f }, { "dlyA.damp", 3200 },
                            { "envA2.attack", 3 }, { "envA2.decay", 4 }, { "revA.decay", 6 } } },
    { "Corroded Relay", { { "osc1.timbre", 8.8f }, { "osc1.order", 1 }, { "osc1.sym", 2.2f }, { "envA2.attack", 0.05f },
                          { "envA2.decay", 0.4f }, { "seqA.run", 1 }, { "seqA.rate", 5 }, { "dlyA.fb", 0.55f } } },
    { "Swarm Contact", { { "osc1.modfreq", 900 }, { "osc1.moddest", 2 }, { "osc1.modindex", 8 }, { "seqA.run", 1 }, { "seqA.rate", 11 },
                         { "envA1.mode", 0 }, { "envA1.decay", 0.06f } } },
    { "Engine Room", { { "seqA.run", 1 }, { "seqA.rate", 4 }, { "envA1.mode", 0 }, { "envA1.decay", 0.15f }, { "osc1.transpose", -12 },
                       { "osc1.timbre", 5 }, { "dlyA.timeA", 0.5f }, { "dlyA.timeB", 0.75f }, { "dlyA.fb", 0.6f }, { "revA.decay", 4 },
                       { "revA.damp", 3000 } } },
    { "Launch Sequence", { { "lpgA1.mode", 2 }, { "envA2.attack", 6 }, { "envA2.decay", 0.5f }, { "dlyA.fb", 0.7f }, { "revA.decay", 8 } } },
    { "Detonation", { { "envA1.mode", 0 }, { "envA1.decay", 2.5f }, { "revA.decay", 12 }, { "revA.damp", 2600 }, { "dlyA.fb", 0.4f } } },
};

// response, q and tilt are appended as spcA.response, spcA.q and spcA.tilt after the row's own
// band settings.
struct SpectralRow
{
    const char* name;
    float response, q, tilt;
    Settings own;
};

// Rows with response 0 shape the sound through explicit spcA band levels; the others set few or no
// bands.
const SpectralRow kSpectralRows[] = {
    { "First Contact", 0, 7, 5, { { "spcA.b4", 10 }, { "spcA.b5", 9 }, { "spcA.b9", 8 }, { "spcA.b1", 1 }, { "spcA.b14", 1 },
                                  { "spcA.b15", 0.5f }, { "spcA.b16", 0.5f } } },
    { "Xeno Query", 0, 8, 6, { { "spcA.b3", 9 }, { "spcA.b12", 10 }, { "spcA.b13", 8 }, { "spcA.b6", 1.5f }, { "spcA.b7", 1 },
                               { "spcA.b8", 1 } } },
    { "Hollow Greeting", 0, 8, 3, { { "spcA.b2", 10 }, { "spcA.b3", 8 }, { "spcA.b10", 1 }, { "spcA.b12", 0.5f }, { "spcA.b14", 0.5f },
                                    { "spcA.b16", 0.5f } } },
    { "Diffraction Comb", 0, 9.5f, 5, { { "spcA.b1", 10 }, { "spcA.b3", 0 }, { "spcA.b5", 10 }, { "spcA.b7", 0 }, { "spcA.b9", 10 },
                                        { "spcA.b11", 0 }, { "spcA.b13", 10 }, { "spcA.b15", 0 } } },
    { "Signal Decoder", 9.5f, 6, 5, { { "osc1.timbre", 6 } } },
    { "Spectrograph", 7, 5, 5, { { "souA.rate1", 3 }, { "osc1.timbre", 4 } } },
    { "Crystal Bank", 0, 9, 8, { { "spcA.b11", 10 }, { "spcA.b13", 9 }, { "spcA.b15", 8 }, { "spcA.b1", 0.5f }, { "spcA.b2", 0.5f },
                                 { "spcA.b3", 1 }, { "envA1.mode", 0 }, { "envA1.decay", 1.2f }, { "revA.decay", 5 } } },
    { "Ballast Shelf", 0, 4, 1, { { "spcA.b1", 10 }, { "spcA.b2", 10 }, { "spcA.b3", 8 }, { "osc1.transpose", -12 } } },
    { "Chrome Sheen", 0, 6, 9.5f, { { "spcA.b13", 10 }, { "spcA.b14", 10 }, { "spcA.b16", 9 }, { "revA.decay", 6 } } },
    { "Transponder", 5.5f, 7.5f, 5, { { "envA1.mode", 2 }, { "envA1.attack", 2 }, { "envA1.decay", 3 }, { "souA.rate1", 0.4f },
                                      { "revA.decay", 8 } } },
    { "Scanner Sweep", 0, 10, 5, { { "spcA.b7", 10 }, { "spcA.b8", 10 }, { "spcA.b1", 0 }, { "spcA.b2", 0 }, { "spcA.b15", 0 },
                                   { "spcA.b16", 0 } } },
    { "Beam Splitter", 0, 7, 5, { { "out.pan1", -1 }, { "out.pan2", 1 }, { "revA.decay", 4 } } },
    { "Empty Hull", 0, 8.5f, 4, { { "spcA.b5", 10 }, { "spcA.b6", 0 }, { "spcA.b7", 10 }, { "spcA.b8", 0 }, { "spcA.b9", 9 },
                                  { "osc1.timbre", 5 } } },
    { "Whisper Array", 8.5f, 8, 7, { { "osc1.timbre", 1 }, { "envA1.attack", 0.4f }, { "envA1.decay", 1.5f }, { "revA.decay", 6 } } },
    { "Metal Resonator", 0, 9, 6, { { "osc1.timbre", 8.5f }, { "osc1.order", 1 }, { "spcA.b6", 10 }, { "spcA.b10", 10 },
                                    { "spcA.b14", 9 }, { "envA1.mode", 0 }, { "envA1.decay", 0.4f } } },
    { "Star Spectrum", 6.5f, 4.5f, 5, { { "envA1.mode", 2 }, { "envA1.attack", 3 }, { "envA1.decay", 4 }, { "revA.decay", 12 },
                                        { "revA.size", 1.4f }, { "souA.rate1", 0.2f } } },
};

//==============================================================================
/** The sequencer head settings and stages shared by Sequences and Songlines. */
void addSequencerHead (Def& def, bool orbit, int root, int scale, float rate, int steps)
{
    // Module prefix of the sequencer this entry drives.
    const juce::String p = orbit ? "rotA" : "seqA";

    // An orbit entry adds a second seqA.run entry (0) after kSequenceBase's 1, then starts and
    // quantises rotA.
    if (orbit)
    {
        def.settings.emplace_back ("seqA.run", 0.0f);
        def.settings.emplace_back ("rotA.run", 1.0f);
        def.settings.emplace_back ("rotA.quant", 1.0f);
    }

    def.settings.emplace_back (p + ".root", (float) root);
    def.settings.emplace_back (p + ".scale", (float) scale);
    def.settings.emplace_back (p + ".rate", rate);
    // Upper clamp only: a 16-step orbit row would become 12, a 9-step one stays 9.
    def.settings.emplace_back (p + ".steps", (float) std::min (steps, orbit ? 12 : 16));
}

/** A hash stream over one table position. */
struct PositionHash
{
    // Each table position gets its own fixed starting state; position 0 starts at 2175735113.
    explicit PositionHash (std::uint32_t position) : h (position * 2654435769u + 2175735113u) {}

    /** Advances, then gives the new value's uniform number in 0…1. */
    float next()
    {
        // Same linear congruential step as addStages, wrapping in 32 bits.
        h = h * 1664525u + 1013904223u;
        // Bits 8–23 scaled by 65535, so both 0 and 1 are possible: all sixteen bits set gives
        // exactly 1.0.
        return (float) ((h >> 8) & 0xFFFFu) / 65535.0f;
    }

    // Current state; each next() call moves it once.
    std::uint32_t h;
};

/** Appends the setting unless the entry already holds that identifier. */
void addIfMissing (Def& def, const juce::String& id, float value)
{
    // Linear scan; entries hold a few dozen settings, so a set value from base, row or head always
    // stays and finish only fills gaps.
    for (const auto& setting : def.settings)
        if (setting.first == id)
            return;

    // Added at the end, after every row and generated setting.
    def.settings.emplace_back (id, value);
}

/** Gives the entry at `position` its reverb and, for clocked layouts, its
    delay character. The hash advances whether or not a setting lands. */
void finish (Def& def, std::uint32_t position)
{
    // Recreated from the position on every build, so the same entry always gets the same
    // character.
    PositionHash hash (position);
    // Atmospheric and FX entries always get a reverb; they skip the dry draw, so their hash
    // sequence starts one draw earlier than other categories'.
    const bool atmospheric = def.category == kAtmospheric;
    const bool alwaysWet = atmospheric || def.category == kEffects;

    // About 22% of other entries go dry: both reverb return levels at 0, again only where the
    // entry sets none.
    if (! alwaysWet && hash.next() < 0.22f)
    {
        addIfMissing (def, "out.lev3", 0.0f);
        addIfMissing (def, "out.lev4", 0.0f);
    }
    else
    {
        // One draw either way: decay 6–20 for Atmospheric, 0.8–5.3 for the rest. A draw of 0.5
        // gives 13 or 3.05.
        addIfMissing (def, "revA.decay", atmospheric ? 6.0f + hash.next() * 14.0f : 0.8f + hash.next() * 4.5f);
        // Each following setting takes one draw in a fixed order, so changing a range keeps the
        // others' draws but reordering lines moves them.
        addIfMissing (def, "revA.size", 0.6f + hash.next() * 0.9f);
        addIfMissing (def, "revA.damp", 1800.0f + hash.next() * 10000.0f);
        addIfMissing (def, "revA.diff", 0.35f + hash.next() * 0.35f);
        addIfMissing (def, "revA.pre", hash.next() * 0.08f);
    }

    // Only clocked layouts (sequence, orbit, rhythm) get a generated delay; melodic, drone, FX and
    // spectral entries stop here.
    if (def.layout != sequenceLayout && def.layout != orbitLayout && def.layout != rhythmLayout)
        return;

    // One draw in four asks for no delay send: out.lev2 at 0, added only when the entry doesn't
    // already set it.
    if (hash.next() < 0.25f)
    {
        addIfMissing (def, "out.lev2", 0.0f);
        return;
    }

    // Of the rest, half get a tempo-synced delay and half free delay times.
    if (hash.next() < 0.5f)
    {
        addIfMissing (def, "dlyA.sync", 1.0f);
        // draw × 7 truncated: 4–10, 11 only for a draw of exactly 1.0. A draw of 0.5 gives 4 + 3 =
        // 7; divB the same way gives 2–8.
        addIfMissing (def, "dlyA.divA", (float) (4 + (int) (hash.next() * 7.0f)));
        addIfMissing (def, "dlyA.divB", (float) (2 + (int) (hash.next() * 7.0f)));
        // Ping-pong for draws below 0.4, about 40% of synced delays.
        addIfMissing (def, "dlyA.pingpong", hash.next() < 0.4f ? 1.0f : 0.0f);
        addIfMissing (def, "dlyA.fb", 0.25f + hash.next() * 0.4f);
        addIfMissing (def, "dlyA.damp", 2500.0f + hash.next() * 9000.0f);
    }
    else
    {
        // Free times 0.09–0.64 for A and 0.12–0.82 for B, so the two taps rarely coincide; xfeed
        // lands in 0–0.7.
        addIfMissing (def, "dlyA.timeA", 0.09f + hash.next() * 0.55f);
        addIfMissing (def, "dlyA.timeB", 0.12f + hash.next() * 0.7f);
        addIfMissing (def, "dlyA.fb", 0.25f + hash.next() * 0.4f);
        addIfMissing (def, "dlyA.xfeed", hash.next() * 0.7f);
        addIfMissing (def, "dlyA.damp", 2500.0f + hash.next() * 9000.0f);
    }
}

// The order of the category loops fixes each entry's position: Melodic 0–15, Sequences 16–31,
// Songlines 32–47, Rhythmic 48–63, Atmospheric 64–79, FX 80–95, Spectral 96–111. Slots store
// factory patches as "f:" plus this position, and finish seeds from it.
std::vector<Def> buildTable()
{
    std::vector<Def> table;
    // Seven tables of sixteen rows each.
    table.reserve (112);

    for (const auto& row : kMelodicRows)
        table.push_back (mk (kMelodic, row.name, melodicLayout, {}, row.own));

    for (const auto& row : kSequenceRows)
    {
        // kSequenceBase first, then the row's own settings, then head and stages below.
        auto def = mk (kSequences, row.name, row.orbit ? orbitLayout : sequenceLayout, kSequenceBase, row.own);
        addSequencerHead (def, row.orbit, row.root, row.scale, row.rate, row.steps);
        // Stage count follows the sequencer, not row.steps.
        addStages (def, row.seed, row.scale, row.orbit ? "rotA.s" : "seqA.s", row.orbit ? 12 : 16);
        table.push_back (std::move (def));
    }

    for (const auto& row : kSonglineRows)
    {
        // Songlines share the sequence base and both raise the reverb returns to 6.
        auto def = mk (kSonglines, row.name, row.orbit ? orbitLayout : sequenceLayout, kSequenceBase,
                       { { "out.lev3", 6.0f }, { "out.lev4", 6.0f } });
        addSequencerHead (def, row.orbit, row.root, row.scale, row.rate, row.steps);
        // Prefix built again because the head's prefix stays inside addSequencerHead.
        def.settings.emplace_back (juce::String (row.orbit ? "rotA" : "seqA") + ".glide", row.glide);
        def.settings.emplace_back ("osc1.timbre", row.timbre);
        def.settings.emplace_back ("envA1.decay", row.decay);
        addStages (def, row.seed, row.scale, row.orbit ? "rotA.s" : "seqA.s", row.orbit ? 12 : 16);
        table.push_back (std::move (def));
    }

    for (const auto& row : kRhythmRows)
    {
        auto def = mk (kRhythmic, row.name, rhythmLayout, kRhythmBase, row.own);
        // seqA always gets 16 steps here; its clock comes from penA.
        const std::pair<const char*, float> clock[] = { { "penA.rate", row.rate }, { "penA.swing", row.swing },
                                                        { "penA.density", row.density }, { "penA.rule", row.rule },
                                                        { "penA.set", row.set }, { "penA.divA", row.divA },
                                                        { "penA.divB", row.divB }, { "penA.limit", row.limit },
                                                        { "seqA.steps", 16.0f }, { "seqA.root", (float) row.root },
                                                        { "seqA.scale", (float) row.scale } };

        for (const auto& [id, value] : clock)
            def.settings.emplace_back (id, value);

        // Rhythm stages always go to seqA, never rotA.
        addStages (def, row.seed, row.scale, "seqA.s", 16);
        table.push_back (std::move (def));
    }

    for (const auto& row : kDroneRows)
    {
        auto def = mk (kAtmospheric, row.name, droneLayout, kDroneBase, row.own);
        // Appended after own settings, as in DroneRow.
        def.settings.emplace_back ("osc1.coarse", row.coarse1);
        def.settings.emplace_back ("osc2.coarse", row.coarse2);
        table.push_back (std::move (def));
    }

    for (const auto& row : kEffectsRows)
        table.push_back (mk (kEffects, row.name, effectsLayout, kEffectsBase, row.own));

    for (const auto& row : kSpectralRows)
    {
        // After the row's band levels, so a row can set bands but these three come from the row
        // fields.
        auto def = mk (kSpectral, row.name, spectralLayout, kSpectralBase, row.own);
        def.settings.emplace_back ("spcA.response", row.response);
        def.settings.emplace_back ("spcA.q", row.q);
        def.settings.emplace_back ("spcA.tilt", row.tilt);
        table.push_back (std::move (def));
    }

    // Runs once every row is in place, so the position passed is the entry's final index.
    for (size_t i = 0; i < table.size(); ++i)
        finish (table[i], (std::uint32_t) i);

    // Returned by value and kept by factory's static.
    return table;
}

//==============================================================================
const std::vector<LayoutCable> kMelodicCables {
    { "midi", Translator::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "midi", Translator::pulseOut, "envA", ThrusterArray::trig1 },
    { "kbd", ContactPlate::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "kbd", ContactPlate::pulseOut, "envA", ThrusterArray::trig1 },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};

// Each cable joins a module key's output to a module key's input. Here both seq and midi feed
// osc1's pitch input; the layout has no keyboard module.
const std::vector<LayoutCable> kSequenceCables {
    { "seq", FlightPath::cvA, "osc1", WaveformReactor::pitchIn },
    { "seq", FlightPath::pulseA, "envA", ThrusterArray::trig1 },
    { "midi", Translator::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "lpgA", IrisGate::out1, "dlyA", TimeRift::inA },
    { "dlyA", TimeRift::outA, "out", Bridge::in1 + 1 },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};

// Two voices through one two-channel lpg: osc1 direct, osc2 through fltA first, with souA's two
// fluctuation outputs moving each oscillator's timbre.
const std::vector<LayoutCable> kDroneCables {
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "envA", ThrusterArray::env1 + 1, "lpgA", IrisGate::cv1 + 1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "osc2", WaveformReactor::finalOut, "fltA", Prism::in1 },
    { "fltA", Prism::out1, "lpgA", IrisGate::in1 + 1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "lpgA", IrisGate::out1 + 1, "out", Bridge::in1 + 1 },
    { "souA", UncertaintyDrive::fluct1, "osc1", WaveformReactor::timbreIn },
    { "souA", UncertaintyDrive::fluct2, "osc2", WaveformReactor::timbreIn },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "lpgA", IrisGate::out1 + 1, "revA", VoidChamber::inR },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};

// Noise through fltA and osc1 form the two lpg channels; envA's second envelope opens both. souA
// also moves delay time A.
const std::vector<LayoutCable> kEffectsCables {
    { "souA", UncertaintyDrive::white, "fltA", Prism::in1 },
    { "fltA", Prism::out1, "lpgA", IrisGate::in1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 + 1 },
    { "seq", FlightPath::pulseA, "envA", ThrusterArray::trig1 },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "envA", ThrusterArray::env1 + 1, "lpgA", IrisGate::cv1 },
    { "envA", ThrusterArray::env1 + 1, "lpgA", IrisGate::cv1 + 1 },
    { "lpgA", IrisGate::out1, "dlyA", TimeRift::inA },
    { "lpgA", IrisGate::out1 + 1, "dlyA", TimeRift::inB },
    { "dlyA", TimeRift::outA, "out", Bridge::in1 },
    { "dlyA", TimeRift::outB, "out", Bridge::in1 + 1 },
    { "dlyA", TimeRift::outA, "revA", VoidChamber::inL },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
    { "souA", UncertaintyDrive::fluct1, "dlyA", TimeRift::timeCvA },
};

// The sequence cables with rotA's cv and pulse in place of seq's.
const std::vector<LayoutCable> kOrbitCables {
    { "rotA", Orbit::cv, "osc1", WaveformReactor::pitchIn },
    { "rotA", Orbit::pulse, "envA", ThrusterArray::trig1 },
    { "midi", Translator::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "lpgA", IrisGate::out1, "dlyA", TimeRift::inA },
    { "dlyA", TimeRift::outA, "out", Bridge::in1 + 1 },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};

// spcA splits osc1 into odd and even outputs on separate lpg channels, which the spectral base
// pans apart. souA's noise feeds spcA's mod input.
const std::vector<LayoutCable> kSpectralCables {
    { "midi", Translator::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "midi", Translator::pulseOut, "envA", ThrusterArray::trig1 },
    { "kbd", ContactPlate::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "kbd", ContactPlate::pulseOut, "envA", ThrusterArray::trig1 },
    { "osc1", WaveformReactor::finalOut, "spcA", Spectra::audioIn },
    { "souA", UncertaintyDrive::white, "spcA", Spectra::modIn },
    { "spcA", Spectra::oddOut, "lpgA", IrisGate::in1 },
    { "spcA", Spectra::evenOut, "lpgA", IrisGate::in1 + 1 },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 + 1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "lpgA", IrisGate::out1 + 1, "out", Bridge::in1 + 1 },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "lpgA", IrisGate::out1 + 1, "revA", VoidChamber::inR },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};

// penA's tick clocks seq, and its ratchet fires the second envelope for osc2. Both the delay and
// lpg channel 2 feed the same out input.
const std::vector<LayoutCable> kRhythmCables {
    { "penA", Pulsar::tick, "seq", FlightPath::clkA },
    { "seq", FlightPath::cvA, "osc1", WaveformReactor::pitchIn },
    { "seq", FlightPath::pulseA, "envA", ThrusterArray::trig1 },
    { "midi", Translator::pitchOut, "osc1", WaveformReactor::pitchIn },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "lpgA", IrisGate::out1, "out", Bridge::in1 },
    { "penA", Pulsar::ratchet, "envA", ThrusterArray::trig1 + 1 },
    { "envA", ThrusterArray::env1 + 1, "lpgA", IrisGate::cv1 + 1 },
    { "osc2", WaveformReactor::finalOut, "lpgA", IrisGate::in1 + 1 },
    { "lpgA", IrisGate::out1 + 1, "out", Bridge::in1 + 1 },
    { "lpgA", IrisGate::out1, "dlyA", TimeRift::inA },
    { "dlyA", TimeRift::outA, "out", Bridge::in1 + 1 },
    { "lpgA", IrisGate::out1, "revA", VoidChamber::inL },
    { "lpgA", IrisGate::out1 + 1, "revA", VoidChamber::inR },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 2 },
    { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 },
};

// Indexed by layout number. Each list names exactly the module keys used by the cable set of
// melodic, sequence, drone, effects, orbit, spectral and rhythm in that order, so this order must
// follow the layout numbering.
const char* const kCabinets[kNumLayouts] = {
    "midi,kbd,osc1,envA,lpgA,revA,out",
    "midi,seq,osc1,envA,lpgA,dlyA,revA,out",
    "osc1,osc2,envA,lpgA,fltA,souA,revA,out",
    "souA,osc1,seq,envA,lpgA,fltA,dlyA,revA,out",
    "midi,rotA,osc1,envA,lpgA,dlyA,revA,out",
    "midi,kbd,osc1,souA,spcA,envA,lpgA,revA,out",
    "midi,penA,seq,osc1,osc2,envA,lpgA,dlyA,revA,out",
};
} // namespace

// Built on the first call only. Function-local static initialisation runs once even with
// concurrent callers, and the returned reference lives for the rest of the program.
const std::vector<Def>& factory()
{
    static const std::vector<Def> table = buildTable();
    return table;
}

const std::vector<LayoutCable>& cablesForLayout (int layout)
{
    // Any unknown layout number, negative or too large, falls to the melodic cables, unlike
    // cabinetForLayout, which gives nullptr.
    switch (layout)
    {
        case sequenceLayout: return kSequenceCables;
        case droneLayout: return kDroneCables;
        case effectsLayout: return kEffectsCables;
        case orbitLayout: return kOrbitCables;
        case spectralLayout: return kSpectralCables;
        case rhythmLayout: return kRhythmCables;
        default: return kMelodicCables;
    }
}

const char* cabinetForLayout (int layout)
{
    // Outside 0 to kNumLayouts − 1 the result is nullptr, so callers need to check it.
    return juce::isPositiveAndBelow (layout, kNumLayouts) ? kCabinets[layout] : nullptr;
}

} // namespace presets
