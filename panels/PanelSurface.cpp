// Panel surface textures.

#include "panels/PanelSurface.h"

#include "panels/Colours.h"

#include <cmath>

namespace taviro::panelSurface
{

namespace
{
// Radius passed to addPolygon for each hexagon, and the margin by which hexagonRows lets rows run
// past the bottom edge.
constexpr float kHexRadius = 15.0f;
// 15 × √3: a pointed-top hexagon of radius 15 is this wide flat to flat, so neighbours in a row
// share an edge.
constexpr float kHexStep = 25.98f;       // the width of one hexagon
// 1.5 × radius, the row spacing at which rows offset by half a width interlock without gaps.
constexpr float kHexRowStep = 22.5f;
constexpr int kSheenStripes = 50;
constexpr juce::int64 kGlyphSeed = 0xbeef11;

// Light hairlines on even columns from x = 6 and darker ones every 4 px from x = 7, falling
// between them, with 2 px left free at top and bottom; w = 20 gives light lines at 6, 8 … 18 and
// dark ones at 7, 11, 15, 19.
void paintBrushed (juce::Graphics& g, int w, int h)
{
    const float top = 2.0f, bottom = (float) h - 2.0f;

    g.setColour (juce::Colours::white.withAlpha (0.07f));

    for (int x = 6; x < w; x += 2)
        g.drawVerticalLine (x, top, bottom);

    g.setColour (juce::Colours::black.withAlpha (0.05f));

    for (int x = 7; x < w; x += 4)
        g.drawVerticalLine (x, top, bottom);
}

void paintHexagons (juce::Graphics& g, int w, int h)
{
    juce::Path plating;

    for (const auto& row : hexagonRows (w, h))
        for (float x : row.centres)
            plating.addPolygon ({ x, row.y }, 6, kHexRadius, 0.0f);

    // The wide dark stroke goes down first so the thin light line stays visible on top of it.
    g.setColour (juce::Colours::black.withAlpha (0.13f));
    g.strokePath (plating, juce::PathStrokeType (1.6f));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (plating, juce::PathStrokeType (0.7f));
}

void paintSheen (juce::Graphics& g, int w, int h)
{
    const float fw = (float) w, fh = (float) h;

    for (float t : sheenStripes())
    {
        // Hue climbs 0.55 across the width from 0.52 and is wrapped into 0 to 1 by subtracting its
        // floor: t = 0.98 gives 1.059, drawn as 0.059.
        const float hue = t * 0.55f + 0.52f;
        g.setColour (juce::Colour (hue - std::floor (hue), 0.55f, 1.0f, 0.1f));
        // Each stripe is 3% of the width plus 1 px, wider than the 2% spacing, so neighbours
        // overlap; w = 300 gives 10 px stripes starting every 6 px.
        g.fillRect (t * fw, 0.0f, fw * 0.03f + 1.0f, fh);
    }

    g.setColour (juce::Colours::white.withAlpha (0.02f));
    g.drawLine (0.14f * fw, 0.0f, 0.34f * fw, fh, 2.4f);
}

void paintGlyphs (juce::Graphics& g, int w, int h)
{
    g.setColour (colours::accent.withAlpha (0.14f));

    for (const auto& c : glyphCells (w, h))
    {
        // A cell's x is the glyph's left edge and y its vertical centre; kind comes from nextInt
        // (4), so only kind 3 reaches the default caret.
        switch (c.kind)
        {
            case 0: g.drawLine (c.x, c.y, c.x + 9.0f, c.y, 1.4f); break;
            case 1: g.drawLine (c.x + 4.0f, c.y - 6.0f, c.x + 4.0f, c.y + 6.0f, 1.4f); break;
            case 2: g.drawEllipse (c.x, c.y - 5.0f, 10.0f, 10.0f, 1.2f); break;
            default:
            {
                juce::Path caret;
                caret.startNewSubPath (c.x, c.y + 5.0f);
                caret.lineTo (c.x + 5.0f, c.y - 5.0f);
                caret.lineTo (c.x + 10.0f, c.y + 5.0f);
                g.strokePath (caret, juce::PathStrokeType (1.3f));
                break;
            }
        }
    }
}

void paintGrid (juce::Graphics& g, int w, int h)
{
    const float fw = (float) w, fh = (float) h;
    const auto bands = gridBands (w, h);

    // Each band is a faint 4 px glow starting 1.5 px before it with a 1 px line over it; rows are
    // drawn brighter than columns, and both stop 4 px short of every edge.
    for (float y : bands.rows)
    {
        g.setColour (colours::accent.withAlpha (0.1f));
        g.fillRect (4.0f, y - 1.5f, fw - 8.0f, 4.0f);
        g.setColour (colours::accent.withAlpha (0.55f));
        g.fillRect (4.0f, y, fw - 8.0f, 1.0f);
    }

    for (float x : bands.columns)
    {
        g.setColour (colours::accent.withAlpha (0.07f));
        g.fillRect (x - 1.5f, 4.0f, 4.0f, fh - 8.0f);
        g.setColour (colours::accent.withAlpha (0.3f));
        g.fillRect (x, 4.0f, 1.0f, fh - 8.0f);
    }
}
} // namespace

juce::Image render (int surface, int w, int h)
{
    // paint gets the clamped size too, so the pattern is laid out for the image actually
    // allocated.
    const int iw = juce::jmax (w, 1), ih = juce::jmax (h, 1);
    juce::Image image (juce::Image::ARGB, iw, ih, true);
    juce::Graphics g (image);
    paint (g, surface, iw, ih);
    return image;
}

void paint (juce::Graphics& g, int surface, int w, int h)
{
    switch (surface)
    {
        case hexagons: paintHexagons (g, w, h); break;
        case sheen:    paintSheen (g, w, h); break;
        case glyphs:   paintGlyphs (g, w, h); break;
        case grid:     paintGrid (g, w, h); break;
        default:       paintBrushed (g, w, h); break;
    }
}

std::vector<HexagonRow> hexagonRows (int w, int h)
{
    std::vector<HexagonRow> rows;

    // Rows run from one step above the top until the centre passes h + radius, so clipped hexagons
    // cover both edges; h = 100 gives seven rows, from −22.5 to 112.5.
    for (int k = 0; -kHexRowStep + (float) k * kHexRowStep < (float) h + kHexRadius; ++k)
    {
        HexagonRow row { -kHexRowStep + (float) k * kHexRowStep, {} };
        // Even rows start half a width left of 0 and odd rows a whole width, offsetting alternate
        // rows by half a hexagon; w = 52 gives even-row centres −12.99, 12.99, 38.97 and 64.95.
        const float x0 = k % 2 == 0 ? -kHexStep * 0.5f : -kHexStep;

        for (int i = 0; x0 + (float) i * kHexStep < (float) w + kHexStep; ++i)
            row.centres.push_back (x0 + (float) i * kHexStep);

        rows.push_back (std::move (row));
    }

    return rows;
}

std::vector<float> sheenStripes()
{
    // Counted, not accumulated: a float sum of 0.02 steps stays just below 1
    // and would add a fifty-first stripe.
    std::vector<float> stripes;

    for (int k = 0; k < kSheenStripes; ++k)
        stripes.push_back (0.02f * (float) k);

    return stripes;
}

std::vector<Glyph> glyphCells (int w, int h)
{
    std::vector<Glyph> cells;
    // Reseeded on each call; each cell draws one nextFloat and, if kept, one nextInt, so changing
    // the 0.55 share or the cell spacing reshuffles every later glyph.
    juce::Random random (kGlyphSeed);

    for (int y = 26; y < h - 18; y += 34)
        for (int x = 16; x < w - 14; x += 22)
            if (random.nextFloat() <= 0.55f)
                cells.push_back ({ (float) x, (float) y, random.nextInt (4) });

    return cells;
}

GridBands gridBands (int w, int h)
{
    GridBands bands;

    // A 300 × 432 panel gets rows at 58, 154, 250 and 346 and columns at 40 and 160.
    for (int y = 58; y < h - 20; y += 96)
        bands.rows.push_back ((float) y);

    for (int x = 40; x < w - 20; x += 120)
        bands.columns.push_back ((float) x);

    return bands;
}

} // namespace taviro::panelSurface
