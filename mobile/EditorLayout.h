#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace taviro::mobile
{

/** The editor's fifteen buttons, in the order the editor creates them. */
enum ShellButton
{
    randomButton,
    repatchButton,
    reknobButton,
    animateButton,
    quickSaveButton,
    backButton,
    forwardButton,
    libraryButton,
    settingsButton,
    soundButton,
    rackTab,
    knobsTab,
    cablesTab,
    modulesTab,
    doneButton,
    kNumShellButtons
};

/** Where everything of the editor shell sits for one window size: a phone
    form (header, second header row, a two-row action panel at the bottom),
    a short landscape form (action panel on the right) and a tablet form
    (one row of actions, Library and Settings in the header). The module
    browser swaps the action panel for a one-button bar.

    Integer pixels; every size is clamped to what remains, so no rectangle
    ever reaches outside the window's safe part. */
struct EditorLayout
{
    std::array<juce::Rectangle<int>, kNumShellButtons> buttons {};
    std::array<bool, kNumShellButtons> visible {};

    juce::Rectangle<int> logo, patchName, info, status, heading, viewport;
    juce::Rectangle<int> actionArea;  ///< where the action panel is painted
    juce::Rectangle<int> safeBounds;  ///< the area everything lies in
    bool tall = true;                 ///< portrait or tablet: logo and info shown
    float nameFontSize = 22.0f;

    /** The layout of a window with the given local bounds and optional
        unsafe border; `modulesPage` shows the module browser's bar instead
        of the five actions. */
    static EditorLayout compute (juce::Rectangle<int> local, std::optional<juce::BorderSize<int>> safeArea,
                                 bool modulesPage);
};

} // namespace taviro::mobile
