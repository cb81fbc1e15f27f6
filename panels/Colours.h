#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The process-wide colour slots every panel, knob, jack and cable is drawn
    from. The active finish fills them (applyTheme), a cable palette may
    override the six cable colours (applyCableWay). Before any finish is
    applied they hold exactly what finish 0, "Classic Silver", installs.

    Message thread only; the audio thread never reads them. */
namespace taviro::colours
{

extern juce::Colour panel;        ///< panel mid tone (section box title backgrounds)
extern juce::Colour panelHi;      ///< panel gradient top
extern juce::Colour panelLo;      ///< panel gradient bottom
extern juce::Colour panelEdge;    ///< panel outline
extern juce::Colour cabinet;      ///< the case around the panels
extern juce::Colour text;         ///< printed text
extern juce::Colour textDim;      ///< secondary text, jack labels
extern juce::Colour boxLine;      ///< frames, knob scale ticks
extern juce::Colour accent;       ///< highlights
extern juce::Colour headerLight;  ///< light header areas
extern juce::Colour knobBlue;     ///< default knob cap
extern juce::Colour jackOrange;   ///< pulse jacks, knob cap role 4
extern juce::Colour capRed;       ///< knob cap role 1
extern juce::Colour capBlue;      ///< control jacks
extern juce::Colour capCream;     ///< knob cap role 2
extern juce::Colour capBlack;     ///< knob cap role 3
extern std::array<juce::Colour, 6> cables;  ///< the six cable colours
extern juce::Colour sigLow;       ///< signal display, low end
extern juce::Colour sigHigh;      ///< signal display, high end

} // namespace taviro::colours

namespace taviro
{

extern int gThemeIndex;      ///< the finish in force, 0 … 16
extern int gCableWay;        ///< the cable palette in force, 0 … 6 (0: the finish's own)
extern float gGloss;         ///< knob gloss strength of the finish
extern int gSurface;         ///< panel surface texture of the finish, 0 … 4
extern int gThemeGen;        ///< counts finish changes, so cached drawings know to refresh
extern float gAuroraPhase;   ///< phase of the "Aurora" colour cycle, 0 … 1

} // namespace taviro
