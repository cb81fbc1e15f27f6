#include "engine/TaviroProcessor.h"
#include "mobile/MobileEditor.h"

#include <gtest/gtest.h>

// A host opens the processor's own editor in a window of its own.
TEST (HostEditor, IsTheTouchEditorResizableWithinTheApplicationWindowsLimits)
{
    TaviroProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (dynamic_cast<taviro::mobile::MobileEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 420, 880));

    using Editor = taviro::mobile::MobileEditor;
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
