/*
 * Checks the panel plate in two parts. The first is the surfaces panelSurface computes and
 * renders: hexagon rows, sheen stripes, seeded glyph cells, grid bands and brushed columns. The
 * second is what PanelBase caches and draws: a surface texture and a face image, each rebuilt when
 * the theme generation, size or scale changes, plus the header, brand line, screws and section
 * boxes. The tests render into images and probe single pixels. Each applyTheme call starts a new
 * generation, even when it repeats the same finish.
 */
#include "PanelTestSupport.h"

#include "panels/PanelBase.h"
#include "panels/PanelSurface.h"

namespace taviro::test
{
namespace
{

using Panel = AppearanceTest;
using Surface = AppearanceTest;

/** A panel that counts how often its fixed graphics are drawn. */
struct CountingPanel : PanelBase
{
    using PanelBase::PanelBase;
    // The fixed pass is counted separately from the display pass, so the tests can tell a cached
    // face from a redrawn one.
    void paintPanel (juce::Graphics&) override { ++fixedPaints; }
    void paintDisplays (juce::Graphics&) override { ++displayPaints; }
    int fixedPaints = 0, displayPaints = 0;
};

TEST_F (Surface, HexagonRowsAndCentres)
{
    // 300 × 432: rows from y = −22.5 in steps of 22.5 while below 447;
    // centres from −12.99 (even rows) or −25.98 (odd rows) while below 325.98.
    const auto rows = panelSurface::hexagonRows (300, 432);
    // The rows sit at −22.5, 0, …, 427.5, which is (427.5 + 22.5) / 22.5 + 1 = 21 rows. The next
    // one, at 450, is not below 447.
    ASSERT_EQ (rows.size(), 21u);
    EXPECT_FLOAT_EQ (rows.front().y, -22.5f);
    EXPECT_FLOAT_EQ (rows.back().y, 427.5f);

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        ASSERT_FALSE (row.centres.empty());
        EXPECT_NEAR (row.centres.front(), k % 2 == 0 ? -12.99f : -25.98f, 1.0e-4f) << k;
        EXPECT_LT (row.centres.back(), 300.0f + 25.98f);
        EXPECT_GE (row.centres.back() + 25.98f, 300.0f + 25.98f - 1.0e-3f);
        // Centres step by 25.98. Even rows end at −12.99 + 13 × 25.98 = 324.75 and odd rows at
        // −25.98 + 13 × 25.98 = 311.76, so each row holds 14 centres. The next centre would lie
        // past 325.98.
        EXPECT_EQ (row.centres.size(), 14u) << k;
    }

    // A hexagon's upper vertex (0, −15) from a centre is drawn: centre
    // (−12.99 + 25.98 × 2, 22.5 × 2 − 22.5) = (38.97, 22.5), vertex (38.97, 7.5).
    applyTheme (13);
    const auto image = panelSurface::render (panelSurface::hexagons, 300, 432);
    EXPECT_GT (image.getPixelAt (39, 7).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (39, 22).getAlpha(), 0) << "the middle of a hexagon stays clear";
}

TEST_F (Surface, FiftySheenStripes)
{
    const auto stripes = panelSurface::sheenStripes();
    ASSERT_EQ (stripes.size(), 50u);
    EXPECT_EQ (stripes.front(), 0.0f);
    EXPECT_FLOAT_EQ (stripes.back(), 0.98f);
}

TEST_F (Surface, GlyphsFromTheFixedSeed)
{
    // The draws by hand: one float per cell, an integer only for drawn cells.
    juce::Random random (0xbeef11);
    std::vector<panelSurface::Glyph> expected;

    // The grid steps 22 px across from x = 16 and 34 px down from y = 26, stopping 14 px and 18 px
    // short of the right and bottom edges. For 200 × 300 that gives x = 16 … 170 and y = 26 … 264.
    for (int y = 26; y < 300 - 18; y += 34)
        for (int x = 16; x < 200 - 14; x += 22)
            if (random.nextFloat() <= 0.55f)
                expected.push_back ({ (float) x, (float) y, random.nextInt (4) });

    const auto cells = panelSurface::glyphCells (200, 300);
    ASSERT_EQ (cells.size(), expected.size());

    for (size_t i = 0; i < cells.size(); ++i)
    {
        EXPECT_EQ (cells[i].x, expected[i].x);
        EXPECT_EQ (cells[i].y, expected[i].y);
        EXPECT_EQ (cells[i].kind, expected[i].kind);
    }

    // Two calls with one size agree, because each call starts again from the fixed seed.
    EXPECT_EQ (panelSurface::glyphCells (300, 432).size(), panelSurface::glyphCells (300, 432).size());
    // A 20 × 30 surface has no cells: the first x of 16 is not below 20 − 14 = 6.
    EXPECT_TRUE (panelSurface::glyphCells (20, 30).empty());
}

TEST_F (Surface, GridBandsAtTheirCoordinates)
{
    const auto bands = panelSurface::gridBands (300, 432);
    // Rows fall every 96 px from 58 and columns every 120 px from 40. A row at 442 would pass 432,
    // and at width 300 the columns stop before 280.
    EXPECT_EQ (bands.rows, (std::vector<float> { 58.0f, 154.0f, 250.0f, 346.0f }));
    EXPECT_EQ (bands.columns, (std::vector<float> { 40.0f, 160.0f }));
    EXPECT_EQ (panelSurface::gridBands (600, 432).columns, (std::vector<float> { 40.0f, 160.0f, 280.0f, 400.0f, 520.0f }));

    applyTheme (15);
    const auto image = panelSurface::render (panelSurface::grid, 300, 432);
    // The probe at (100, 58) lies on the first row band, at accent alpha 0.55 + 0.1 × 0.45 =
    // 0.595. The probe at (100, 100) falls between bands and stays clear, while (40, 100) lies on
    // the first column band.
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, 58), colours::accent.withAlpha (0.55f + 0.1f * 0.45f), 3));
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (40, 100).getAlpha(), 0);
}

TEST_F (Surface, BrushedColumnsAreSinglePixels)
{
    // Column 5 and row 1 stay clear, so the brushed lines start at x = 6 and y = 2.
    const auto image = panelSurface::render (panelSurface::brushed, 40, 20);

    // White at 6, 8, 10 …, black at 7, 11, 15 …; columns 9, 13 … untouched.
    EXPECT_GT (image.getPixelAt (6, 10).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (7, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (9, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (6, 1).getAlpha(), 0) << "lines run from y = 2";
    EXPECT_GT (image.getPixelAt (6, 10).getBrightness(), 0.9f);
    EXPECT_LT (image.getPixelAt (7, 10).getBrightness(), 0.1f);

    // Any surface number that is not listed brushes too.
    for (int other : { -1, 5, 99 })
    {
        const auto same = panelSurface::render (other, 40, 20);

        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (same.getPixelAt (x, 10), image.getPixelAt (x, 10)) << other;
    }
}

TEST_F (Panel, SurfaceCacheFollowsGenerationAndSize)
{
    // A zero size still yields a 1 × 1 texture rather than an empty image.
    PanelBase panel ("T", "S", "");
    panel.setSize (0, 0);
    EXPECT_EQ (panel.surfaceTexture().getWidth(), 1);
    EXPECT_EQ (panel.surfaceTexture().getHeight(), 1);

    panel.setSize (300, 432);
    const auto first = panel.surfaceTexture();
    EXPECT_EQ (first.getWidth(), 300);
    // juce::Image equality compares the shared pixel data, so this checks that the cached image
    // itself is returned, not a redrawn copy.
    EXPECT_TRUE (panel.surfaceTexture() == first) << "same image while nothing changed";

    applyTheme (13);
    const auto hexagons = panel.surfaceTexture();
    EXPECT_FALSE (hexagons == first);
    EXPECT_TRUE (panel.surfaceTexture() == hexagons);

    applyTheme (13);  // same finish again: still a new generation
    EXPECT_FALSE (panel.surfaceTexture() == hexagons);

    // A new width rebuilds the texture at that width.
    panel.setSize (600, 432);
    EXPECT_EQ (panel.surfaceTexture().getWidth(), 600);
}

TEST_F (Panel, FaceIsDrawnOncePerGenerationSizeAndScale)
{
    CountingPanel panel ("WAVEFORM REACTOR", "DUAL FOLDING OSCILLATOR", "");
    panel.setSize (300, 432);

    // Three paints at one scale must draw the face once and reuse the cached copy twice.
    const auto first = paintToImage (panel);
    paintToImage (panel);
    paintToImage (panel);
    EXPECT_EQ (panel.getFaceRenderCount(), 1);
    EXPECT_EQ (panel.fixedPaints, 1);
    EXPECT_EQ (panel.displayPaints, 3) << "displays are drawn on every paint";

    // Same look from the cache as from the first drawing.
    const auto again = paintToImage (panel);
    EXPECT_EQ (again.getPixelAt (150, 200), first.getPixelAt (150, 200));

    // The second argument is the paint scale, which the face cache is also keyed on.
    paintToImage (panel, 0.55f);
    EXPECT_EQ (panel.getFaceRenderCount(), 2) << "a new scale";
    paintToImage (panel, 0.55f);
    EXPECT_EQ (panel.getFaceRenderCount(), 2);

    applyTheme (3);
    paintToImage (panel, 0.55f);
    EXPECT_EQ (panel.getFaceRenderCount(), 3) << "a new finish";

    panel.setSize (300, 400);
    paintToImage (panel, 0.55f);
    EXPECT_EQ (panel.getFaceRenderCount(), 4) << "a new size";

    // invalidateFace forces one redraw while generation, size and scale stay the same.
    panel.invalidateFace();
    paintToImage (panel, 0.55f);
    EXPECT_EQ (panel.getFaceRenderCount(), 5);

    // Aurora moves the frame colours: the face follows them.
    applyTheme (kAuroraFinish);
    paintToImage (panel, 0.55f);
    const int before = panel.getFaceRenderCount();

    // Twenty aurora steps cost one redraw, not twenty, because the face is rebuilt only at the
    // next paint.
    for (int tick = 0; tick < 20; ++tick)
        stepAurora();

    paintToImage (panel, 0.55f);
    EXPECT_EQ (panel.getFaceRenderCount(), before + 1);
}

TEST_F (Panel, HeaderDropsTheSubtitleWhenTooWide)
{
    struct Case
    {
        const char *title, *subtitle, *unit;
        int width;
        const char* expected;
    };

    // The title and subtitle are joined by four spaces, and the unit follows after two. The
    // subtitle is dropped when the whole line is too wide, a lone title is kept even past the
    // width, and an empty title gives no header text at all.
    for (const auto& c : { Case { "DOPPLER", "FREQUENCY SHIFTER", "B", 300, "DOPPLER    FREQUENCY SHIFTER  B" },
                           Case { "PRISM", "TRIPLE MORPHING FILTER", "", 300, "PRISM    TRIPLE MORPHING FILTER" },
                           Case { "UNCERTAINTY DRIVE", "NOISE + RANDOM VOLTAGES", "C", 300, "UNCERTAINTY DRIVE  C" },
                           Case { "PRISM", "TRIPLE MORPHING FILTER", "", 600, "PRISM    TRIPLE MORPHING FILTER" },
                           Case { "ORBIT", "X", "", 60, "ORBIT" },
                           Case { "", "SUBTITLE", "A", 300, "" } })
    {
        PanelBase panel (c.title, c.subtitle, c.unit);
        panel.setSize (c.width, 432);
        EXPECT_EQ (panel.headerText(), juce::String (c.expected)) << c.title << " at " << c.width;
    }
}

TEST_F (Panel, BlankTitleDrawsNoHeaderOrBrand)
{
    // Compared with the same plate without header texts and brand line.
    PanelBase bare ("", "", "");
    // The reference is a plate with no texts and no brand. Any difference inside the header or
    // brand strip therefore comes from text.
    bare.showBrand = false;
    bare.setSize (300, 432);
    const auto plate = paintToImage (bare);

    const auto differsIn = [&] (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != plate.getPixelAt (x, y))
                    return true;

        return false;
    };

    // These are the header strip near the top and the brand strip ending 5 px above the bottom
    // edge (419 + 8 = 427).
    const juce::Rectangle<int> header (22, 12, 256, 12), brand (40, 432 - 13, 220, 8);

    // A blank title suppresses both the header and the brand, even with a subtitle and unit set.
    PanelBase blank ("", "SUBTITLE", "A");
    blank.setSize (300, 432);
    const auto blankImage = paintToImage (blank);
    EXPECT_FALSE (differsIn (blankImage, header));
    EXPECT_FALSE (differsIn (blankImage, brand));

    PanelBase titled ("IRIS GATE", "FOUR OPTOCOUPLER GATES", "");
    titled.setSize (300, 432);
    const auto titledImage = paintToImage (titled);
    EXPECT_TRUE (differsIn (titledImage, header));
    EXPECT_TRUE (differsIn (titledImage, brand));

    // showBrand hides only the brand line; the header still draws.
    titled.showBrand = false;
    const auto noBrand = paintToImage (titled);
    EXPECT_TRUE (differsIn (noBrand, header));
    EXPECT_FALSE (differsIn (noBrand, brand));
}

TEST_F (Panel, PlateScrewsAndSectionBox)
{
    PanelBase panel ("", "", "");
    panel.setSize (300, 432);
    const auto image = paintToImage (panel);

    // Screw faces in the four corners (their slots cross the centre).
    for (auto [x, y] : { std::pair { 11, 13 }, { 289, 13 }, { 11, 423 }, { 289, 423 } })
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), juce::Colour (0xffc3c2bd), 8)) << x << ", " << y;

    // The outline in panelEdge and an opaque plate inside.
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 200), colours::panelEdge, 12));
    // Full alpha in the middle shows the plate is opaque across its face.
    EXPECT_EQ (image.getPixelAt (150, 200).getAlpha(), 255);

    // A section box frame in boxLine, cut behind its title.
    juce::Image box (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (box);
        // The point (100, 90) lies on the box's bottom edge (20 + 70), and (100, 50) inside the
        // box stays clear.
        PanelBase::sectionBox (g, { 10, 20, 180, 70 }, "MIX");
    }
    const auto frame = box.getPixelAt (100, 90);
    EXPECT_GT (frame.getAlpha(), 100);
    EXPECT_TRUE (coloursNear (frame.withAlpha (1.0f), colours::boxLine, 2));
    EXPECT_EQ (box.getPixelAt (100, 50).getAlpha(), 0);
    // The point (21, 16) lies above the top edge at y = 20, in the title tab filled with the panel
    // colour.
    EXPECT_TRUE (coloursNear (box.getPixelAt (21, 16), colours::panel)) << "title tab";
}

} // namespace
} // namespace taviro::test
