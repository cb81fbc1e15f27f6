// The two-row step sequencer's panel.

#include "panels/FlightPathPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/FlightPath.h"

namespace taviro
{

FlightPathPanel::FlightPathPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                  const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<FlightPath>(), &s, h, index, k, u)
{
    // Pairs each row's letter with its port constants, so one loop can lay out both rows.
    struct RowPorts
    {
        const char* letter;
        int clock, cv, pulse;
    };

    const std::array<RowPorts, kRows> rows { { { "A", FlightPath::clkA, FlightPath::cvA, FlightPath::pulseA },
                                               { "B", FlightPath::clkB, FlightPath::cvB, FlightPath::pulseB } } };

    for (int r = 0; r < kRows; ++r)
    {
        const auto& row = rows[(size_t) r];
        // Every control of row B sits 192 lower. at() applies that offset to rectangles, while the
        // jacks, which take a point, add dy themselves.
        const int dy = kRowSpacing * r;
        const auto at = [dy] (int x, int y, int width, int height) { return juce::Rectangle<int> (x, y + dy, width, height); };

        addBox (at (8, 46, 584, 184), juce::String ("SEQUENCE ") + row.letter);
        // Parameter IDs are built from the row letter plus a suffix, so each row's controls bind
        // to their own parameters.
        addKnob (parameterId (row.letter, ".rate"), "RATE", at (14, 58, 58, 64));
        addKnob (parameterId (row.letter, ".glide"), "GLIDE", at (76, 58, 58, 64));
        addKnob (parameterId (row.letter, ".steps"), "STAGES", at (138, 58, 58, 64));
        addToggle (parameterId (row.letter, ".run"), "RUN", at (206, 78, 46, 22));

        // Spaced like Orbit's, clear of the root selector.
        addJack ("CLK", Jack::in, row.clock, { 254, 68 + dy });
        addJack ("CV", Jack::out, row.cv, { 292, 68 + dy });
        addJack ("PULSE", Jack::out, row.pulse, { 330, 68 + dy });

        addCaption (at (368, 66, 52, 9), "ROOT", juce::Justification::centredLeft, kSmallCaptionFont);
        addCaption (at (424, 66, 108, 9), "SCALE", juce::Justification::centredLeft, kSmallCaptionFont);
        addSelector (parameterId (row.letter, ".root"), FlightPath::rootNames(), at (368, 78, 52, 22));
        addSelector (parameterId (row.letter, ".scale"), FlightPath::scaleNames(), at (424, 78, 108, 22));
        addToggle (parameterId (row.letter, ".quant"), "QUANT", at (536, 78, 48, 22));

        // Sixteen stage columns sit 36 apart, each with a lamp, a mini knob for parameters ".s1" …
        // ".s16" and its 1-based number; stage 15 starts at x 554.
        for (int i = 0; i < kStages; ++i)
        {
            // addLed returns a reference; the pointer is kept so setActiveStep can reach the lamp
            // later.
            stageLeds[(size_t) r][(size_t) i] = &addLed (at (21 + 36 * i, 130, 20, 20));
            addMiniKnob (parameterId (row.letter, ".s" + juce::String (i + 1)), at (14 + 36 * i, 152, 34, 34));
            addCaption (at (14 + 36 * i, 190, 34, 8), juce::String (i + 1), juce::Justification::centred, kSmallCaptionFont);
        }
    }
}

void FlightPathPanel::setActiveStep (int row, int step)
{
    // Out-of-range input returns before indexing, so it never reaches past either array.
    if (row < 0 || row >= kRows || step < 0 || step >= kStages)
        return;

    // Exactly one lamp of the row is lit; the other row's lamps are left as they were.
    for (int i = 0; i < kStages; ++i)
        stageLeds[(size_t) row][(size_t) i]->setLevel (i == step ? 1.0f : 0.0f);
}

} // namespace taviro
