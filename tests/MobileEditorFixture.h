#pragma once

#include "PanelTestSupport.h"
#include "TemporaryFolder.h"

#include "engine/TaviroProcessor.h"
#include "generation/KnobOptOut.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"
#include "mobile/MobileEditorImpl.h"

#include <gtest/gtest.h>

#include <memory>

namespace taviro::test
{

using mobile::MobileEditor;

/** An editor on a processor of its own, with a patches folder of its own.
    The patch is marked as opened before, so the editor leaves it alone
    unless a test takes the mark away. The process-wide finish and knob
    selection the editor sets are reset around each test. */
class MobileEditorFixture : public ::testing::Test
{
protected:
    MobileEditorFixture()
    {
        test::resetAppearance();
        state().setProperty ("mobileOpened", 1, nullptr);
    }

    ~MobileEditorFixture() override
    {
        editor = nullptr;
        knobOptOut::setAll (true, {});
        test::resetAppearance();
    }

    MobileEditor& makeEditor()
    {
        editor = std::make_unique<MobileEditor> (processor, folder.get(), 4242);
        return *editor;
    }

    MobileEditor::Impl& impl() { return *editor->impl; }
    juce::ValueTree state() { return processor.parameters.state; }

    juce::Button& button (const juce::String& name)
    {
        auto* b = dynamic_cast<juce::Button*> (mobile::findNamed (*editor, name));
        [&] { ASSERT_NE (b, nullptr) << name; }();
        return *b;
    }

    /** A press as the finger's click delivers it. */
    void press (const juce::String& name)
    {
        auto& b = button (name);

        if (b.isEnabled() && b.onClick)
            b.onClick();
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    juce::String statusLine() { return impl().status.getText(); }

    std::unique_ptr<juce::XmlElement> patch() { return processor.createPatchXml(); }

    bool samePatch (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        return mobile::samePatch (processor, a, b);
    }

    TemporaryFolder folder { "TaviroEditorTest" };
    TaviroProcessor processor;
    std::unique_ptr<MobileEditor> editor;
};
} // namespace taviro::test
