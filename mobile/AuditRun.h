#pragma once

#include "engine/TaviroProcessor.h"
#include "mobile/MobileEditor.h"

#include <memory>

namespace taviro::mobile
{

/** One run of the self-audit: its fixtures (a processor and an editor that
    is never shown), the tally of checks, the gestures and other building
    blocks the script is written in, the script's stages, and the report.

    Each stage is a function of its own and runs in order on the state the
    one before left. A failed check never stops the run. */
class AuditRun
{
public:
    explicit AuditRun (const juce::File& outputFolder);
    ~AuditRun();

    /** Set-up, the stages, the report and the tear-down; true when every
        check passed and every file was written. */
    bool run();

    /** The editor's generator seed: every run rolls the same patches. */
    static constexpr juce::int64 kEditorSeed = 7391;

    /** Names of checks to record as failed whatever they find, separated
        by "|": lets the audit's own tests walk its failure path. */
    static constexpr const char* kForcedFailuresVariable = "TAVIRO_AUDIT_FAIL";

private:
    //==========================================================================
    // Building blocks

    /** Counts one assertion; a failure is listed and printed at once. */
    void check (bool ok, const juce::String& text);

    /** Presses a button of the editor found by its component name. */
    void click (const juce::String& name);

    /** A tap at (40, 40) on the fixture knob. */
    void tapKnob();

    /** Press at `from`, drag to `to`, release there, on the rack canvas. */
    void dragOnRack (juce::Point<float> from, juce::Point<float> to);

    /** A tap in the middle of an empty case space on the rack, or a short
        scroll gesture (released 30 pixels lower) when `scrolling`. */
    void tapEmptySlot (int space, bool scrolling = false);

    /** Chooses item `id` of a combo box found by its component name. */
    void selectAppearance (const juce::String& name, int id);

    /** A picture of the editor at w × h on `page`, as the device of that
        size would show it, written to the output folder as name + ".png". */
    void render (const juce::String& name, int width, int height, const juce::String& page);

    bool samePatch (const juce::XmlElement& a, const juce::XmlElement& b);

    /** A small rack: oscillator, envelope and output in eight spaces. */
    void compactRack();

    /** Synthetic finger events, delivered straight to the component. */
    void press (juce::Component& target, juce::Point<float> at);
    void dragTo (juce::Component& target, juce::Point<float> at);
    void lift (juce::Component& target, juce::Point<float> at);
    juce::MouseEvent fingerAt (juce::Component& target, juce::Point<float> at) const;

    /** The rectangle of an empty case space on the rack, or an empty
        rectangle at (0, 0) when the rack shows none there. */
    juce::Rectangle<int> emptySlotBounds (int space);

    std::vector<Cable> cableList();
    juce::RangedAudioParameter* parameter (const juce::String& id);

    //==========================================================================
    // The script, stage by stage

    void stageA();
    void stageB();
    void stageC();
    void stageD();
    void stageE();
    void stageF();
    void stageG();
    void stageH();
    void stageI();
    void stageJ();
    void stageK();
    void stageL();

    //==========================================================================
    bool setUp();
    bool writeReport();
    void tearDown();
    void writeFailed (const juce::File& file);

    juce::File outputFolder, workFolder;
    int assertions = 0;
    juce::StringArray failures;
    juce::Array<juce::var> audioRenders;
    bool filesWritten = true;
    juce::StringArray forcedFailures;

    std::unique_ptr<TaviroProcessor> processor;
    std::unique_ptr<MobileEditor> editor;
    std::unique_ptr<juce::XmlElement> baseline;
    juce::Component* fixtureKnob = nullptr;
    juce::Point<float> gestureStart;

    /** The quick save of the rack built by hand, recalled for the pictures. */
    juce::File manualRack;

    JUCE_DECLARE_NON_COPYABLE (AuditRun)
};

} // namespace taviro::mobile
