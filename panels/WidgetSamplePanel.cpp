// A panel with one of every widget.

#include "panels/WidgetSamplePanel.h"

#include "panels/Colours.h"

namespace taviro
{

// Built on PanelBase rather than ModulePanel, so each widget is created, placed and added by hand,
// with its parameter named as key plus suffix.
WidgetSamplePanel::WidgetSamplePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, const juce::String& key)
    : PanelBase ("SAMPLE PANEL", "EVERY WIDGET", "A")
{
    struct KnobSpec
    {
        const char *suffix, *label;
        int role;
        juce::Rectangle<int> bounds;
    };

    // One knob per cap role, from blue (0) to orange (4), so every cap colour appears once.
    for (const auto& k : { KnobSpec { ".coarse", "FREQUENCY", capRole::blue, { 14, 58, 92, 102 } },
                           KnobSpec { ".fine", "FINE", capRole::red, { 108, 66, 60, 86 } },
                           KnobSpec { ".timbre", "TIMBRE", capRole::cream, { 170, 66, 60, 86 } },
                           KnobSpec { ".sym", "SYMMETRY", capRole::black, { 232, 66, 60, 86 } },
                           KnobSpec { ".modindex", "INDEX", capRole::orange, { 14, 166, 60, 78 } } })
    {
        // The parameter ID is the key followed by the suffix: with the default key, "osc1" +
        // ".coarse" gives "osc1.coarse".
        knobs.push_back (std::make_unique<LabeledKnob> (state, key + k.suffix, k.label, k.role));
        knobs.back()->setBounds (k.bounds);
        addWidget (*knobs.back());
    }

    mini = std::make_unique<MiniKnob> (state, key + ".modfreq");
    mini->setBounds (84, 182, 34, 34);
    addWidget (*mini);

    stepper = std::make_unique<SemitoneStepper> (state, key + ".transpose");
    stepper->setBounds (128, 178, 96, 20);
    addWidget (*stepper);

    // The LED is set once to a fixed level of 0.8; nothing here updates it.
    led.setBounds (250, 176, 24, 24);
    led.setLevel (0.8f);
    addWidget (led);

    order = std::make_unique<ModeBox> (state, key + ".order", juce::StringArray { "FIRST", "HIGHER" });
    order->setBounds (14, 276, 96, 20);
    addWidget (*order);

    destination = std::make_unique<ModeBox> (state, key + ".moddest", juce::StringArray { "OFF", "> PITCH", "> TIMBRE", "> AMP" });
    destination->setBounds (116, 276, 96, 20);
    addWidget (*destination);

    // The toggle flips its own state on a click and has no parameter, so it changes nothing else.
    toggle.setClickingTogglesState (true);
    toggle.setBounds (218, 264, 66, 20);
    addWidget (toggle);

    hold.setBounds (218, 288, 66, 20);
    addWidget (hold);

    // Real ports of every kind and direction: audio in and out, control in
    // and out, pulse in and out.
    struct JackSpec
    {
        const char* key;
        Jack::Dir dir;
        int port;
        const char* label;
    };

    // Six jacks 46 pixels apart, left edges at 12, 58, 104, 150, 196 and 242, all on one row at
    // 340.
    int x = 12;

    for (const auto& j : { JackSpec { "lpgA", Jack::in, 0, "IN" }, JackSpec { "osc1", Jack::out, 0, "OUT" },
                           JackSpec { "osc1", Jack::in, 0, "1.2V/OCT" }, JackSpec { "envA", Jack::out, 0, "CV" },
                           JackSpec { "envA", Jack::in, 0, "TRIG" }, JackSpec { "penA", Jack::out, 3, "RATCHET" } })
    {
        // Each jack names a module key, a port and a direction, so the ports it stands for are
        // real ones.
        jacks.push_back (std::make_unique<Jack> (host, 0, j.key, j.port, j.dir, j.label));
        jacks.back()->setTopLeftPosition (x, 340);
        addWidget (*jacks.back());
        x += 46;
    }

    // The panel's size is fixed at 300 × 432, and the brand line is left out.
    showBrand = false;
    setSize (300, 432);
}

WidgetSamplePanel::~WidgetSamplePanel() = default;

// Paints the three section frames and the captions for the stepper and the two selectors; the
// widgets themselves are added in the constructor.
void WidgetSamplePanel::paintPanel (juce::Graphics& g)
{
    sectionBox (g, { 8, 46, 284, 206 }, "KNOBS");
    sectionBox (g, { 8, 258, 284, 58 }, "SELECTORS");
    sectionBox (g, { 8, 326, 284, 98 }, "JACKS");

    g.setColour (colours::textDim);
    g.setFont (juce::Font (7.5f));
    g.drawText ("TRANSPOSE", 128, 200, 96, 9, juce::Justification::centredLeft, false);
    g.drawText ("ORDER   /   MOD DEST", 14, 300, 196, 9, juce::Justification::centredLeft, false);
}

} // namespace taviro
