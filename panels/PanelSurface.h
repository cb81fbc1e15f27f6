#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The five panel surface textures a finish chooses from, drawn into a
    panel-sized image (PanelBase caches it), and the geometry they are
    drawn from. */
namespace taviro::panelSurface
{

enum : int
{
    brushed = 0,   ///< also any number not listed
    hexagons = 1,  ///< hexagon plating
    sheen = 2,     ///< rainbow sheen
    glyphs = 3,    ///< scattered glyphs
    grid = 4       ///< glowing grid bands
};

/** A new ARGB image of w × h (at least 1 × 1), cleared, with `surface` drawn. */
juce::Image render (int surface, int w, int h);

/** Draws `surface` for a w × h panel. */
void paint (juce::Graphics&, int surface, int w, int h);

/** Hexagon plating: one row of pointed-top hexagons (radius 15). */
struct HexagonRow
{
    float y;
    std::vector<float> centres;  ///< x of each hexagon's centre
};
std::vector<HexagonRow> hexagonRows (int w, int h);

/** Rainbow sheen: the left edge of each stripe, as a fraction of the width
    (0, 0.02 … 0.98: fifty stripes). */
std::vector<float> sheenStripes();

/** Glyph surface: one drawn glyph, kind 0 stroke, 1 bar, 2 circle, 3 caret.
    The pattern comes from a fixed seed, so every panel of a size shows the same. */
struct Glyph
{
    float x, y;
    int kind;
};
std::vector<Glyph> glyphCells (int w, int h);

/** Grid surface: the y of each horizontal band and the x of each vertical one. */
struct GridBands
{
    std::vector<float> rows, columns;
};
GridBands gridBands (int w, int h);

} // namespace taviro::panelSurface
