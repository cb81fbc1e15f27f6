#pragma once

#include "panels/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace taviro
{

/** The base of every module panel: a metal plate with screws, its header
    line, the brand line, and the panel's own fixed graphics.

    Everything that does not move while the patch plays (surface, shading,
    outline, screws, header, brand and whatever paintPanel draws) is the
    panel's face: it is painted once into an image at the device's pixel
    scale and reused until the finish, its colours, the size or the scale
    change. paintDisplays and the widgets (knobs, jacks, LEDs, added with
    addWidget) are drawn over it; a widget that changes repaints itself, a
    display calls repaintDisplay for the area it changed. */
class PanelBase : public juce::Component
{
public:
    PanelBase (juce::String title, juce::String subtitle, juce::String unit);
    ~PanelBase() override;

    /** Draws nothing itself: the widget layer, a child covering the panel,
        draws the face and the displays under the widgets. */
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The panel's own fixed graphics (section boxes, captions): part of the
        cached face. A panel whose fixed graphics change calls invalidateFace(). */
    virtual void paintPanel (juce::Graphics&) {}

    /** Graphics that change while the patch plays (meters, take displays);
        drawn over the face on every paint. */
    virtual void paintDisplays (juce::Graphics&) {}

    /** The surface texture for this panel's size and the finish in force,
        redrawn only when either has changed since the last call. */
    const juce::Image& surfaceTexture();

    /** Forgets the cached face, so the next paint draws it anew. */
    void invalidateFace();

    /** How many times the face has been drawn (for the cache's tests and
        benchmarks). */
    int getFaceRenderCount() const noexcept { return face.getRenderCount(); }

    /** Puts a widget on the panel (on its widget layer, in panel
        coordinates), visible. */
    void addWidget (juce::Component& widget);

    /** The child that holds the widgets; it covers the panel. */
    juce::Component& getWidgetLayer() noexcept;

    /** Asks for an area of the panel (panel coordinates) to be redrawn at
        the next paint; display setters call it for what they changed. */
    void repaintDisplay (juce::Rectangle<int> area);

    /** Asks for the whole panel to be redrawn at the next paint. */
    void repaintDisplay();

    /** The header text the panel shows at its current width: title, four
        spaces, subtitle and, when there is a unit, two spaces and the unit;
        the subtitle is dropped when that does not fit. Empty without a title. */
    juce::String headerText() const;

    /** One screw centred at x, y. */
    static void drawScrew (juce::Graphics&, float x, float y);

    /** A titled frame around a group of controls. */
    static void sectionBox (juce::Graphics&, juce::Rectangle<int>, const juce::String& title);

    /** The header's font. */
    static juce::Font headerFont();

    juce::String presetName { "Custom" };  ///< kept with the panel; not drawn
    juce::String title, subtitle, unit;
    bool showBrand = true;  ///< the "ZORV-WORKS" line at the foot

protected:
    /** Runs before every paint of the panel: a panel whose look depends on
        state that nobody reports to it compares it here and repaints what
        changed. */
    virtual void followState() {}

private:
    class WidgetLayer;

    juce::Image surface;
    int surfaceGeneration = -1;

    LayerCache face;
    std::unique_ptr<WidgetLayer> layer;

    /** What a drawn face depends on besides size, scale and paintPanel's own state. */
    juce::String faceKey() const;
    void paintFace (juce::Graphics&);

    /** The face from its cache, then the displays: the layer's own drawing. */
    void paintPlate (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelBase)
};

} // namespace taviro
