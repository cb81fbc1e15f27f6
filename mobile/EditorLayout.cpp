/*
 * Computes, from the window bounds and an optional unsafe border, every rectangle of the editor
 * shell in one pass. Each removeFrom call cuts from a single working area in place, so the order
 * of the steps decides what each region gets: the header, then the phone's second row, then the
 * action panel or Done bar at the foot (or on the right in short landscape), then the status line,
 * tabs, heading and viewport. Tablet against phone is chosen by inner width alone; the tall flag
 * picks between the portrait/tablet and short landscape forms. The visibility flags show Done only
 * on the modules page and the five actions only elsewhere.
 */
#include "mobile/EditorLayout.h"

namespace taviro::mobile
{

namespace
{
constexpr int kTabletWidth = 720;  // from this inner width on, the tablet form

/** A rectangle of `width` × `height` centred in `cell`. */
juce::Rectangle<int> centredIn (juce::Rectangle<int> cell, int width, int height)
{
    return cell.withSizeKeepingCentre (width, height);
}
} // namespace

EditorLayout EditorLayout::compute (juce::Rectangle<int> local, std::optional<juce::BorderSize<int>> safeArea,
                                    bool modulesPage)
{
    EditorLayout out;
    auto& b = out.buttons;

    auto bounds = local;

    if (safeArea.has_value())
        bounds = safeArea->subtractedFrom (bounds);

    // The margin is chosen from the whole local width, not the safe width: 14 per side below 600,
    // else 28. For example, 390 wide with no border gives rawW 390 - 28 = 362, the phone form.
    const int margin = local.getWidth() < 600 ? 14 : 28;
    const int rawW = bounds.getWidth() - 2 * margin;
    const int rawH = bounds.getHeight() - 16;
    // rawW and rawH can go negative in a tiny window; the area is clamped to zero size, but the
    // tablet and tall tests below read the raw values.
    juce::Rectangle<int> area (bounds.getX() + margin, bounds.getY() + 8, juce::jmax (rawW, 0), juce::jmax (rawH, 0));
    out.safeBounds = area;

    const int width = area.getWidth();
    const bool tablet = rawW >= kTabletWidth;
    // Tall holds when there is room for 600 rows or the area is no wider than high: 800×500 inside
    // is short landscape, while 362×700 is tall.
    out.tall = rawH >= 600 || rawW <= area.getHeight();

    // Header: patch name and counts on the left, history arrows (and on a
    // tablet Library and Settings) on the right.
    auto header = area.removeFromTop (out.tall ? 74 : 52);
    // On a tablet the 286 block holds two 48 arrow cells, Library's 90 and Settings' remaining
    // 100; on a phone the 100 holds only the two arrows, and jmin keeps the block inside a narrow
    // header.
    auto block = header.removeFromRight (juce::jmin (width, tablet ? 286 : 100));

    b[backButton] = centredIn (block.removeFromLeft (48), 44, 44);
    b[forwardButton] = centredIn (block.removeFromLeft (48), 44, 44);

    if (tablet)
    {
        b[libraryButton] = centredIn (block.removeFromLeft (90), 84, 44);
        b[settingsButton] = centredIn (block, 88, 44);
    }

    // In the short form the logo gets zero height and the name 48, leaving info 52 - 48 = 4 rows;
    // in the tall form info gets 74 - 20 - 31 = 23.
    out.logo = header.removeFromTop (out.tall ? 20 : 0);
    out.patchName = header.removeFromTop (out.tall ? 31 : 48);
    out.info = header;
    out.nameFontSize = out.tall ? (tablet ? 26.0f : 22.0f) : 21.0f;

    // Phone widths: Library, Settings and the sound switch get a row of their own.
    if (! tablet)
    {
        auto row = area.removeFromTop (46);
        // The row is 46 high, but buttons take 44 of it, from its top.
        b[libraryButton] = row.removeFromLeft (82).withHeight (44);
        row.removeFromLeft (6);
        b[settingsButton] = row.removeFromLeft (82).withHeight (44);
        b[soundButton] = row.removeFromRight (88).withHeight (44);
    }

    area.removeFromBottom (4);

    if (modulesPage)
    {
        // The Done bar is 56 high; inset by 4 and 6, the button is 48 high.
        out.actionArea = area.removeFromBottom (56);
        b[doneButton] = out.actionArea.reduced (4, 6);
    }
    else if (! out.tall)
    {
        // Short landscape: a column of actions on the right.
        out.actionArea = area.removeFromRight (182);
        const auto& panel = out.actionArea;
        juce::Rectangle<int> inner (panel.getX() + 6, panel.getY() + 3,
                                    juce::jmax (panel.getWidth() - 12, 0), juce::jmax (panel.getHeight() - 6, 0));

        b[randomButton] = inner.removeFromTop (54);
        inner.removeFromTop (6);
        auto row = inner.removeFromTop (52);
        b[repatchButton] = row.removeFromLeft (82);
        row.removeFromLeft (6);
        b[reknobButton] = row;
        inner.removeFromTop (6);
        row = inner.removeFromTop (52);
        // The second row copies the x and width of REPATCH and REKNOB above, changing only y and
        // height, so both columns line up.
        b[animateButton] = b[repatchButton].withY (row.getY()).withHeight (row.getHeight());
        b[quickSaveButton] = b[reknobButton].withY (row.getY()).withHeight (row.getHeight());
    }
    else if (! tablet)
    {
        // Phone portrait: RANDOM and QUICK SAVE, then REPATCH, REKNOB, ANIMATE.
        out.actionArea = area.removeFromBottom (148);
        // w is at least 8, so the inner width w - 8 never goes negative.
        const int w = juce::jmax (rawW, 8);
        juce::Rectangle<int> inner (area.getX() + 4, out.actionArea.getY() + 6,
                                    w - 8, juce::jmax (out.actionArea.getHeight() - 12, 0));

        auto row = inner.removeFromTop (64);
        // RANDOM takes (3w - 48) / 5: with w 362 that is 207, leaving QUICK SAVE 354 - 207 - 8 =
        // 139.
        b[randomButton] = row.removeFromLeft (juce::jmax ((3 * w - 48) / 5, 0));
        row.removeFromLeft (8);
        b[quickSaveButton] = row;
        inner.removeFromTop (8);
        row = inner.removeFromTop (64);
        // With w 362 each third is 112; REPATCH and REKNOB take 112 each with 8-pixel gaps, and
        // ANIMATE gets the remaining 114.
        const int third = juce::jmax ((w - 24) / 3, 0);
        b[repatchButton] = row.removeFromLeft (third);
        row.removeFromLeft (8);
        b[reknobButton] = row.removeFromLeft (third);
        row.removeFromLeft (8);
        b[animateButton] = row;
    }
    else
    {
        // Tablet: the five actions in one row.
        out.actionArea = area.removeFromBottom (92);
        juce::Rectangle<int> row (area.getX() + 6, out.actionArea.getY() + 8,
                                  juce::jmax (rawW - 12, 0), juce::jmax (out.actionArea.getHeight() - 16, 0));

        for (auto id : { randomButton, repatchButton, reknobButton, animateButton, quickSaveButton })
        {
            // Each action is (rawW - 44) / 5 wide: with rawW 964 that is 184, and five buttons
            // with four gaps of 8 fill the 952-wide row exactly; the fifth gap cuts from an empty
            // rectangle.
            b[id] = row.removeFromLeft (juce::jmax ((rawW - 44) / 5, 0));
            row.removeFromLeft (8);
        }
    }

    // The page region: status line at its foot, tabs and heading on top.
    auto page = area;
    out.status = page.removeFromBottom (22);

    int shared = page.getWidth();

    if (tablet)
    {
        const int soundWidth = juce::jmin (page.getWidth(), 100);
        b[soundButton] = { page.getRight() - soundWidth, page.getY(), soundWidth, 44 };
        // The tablet sound switch sits at the top right of the page, and the tab strip gives up
        // its width plus a gap of up to 8.
        shared -= soundWidth + juce::jmin (shared - soundWidth, 8);
    }

    // The tabs are laid out in a different order from the enum; jlimit clips each cell to what is
    // left before tabsEnd, so on a narrow strip the later tabs shrink to zero rather than overlap
    // the sound switch.
    const int tabWidth = juce::jmin (shared / 4, 140);
    const int tabsEnd = page.getX() + shared;
    int x = page.getX() + 2;

    for (auto id : { modulesTab, rackTab, knobsTab, cablesTab })
    {
        const int cell = juce::jlimit (0, tabWidth, tabsEnd - x);
        // Each tab is drawn 4 narrower than its cell, which leaves the gap between tabs.
        b[id] = { x, page.getY(), juce::jmax (cell - 4, 0), 44 };
        x += cell;
    }

    // Skips the 46-row tab strip, which the tab buttons above occupy.
    page.removeFromTop (46);
    out.heading = page.removeFromTop (26);
    out.viewport = page;

    out.visible.fill (true);
    out.visible[doneButton] = modulesPage;

    for (auto id : { randomButton, repatchButton, reknobButton, animateButton, quickSaveButton })
        out.visible[id] = ! modulesPage;

    return out;
}

} // namespace taviro::mobile
