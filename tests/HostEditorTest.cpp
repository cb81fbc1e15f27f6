/*
 * Checks the editor a processor creates: it must be the touch editor, resizable, opening at 420 ×
 * 880, and setBoundsConstrained must clamp requested sizes to the editor's minimum and maximum
 * constants. A second test prepares processors three ways (untouched, a chosen program, a restored
 * state), snapshots cables, placements and case size, then creates the editor and expects all
 * three unchanged.
 */
#include "engine/TaviroProcessor.h"
#include "mobile/MobileEditor.h"

#include <gtest/gtest.h>

#include <functional>

// A host opens the processor's own editor in a window of its own.
TEST (HostEditor, IsTheTouchEditorResizableWithinTheApplicationWindowsLimits)
{
    TaviroProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (dynamic_cast<taviro::mobile::MobileEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 420, 880));

    using Editor = taviro::mobile::MobileEditor;
    // Each pair is a requested rectangle and the bounds expected back: 100 × 100 rises to the
    // minimum, 5000 × 5000 falls to the maximum, and 700 × 600 is kept as asked.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> asked[] = {
        { { 0, 0, 100, 100 }, { 0, 0, Editor::kMinWidth, Editor::kMinHeight } },
        { { 0, 0, 5000, 5000 }, { 0, 0, Editor::kMaxWidth, Editor::kMaxHeight } },
        { { 0, 0, 700, 600 }, { 0, 0, 700, 600 } },
    };

    for (const auto& [request, given] : asked)
    {
        editor->setBoundsConstrained (request);
        EXPECT_EQ (editor->getBounds(), given) << request.toString();
    }

    editor = nullptr;
}

// Opening the editor in a host keeps the patch the host holds: the
// default, a program the host chose, or a state it restored.
TEST (HostEditor, OpeningKeepsThePatchTheHostHolds)
{
    // The restored state comes from a processor on program 7, a different program from the one the
    // second row selects.
    TaviroProcessor programmed;
    programmed.setCurrentProgram (7);
    juce::MemoryBlock state;
    programmed.getStateInformation (state);

    const struct
    {
        const char* name;
        std::function<void (TaviroProcessor&)> prepare;
    } rows[] = {
        { "a new instance", [] (TaviroProcessor&) {} },
        { "a program the host chose", [] (TaviroProcessor& p) { p.setCurrentProgram (5); } },
        { "a state the host restored", [&state] (TaviroProcessor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TaviroProcessor processor;
        row.prepare (processor);
        const auto cables = processor.getGraph().copyCables();
        const auto placements = processor.getPlacements();
        const auto caseSize = processor.getCaseSize();
        // A non-empty cable list makes the later comparison check a real patch rather than one
        // empty list against another.
        ASSERT_FALSE (cables.empty());

        // The editor stays alive during the checks below, so they see the processor while its
        // editor is open.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

        EXPECT_EQ (processor.getGraph().copyCables(), cables);
        EXPECT_EQ (processor.getPlacements(), placements);
        EXPECT_EQ (processor.getCaseSize(), caseSize);
    }
}
