#pragma once

#include "panels/Colours.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>

namespace taviro
{

/** One panel finish: the colours it puts into the slots, its knob gloss and
    its surface texture. Colours are opaque ARGB. */
struct Finish
{
    const char* name;
    std::uint32_t panelHi, panelLo, panelEdge, cabinet, text, textDim, boxLine, accent,
        headerLight, knobBlue, jackOrange, capBlue;
    std::array<std::uint32_t, 6> cables;
    std::uint32_t sigLow, sigHigh;
    float gloss;
    int surface;  ///< 0 brushed, 1 hexagon plating, 2 rainbow sheen, 3 glyphs, 4 grid
};

/** One cable palette. Palette 0, "Match the finish", keeps the finish's own
    cable colours; its colour entries are unused. */
struct CablePalette
{
    const char* name;
    std::array<std::uint32_t, 6> colours;
};

constexpr int kNumFinishes = 17;
constexpr int kNumCableWays = 7;
constexpr int kAuroraFinish = 5;
constexpr int kAuroraTicksPerCycle = 720;  ///< 36 s at the editor's 20 Hz
constexpr int kAuroraRedrawTicks = 4;      ///< Aurora ticks per step of gColourGen

extern const std::array<Finish, kNumFinishes> kFinishes;
extern const std::array<CablePalette, kNumCableWays> kCablePalettes;

/** The patch properties that choose the finish and the cable palette. */
extern const juce::Identifier kThemeProperty;     ///< "theme"
extern const juce::Identifier kCableWayProperty;  ///< "cableway"

/** Finish names in index order ("Classic Silver" … "Abduction Beam"). */
juce::StringArray finishNames();

/** Cable palette names in index order ("Match the finish" … "Copper + ice"). */
juce::StringArray cableWayNames();

/** Installs finish `index` (clamped to 0 … 16) into the colour slots, keeps a
    chosen cable palette in force, sets gloss and surface and counts one
    finish change in gThemeGen, even when the same finish is applied again. */
void applyTheme (int index);

/** Installs cable palette `way` (clamped to 0 … 6). Way 0 leaves the cables
    as the finish set them; only applyTheme brings a finish's own back. */
void applyCableWay (int way);

/** Shows a patch's appearance: both indices clamped; when either differs
    from the one in force, the cable way is reset to 0, the finish applied,
    then the palette. Returns true when anything was installed. The caller
    re-applies its look and feel's palette and repaints. */
bool applyAppearance (int theme, int cableWay);

/** The finish and the cable palette a patch shows: its "theme" and
    "cableway" clamped into range (absent, non-numeric or non-finite values
    read as 0). */
int patchFinishIndex (const juce::ValueTree& state);
int patchCableWayIndex (const juce::ValueTree& state);

/** applyAppearance with the patch's finish and cable palette. */
bool applyPatchAppearance (const juce::ValueTree& state);

/** One tick of the "Aurora" colour cycle: advances gAuroraPhase by 1/720 and
    recolours the animated slots. Does nothing (and returns false) unless
    Aurora is the finish in force. Leaves gThemeGen alone: the surfaces do
    not depend on the animated colours. */
bool stepAurora();

} // namespace taviro
