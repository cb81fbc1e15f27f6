#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace taviro::mobile
{

/** A card of the module browser: a picture of the module, its name, a few
    lines about it and one finger-sized action button on the right ("+ Add",
    "Remove" …). The button is named after its text and the title
    ("+ Add Waveform Reactor"), so every card's action can be found by name. */
class ModuleCard : public juce::Component
{
public:
    ModuleCard (const juce::String& title, const juce::String& info, const juce::Image& image,
                const juce::String& actionText, std::function<void()> action, bool danger);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton actionButton;
    juce::String title;
    juce::String info;
    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleCard)
};

/** A row of tabs sharing the width equally; the selected one is toggled on. */
class ModuleTabs : public juce::Component
{
public:
    void add (const juce::String& text, bool selected, std::function<void()> onClick);
    void resized() override;

    std::vector<std::unique_ptr<juce::TextButton>> buttons;
};

} // namespace taviro::mobile
