// The filter bank's panel.

#include "panels/SpectraPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Spectra.h"
#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

// The LED and slider arrays are sized by kBands, so the build fails if the engine's band count no
// longer matches this panel.
static_assert (SpectraPanel::kBands == Spectra::numBands);

SpectraPanel::SpectraPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                            const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Spectra>(), &s, h, index, k, u)
{
    addBox ({ 8, 46, 584, 200 }, "16 BAND FILTER BANK");
    addBox ({ 8, 256, 284, 100 }, "RESPONSE");
    addBox ({ 300, 256, 292, 100 }, "SIGNAL");

    for (int band = 0; band < kBands; ++band)
    {
        // Bands are 35 px apart: band 15's slider spans x 543–571, inside the box's 8–592.
        const int x = 35 * band;
        bandLeds[(size_t) band] = &addLed ({ 21 + x, 58, 22, 22 });

        // A band slider is held out of animation by a right-click like a
        // knob, but prints no scale.
        const auto id = parameterId (".b" + juce::String (band + 1));
        auto& slider = own (std::make_unique<RClickSlider>(), { 18 + x, 84, 28, 150 });
        // The binding ties the slider to the band's parameter with a blue cap, and repaints the
        // slider when it calls back; bandBindings keeps it for the panel's life.
        bandBindings.push_back (std::make_unique<KnobBinding> (tree(), id, slider, capRole::blue, [&slider] { slider.repaint(); }));
        slider.setSliderStyle (juce::Slider::LinearVertical);
        bandSliders[(size_t) band] = &slider;
        addControl (slider, id);
    }

    addKnob (parameterId (".q"), "Q", { 18, 268, 58, 76 });
    addKnob (parameterId (".response"), "RESPONSE", { 84, 268, 66, 76 });
    addKnob (parameterId (".tilt"), "TILT", { 158, 268, 58, 76 });
    addKnob (parameterId (".level"), "LEVEL", { 224, 268, 58, 76 });

    addJack ("IN", Jack::in, Spectra::audioIn, { 310, 268 });
    addJack ("MOD", Jack::in, Spectra::modIn, { 350, 268 });
    addJack ("TILT", Jack::in, Spectra::tiltIn, { 390, 268 });
    addJack ("ODD", Jack::out, Spectra::oddOut, { 310, 318 });
    addJack ("EVEN", Jack::out, Spectra::evenOut, { 350, 318 });
    addJack ("ALL", Jack::out, Spectra::allOut, { 390, 318 });
}

SpectraPanel::~SpectraPanel() = default;

void SpectraPanel::setBandLevel (int band, float level)
{
    // This guards the array index and keeps NaN or infinite meter values away from the lamp.
    if (band < 0 || band >= kBands || ! std::isfinite (level))
        return;

    bandLeds[(size_t) band]->setLevel (level);
}

juce::String SpectraPanel::bandLabel (int hertz)
{
    // Below 1 kHz the whole number is printed as it is.
    if (hertz < 1000)
        return juce::String (hertz);

    // Tenths of a kilohertz, rounded in whole numbers: 2350 gives "2.4k".
    const int tenths = (hertz + 50) / 100;
    return juce::String (tenths / 10) + "." + juce::String (tenths % 10) + "k";
}

void SpectraPanel::paintPanel (juce::Graphics& g)
{
    // The base panel is drawn first so the labels land on top of it.
    ModulePanel::paintPanel (g);

    g.setColour (colours::textDim);
    g.setFont (juce::Font (6.5f));

    // Each label is 36 px wide and starts 4 px left of its 28 px slider, so both are centred on x
    // 32 + 35 × band; y 236 sits just under the sliders' bottom edge at 234.
    for (int band = 0; band < kBands; ++band)
        g.drawText (bandLabel (juce::roundToInt (Spectra::kBandCentres[band])), 14 + 35 * band, 236, 36, 8,
                    juce::Justification::centred, false);
}

} // namespace taviro
