/*
 * Checks EditorLayout::compute, which turns window bounds, optional safe-area insets and a
 * modules-page flag into rectangles for every shell button, the status line, the viewport, the
 * action area and the safe bounds, together with per-button visibility, a tall flag and a name
 * font size. Table tests pin exact pixel placements for a plain phone, a notched phone, a phone on
 * its side and a tablet. A sweep over every allowed window size checks that each visible button
 * stays at least 44 pixels square inside the safe bounds and that the viewport stays usable.
 */
#include "mobile/EditorLayout.h"

#include <gtest/gtest.h>

#include <optional>

using taviro::mobile::EditorLayout;
using namespace taviro::mobile;

namespace
{
using Rect = juce::Rectangle<int>;
using Safe = std::optional<juce::BorderSize<int>>;

// juce::BorderSize takes top, left, bottom, right, so the portrait phone loses 62 pixels at the
// top and 34 at the bottom.
const Safe kPhone = juce::BorderSize<int> (62, 0, 34, 0);
const Safe kLandscape = juce::BorderSize<int> (0, 62, 21, 62);
const Safe kTablet = juce::BorderSize<int> (24, 0, 20, 0);

// The extra parts are numbered on from the last button id, so one int in a table row can name
// either a button or another region of the layout.
enum Part
{
    statusPart = kNumShellButtons,
    viewportPart,
    actionPart,
    safePart
};

Rect partOf (const EditorLayout& layout, int part)
{
    if (part < kNumShellButtons)
        return layout.buttons[(size_t) part];

    switch (part)
    {
        case statusPart: return layout.status;
        case viewportPart: return layout.viewport;
        case actionPart: return layout.actionArea;
        // The default covers safePart and any larger value.
        default: return layout.safeBounds;
    }
}

struct Placement
{
    int width, height;
    Safe safe;
    bool modulesPage;
    int part;
    Rect expected;
};
} // namespace

TEST (EditorLayout, PlacesTheShellForPhoneLandscapeAndTablet)
{
    const Placement table[] = {
        // Phone, no safe area, rack page: header, second row, two action rows.
        { 420, 880, {}, false, safePart, { 14, 8, 392, 864 } },
        { 420, 880, {}, false, randomButton, { 18, 726, 225, 64 } },
        { 420, 880, {}, false, quickSaveButton, { 251, 726, 151, 64 } },
        { 420, 880, {}, false, repatchButton, { 18, 798, 122, 64 } },
        { 420, 880, {}, false, reknobButton, { 148, 798, 122, 64 } },
        { 420, 880, {}, false, animateButton, { 278, 798, 124, 64 } },
        { 420, 880, {}, false, actionPart, { 14, 720, 392, 148 } },
        { 420, 880, {}, false, statusPart, { 14, 698, 392, 22 } },
        { 420, 880, {}, false, modulesTab, { 16, 128, 94, 44 } },
        { 420, 880, {}, false, rackTab, { 114, 128, 94, 44 } },
        { 420, 880, {}, false, knobsTab, { 212, 128, 94, 44 } },
        { 420, 880, {}, false, cablesTab, { 310, 128, 92, 44 } },
        { 420, 880, {}, false, viewportPart, { 14, 200, 392, 498 } },
        { 420, 880, {}, false, backButton, { 308, 23, 44, 44 } },
        { 420, 880, {}, false, forwardButton, { 356, 23, 44, 44 } },
        { 420, 880, {}, false, libraryButton, { 14, 82, 82, 44 } },
        { 420, 880, {}, false, settingsButton, { 102, 82, 82, 44 } },
        { 420, 880, {}, false, soundButton, { 318, 82, 88, 44 } },
        // The module browser: a one-button bar instead of the actions.
        { 420, 880, {}, true, doneButton, { 18, 818, 384, 44 } },
        { 420, 880, {}, true, viewportPart, { 14, 200, 392, 590 } },
        // Phone with notch and home bar.
        { 390, 844, kPhone, false, randomButton, { 18, 656, 207, 64 } },
        { 390, 844, kPhone, false, viewportPart, { 14, 262, 362, 366 } },
        // Phone on its side: actions in a column on the right.
        { 844, 390, kLandscape, false, safePart, { 90, 8, 664, 353 } },
        { 844, 390, kLandscape, false, randomButton, { 578, 109, 170, 54 } },
        { 844, 390, kLandscape, false, repatchButton, { 578, 169, 82, 52 } },
        { 844, 390, kLandscape, false, reknobButton, { 666, 169, 82, 52 } },
        { 844, 390, kLandscape, false, animateButton, { 578, 227, 82, 52 } },
        { 844, 390, kLandscape, false, quickSaveButton, { 666, 227, 82, 52 } },
        { 844, 390, kLandscape, false, viewportPart, { 90, 178, 482, 157 } },
        // Tablet: one action row, Library and Settings in the header, the
        // sound switch beside the tabs.
        { 1194, 834, kTablet, false, viewportPart, { 28, 178, 1138, 510 } },
        { 1194, 834, kTablet, false, randomButton, { 34, 718, 218, 76 } },
        { 1194, 834, kTablet, false, quickSaveButton, { 938, 718, 218, 76 } },
        { 1194, 834, kTablet, false, libraryButton, { 979, 47, 84, 44 } },
        { 1194, 834, kTablet, false, settingsButton, { 1072, 47, 88, 44 } },
        { 1194, 834, kTablet, false, soundButton, { 1066, 106, 100, 44 } },
        { 1194, 834, kTablet, false, cablesTab, { 450, 106, 136, 44 } },
    };

    for (const auto& row : table)
    {
        // Every window is placed at the origin, so expected rectangles are in window coordinates.
        const auto layout = EditorLayout::compute ({ 0, 0, row.width, row.height }, row.safe, row.modulesPage);
        EXPECT_EQ (partOf (layout, row.part), row.expected)
            << row.width << " x " << row.height << (row.modulesPage ? " modules" : " rack") << " part " << row.part;
    }
}

TEST (EditorLayout, ChoosesTheFormAndTheNameSize)
{
    struct Form
    {
        int width, height;
        Safe safe;
        bool tall;
        float nameSize;
    };

    const Form table[] = {
        { 420, 880, {}, true, 22.0f },
        { 844, 390, kLandscape, false, 21.0f },
        { 1194, 834, kTablet, true, 26.0f },
        { 320, 568, {}, true, 22.0f },   // narrow but taller than wide
        { 568, 320, {}, false, 21.0f },
    };

    for (const auto& form : table)
    {
        const auto layout = EditorLayout::compute ({ 0, 0, form.width, form.height }, form.safe, false);
        EXPECT_EQ (layout.tall, form.tall) << form.width << " x " << form.height;
        EXPECT_EQ (layout.nameFontSize, form.nameSize) << form.width << " x " << form.height;
    }

    // The margins widen from a window width of 600 on, whatever the safe area.
    EXPECT_EQ (EditorLayout::compute ({ 0, 0, 599, 900 }, {}, false).safeBounds.getX(), 14);
    EXPECT_EQ (EditorLayout::compute ({ 0, 0, 600, 900 }, {}, false).safeBounds.getX(), 28);
    // The window is 844 wide, so the wider 28-pixel margin is added to the 62-pixel inset: 90.
    EXPECT_EQ (EditorLayout::compute ({ 0, 0, 844, 390 }, kLandscape, false).safeBounds.getX(), 90);
}

TEST (EditorLayout, ShowsTheActionsOrTheBarByPage)
{
    for (const bool modules : { false, true })
    {
        const auto layout = EditorLayout::compute ({ 0, 0, 420, 880 }, {}, modules);

        // The five action buttons are shown only on the rack page, while the done button takes
        // their place on the modules page.
        for (auto id : { randomButton, repatchButton, reknobButton, animateButton, quickSaveButton })
            EXPECT_EQ (layout.visible[(size_t) id], ! modules) << id;

        EXPECT_EQ (layout.visible[doneButton], modules);
        EXPECT_TRUE (layout.visible[rackTab]);
    }
}

// Every window the application allows keeps every button a finger-sized
// target inside the safe part, and a page tall enough to use. One pixel
// less than the minimum height breaks that.
TEST (EditorLayout, EveryAllowedWindowSizeKeepsTouchTargets)
{
    // Returns whether one window size is usable and writes into why the first rectangle that
    // failed, or the viewport when none did.
    const auto usable = [] (int width, int height, bool modules, juce::String& why)
    {
        const auto layout = EditorLayout::compute ({ 0, 0, width, height }, {}, modules);

        for (int id = 0; id < kNumShellButtons; ++id)
        {
            const auto& b = layout.buttons[(size_t) id];

            // Hidden buttons need no touch target, so the done button is skipped on the rack page
            // and the actions on the modules page.
            if (! layout.visible[(size_t) id])
                continue;

            // 44 pixels is the touch-target minimum used throughout this test.
            if (b.getWidth() < 44 || b.getHeight() < 44 || ! layout.safeBounds.contains (b))
            {
                why = "button " + juce::String (id) + " " + b.toString();
                return false;
            }
        }

        why = "viewport " + layout.viewport.toString();
        return layout.viewport.getHeight() >= 44;
    };

    juce::String why;
    int failures = 0;

    // The sweep computes 975 heights × 1241 widths × 2 pages, about 2.4 million layouts. Every
    // failure is counted, but only the first five are reported, to keep the output readable.
    for (int height = 426; height <= 1400; ++height)
        for (int width = 360; width <= 1600; ++width)
            for (const bool modules : { false, true })
                if (! usable (width, height, modules, why) && ++failures <= 5)
                    ADD_FAILURE() << width << " x " << height << (modules ? " modules: " : " rack: ") << why;

    EXPECT_EQ (failures, 0);

    // 426 is the smallest height the sweep accepts; one pixel less must fail.
    EXPECT_FALSE (usable (360, 425, false, why)) << "the page gets too low";
    EXPECT_FALSE (usable (360, 340, false, why)) << "the tabs get too narrow";
}

TEST (EditorLayout, DegenerateWindowsGiveNoNegativeSizes)
{
    // Windows smaller than the phone's insets, zero included, and very thin strips in both
    // directions push the inner rectangles to their limits.
    for (const auto& size : { juce::Point<int> (0, 0), { 10, 10 }, { 30, 700 }, { 700, 30 } })
    {
        const auto layout = EditorLayout::compute ({ 0, 0, size.x, size.y }, kPhone, false);

        for (const auto& b : layout.buttons)
            EXPECT_TRUE (b.getWidth() >= 0 && b.getHeight() >= 0) << size.toString() << " " << b.toString();

        EXPECT_GE (layout.viewport.getWidth(), 0);
        EXPECT_GE (layout.viewport.getHeight(), 0);
    }
}
