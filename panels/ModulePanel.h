#pragma once

#include "panels/HoldButton.h"
#include "panels/Jack.h"
#include "panels/LabeledKnob.h"
#include "panels/Led.h"
#include "panels/MiniKnob.h"
#include "panels/ModeBox.h"
#include "panels/PanelBase.h"
#include "panels/SemitoneStepper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace taviro
{

struct ModuleType;

/** What every module panel shares: its type's title and subtitle and size,
    the widgets it builds at fixed coordinates of its design size (knobs,
    selectors, toggles, jacks, LEDs), and the section boxes and captions of
    its face. A panel keeps a list of what it built, so the rack and the
    tests can ask which parameter each control edits, which ports its jacks
    stand for and which LEDs show the module's meters.

    Parameter identifiers are the panel's key (the instance key, e.g.
    "osc3") followed by a channel and a suffix. An identifier without a
    parameter (a key outside the pool) leaves its control inert. */
class ModulePanel : public PanelBase
{
public:
    /** A panel of `type` for instance `key` (module index `moduleIndex`,
        −1 when it has none), sized 300 × 432 per case space. A panel
        without parameters (the MIDI translator's) is given no tree. */
    ModulePanel (const ModuleType& type, juce::AudioProcessorValueTreeState* state, CableHost& host,
                 int moduleIndex, juce::String key, juce::String unit);
    ~ModulePanel() override;

    /** A control and the parameter it edits. */
    struct Control
    {
        juce::Component* component;
        juce::String parameterId;
    };

    const std::vector<Control>& getControls() const noexcept { return controls; }
    const std::vector<Jack*>& getJacks() const noexcept { return jacks; }

    /** The LEDs the rack feeds with the module's indicator values, in the
        order it reads them (Pulsar: tick, divider A, divider B, ratchet;
        Conflux: channels 1 to 6, then L and R; TimeRift: A, B; Bridge: L, R). */
    const std::vector<Led*>& getMeterLeds() const noexcept { return meterLeds; }

    const juce::String& getKey() const noexcept { return key; }
    int getModuleIndex() const noexcept { return moduleIndex; }

    /** Draws the section boxes and captions; panels that draw more call it first. */
    void paintPanel (juce::Graphics&) override;

    /** Every LED of a panel is this red. */
    static const juce::Colour kLedColour;

    /** Caption font height, and the height of the small captions under
        sequencer stages and selectors. */
    static constexpr float kCaptionFont = 7.5f, kSmallCaptionFont = 7.0f;

protected:
    /** `key` + `suffix`: "osc3" + ".coarse". */
    juce::String parameterId (const juce::String& suffix) const { return key + suffix; }

    /** `key` + channel + `suffix`: "envA" + 2 + ".decay", "seqA" … */
    juce::String parameterId (const juce::String& channel, const juce::String& suffix) const { return key + channel + suffix; }

    LabeledKnob& addKnob (const juce::String& id, const juce::String& label, juce::Rectangle<int> bounds,
                          int capRole = capRole::blue);
    MiniKnob& addMiniKnob (const juce::String& id, juce::Rectangle<int> bounds);
    SemitoneStepper& addStepper (const juce::String& id, juce::Rectangle<int> bounds);
    ModeBox& addSelector (const juce::String& id, const juce::StringArray& choices, juce::Rectangle<int> bounds);

    /** A button whose click toggles its state, attached to `id`. */
    juce::TextButton& addToggle (const juce::String& id, const juce::String& text, juce::Rectangle<int> bounds);

    /** A plain button, for actions of the panel's own. */
    juce::TextButton& addButton (const juce::String& text, juce::Rectangle<int> bounds);
    HoldButton& addHoldButton (const juce::String& text, juce::Rectangle<int> bounds);

    /** A jack of input or output `port` with its top-left corner at `topLeft`. */
    Jack& addJack (const juce::String& label, Jack::Dir dir, int port, juce::Point<int> topLeft);

    /** An LED the panel drives itself (stage and band lamps). */
    Led& addLed (juce::Rectangle<int> bounds);

    /** An LED the rack feeds; appended to the meter list. */
    Led& addMeterLed (juce::Rectangle<int> bounds);

    /** Face graphics: a titled frame, a caption (textDim, left-aligned and
        vertically centred unless told otherwise). */
    void addBox (juce::Rectangle<int> area, const juce::String& boxTitle);
    void addCaption (juce::Rectangle<int> area, const juce::String& text,
                     juce::Justification justification = juce::Justification::centredLeft,
                     float fontHeight = kCaptionFont);

    /** Keeps a widget the panel made itself and puts it on the panel. */
    template <class C>
    C& own (std::unique_ptr<C> widget, juce::Rectangle<int> bounds)
    {
        auto& w = *widget;
        w.setBounds (bounds);
        addWidget (w);
        widgets.push_back (std::move (widget));
        return w;
    }

    /** Records a control of the panel's own making and the parameter it edits. */
    void addControl (juce::Component& component, const juce::String& id) { controls.push_back ({ &component, id }); }

    /** A knob binding whose animation ring the panel keeps up to date. */
    void followRing (const KnobBinding& binding, juce::Component& drawnBy);

    /** The parameter tree; every panel with controls has one. */
    juce::AudioProcessorValueTreeState& tree() const noexcept;

    CableHost& host;
    const int moduleIndex;
    const juce::String key;

private:
    juce::AudioProcessorValueTreeState* const parameters;

    struct Caption
    {
        juce::Rectangle<int> area;
        juce::String text;
        juce::Justification justification;
        float fontHeight;
    };

    struct Ring
    {
        const KnobBinding* binding;
        juce::Component* drawnBy;
        bool shown;
    };

    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<Control> controls;
    std::vector<Jack*> jacks;
    std::vector<Led*> meterLeds;
    std::vector<Caption> boxes, captions;
    std::vector<Ring> rings;
    bool anyRingShown = false;

    /** The animation rings follow "animOn" and the held knobs, which change
        without telling the panel: compared before every paint. */
    void followState() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};

} // namespace taviro
