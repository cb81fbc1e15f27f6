#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class TaviroProcessor;

namespace taviro::mobile
{

/** The touch editor: a phone-shaped screen with a header (patch name,
    counts, history arrows, Library, Settings and the sound switch), four
    page tabs, one scrolling page, a one-line status and the action panel
    with RANDOM, REPATCH, REKNOB, ANIMATE and QUICK SAVE.

    Everything runs on the message thread. Patch edits go through the
    processor's patch changes; the editor learns of changes made elsewhere
    through the processor's notifications and rebuilds its page on the next
    tick of its 20 Hz timer. */
class MobileEditor : public juce::AudioProcessorEditor,
                     public juce::Timer
{
public:
    /** `seed` fixes the generator every RANDOM, REPATCH and REKNOB seed is
        drawn from, so a scripted run is repeatable; without it the
        generator is seeded differently on every start. */
    MobileEditor (TaviroProcessor& processor, const juce::File& patchesFolder,
                  std::optional<juce::int64> seed = std::nullopt);
    ~MobileEditor() override;

    /** The window's size limits. Below 426 pixels of height the tabs or the
        page would fall under the 44-point touch size. */
    static constexpr int kMinWidth = 360, kMinHeight = 426, kMaxWidth = 1600, kMaxHeight = 1400;

    /** Marks the processor's patch as one the editor has shown: an editor
        opened on it shows it as it is, instead of replacing it with the
        first start's welcome rack. */
    static void markOpened (TaviroProcessor& processor);

    /** The header's sound switch changed: true = muted. Called only when set. */
    std::function<void (bool)> onMuteChanged;

    /** An editor action changed the patch. Called only when set. */
    std::function<void()> onSessionChanged;

    struct Impl;
    std::unique_ptr<Impl> impl;

    /** Insets of a device's unsafe border (notch, home bar), when it has one. */
    std::optional<juce::BorderSize<int>> safeArea;

    //==========================================================================
    void resized() override;
    void paint (juce::Graphics&) override;

    /** 20 Hz: page rebuilds, knob positions, header, status countdown. */
    void timerCallback() override;

    /** The part of the window everything is laid out in. */
    juce::Rectangle<int> safeBounds() const;

    /** Rebuilds the page from the patch (also when the application resumes). */
    void refresh();

    /** The status line's resting text, shown whenever no message is. */
    void setAudioStatus (const juce::String& text);

    /** Lets go of every finger held on the page (the application is suspended). */
    void releaseTouches();

    /** "rack", "modules", "knobs", "cables", "library" or "settings". */
    void showPage (const juce::String& name);

    /** The knobs page of one module. */
    void showModule (const juce::String& key);

    juce::String currentPage() const;

    enum RollMode
    {
        rollRandom = 0,
        rollRepatch = 1,
        rollReknob = 2
    };

    /** RANDOM, REPATCH or REKNOB as one undoable step. */
    void roll (int mode);

    /** Files the patch into "My Patches"; the new file, or an empty File. */
    juce::File quickSave();

    /** Opens a patch file as one undoable step; false leaves the patch alone. */
    bool recall (const juce::File& file);

    /** The knob selection for animation: "all", "none" or "custom"; other
        texts change nothing. */
    void selectAnimation (const juce::String& mode);

    /** One knob in or out of the animation selection (a float parameter's
        ID; others change nothing). */
    void toggleAnimationKnob (const juce::String& parameterId);

    //==========================================================================
    // Rack edits: each is one undoable step, or nothing at all.

    /** The module could be placed at that case space right now. */
    bool moduleFitsAt (const juce::String& key, int slot);

    /** Adds a module that is not placed yet: into the module browser's
        target space when it has one, else into the first free space,
        growing the case (up to 24 spaces) when it has none. */
    bool addModule (const juce::String& key);

    /** Places or moves a module at the free position nearest `slot`. */
    bool rackModule (const juce::String& key, int slot);

    /** A new case size (even, 4 … 24) when no module would be cut off. */
    bool resizeRack (int spaces);

    /** Takes a placed module and its cables out of the rack. */
    void removeRackModule (const juce::String& key);

    /** Starts again from a rack that holds only the output module. */
    void emptyRack();

    /** Cables one output to one input as an undoable step. False, and the
        patch left alone, for ports that do not exist or kinds that do not
        meet (audio joins only audio); also for a cable already there, which
        the status line reports. */
    bool connect (int srcModule, int srcPort, int dstModule, int dstPort);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MobileEditor)
};

} // namespace taviro::mobile
