#pragma once

#include "engine/Module.h"
#include "engine/PatchGraph.h"
#include "panels/BlankPanel.h"
#include "panels/CableHost.h"
#include "panels/PanelBase.h"
#include "panels/TaviroLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class TaviroProcessor;

namespace taviro
{
class Led;
}

namespace taviro::mobile
{

/** The drawn rack: the case as rows of rails with each placed module's
    front panel, blank panels and "Add module" markers in the empty spaces,
    and every cable as a sagging curve between two sockets. Cables are
    patched here by touch: a press on a socket starts a new cable, a press on
    a plug lifts it, and the release plugs it in (or, for a lifted plug away
    from every socket, unplugs it). A short tap on a panel or an empty space
    goes to the editor through the two callbacks.

    The panels are pictures: the canvas owns them off screen and paints each
    into its rectangle, so their own controls never see the finger. Each
    panel's picture is kept at its on-screen size and redrawn only when one
    of the values it shows (its module's meters, its knobs, the finish)
    moves; the cables are kept as one picture per layout, and only the flow
    dots and the drag overlay are drawn anew on every paint. */
class RackCanvas : public juce::Component,
                   public CableHost
{
public:
    explicit RackCanvas (TaviroProcessor& processor);
    ~RackCanvas() override;

    /** A panel was tapped; set by the editor. */
    std::function<void (const juce::String&)> onModuleTapped;

    /** An empty case space was tapped (its index); set by the editor. */
    std::function<void (int)> onEmptySlotTapped;

    /** A gesture plugged, moved or pulled out a cable (not one that changed
        nothing); set by the editor, which saves the session for it. */
    std::function<void()> onCablesChanged;

    /** Phase of the flow dots, kept in [0, 1); see advanceFlow. */
    float flowPhase = 0.0f;

    struct Entry
    {
        juce::String type;
        int unit = 0;
        /** The module's panel; null for a key the pool does not hold, which
            is drawn with the canvas's one shared blank panel. */
        std::unique_ptr<PanelBase> panel;

        // The panel's picture at its on-screen size, and what it showed.
        juce::Image picture;
        std::vector<float> pictured;
        std::vector<Led*> leds;            ///< every lamp of the panel, found once
        std::vector<std::pair<juce::String, std::atomic<float>*>> knobs;  ///< the panel's parameters
        std::vector<float> sentState;      ///< router and loop values last handed over
        int shownSlot = -1;                ///< patch sequencer slot last handed over
        int pictureRenders = 0;
        bool made = false;                 ///< the panel (or its absence) is decided
    };

    struct JackSpot
    {
        int module = -1;
        int port = -1;
        bool isInput = false;
        Port::Kind kind = Port::control;
        juce::Point<float> centre;
        bool valid = false;
    };

    struct EmptySlot
    {
        juce::Rectangle<int> bounds;
        int slot = 0;
    };

    struct Route
    {
        juce::Point<float> from, to;
        juce::Path path;
        juce::Colour colour;
        float length = 0.0f;
        std::uint64_t index = 0;
        Cable cable;
        /** Points along the curve, 21 of them, for finding the cable under a finger. */
        std::vector<juce::Point<float>> samples;
    };

    /** Column count, cell width, panel scale and row height for a width. */
    struct Geometry
    {
        int columns = 2;
        float cellWidth = 0.0f;
        float scale = 0.0f;
        int rowHeight = 0;
        int panelHeight = 0;

        static Geometry forWidth (int width);

        /** The rectangle of a space at column c, row r, span 1 or 2. */
        juce::Rectangle<int> cell (int c, int r, int span) const;
    };

    //==========================================================================
    /** Rebuilds panels, rectangles, sockets and routes for `width`, and sizes
        the canvas. */
    void layout (int width);

    /** The type prefix of an instance key, or an empty string. */
    static juce::String typeFor (const juce::String& key);

    /** The unit number of an instance key of `type` (0 … 23). */
    static int unitFor (const juce::String& key, const juce::String& type);

    /** The panel of an instance key, or null for a key outside the pool
        (those share the canvas's blank panel). */
    std::unique_ptr<PanelBase> makePanel (const juce::String& key, const juce::String& type, int unit);

    /** Records the sockets of `component` and its children, drawn in `rect` at `scale`. */
    void collectJacks (juce::Component& component, PanelBase& panel, juce::Rectangle<int> rect, float scale);

    /** A 120 × 120 picture of a module's panel, for the module browser. */
    juce::Image thumbnail (const juce::String& key);

    /** The route whose curve passes nearest to `p`, closer than 9 pixels. */
    std::optional<size_t> findRoute (juce::Point<float> p) const;

    /** Ends a drag at `p`: plugs, moves or unplugs the cable. */
    void finishDrag (juce::Point<float> p);

    /** Hands the module's published values to its panel; true when one the
        panel shows moved. */
    bool updateMeters (Entry& entry);

    /** One editor tick of the flow dots (0.024 of a turn). */
    void advanceFlow();

    /** The cable-list position's level is above the flow-dot threshold. */
    bool showsFlowDot (std::uint64_t index) const;

    //==========================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Panels drawn here never reach their jacks' gestures.
    void jackDragStart (Jack*) override {}
    void jackDragMove (juce::Point<int>) override {}
    void jackDragEnd (juce::Point<int>) override {}
    void jackRightClicked (Jack*) override {}

    //==========================================================================
    // What the last layout found (read by the editor, the audit and tests).
    using JackKey = std::tuple<int, int, bool>;

    std::map<juce::String, Entry> entries;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> moduleBounds;
    std::vector<juce::Rectangle<int>> blankBounds;
    std::vector<EmptySlot> emptySlots;
    std::map<JackKey, juce::Point<float>> jackPoints;
    std::vector<JackSpot> jacks;
    std::vector<Route> routes;
    int rows = 0;
    int rowHeight = 0;

    bool dragging = false;
    JackSpot dragFrom, dragAnchor;
    juce::Point<float> dragPoint;
    std::optional<Cable> movingCable, selectedCable;

    BlankPanel& getBlankPanel() noexcept { return blank; }
    TaviroLookAndFeel& getFeel() noexcept { return feel; }

    /** How many times the cable picture has been drawn (for tests and benchmarks). */
    int getCableLayerRenders() const noexcept { return cableLayerRenders; }

    static constexpr float kPlugRadius = 12.0f;
    static constexpr float kSocketRadius = 18.0f;
    static constexpr float kRouteRadius = 9.0f;
    static constexpr float kTapSlop = 8.0f;
    static constexpr float kFlowStep = 0.024f;
    static constexpr float kFlowLevel = 0.05f;

    /** The route of a cable between two socket centres on a canvas
        `canvasHeight` high (its curve never sinks below height − 8), sampled
        for findRoute; colour, index and cable are left to the caller. */
    static Route makeRoute (juce::Point<float> from, juce::Point<float> to, float canvasHeight);

    /** The sag of a cable between two points |dx| apart. */
    static float sagFor (float dx);

private:
    TaviroProcessor& processor;
    TaviroLookAndFeel feel;
    BlankPanel blank;
    int layoutWidth = 0;
    int seenThemeGen = -1;

    // The blank panel's picture at the blank cells' size.
    juce::Rectangle<int> spaceSize { 0, 0, 1, 1 };  ///< one space's panel, as laid out
    juce::Image blankPicture;
    std::vector<float> blankPictured;

    // The cables' picture for the current layout and colours.
    juce::Image cableLayer;
    juce::Rectangle<int> cableLayerArea;
    std::vector<float> cableLayerState;
    int layoutGeneration = 0;
    int cableLayerRenders = 0;

    void resetPanel (PanelBase& panel);

    /** After a finish change: the panels take up what JUCE copies from a
        look and feel only when it changes. */
    void followFinish();
    void addRoutes();
    const JackSpot* nearestJack (juce::Point<float> p) const;
    const JackSpot* firstJack (int module, int port, bool isInput) const;

    std::vector<float> pictureState (Entry& entry, int width, float deviceScale);
    static void paintPicture (juce::Graphics&, const juce::Image& picture, juce::Rectangle<int> rect);
    void paintCables (juce::Graphics&, float deviceScale);
    void paintRouteBody (juce::Graphics&, const Route&) const;
    void paintFlowDots (juce::Graphics&);
    void paintDragOverlay (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackCanvas)
};

} // namespace taviro::mobile
