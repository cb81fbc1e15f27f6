// The colour slots and appearance globals.

#include "panels/Colours.h"

#include "panels/Finishes.h"

namespace taviro::colours
{

// Zero until the starting finish below fills them (static, so in place
// before any dynamic initialisation anywhere).
juce::Colour panel, panelHi, panelLo, panelEdge, cabinet, text, textDim, boxLine, accent,
    headerLight, knobBlue, jackOrange, capRed, capBlue, capCream, capBlack;
std::array<juce::Colour, 6> cables;
juce::Colour sigLow, sigHigh;

} // namespace taviro::colours

namespace taviro
{

int gThemeIndex = 0;
int gCableWay = 0;
float gGloss = 0.0f;
int gSurface = 0;
int gThemeGen = 0;
float gAuroraPhase = 0.0f;

namespace
{
/** The slots start as "Classic Silver" leaves them, from the one finish
    table, so switching finishes and back never changes the look. That is
    not a finish change: gThemeGen stays 0. */
const bool startingFinishInstalled = []
{
    applyTheme (0);
    gThemeGen = 0;
    return true;
}();
} // namespace

} // namespace taviro
