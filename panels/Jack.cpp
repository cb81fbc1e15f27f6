// A panel socket.

#include "panels/Jack.h"

#include "engine/ModuleTypes.h"
#include "panels/Colours.h"

namespace taviro
{

namespace
{
// Colours for the audio socket's hexagonal nut: its two gradient ends and its outline.
const juce::Colour kNutLight (0xff9fa1a8), kNutDark (0xff54565c), kNutEdge (0xff3c3c42);
const juce::Colour kHole (0xff0b0b0d), kOutputRing (0xffb9bbc2), kInputFace (0xff2a2a2e);
} // namespace

// The kind is worked out in the initialiser list through kindOf, so it can stay const for the
// jack's whole life.
Jack::Jack (CableHost& h, int module, const juce::String& moduleKey, int port, Dir d, juce::String text)
    : host (h), moduleIndex (module), portIndex (port), dir (d), kind (kindOf (moduleKey, d, port)), label (std::move (text))
{
    // Every jack has the same fixed size (34 × 40), whatever panel holds it.
    setSize (kWidth, kHeight);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Port::Kind Jack::kindOf (const juce::String& moduleKey, Dir d, int port)
{
    // An unknown module key gives no type entry and falls through to a control socket.
    if (const auto* type = moduleTypeFor (moduleKey))
    {
        // The direction picks which port table the index refers to.
        const auto& ports = d == in ? type->inputs : type->outputs;

        // A negative or out-of-range index also falls through to control rather than reading past
        // the table.
        if (port >= 0 && port < (int) ports.size())
            return ports[(size_t) port].kind;
    }

    return Port::control;
}

void Jack::paint (juce::Graphics& g)
{
    // The cache key is only the colour generation. Kind, direction and label are const, so the
    // image is repainted only when the colours change or the size or pixel scale does.
    look.draw (g, getWidth(), getHeight(), juce::String (gColourGen), [this] (juce::Graphics& jg) { paintJack (jg); });
}

void Jack::paintJack (juce::Graphics& g)
{
    const float cx = (float) getWidth() * 0.5f;

    // Audio ports get a metal nut; pulse and control ports get a coloured socket.
    if (kind == Port::audio)
        paintAudio (g, cx);
    else
        paintSignal (g, cx);

    // The caption takes the bottom 13 pixels, or the whole height if the jack is shorter. At 40
    // high that is y 27 to 40.
    const int labelHeight = juce::jmin (getHeight(), 13);
    g.setColour (colours::textDim);
    g.setFont (juce::Font (9.0f));
    g.drawFittedText (label, 0, getHeight() - labelHeight, getWidth(), labelHeight,
                      juce::Justification::centred, 1, kLabelSqueeze);
}

void Jack::paintAudio (juce::Graphics& g, float cx)
{
    // A hexagonal nut around the socket hole.
    juce::Path nut;
    // The hexagon has radius 11 and is centred on the socket at (cx, 13).
    nut.addPolygon ({ cx, kSocketY }, 6, 11.0f, juce::MathConstants<float>::pi / 6.0f);
    // The gradient runs diagonally across the nut, from 3 to 23 vertically, which is kSocketY ±
    // 10.
    g.setGradientFill (juce::ColourGradient (kNutLight, cx - 10.0f, 3.0f, kNutDark, cx + 10.0f, 23.0f, false));
    g.fillPath (nut);
    g.setColour (kNutEdge);
    g.strokePath (nut, juce::PathStrokeType (1.0f));

    // The hole is 14.4 across and centred on the socket: 5.8 + 7.2 = 13.
    const juce::Rectangle<float> hole (cx - 7.2f, 5.8f, 14.4f, 14.4f);
    g.setColour (kHole);
    g.fillEllipse (hole);

    if (dir == out)
    {
        g.setColour (kOutputRing);
        g.drawEllipse (hole, 1.2f);
    }

    // The centre dot takes the last colour set: the hole's, or the ring's.
    g.fillEllipse (cx - 3.2f, 9.8f, 6.4f, 6.4f);
}

void Jack::paintSignal (juce::Graphics& g, float cx)
{
    // Pulse ports are orange; every other non-audio kind uses the blue cap colour.
    const auto base = kind == Port::pulse ? colours::jackOrange : colours::capBlue;
    // A 20 × 20 socket centred on (cx, 13).
    const juce::Rectangle<float> socket (cx - 10.0f, 3.0f, 20.0f, 20.0f);

    if (dir == out)
    {
        const auto edge = base.darker (0.55f);
        // Output sockets use a radial gradient (the last argument), lit from upper left; a darker
        // edge and centre dot follow.
        g.setGradientFill (juce::ColourGradient (base.brighter (0.35f), cx - 5.0f, 7.0f,
                                                 base.darker (0.3f), cx + 5.0f, 21.0f, true));
        g.fillEllipse (socket);
        g.setColour (edge);
        g.drawEllipse (socket, 1.4f);
        g.fillEllipse (cx - 4.2f, 8.8f, 8.4f, 8.4f);
    }
    else
    {
        // Input sockets have a dark face with a thick ring and centre dot in the kind's colour.
        g.setColour (kInputFace);
        g.fillEllipse (socket);
        g.setColour (base);
        g.drawEllipse (socket, 2.6f);
        g.fillEllipse (cx - 4.2f, 8.8f, 8.4f, 8.4f);
    }
}

void Jack::mouseDown (const juce::MouseEvent& e)
{
    // Recorded at the press so the drag and release that follow know whether this gesture carries
    // a cable.
    popupPress = e.mods.isPopupMenu();

    if (popupPress)
        host.jackRightClicked (this);
    else
        host.jackDragStart (this);
}

void Jack::mouseDrag (const juce::MouseEvent& e)
{
    // Drags that began with the pop-up trigger move no cable.
    if (! popupPress)
        host.jackDragMove (e.getScreenPosition());
}

void Jack::mouseUp (const juce::MouseEvent& e)
{
    // A drag that started ends, whatever keys are down at the release.
    if (! popupPress)
        host.jackDragEnd (e.getScreenPosition());

    // Cleared so the next press starts fresh.
    popupPress = false;
}

} // namespace taviro
