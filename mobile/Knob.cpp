/*
 * Shows one RangedAudioParameter as a rotary slider that works on the parameter's normalised 0 to
 * 1 value, so the slider value and the parameter value are the same number. A finger drag goes
 * through juce::Slider. The Slider calls startedDragging, valueChanged and stoppedDragging, which
 * open a change gesture, push each value to the host and close the gesture. From press to release
 * the parameter's address sits in knobTouch::active, which the page's timer checks before pulling
 * the parameter value back into the knob. In choosing mode the press goes to onChooseTap and the
 * slider never sees it.
 */
#include "mobile/Knob.h"

#include "generation/KnobOptOut.h"
#include "mobile/TouchLook.h"
#include "panels/Colours.h"
#include "panels/KnobTouch.h"

#include <cmath>
#include <cstdio>

namespace taviro::mobile
{

Knob::Knob (juce::RangedAudioParameter& parameter, const juce::String& knobCaption)
    : param (parameter), caption (knobCaption)
{
    knobLook.applyPalette();
    setLookAndFeel (&knobLook);

    const auto name = param.getName (100);
    setName (name);
    setTitle (name);
    setRange (0.0, 1.0, 0.0001);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setVelocityBasedMode (false);
    // kDragPixels of vertical travel cover the whole range: from 0, a drag of 80 pixels up reaches
    // about 0.5.
    setMouseDragSensitivity (kDragPixels);
    // Together with the empty mouseDoubleClick, a double tap does nothing instead of resetting the
    // value.
    setDoubleClickReturnValue (false, 0.0);
    setRotaryParameters (kStartAngle, kEndAngle, true);
    setValue (param.getValue(), juce::dontSendNotification);
    // A drag that starts on the knob turns it instead of scrolling the page's viewport, which
    // otherwise scrolls on any drag.
    setViewportIgnoreDragFlag (true);
}

Knob::~Knob()
{
    // A knob taken away under a finger (the page rebuilt mid-drag) closes
    // the change it opened and lets the animation have the knob back.
    if (gestureOpen)
    {
        param.endChangeGesture();
        gestureOpen = false;
    }

    // Erased here as well, since a knob destroyed mid-press never gets its mouseUp.
    knobTouch::active.erase (&param);
    // knobLook is a member and is destroyed before the Slider base, so the base must stop pointing
    // at it first.
    setLookAndFeel (nullptr);
}

//==============================================================================
void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Captured at press time, so the drag and release of this press are handled the same way even
    // if the mode changes in between.
    choosingAtPress = isChoosing && isChoosing();

    if (choosingAtPress)
    {
        if (onChooseTap)
            onChooseTap();

        return;
    }

    knobTouch::active.insert (&param);
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! choosingAtPress)
        juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (! choosingAtPress)
        juce::Slider::mouseUp (e);

    // Erased and reset on every release, choosing or not, so no parameter stays marked as held.
    knobTouch::active.erase (&param);
    choosingAtPress = false;
}

void Knob::mouseDoubleClick (const juce::MouseEvent&) {}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // In choosing mode a wheel turn neither moves the knob nor counts as a choosing tap.
    if (isChoosing && isChoosing())
        return;

    juce::Slider::mouseWheelMove (e, wheel);
}

void Knob::startedDragging()
{
    // The flag keeps begin and end paired, and it lets the destructor close a gesture that is
    // still open.
    if (! gestureOpen)
    {
        param.beginChangeGesture();
        gestureOpen = true;
    }
}

void Knob::valueChanged()
{
    // Runs only for changes made through the slider. The page's timer sets the value with
    // dontSendNotification, so following the animation never writes back to the host.
    param.setValueNotifyingHost ((float) getValue());
}

void Knob::stoppedDragging()
{
    if (gestureOpen)
    {
        param.endChangeGesture();
        gestureOpen = false;
    }

    // Drags and wheel turns alike: the session follows every change.
    if (onChangeEnded)
        onChangeEnded();
}

//==============================================================================
void Knob::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float d = 3.0f, e = 3.0f, f = (float) juce::jmax (w - 6, 0), gh = (float) juce::jmax (h - 6, 0);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (d, e + 2.0f, f, gh, 5.0f);

    g.setGradientFill (juce::ColourGradient (colours::panelHi, d, e, colours::panelLo, d + f, e + gh, false));
    g.fillRoundedRectangle (d, e, f, gh, 5.0f);
    g.setColour (colours::panelEdge);
    g.drawRoundedRectangle (d + 0.5f, e + 0.5f, juce::jmax (f - 1.0f, 0.0f), juce::jmax (gh - 1.0f, 0.0f), 5.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.drawLine (d + 5.0f, e + 1.0f, d + f - 5.0f, e + 1.0f, 1.0f);

    g.setColour (juce::Colour (0xff777b79));

    for (const auto x : { d + 8.0f, d + f - 8.0f })
    {
        g.drawEllipse (x - 2.5f, 10.0f, 5.0f, 5.0f, 0.8f);
        g.drawLine (x - 1.6f, 11.7f, x + 1.6f, 13.3f, 0.8f);
    }

    // The 78 pixel rotary is centred across the width at y 24 and uses the slider's own value, so
    // a knob under a finger draws where the finger put it.
    knobLook.drawRotarySlider (g, (w - 78) / 2, 24, 78, 78, (float) valueToProportionOfLength (getValue()),
                               kStartAngle, kEndAngle, *this);

    g.setColour (colours::text);
    g.setFont (font (12.0f, true));
    g.drawFittedText (stripCaption (param.getName (100), caption), 7, 104, w - 14, 22, juce::Justification::centred, 1);

    auto value = tidyValueText (param.getCurrentValueAsText());

    if (const auto unit = param.getLabel(); unit.isNotEmpty())
        value << " " << unit;

    g.setColour (colours::textDim);
    g.setFont (font (12.0f, false));
    g.drawText (value, 6, 127, w - 12, 18, juce::Justification::centred, true);

    if (isChoosing && isChoosing())
    {
        // The badge reads the opt-out store directly. A choosing tap therefore shows on the next
        // repaint, and the page's timer asks for one every tick.
        const bool animates = knobOptOut::isOn (param.getParameterID());
        const auto badge = animates ? juce::Colour (0xff216955) : juce::Colour (0xff575e62);

        g.setColour (badge);
        g.setFont (font (10.0f, true));
        g.drawText (animates ? "ANIMATES" : "HELD", 16, 7, w - 32, 15, juce::Justification::centred, false);
        g.drawRoundedRectangle (d + 1.5f, e + 1.5f, juce::jmax (f - 3.0f, 0.0f), juce::jmax (gh - 3.0f, 0.0f), 4.0f,
                                animates ? 2.0f : 1.0f);
    }
}

//==============================================================================
juce::String tidyValueText (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE"))
        return text;

    const double v = text.getDoubleValue();
    // Worked: 261.6299 is 100 or more, so 1 decimal gives 261.6; 12.3456 gets 2 and gives 12.35;
    // 0.0001 gets 3 and prints 0.000.
    const int decimals = std::abs (v) >= 100.0 ? 1 : std::abs (v) >= 10.0 ? 2 : 3;

    char buffer[400];  // room for any double in fixed notation
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, v);
    juce::String tidy (buffer);

    if (tidy.containsChar ('.'))
        tidy = tidy.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative such as -0.0001 prints as -0.000, trims to -0 and is shown as 0.
    return tidy == "-0" ? juce::String ("0") : tidy;
}

juce::String stripCaption (const juce::String& name, const juce::String& caption)
{
    // The prefix is matched ignoring case, and the rest is trimmed. With caption Filter, the name
    // Filter Cutoff gives Cutoff, and a name equal to the caption gives an empty string.
    if (caption.isNotEmpty() && name.startsWithIgnoreCase (caption))
        return name.substring (caption.length()).trim();

    return name;
}

float nextStepValue (float normalised, int numSteps)
{
    const int n = juce::jlimit (2, 128, numSteps < 3 ? 2 : numSteps);
    const int r = juce::roundToInt (normalised * (float) (n - 1));
    // Worked with n 3: 0.5 is step 1 and moves to 2 / 2 = 1.0. 1.0 is step 2 and wraps to (3 % 3)
    // / 2 = 0.
    return (float) ((r + 1) % n) / (float) (n - 1);
}

} // namespace taviro::mobile
