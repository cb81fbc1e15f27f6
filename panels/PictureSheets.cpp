// Picture sheets of the widgets, surfaces, finishes and cable palettes.

#include "panels/PictureSheets.h"

#include "engine/ModuleTypes.h"
#include "engine/TaviroProcessor.h"
#include "generation/KnobOptOut.h"
#include "panels/BlankPanel.h"
#include "panels/ContactPlatePanel.h"
#include "panels/Finishes.h"
#include "panels/FlightComputerPanel.h"
#include "panels/FlightPathPanel.h"
#include "panels/MemoryCorePanel.h"
#include "panels/OrbitPanel.h"
#include "panels/PanelFactory.h"
#include "panels/SpectraPanel.h"
#include "panels/TaviroLookAndFeel.h"
#include "panels/VectorFieldPanel.h"
#include "panels/WidgetSamplePanel.h"

#include <array>
#include <cmath>

namespace taviro::sheets
{

namespace
{
/** Sheets are drawn at twice the design size, so small print can be read. */
constexpr float kSheetScale = 2.0f;

/** A host for jacks that nobody presses. */
struct IdleHost : CableHost
{
    // Every callback is empty, so a drag or right-click on a sheet's jack starts no cable and
    // changes nothing.
    void jackDragStart (Jack*) override {}
    void jackDragMove (juce::Point<int>) override {}
    void jackDragEnd (juce::Point<int>) override {}
    void jackRightClicked (Jack*) override {}
};

/** Puts the finish and palette in force back when a sheet is done. */
struct AppearanceKeeper
{
    // Read from the globals when the keeper is built; declared first in a function, it captures
    // the appearance before applyAppearance changes it and, destroyed last, restores it after
    // everything else.
    const int theme = gThemeIndex, way = gCableWay;
    const float phase = gAuroraPhase;

    ~AppearanceKeeper()
    {
        // The saved theme and cable way are reapplied through applyTheme and applyCableWay, not
        // only written back, and the aurora phase is set last.
        gCableWay = 0;
        applyTheme (theme);
        applyCableWay (way);
        gAuroraPhase = phase;
    }
};

/** A plate with captions, holding the widgets of a sheet. */
struct SheetPlate : PanelBase
{
    using PanelBase::PanelBase;

    // Serves both the titled section frames kept in boxes and the small text strips under widgets
    // kept in captions.
    struct Caption
    {
        juce::Rectangle<int> area;
        juce::String text;
    };

    void paintPanel (juce::Graphics& g) override
    {
        // Section frames first, then every caption in 7.5 pt dim text on top of them.
        for (const auto& b : boxes)
            sectionBox (g, b.area, b.text);

        g.setColour (colours::textDim);
        g.setFont (juce::Font (7.5f));

        for (const auto& c : captions)
            g.drawText (c.text, c.area, juce::Justification::centred, false);
    }

    // Sizes and registers the widget, adds an 80 × 9 caption centred 2 px below it, and keeps
    // ownership in owned; the returned C& stays valid because moving the unique_ptr leaves the
    // widget where it is. Bounds {20, 58, 34, 40} give a caption at {−3, 100, 80, 9}.
    template <typename C>
    C& add (std::unique_ptr<C> c, juce::Rectangle<int> bounds, const juce::String& caption = {})
    {
        c->setBounds (bounds);
        addWidget (*c);

        if (caption.isNotEmpty())
            captions.push_back ({ { bounds.getCentreX() - 40, bounds.getBottom() + 2, 80, 9 }, caption });

        auto& ref = *c;
        owned.push_back (std::move (c));
        return ref;
    }

    std::vector<Caption> boxes, captions;
    // Keeps every added widget alive for the plate's lifetime.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

/** Six sagging cables in the current cable colours across `area`. */
void drawCables (juce::Graphics& g, juce::Rectangle<float> area)
{
    for (int k = 0; k < 6; ++k)
    {
        // Starts lie 14 px apart from 10 px inside the left edge, ends 14 px apart from 86 px
        // before the right, each cable 3 px lower than the last; control points 44 px down give
        // the sag. Reads colours::cables entries 0 to 5.
        const float x0 = area.getX() + 10.0f + (float) k * 14.0f;
        const float x1 = area.getRight() - 86.0f + (float) k * 14.0f;
        const float y = area.getY() + 4.0f + (float) k * 3.0f;
        juce::Path cable;
        cable.startNewSubPath (x0, y);
        cable.cubicTo (x0 + 40.0f, y + 44.0f, x1 - 40.0f, y + 44.0f, x1, y);
        // A translucent 5 px stroke shifted 2 px down, then the 4 px coloured cable over it.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (cable, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (0.0f, 2.0f));
        g.setColour (colours::cables[(size_t) k]);
        g.strokePath (cable, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

/** One tile per entry of `looks`: the sample panel after `apply (entry)`,
    named and with cables over its lower part, `columns` to a row. */
juce::Image sampleTiles (juce::AudioProcessorValueTreeState& state, int count, int columns,
                         const std::function<juce::String (int)>& apply)
{
    // Declared first so the finish and palette that each tile applies are undone only after the
    // last tile.
    const AppearanceKeeper keeper;
    IdleHost host;
    TaviroLookAndFeel feel;
    WidgetSamplePanel panel (state, host);
    panel.setLookAndFeel (&feel);

    const float scale = 1.0f;
    // Each tile: the panel, a strip of cables below it on the cabinet, the name.
    const int tileW = 300 + 12, tileH = 432 + 100;
    // Rounds up: 17 entries at 6 a row make (17 + 5) / 6 = 3 rows. Each tile is the 300 × 432
    // panel plus 12 px, with 100 px more below for the cables at +436 and the name at +496.
    const int rows = (count + columns - 1) / columns;
    juce::Image image (juce::Image::ARGB, columns * tileW + 12, rows * tileH + 12, true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1b1d20));
    }

    for (int i = 0; i < count; ++i)
    {
        // apply sets entry i's appearance first; the look and feel's palette and all drawing of
        // the tile come after it.
        const auto name = apply (i);
        feel.applyPalette();
        // Tile 7 with 6 columns lands at (12 + 312, 12 + 532) = (324, 544).
        const juce::Point<int> at (12 + (i % columns) * tileW, 12 + (i / columns) * tileH);

        {
            juce::Graphics g (image);
            g.setColour (colours::cabinet);
            // The cabinet fill starts 6 px above and left of the origin and is exactly one tile
            // big, so neighbouring fills meet with no gap or overlap.
            g.fillRect (at.x - 6, at.y - 6, tileW, tileH);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (13.0f, juce::Font::bold));
            g.drawText (juce::String (i) + "  " + name, at.x, at.y + 496, 300, 20, juce::Justification::centredLeft, false);
            drawCables (g, { (float) at.x, (float) at.y + 436.0f, 300.0f, 56.0f });
        }

        // The panel is painted last, over its tile; the cables at +436 lie below its 432 px
        // height.
        paintInto (image, panel, at, scale);
    }

    panel.setLookAndFeel (nullptr);
    return image;
}

/** Panels of the given keys (unit "A"), or of every module type's first
    instance and a blank panel, with the sheet's look and feel. */
struct PanelSet
{
    // keys arrives by value so an empty list can be filled here; names is assigned after filling,
    // so each name's index is its panel's index in panels.
    PanelSet (TaviroProcessor& processor, TaviroLookAndFeel& f, juce::StringArray keys = {}) : feel (f)
    {
        if (keys.isEmpty())
        {
            for (const auto& type : moduleTypes())
                keys.add (type.key (0));

            keys.add ("blank");
        }

        for (const auto& key : keys)
        {
            panels.push_back (makePanel (processor, host, key, "A"));
            // The look and feel is only referenced, so the caller's feel must outlive the set; the
            // destructor detaches it from each panel.
            panels.back()->setLookAndFeel (&feel);
        }

        names = keys;
    }

    ~PanelSet()
    {
        for (auto& panel : panels)
            panel->setLookAndFeel (nullptr);
    }

    template <class P>
    P& get (const juce::String& key)
    {
        // key must be in names; the dynamic_cast checks the panel's type, and the jassert catches
        // a mismatch only in debug builds.
        auto* panel = dynamic_cast<P*> (panels[(size_t) names.indexOf (key)].get());
        jassert (panel != nullptr);
        return *panel;
    }

    // Declared before panels, so it is destroyed after them and outlives every panel made with it.
    IdleHost host;
    TaviroLookAndFeel& feel;
    std::vector<std::unique_ptr<PanelBase>> panels;
    juce::StringArray names;
};

/** Where tiles of the given sizes go when laid left to right in rows no
    wider than rowWidth, and the size of the sheet that holds them. */
struct TileFlow
{
    std::vector<juce::Point<int>> origins;
    int width = 0, height = 0;
};

TileFlow flowTiles (const std::vector<juce::Point<int>>& sizes, int gap, int rowWidth)
{
    TileFlow flow;
    int x = gap, y = gap, rowHeight = 0;

    for (const auto size : sizes)
    {
        // A tile wraps only when its row already holds one (x > gap) and it would pass rowWidth,
        // so a tile wider than rowWidth still gets a row. Sizes 100 × 50, 100 × 80 and 100 × 40
        // with gap 12 and rowWidth 230 land at (12, 12), (124, 12) and (12, 104), giving a 236 ×
        // 156 sheet.
        if (x > gap && x + size.x > rowWidth)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }

        flow.origins.push_back ({ x, y });
        x += size.x + gap;
        // x already includes the trailing gap, so width keeps a gap-wide margin on the right.
        flow.width = juce::jmax (flow.width, x);
        rowHeight = juce::jmax (rowHeight, size.y);
    }

    flow.height = y + rowHeight + gap;
    return flow;
}

/** Places panels in rows no wider than `rowWidth` (in image pixels), each
    with its name below; returns the image. */
juce::Image tilePanels (PanelSet& set, float scale, int rowWidth, juce::Colour background)
{
    constexpr int gap = 12, nameHeight = 16;
    std::vector<juce::Point<int>> sizes;

    for (auto& panel : set.panels)
        sizes.push_back ({ (int) std::ceil ((float) panel->getWidth() * scale),
                           (int) std::ceil ((float) panel->getHeight() * scale) + nameHeight });

    const auto flow = flowTiles (sizes, gap, rowWidth);
    const auto& origins = flow.origins;
    juce::Image image (juce::Image::ARGB, flow.width, flow.height, true);

    {
        juce::Graphics g (image);
        g.fillAll (background);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (12.0f, juce::Font::bold));

        for (size_t i = 0; i < set.panels.size(); ++i)
            g.drawText (set.names[(int) i], origins[i].x, origins[i].y + (int) std::ceil (432.0f * scale) + 2, 200, nameHeight - 2,
                        juce::Justification::centredLeft, false);
    }

    // Panels go on after the names, each through paintInto with its own context.
    for (size_t i = 0; i < set.panels.size(); ++i)
        paintInto (image, *set.panels[i], origins[i], scale);

    return image;
}

/** A left press on `c` at `position`, as the desktop's mouse would deliver it. */
juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> position)
{
    // Event and originator are both c, the press position doubles as the mouse-down position,
    // event and press times are both now, with one click and no drag.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
}

void setChoice (juce::AudioProcessorValueTreeState& state, const juce::String& id, int index)
{
    // The index is mapped to the parameter's 0 to 1 range before setting; an id that is missing or
    // not a choice parameter is skipped.
    if (auto* p = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
}

void setValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    // value is in the parameter's own units and converted to 0 to 1; a missing id is skipped.
    if (auto* p = state.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

void paintInto (juce::Image& image, juce::Component& component, juce::Point<int> topLeft, float scale)
{
    juce::Graphics g (image);
    // Scale first, then translate, so topLeft is in image pixels: with scale 2 and topLeft (12,
    // 12), component point (10, 0) lands at (32, 12).
    g.addTransform (juce::AffineTransform::scale (scale).translated ((float) topLeft.x, (float) topLeft.y));
    component.paintEntireComponent (g, false);
}

juce::Image widgets (juce::AudioProcessorValueTreeState& state)
{
    const AppearanceKeeper keeper;
    // The widget sheet always starts from finish 0 and cable way 0, whatever was in force before.
    applyAppearance (0, 0);
    IdleHost host;
    TaviroLookAndFeel feel;
    SheetPlate plate ("WIDGETS", "EVERY WIDGET IN ITS STATES", "");
    plate.showBrand = false;
    plate.setSize (940, 600);
    plate.setLookAndFeel (&feel);

    // Jacks: kind × direction, then the longest labels.
    plate.boxes.push_back ({ { 8, 44, 924, 84 }, "JACKS" });
    struct JackSpec
    {
        const char* key;
        Jack::Dir dir;
        int port;
        const char *label, *caption;
    };
    int x = 20;

    for (const auto& j : { JackSpec { "lpgA", Jack::in, 0, "IN", "audio in" }, JackSpec { "osc1", Jack::out, 0, "OUT", "audio out" },
                           JackSpec { "osc1", Jack::in, 1, "TIMBRE", "control in" }, JackSpec { "envA", Jack::out, 0, "OUT", "control out" },
                           JackSpec { "envA", Jack::in, 0, "TRIG", "pulse in" }, JackSpec { "penA", Jack::out, 0, "TICK", "pulse out" },
                           JackSpec { "mmC", Jack::in, 4, "IN", "bay 3 in" }, JackSpec { "mmC", Jack::in, 5, "MOD", "bay 3 mod" },
                           JackSpec { "osc1", Jack::in, 0, "1.2V/OCT", "long label" }, JackSpec { "penA", Jack::out, 3, "RATCHET", "long label" },
                           JackSpec { "rtrA", Jack::out, 1, "FRONT R", "long label" }, JackSpec { "dlyA", Jack::in, 2, "X-FEED IN", "cut label" } })
    {
        // Twelve 34 × 40 jacks 76 px apart from x = 20; the last spans 856 to 890, inside the box
        // from 8 to 932.
        plate.add (std::make_unique<Jack> (host, 0, j.key, j.port, j.dir, j.label), { x, 58, 34, 40 }, j.caption);
        x += 76;
    }

    // LEDs at rising levels; the glow starts above 0.04.
    plate.boxes.push_back ({ { 8, 140, 924, 70 }, "LEDS" });
    x = 40;

    for (float level : { 0.0f, 0.03f, 0.05f, 0.25f, 0.5f, 1.0f })
    {
        // The caption is the level with two decimals, for example "0.05".
        auto& led = plate.add (std::make_unique<Led>(), { x, 152, 24, 24 }, juce::String (level, 2));
        led.setLevel (level);
        x += 110;
    }

    // Knobs of every cap role, wide (five values) and narrow (three); the
    // animation ring on unheld knobs; a knob that is held shows none.
    plate.boxes.push_back ({ { 8, 222, 924, 218 }, "KNOBS" });
    const std::array<const char*, 5> roles { "blue", "red", "cream", "black", "orange" };
    const std::array<const char*, 5> ids { "osc1.coarse", "osc1.fine", "osc1.timbre", "osc1.sym", "osc1.modindex" };
    x = 16;

    for (int role = 0; role < 5; ++role)
    {
        // The loop index is passed as the knob's role, and roles and ids are read at the same
        // index, so both arrays need five entries.
        plate.add (std::make_unique<LabeledKnob> (state, ids[(size_t) role], juce::String ("ROLE ") + juce::String (role), role),
                   { x, 232, 76, 94 }, roles[(size_t) role]);
        x += 84;
    }

    plate.add (std::make_unique<LabeledKnob> (state, "out.pan1", "PAN"), { x, 236, 60, 86 }, "60 wide");
    x += 70;
    plate.add (std::make_unique<LabeledKnob> (state, "seqA.steps", "STAGES"), { x, 236, 70, 86 }, "70 wide");
    x += 80;
    plate.add (std::make_unique<LabeledKnob> (state, "osc2.coarse", "ANIMATED"), { x, 236, 70, 86 }, "animated");
    x += 80;
    plate.add (std::make_unique<LabeledKnob> (state, "osc2.fine", "HELD"), { x, 236, 70, 86 }, "held");
    x += 80;
    plate.add (std::make_unique<LabeledKnob> (state, "osc1.nothing", "MISSING"), { x, 236, 70, 86 }, "no parameter");

    x = 24;

    for (int role = 0; role < 5; ++role)
    {
        // Mini knobs on seqA.s1 to seqA.s5, each with a role; seqA.s6 below keeps the default one.
        plate.add (std::make_unique<MiniKnob> (state, juce::String ("seqA.s") + juce::String (role + 1), role),
                   { x, 360, 34, 34 }, juce::String ("mini ") + roles[(size_t) role]);
        x += 84;
    }

    plate.add (std::make_unique<MiniKnob> (state, "seqA.s6"), { x, 360, 34, 34 }, "mini animated");

    // Steppers, selectors with the longest choice texts, toggles, hold button.
    plate.boxes.push_back ({ { 8, 452, 924, 140 }, "CONTROLS" });
    x = 16;

    for (auto [key, semitones] : { std::pair { "osc1", 3.0f }, { "osc2", 0.0f }, { "osc3", -2.0f } })
    {
        // Values are in semitones and converted by setValue; each is set before its stepper is
        // created.
        setValue (state, juce::String (key) + ".transpose", semitones);
        plate.add (std::make_unique<SemitoneStepper> (state, juce::String (key) + ".transpose"), { x, 468, 96, 20 });
        x += 104;
    }

    struct ModeSpec
    {
        const char* id;
        juce::StringArray choices;
        int index, width;
    };
    const juce::StringArray scales { "CHROMATIC", "MAJOR", "MINOR", "HARM MINOR", "MEL MINOR", "DORIAN", "PHRYGIAN", "LYDIAN",
                                     "MIXOLYDIAN", "LOCRIAN", "MAJ PENT", "MIN PENT", "BLUES", "WHOLE TONE", "HIRAJOSHI", "PHRYG DOM" };
    x = 330;

    for (const auto& m : { ModeSpec { "envA1.mode", { "TRANSIENT", "SUSTAINED", "CYCLIC" }, 1, 64 },
                           ModeSpec { "envA2.mode", { "TRANSIENT", "SUSTAINED", "CYCLIC" }, 0, 64 },
                           ModeSpec { "seqA.scale", scales, 13, 108 }, ModeSpec { "seqB.scale", scales, 3, 108 },
                           ModeSpec { "penA.set", { "ALL", "ODD", "EVEN", "PRIME", "TRIPLET", "FIB", "POW2" }, 4, 62 },
                           ModeSpec { "penA.rule", { "UP", "DOWN", "UP/DOWN", "RANDOM", "DRUNK" }, 2, 94 } })
    {
        // Choices are set by index before each box is made: 13 picks WHOLE TONE and 3 HARM MINOR
        // from scales, 4 TRIPLET for penA.set and 2 UP/DOWN for penA.rule. Boxes advance by width
        // + 8, the last ending at x = 870.
        setChoice (state, m.id, m.index);
        plate.add (std::make_unique<ModeBox> (state, m.id, m.choices), { x, 468, m.width, 20 });
        x += m.width + 8;
    }

    x = 16;

    for (auto [text, width, height, on] : { std::tuple { "RUN", 44, 22, true }, { "RUN", 44, 22, false },
                                            { "PING-PONG", 78, 20, true }, { "OVERDUB", 84, 26, false },
                                            { "QUANT", 48, 22, true }, { "REV", 38, 20, false }, { "SYNC", 54, 20, true } })
    {
        // Each toggle flips on click and starts in its listed state without sending a
        // notification; its caption reads on or off to match.
        auto& toggle = plate.add (std::make_unique<juce::TextButton> (text), { x, 520, width, height }, on ? "on" : "off");
        toggle.setClickingTogglesState (true);
        toggle.setToggleState (on, juce::dontSendNotification);
        x += width + 10;
    }

    auto& up = plate.add (std::make_unique<HoldButton> ("PULSE"), { x + 10, 520, 46, 20 }, "hold: up");
    auto& down = plate.add (std::make_unique<HoldButton> ("PULSE"), { x + 70, 520, 46, 20 }, "hold: down");
    // Only the right-hand hold button is forced into the pressed state; the left one stays up.
    juce::ignoreUnused (up);
    down.setState (juce::Button::buttonDown);

    // The ring shows while the patch animates, except on a held knob.
    const auto wasAnimating = state.state.getProperty ("animOn");
    // The opt-out list is saved as its stored string and restored after painting; the list set
    // here names every knob on the plate except osc2.coarse, seqA.s6 and osc1.nothing.
    const auto held = knobOptOut::toStorage();
    state.state.setProperty ("animOn", true, nullptr);
    knobOptOut::fromStorage ("osc1.coarse,osc1.fine,osc1.timbre,osc1.sym,osc1.modindex,out.pan1,seqA.steps,osc2.fine,"
                             "seqA.s1,seqA.s2,seqA.s3,seqA.s4,seqA.s5");

    // 1880 × 1200: the plate's 940 × 600 at kSheetScale.
    juce::Image image (juce::Image::ARGB, (int) (940 * kSheetScale), (int) (600 * kSheetScale), true);
    paintInto (image, plate, {}, kSheetScale);

    knobOptOut::fromStorage (held);

    if (wasAnimating.isVoid())
        state.state.removeProperty ("animOn", nullptr);
    else
        state.state.setProperty ("animOn", wasAnimating, nullptr);

    plate.setLookAndFeel (nullptr);
    return image;
}

juce::Image surfaces (juce::AudioProcessorValueTreeState&)
{
    const AppearanceKeeper keeper;
    // Five 300 px tiles 312 apart plus a 12 px margin: 1572 × 456.
    juce::Image image (juce::Image::ARGB, 5 * 312 + 12, 432 + 24, true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1b1d20));
    }

    // The first finish of each surface: brushed, hexagons, sheen, glyphs, grid.
    int x = 12;

    for (int finish : { 0, 13, 12, 14, 15 })
    {
        applyAppearance (finish, 0);
        // gSurface is read after applyAppearance, so the subtitle gives the surface number this
        // finish selects.
        PanelBase panel (kFinishes[(size_t) finish].name, "SURFACE " + juce::String (gSurface), "");
        panel.setSize (300, 432);
        paintInto (image, panel, { x, 12 }, 1.0f);
        x += 312;
    }

    return image;
}

juce::Image finishes (juce::AudioProcessorValueTreeState& state)
{
    // Six finishes a row, each tile on cable way 0 and named after its finish.
    return sampleTiles (state, kNumFinishes, 6, [] (int i)
    {
        applyAppearance (i, 0);
        return juce::String (kFinishes[(size_t) i].name);
    });
}

juce::Image palettes (juce::AudioProcessorValueTreeState& state)
{
    // Four palettes a row, each on finish 0 and named after its palette.
    return sampleTiles (state, kNumCableWays, 4, [] (int i)
    {
        applyAppearance (0, i);
        return juce::String (kCablePalettes[(size_t) i].name);
    });
}

juce::Image scales (juce::AudioProcessorValueTreeState& state)
{
    const AppearanceKeeper keeper;
    applyAppearance (0, 0);
    IdleHost host;
    TaviroLookAndFeel feel;
    WidgetSamplePanel panel (state, host);
    panel.setLookAndFeel (&feel);

    // Side by side at the phone rack's scale, the tablet's and full size,
    // each painted twice so the second comes from the caches.
    const std::array<float, 3> factors { 0.55f, 0.8f, 1.0f };
    // Three panels 165, 240 and 300 px wide, each followed by 12 px: 12 + 705 + 36 = 753 px; left
    // edges fall at 12, 189 and 441.
    juce::Image image (juce::Image::ARGB, 12 + (int) std::ceil (300.0f * (0.55f + 0.8f + 1.0f)) + 36, 432 + 24, true);

    {
        juce::Graphics g (image);
        g.fillAll (colours::cabinet);
    }

    float x = 12.0f;

    for (float factor : factors)
    {
        paintInto (image, panel, { (int) x, 12 }, factor);
        // Same place and scale, so the second paint covers the first and the sheet shows what the
        // repeat draws.
        paintInto (image, panel, { (int) x, 12 }, factor);
        x += 300.0f * factor + 12.0f;
    }

    panel.setLookAndFeel (nullptr);
    return image;
}

juce::Image panels (TaviroProcessor& processor, int finish, float scale)
{
    const AppearanceKeeper keeper;
    applyAppearance (finish, 0);
    TaviroLookAndFeel feel;
    PanelSet set (processor, feel);
    // Row width scales with the sheet: 2136 px at scale 1 and 1186 at 0.55.
    return tilePanels (set, scale, juce::roundToInt (2112.0f * scale) + 24, colours::cabinet);
}

juce::Image displays (TaviroProcessor& processor)
{
    const AppearanceKeeper keeper;
    applyAppearance (0, 0);
    TaviroLookAndFeel feel;

    // The delay synced and ping-ponging: division knobs and tempo, no cross-feed.
    auto& state = processor.parameters;
    // getValue gives normalized values, the form setValueNotifyingHost takes back after the sheet
    // is made; 1.0 is each parameter's top of range.
    const float wasSynced = state.getParameter ("dlyA.sync")->getValue();
    const float wasPingPong = state.getParameter ("dlyA.pingpong")->getValue();
    state.getParameter ("dlyA.sync")->setValueNotifyingHost (1.0f);
    state.getParameter ("dlyA.pingpong")->setValueNotifyingHost (1.0f);

    juce::Image image;

    {
        // The set lives only in this block, so its panels are gone before the delay parameters are
        // put back.
        PanelSet set (processor, feel, { "seq", "loopA", "loopB", "rtrA", "spcA", "rotA", "kbd", "prgA", "prgB",
                                         "dlyA", "penA", "mixA", "envA", "out" });

        set.get<FlightPathPanel> ("seq").setActiveStep (0, 4);
        set.get<FlightPathPanel> ("seq").setActiveStep (1, 15);
        set.get<MemoryCorePanel> ("loopA").setTransport (0.3f, 5, true);
        set.get<MemoryCorePanel> ("loopB").setTransport (0.75f, 12, false);

        auto& field = set.get<VectorFieldPanel> ("rtrA");
        field.setChannelState (0, 1.0f, 1.0f, 1.0f);
        field.setChannelState (1, 0.5f, -0.6f, 0.4f);
        field.setChannelState (2, 0.25f, 0.3f, -0.8f);
        field.setChannelState (3, 0.05f, -1.0f, -1.0f);

        // Band levels follow sin (band / 15 · π): band 0 gives 0 and band 5 about 0.87, rising to
        // a peak near band 7.5.
        for (int band = 0; band < SpectraPanel::kBands; ++band)
            set.get<SpectraPanel> ("spcA").setBandLevel (band, std::sin ((float) band / 15.0f * juce::MathConstants<float>::pi));

        set.get<OrbitPanel> ("rotA").setActiveStep (3);
        set.get<FlightComputerPanel> ("prgA").setShownSlot (3);
        set.get<FlightComputerPanel> ("prgB").setShownSlot (6);

        // A finger on pad 5, half way down the strip.
        auto& plate = set.get<ContactPlatePanel> ("kbd");
        // x = 20 + 38 × 5.5 = 229; the press stays down through tilePanels and is released with
        // the same event afterwards.
        plate.mouseDown (pressAt (plate, { 20.0f + 38.0f * 5.5f, 235.0f }));

        for (const auto* key : { "penA", "mixA", "envA", "out" })
        {
            // A dynamic_cast to a reference, so a panel that is not a ModulePanel throws
            // std::bad_cast. Meter levels cycle 0, 0.75, 0.25, 1, 0.5 every five LEDs.
            const auto& leds = dynamic_cast<ModulePanel&> (*set.panels[(size_t) set.names.indexOf (key)]).getMeterLeds();

            for (size_t i = 0; i < leds.size(); ++i)
                leds[i]->setLevel ((float) ((i * 3) % 5) / 4.0f);
        }

        image = tilePanels (set, 1.0f, 1900, juce::Colour (0xff1b1d20));
        plate.mouseUp (pressAt (plate, { 20.0f + 38.0f * 5.5f, 235.0f }));
    }

    state.getParameter ("dlyA.sync")->setValueNotifyingHost (wasSynced);
    state.getParameter ("dlyA.pingpong")->setValueNotifyingHost (wasPingPong);
    return image;
}

juce::Image closeUps (TaviroProcessor& processor)
{
    const AppearanceKeeper keeper;
    applyAppearance (0, 0);
    TaviroLookAndFeel feel;

    struct CloseUp
    {
        const char* key;
        juce::Rectangle<int> area;
        const char* caption;
    };

    // Each area is in its panel's own coordinates; a key may appear more than once, as envA and
    // prgA do.
    const std::vector<CloseUp> places {
        { "mixA", { 8, 36, 180, 330 }, "Conflux LEVEL knobs" },
        { "dlyA", { 76, 322, 130, 106 }, "TIME CV and the jack labels" },
        { "loopA", { 170, 268, 240, 76 }, "LOOP OUT / TRIGGERS" },
        { "envA", { 0, 326, 300, 106 }, "Thruster Array channel 4 and brand" },
        { "lpgA", { 0, 326, 300, 106 }, "Iris Gate channel 4 and brand" },
        { "fltA", { 180, 116, 120, 54 }, "LP - BP - HP and its LED" },
        { "kbd", { 130, 40, 100, 100 }, "Contact Plate GLIDE" },
        { "seq", { 196, 56, 350, 70 }, "Flight Path jacks and ROOT" },
        { "prgA", { 0, 350, 300, 82 }, "Flight Computer foot" },
        { "osc1", { 0, 0, 300, 40 }, "Waveform Reactor header" },
        { "envA", { 0, 0, 300, 40 }, "Thruster Array header" },
        { "souA", { 0, 0, 300, 40 }, "Uncertainty Drive header" },
        { "prgA", { 0, 0, 300, 40 }, "Flight Computer header" },
    };

    juce::StringArray keys;

    // Each key once, so each panel is made once and every place finds it by name.
    for (const auto& place : places)
        keys.addIfNotAlreadyThere (place.key);

    PanelSet set (processor, feel, keys);

    constexpr float zoom = 3.0f;
    constexpr int gap = 16, captionHeight = 18, rowWidth = 2000;
    std::vector<juce::Point<int>> sizes;

    for (const auto& place : places)
        sizes.push_back ({ (int) ((float) place.area.getWidth() * zoom),
                           (int) ((float) place.area.getHeight() * zoom) + captionHeight });

    const auto flow = flowTiles (sizes, gap, rowWidth);
    const auto& origins = flow.origins;
    juce::Image image (juce::Image::ARGB, flow.width, flow.height, true);
    // One context for the whole sheet; the ScopedSaveState below undoes each tile's clip and
    // transform before the next.
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1b1d20));

    for (size_t i = 0; i < places.size(); ++i)
    {
        const auto& place = places[i];
        const auto at = origins[i];
        auto& panel = *set.panels[(size_t) set.names.indexOf (place.key)];

        {
            juce::Graphics::ScopedSaveState saved (g);
            // The clip is set before the transform, so it is in image pixels, and it keeps the
            // rest of the panel off neighbouring tiles.
            g.reduceClipRegion (at.x, at.y, (int) ((float) place.area.getWidth() * zoom), (int) ((float) place.area.getHeight() * zoom));
            // Moves the area's corner to 0, zooms 3×, then moves to the tile: in dlyA's area from
            // (76, 322), panel point (80, 330) lands at the tile origin plus (12, 24).
            g.addTransform (juce::AffineTransform::translation ((float) -place.area.getX(), (float) -place.area.getY())
                                .scaled (zoom)
                                .translated ((float) at.x, (float) at.y));
            panel.paintEntireComponent (g, false);
        }

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        // The caption reads "key: text", 2 px below the zoomed area, in the strip that sizes
        // reserved.
        g.drawText (juce::String (place.key) + ": " + place.caption, at.x, at.y + (int) ((float) place.area.getHeight() * zoom) + 2,
                    600, captionHeight - 2, juce::Justification::centredLeft, false);
    }

    return image;
}

const std::vector<Sheet>& all()
{
    // Built once, on the first call, as a function-local static, and returned by reference after
    // that.
    static const std::vector<Sheet> sheets = []
    {
        std::vector<Sheet> list {
            { "widgets", "every widget in its states", [] (TaviroProcessor& p) { return widgets (p.parameters); } },
            { "surfaces", "the five panel surfaces", [] (TaviroProcessor& p) { return surfaces (p.parameters); } },
            { "finishes", "the sample panel under the 17 finishes", [] (TaviroProcessor& p) { return finishes (p.parameters); } },
            { "palettes", "the sample panel with the 7 cable palettes", [] (TaviroProcessor& p) { return palettes (p.parameters); } },
            { "scales", "the sample panel at rack scales 0.55, 0.8 and 1, from its caches",
              [] (TaviroProcessor& p) { return scales (p.parameters); } },
        };

        // Every panel at full size and at the phone rack's scale, on the
        // default finish and on three finishes of other surfaces.
        for (int finish : { 0, 13, 12, 15 })
        {
            // The finish name lower-cased with spaces as hyphens, so a name "A B" gives "a-b".
            const auto slug = juce::String (kFinishes[(size_t) finish].name).toLowerCase().replaceCharacter (' ', '-');
            const auto name = juce::String (kFinishes[(size_t) finish].name);
            // finish is captured by value, since the lambdas run when a sheet is made, after this
            // loop has ended.
            list.push_back ({ "panels-" + slug, "every module panel at full size on " + name,
                              [finish] (TaviroProcessor& p) { return panels (p, finish, 1.0f); } });
            list.push_back ({ "rack-" + slug, "every module panel at rack scale 0.55 on " + name,
                              [finish] (TaviroProcessor& p) { return panels (p, finish, 0.55f); } });
        }

        // displays and closeUps already take a TaviroProcessor&, so they serve as makers directly.
        list.push_back ({ "displays", "the panels' displays and lamps in their states", displays });
        list.push_back ({ "close-ups", "the crowded places of the panels at three times full size", closeUps });
        return list;
    }();

    return sheets;
}

bool write (const Sheet& sheet, TaviroProcessor& processor, const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    // The image is made only after the folder is in place, and the file is named after the sheet.
    const auto image = sheet.make (processor);
    const auto file = folder.getChildFile (sheet.name + ".png");
    // Written beside the target and moved over it only at the end, so a failed write leaves any
    // earlier PNG untouched; on an early return the temporary file is deleted as it goes out of
    // scope.
    juce::TemporaryFile temporary (file);

    {
        // The stream lives in this block, so it is closed before the temporary file replaces the
        // target.
        juce::FileOutputStream out (temporary.getFile());
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return false;

        // Flushing first makes buffered write errors show in the status check.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace taviro::sheets
