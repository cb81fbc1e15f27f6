// The common panel plate and its cached face.

#include "panels/PanelBase.h"

#include "panels/Colours.h"
#include "panels/PanelSurface.h"

namespace taviro
{

namespace
{
constexpr float kCorner = 3.0f;
constexpr float kScrewInset = 11.0f;
constexpr int kHeaderX = 22, kHeaderY = 12, kHeaderHeight = 12;

const juce::Colour kScrewFace (0xffc3c2bd), kScrewEdge (0xff6f6f6a), kScrewSlot (0xff55555a);
} // namespace

/** Covers the panel and holds its widgets; draws the face and displays under them. */
class PanelBase::WidgetLayer : public juce::Component
{
public:
    // The layer, not the panel, paints, because widgets are its children and must be drawn above
    // the face.
    explicit WidgetLayer (PanelBase& p) : panel (p)
    {
        // Presses between widgets reach the panel.
        setInterceptsMouseClicks (false, true);
    }

    void paint (juce::Graphics& g) override
    {
        // followState runs before the plate so that state no one reports is compared on every
        // paint of the layer.
        panel.followState();
        panel.paintPlate (g);
    }

    PanelBase& panel;
};

PanelBase::PanelBase (juce::String t, juce::String s, juce::String u)
    : title (std::move (t)), subtitle (std::move (s)), unit (std::move (u)),
      layer (std::make_unique<WidgetLayer> (*this))
{
    // The layer has no size until resized gives it the panel's bounds.
    addAndMakeVisible (*layer);
}

PanelBase::~PanelBase() = default;

juce::String PanelBase::faceKey() const
{
    // The colours in force, and the header texts.
    return juce::String (gColourGen) + "|" + title + "|" + subtitle + "|" + unit + (showBrand ? "|b" : "|");
}

void PanelBase::invalidateFace()
{
    // Dropping the cache alone would not show anything new, so the whole layer is also asked to
    // repaint.
    face.invalidate();
    repaintDisplay();
}

const juce::Image& PanelBase::surfaceTexture()
{
    // jmax keeps the render request at 1 × 1 or more when the panel has no size yet.
    const int w = juce::jmax (getWidth(), 1), h = juce::jmax (getHeight(), 1);

    // The texture is rendered again when there is none yet, when gThemeGen has moved on, or when
    // the panel's size differs from the image's.
    if (! surface.isValid() || surfaceGeneration != gThemeGen || surface.getWidth() != w || surface.getHeight() != h)
    {
        surface = panelSurface::render (gSurface, w, h);
        surfaceGeneration = gThemeGen;
    }

    return surface;
}

void PanelBase::paint (juce::Graphics&)
{
}

void PanelBase::resized()
{
    layer->setBounds (getLocalBounds());
}

void PanelBase::paintPlate (juce::Graphics& g)
{
    // The face is kept at the device's pixel scale, so a panel drawn scaled
    // into the rack stays sharp and costs one image blit per paint.
    face.draw (g, getWidth(), getHeight(), faceKey(), [this] (juce::Graphics& fg) { paintFace (fg); });
    paintDisplays (g);
}

void PanelBase::addWidget (juce::Component& widget)
{
    layer->addAndMakeVisible (widget);
}

juce::Component& PanelBase::getWidgetLayer() noexcept
{
    return *layer;
}

void PanelBase::repaintDisplay (juce::Rectangle<int> area)
{
    layer->repaint (area);
}

void PanelBase::repaintDisplay()
{
    layer->repaint();
}

void PanelBase::paintFace (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> plate (0.0f, 0.0f, w, h);

    // Plate, surface, vignette, outline and top highlight.
    g.setGradientFill (juce::ColourGradient (colours::panelHi, 0.0f, 0.0f, colours::panelLo, 0.0f, h, false));
    g.fillRoundedRectangle (plate, kCorner);

    // The texture is the panel's own size and is drawn over the base gradient at the origin.
    g.drawImageAt (surfaceTexture(), 0, 0);

    // A radial gradient from transparent at the centre to 20% black at (0, h) darkens the corners.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, w * 0.5f, h * 0.5f,
                                             juce::Colours::black.withAlpha (0.2f), 0.0f, h, true));
    g.fillRoundedRectangle (plate, kCorner);

    g.setColour (colours::panelEdge);
    // The outline is inset by half a pixel so its 1 px stroke falls on whole pixels.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, kCorner, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawLine (3.0f, 1.5f, w - 3.0f, 1.5f, 1.0f);

    // One screw sits kScrewInset from each of the four corners.
    for (auto [x, y] : { std::pair { kScrewInset, kScrewInset }, { w - kScrewInset, kScrewInset },
                         { kScrewInset, h - kScrewInset }, { w - kScrewInset, h - kScrewInset } })
        drawScrew (g, x, y);

    // Header and brand.
    if (title.isNotEmpty())
    {
        // The same formula appears in headerText and must stay in step. A 300 px panel gets 256;
        // any panel narrower than 69 px gets 24.
        const int available = getWidth() - 22 < 47 ? 24 : getWidth() - 44;
        g.setColour (colours::text);
        g.setFont (headerFont());
        // The last argument allows an ellipsis when even the text chosen by headerText overflows.
        g.drawText (headerText(), kHeaderX, kHeaderY, available, kHeaderHeight, juce::Justification::centredLeft, true);

        if (showBrand)
        {
            g.setColour (colours::textDim);
            g.setFont (juce::Font (6.5f).withExtraKerningFactor (0.12f));
            g.drawText ("ZORV-WORKS", 0, getHeight() - 13, getWidth(), 8, juce::Justification::centred, false);
        }
    }

    // paintPanel runs inside the face, so its output is cached. A subclass whose fixed graphics
    // change must call invalidateFace.
    paintPanel (g);
}

juce::Font PanelBase::headerFont()
{
    return juce::Font (9.5f, juce::Font::bold).withExtraKerningFactor (0.09f);
}

juce::String PanelBase::headerText() const
{
    if (title.isEmpty())
        return {};

    // The unit, when present, survives the fallback, so the header becomes title + "  " + unit.
    const auto unitPart = unit.isNotEmpty() ? "  " + unit : juce::String();
    const auto full = title + "    " + subtitle + unitPart;
    const int available = getWidth() - 22 < 47 ? 24 : getWidth() - 44;

    // Only the subtitle is dropped. If title and unit still do not fit, drawText in paintFace cuts
    // them.
    if (headerFont().getStringWidthFloat (full) > (float) available)
        return title + unitPart;

    return full;
}

void PanelBase::drawScrew (juce::Graphics& g, float x, float y)
{
    const auto head = juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ x, y });
    g.setColour (kScrewFace);
    g.fillEllipse (head);
    g.setColour (kScrewEdge);
    g.drawEllipse (head, 1.0f);
    g.setColour (kScrewSlot);
    g.drawLine (x - 2.6f, y - 1.2f, x + 2.6f, y + 1.2f, 1.2f);
}

void PanelBase::sectionBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& boxTitle)
{
    g.setColour (colours::boxLine);
    g.drawRoundedRectangle (r.toFloat(), 4.0f, 1.2f);

    if (boxTitle.isEmpty())
        return;

    // The tab width is estimated as 5 px per character plus 12, so "STAGES" gets 42. Filling the
    // tab with the panel colour hides the frame line under the title.
    const juce::Rectangle<int> tab (r.getX() + 10, r.getY() - 5, 5 * boxTitle.length() + 12, 10);
    g.setColour (colours::panel);
    g.fillRect (tab);
    g.setColour (colours::text);
    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.drawText (boxTitle, tab, juce::Justification::centred, false);
}

} // namespace taviro
