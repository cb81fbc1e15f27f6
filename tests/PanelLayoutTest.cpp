// Every module panel against the module type table: class, size, texts,
// jacks and the ports they stand for, socket centres and parameter binding.

#include "PanelTestSupport.h"
#include "SharedProcessorTest.h"

#include "engine/ModuleTypes.h"
#include "panels/BlankPanel.h"
#include "panels/BridgePanel.h"
#include "panels/BulkheadPanel.h"
#include "panels/ConfluxPanel.h"
#include "panels/ContactPlatePanel.h"
#include "panels/DopplerPanel.h"
#include "panels/FlightComputerPanel.h"
#include "panels/FlightPathPanel.h"
#include "panels/IrisGatePanel.h"
#include "panels/LabeledKnob.h"
#include "panels/MemoryCorePanel.h"
#include "panels/OrbitPanel.h"
#include "panels/PanelFactory.h"
#include "panels/PrismPanel.h"
#include "panels/PulsarPanel.h"
#include "panels/SpectraPanel.h"
#include "panels/TaviroLookAndFeel.h"
#include "panels/ThrusterArrayPanel.h"
#include "panels/TimeRiftPanel.h"
#include "panels/TranslatorPanel.h"
#include "panels/UncertaintyDrivePanel.h"
#include "panels/VectorFieldPanel.h"
#include "panels/VoidChamberPanel.h"
#include "panels/WarpCorePanel.h"
#include "panels/WaveformReactorPanel.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

namespace taviro::test
{
namespace
{

/** A jack as the panel text gives it: label, direction, port, top-left corner. */
struct JackSpec
{
    // The text shown under the socket.
    const char* label;
    Jack::Dir dir;
    // Index into the module's inputs or outputs, chosen by dir.
    int port;
    // Top-left of the jack in panel coordinates; the socket centre lies at (17, Jack::kSocketY)
    // from here.
    int x, y;
};

// Short aliases that keep the table rows on a line.
constexpr auto I = Jack::in;
constexpr auto O = Jack::out;

/** One row per module type: a key of it, the panel class, the header texts and every jack. */
struct ExpectedPanel
{
    // An instance key that moduleTypeFor resolves to one module type.
    const char* key;
    // Predicate on the panel's dynamic type, built by is<P>().
    std::function<bool (PanelBase*)> isClass;
    const char* title;
    const char* subtitle;
    std::vector<JackSpec> jacks;
};

// The check passes for P and for any class derived from it, because it relies on dynamic_cast.
template <class P>
std::function<bool (PanelBase*)> is()
{
    return [] (PanelBase* p) { return dynamic_cast<P*> (p) != nullptr; };
}

/** Jacks of a panel that repeats a column per channel: label, direction, port of
    channel 1 and the port step per channel, top-left of channel 1, and the
    vertical pitch. */
void perChannel (std::vector<JackSpec>& jacks, int channels, int pitch,
                 std::initializer_list<std::tuple<const char*, Jack::Dir, int, int, int, int>> columns)
{
    // Each column repeats once per channel, stepping the port by portStep and y by pitch. For
    // example channelJacks (4, 96, { TRIG, in, 0, 1, 14, 84 }) gives TRIG ports 0 to 3 at y 84,
    // 180, 276 and 372.
    for (int c = 0; c < channels; ++c)
        for (const auto& [label, dir, port, portStep, x, y] : columns)
            jacks.push_back ({ label, dir, port + portStep * c, x, y + pitch * c });
}

// The per-channel jacks are appended after the fixed ones passed in `more`; the order does not
// affect matching, since jacks are looked up by direction and port.
std::vector<JackSpec> channelJacks (int channels, int pitch,
                                    std::initializer_list<std::tuple<const char*, Jack::Dir, int, int, int, int>> columns,
                                    std::vector<JackSpec> more = {})
{
    perChannel (more, channels, pitch, columns);
    return more;
}

// Built once on first use and shared by every test that reads it.
const std::vector<ExpectedPanel>& expectedPanels()
{
    // Where the port steps differ, channel ports interleave. In the UTILITY BAY, IN uses 0, 2, 4,
    // 6 and MOD uses 1, 3, 5, 7, while OUT steps by 1. The IRIS GATE CV inputs start at 4, after
    // the four IN inputs.
    static const std::vector<ExpectedPanel> panels {
        { "midi", is<TranslatorPanel>(), "TRANSLATOR", "MIDI TO CONTROL VOLTAGE",
          { { "PITCH", O, 0, 48, 76 }, { "PULSE", O, 1, 48, 148 }, { "VEL", O, 2, 48, 220 } } },
        { "out", is<BridgePanel>(), "THE BRIDGE", "OUTPUT + MASTER",
          { { "1", I, 0, 14, 70 }, { "2", I, 1, 14, 142 }, { "3", I, 2, 14, 214 }, { "4", I, 3, 14, 286 } } },
        { "osc2", is<WaveformReactorPanel>(), "WAVEFORM REACTOR", "DUAL FOLDING OSCILLATOR",
          { { "1.2V/OCT", I, 0, 186, 168 }, { "TIMBRE", I, 1, 226, 168 }, { "MOD", O, 2, 142, 390 },
            { "SINE", O, 1, 188, 390 }, { "OUT", O, 0, 234, 390 } } },
        { "envB", is<ThrusterArrayPanel>(), "THRUSTER ARRAY", "FOUR INDEPENDENT ENVELOPES",
          channelJacks (4, 96, { { "TRIG", I, 0, 1, 14, 84 }, { "OUT", O, 0, 1, 248, 84 } }) },
        { "lpgA", is<IrisGatePanel>(), "IRIS GATE", "FOUR OPTOCOUPLER GATES",
          channelJacks (4, 96, { { "IN", I, 0, 1, 14, 82 }, { "CV", I, 4, 1, 52, 82 }, { "OUT", O, 0, 1, 248, 82 } }) },
        { "fltA", is<PrismPanel>(), "PRISM", "TRIPLE MORPHING FILTER",
          channelJacks (3, 124, { { "IN", I, 0, 1, 252, 48 }, { "CV", I, 3, 1, 252, 88 }, { "OUT", O, 0, 1, 252, 128 } }) },
        { "dlyA", is<TimeRiftPanel>(), "TIME RIFT", "DELAY",
          { { "IN A", I, 0, 84, 332 }, { "IN B", I, 1, 122, 332 }, { "CV A", I, 2, 84, 378 }, { "CV B", I, 3, 122, 378 },
            { "OUT A", O, 0, 206, 332 }, { "OUT B", O, 1, 244, 332 } } },
        { "revA", is<VoidChamberPanel>(), "VOID CHAMBER", "REVERB",
          { { "IN L", I, 0, 96, 344 }, { "IN R", I, 1, 134, 344 }, { "OUT L", O, 0, 206, 344 }, { "OUT R", O, 1, 244, 344 } } },
        { "souA", is<UncertaintyDrivePanel>(), "UNCERTAINTY DRIVE", "NOISE + RANDOM VOLTAGES",
          { { "WHITE", O, 0, 24, 58 }, { "PINK", O, 1, 72, 58 }, { "RED", O, 2, 120, 58 }, { "CV", I, 0, 76, 132 },
            { "OUT", O, 3, 114, 132 }, { "CV", I, 1, 76, 196 }, { "OUT", O, 4, 114, 196 }, { "PULSE", I, 2, 80, 276 },
            { "OUT", O, 5, 124, 276 }, { "IN 1", I, 3, 76, 354 }, { "OUT 1", O, 6, 112, 354 }, { "IN 2", I, 4, 150, 354 },
            { "OUT 2", O, 7, 186, 354 } } },
        { "penA", is<PulsarPanel>(), "PULSAR", "CLOCK + RATCHET",
          { { "CLK", I, 0, 202, 94 }, { "RAT IN", I, 1, 182, 320 }, { "TICK", O, 0, 240, 94 }, { "TOCK", O, 4, 240, 140 },
            { "DIV A", O, 1, 202, 210 }, { "DIV B", O, 2, 242, 210 }, { "RATCHET", O, 3, 222, 320 } } },
        { "mmC", is<BulkheadPanel>(), "UTILITY BAY", "FOUR SWAPPABLE BAYS",
          channelJacks (4, 96, { { "IN", I, 0, 2, 210, 50 }, { "MOD", I, 1, 2, 210, 92 }, { "OUT", O, 0, 1, 248, 50 } }) },
        { "mixA", is<ConfluxPanel>(), "CONFLUX", "MIXER + PREAMP",
          { { "1", I, 0, 12, 54 }, { "2", I, 1, 12, 106 }, { "3", I, 2, 12, 158 }, { "4", I, 3, 12, 210 },
            { "5", I, 4, 12, 262 }, { "6", I, 5, 12, 314 }, { "PAN 1", I, 6, 190, 54 }, { "PAN 2", I, 7, 190, 100 },
            { "L", O, 0, 20, 384 }, { "R", O, 1, 60, 384 }, { "ENV", O, 2, 238, 118 } } },
        { "rtrA", is<VectorFieldPanel>(), "VECTOR FIELD", "QUAD SPATIAL ROUTER",
          channelJacks (4, 84, { { "IN", I, 0, 1, 254, 48 }, { "X", I, 4, 1, 254, 88 }, { "Y", I, 8, 1, 292, 88 } },
                        { { "FRONT L", O, 0, 340, 300 }, { "FRONT R", O, 1, 386, 300 },
                          { "REAR L", O, 2, 340, 360 }, { "REAR R", O, 3, 386, 360 } }) },
        { "loopA", is<MemoryCorePanel>(), "MEMORY CORE", "LOOP RECORDER",
          { { "PITCH", I, 0, 20, 290 }, { "GATE", I, 1, 64, 290 }, { "RESET", I, 2, 108, 290 },
            { "PITCH", O, 0, 180, 290 }, { "GATE", O, 1, 224, 290 }, { "BAR", O, 2, 268, 290 } } },
        { "twsA", is<WarpCorePanel>(), "WARP CORE", "WAVEFOLDING OSCILLATOR",
          { { "1.2V/OCT", I, 0, 190, 176 }, { "TWIST", I, 1, 230, 176 }, { "OUT", O, 0, 238, 386 }, { "MOD", O, 1, 190, 386 } } },
        { "shfA", is<DopplerPanel>(), "DOPPLER", "FREQUENCY SHIFTER",
          { { "IN", I, 0, 120, 300 }, { "CV", I, 1, 160, 300 }, { "UP", O, 0, 120, 372 }, { "DOWN", O, 1, 164, 372 },
            { "RING", O, 2, 208, 372 } } },
        { "rotA", is<OrbitPanel>(), "ORBIT", "TWELVE-STAGE CIRCULAR SEQUENCER",
          { { "CLK", I, 0, 14, 372 }, { "CV", O, 0, 52, 372 }, { "PULSE", O, 1, 90, 372 } } },
        { "spcA", is<SpectraPanel>(), "SPECTRA", "SIXTEEN-BAND FILTER BANK",
          { { "IN", I, 0, 310, 268 }, { "MOD", I, 1, 350, 268 }, { "TILT", I, 2, 390, 268 }, { "ODD", O, 0, 310, 318 },
            { "EVEN", O, 1, 350, 318 }, { "ALL", O, 2, 390, 318 } } },
        // The row jacks stand 12 px left of where the ROOT selector would cover them.
        { "seq2", is<FlightPathPanel>(), "FLIGHT PATH", "16-STAGE SEQUENCER",
          { { "CLK", I, 0, 254, 68 }, { "CV", O, 0, 292, 68 }, { "PULSE", O, 1, 330, 68 },
            { "CLK", I, 1, 254, 260 }, { "CV", O, 2, 292, 260 }, { "PULSE", O, 3, 330, 260 } } },
        { "kbd12", is<ContactPlatePanel>(), "CONTACT PLATE", "CAPACITIVE TOUCH KEYS",
          { { "PITCH", O, 0, 440, 58 }, { "PULSE", O, 1, 480, 58 }, { "PRESS", O, 2, 520, 58 } } },
        { "prgA", is<FlightComputerPanel>(), "FLIGHT COMPUTER", "8-SLOT PRESET COMPUTER",
          { { "ADV", I, 0, 24, 372 }, { "CHG", O, 0, 232, 372 } } },
    };

    return panels;
}

// Builds panels through the factory against the shared processor, with a host that records cable
// requests.
class ModulePanels : public SharedProcessorTest
{
protected:
    // Units default to "1", so each key names the first instance of its type.
    std::unique_ptr<PanelBase> make (const juce::String& key, const juce::String& unit = "1")
    {
        return makePanel (*processor, host, key, unit);
    }

    // Casts a factory panel to ModulePanel, recording a failure if it is not one.
    static ModulePanel& asModulePanel (std::unique_ptr<PanelBase>& panel)
    {
        auto* m = dynamic_cast<ModulePanel*> (panel.get());
        EXPECT_NE (m, nullptr);
        return *m;
    }

    RecordingCableHost host;
};

// Keys that moduleTypeFor rejects add no prefix. Requiring both the distinct prefixes and the row
// count to equal the number of types therefore catches a missing type, a repeated one and a bad
// key.
TEST_F (ModulePanels, TableCoversEveryTypeOnce)
{
    std::set<juce::String> prefixes;

    for (const auto& row : expectedPanels())
        if (const auto* type = moduleTypeFor (row.key))
            prefixes.insert (type->prefix);

    EXPECT_EQ (prefixes.size(), moduleTypes().size());
    EXPECT_EQ (expectedPanels().size(), moduleTypes().size());
}

// Unit "7" is passed so the test can tell a forwarded unit from one the panel drops.
TEST_F (ModulePanels, FactoryGivesClassSizeAndHeader)
{
    for (const auto& row : expectedPanels())
    {
        SCOPED_TRACE (row.key);
        auto panel = make (row.key, "7");
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (row.isClass (panel.get()));
        EXPECT_EQ (panel->title, juce::String (row.title));
        EXPECT_EQ (panel->subtitle, juce::String (row.subtitle));
        // The translator and the bridge are one of a kind and carry no unit.
        EXPECT_EQ (panel->unit, juce::String (row.key) == "midi" || juce::String (row.key) == "out" ? "" : "7");

        const auto* type = moduleTypeFor (row.key);
        // Two-space types are 600 px wide and all others 300 px; every panel is 432 px high.
        const bool twoSpace = juce::StringArray { "seq", "kbd", "rot", "spc", "rtr", "loop" }.contains (type->prefix);
        EXPECT_EQ (panel->getWidth(), twoSpace ? 600 : 300);
        EXPECT_EQ (panel->getHeight(), 432);
    }
}

// Unknown keys, including an empty one, must yield a BlankPanel with empty header texts that is
// not a ModulePanel.
TEST_F (ModulePanels, UnknownTypeGetsBlankPanelWithoutJacks)
{
    for (const auto* key : { "xyz1", "", "zz" })
    {
        auto panel = make (key);
        ASSERT_NE (dynamic_cast<BlankPanel*> (panel.get()), nullptr) << key;
        EXPECT_TRUE (panel->title.isEmpty());
        EXPECT_TRUE (panel->subtitle.isEmpty());
        EXPECT_EQ (dynamic_cast<ModulePanel*> (panel.get()), nullptr);

        // The lambda is held in std::function so that it can call itself; it counts every Jack
        // anywhere in the component tree, not only direct children.
        std::function<int (juce::Component&)> countJacks = [&] (juce::Component& c)
        {
            int n = dynamic_cast<Jack*> (&c) != nullptr ? 1 : 0;

            for (auto* child : c.getChildren())
                n += countJacks (*child);

            return n;
        };

        EXPECT_EQ (countJacks (*panel), 0) << key;
    }
}

// The strongest check of the panels: a slip in a port index, a direction or
// a label shows here.
TEST_F (ModulePanels, JacksStandForExactlyTheModulesPorts)
{
    for (const auto& row : expectedPanels())
    {
        SCOPED_TRACE (row.key);
        auto panel = make (row.key);
        auto& modulePanel = asModulePanel (panel);
        const int index = processor->indexForKey (row.key);
        ASSERT_GE (index, 0);
        const auto* module = processor->getGraph().getModule (index);
        ASSERT_NE (module, nullptr);

        // Both sets hold (direction, port) pairs: the ports the module has and the ports its jacks
        // show.
        std::set<std::pair<int, int>> expected, shown;

        for (int p = 0; p < (int) module->inputs.size(); ++p)
            expected.insert ({ Jack::in, p });

        for (int p = 0; p < (int) module->outputs.size(); ++p)
            expected.insert ({ Jack::out, p });

        for (auto* jack : modulePanel.getJacks())
        {
            // A failed insert means a second jack for the same port.
            EXPECT_TRUE (shown.insert ({ jack->dir, jack->portIndex }).second)
                << "two jacks for " << jack->dir << "/" << jack->portIndex;
            EXPECT_EQ (jack->moduleIndex, index);
            EXPECT_EQ (jack->getParentComponent() != nullptr, true);

            const auto& ports = jack->dir == Jack::in ? module->inputs : module->outputs;

            // The kind is compared only for in-range ports; an out-of-range jack still sits in
            // `shown`, so the set comparison below reports it.
            if (jack->portIndex >= 0 && jack->portIndex < (int) ports.size())
            {
                EXPECT_EQ (jack->kind, ports[(size_t) jack->portIndex].kind) << jack->label;
            }
        }

        // Equality means every port has exactly one jack and no jack shows a port the module
        // lacks.
        EXPECT_EQ (shown, expected);

        // Label and place of each, in the text's order.
        ASSERT_EQ (modulePanel.getJacks().size(), row.jacks.size());

        // Each table row is matched by direction and port, then checked for its label and exact
        // bounds.
        for (const auto& j : row.jacks)
        {
            const auto found = std::find_if (modulePanel.getJacks().begin(), modulePanel.getJacks().end(),
                                             [&] (Jack* jack) { return jack->dir == j.dir && jack->portIndex == j.port; });
            ASSERT_NE (found, modulePanel.getJacks().end()) << j.label;
            EXPECT_EQ ((*found)->label, juce::String (j.label)) << j.dir << "/" << j.port;
            // The patch computer's jacks are taller; all keep the socket 13 px down.
            const int height = juce::String (row.key) == "prgA" ? 46 : Jack::kHeight;
            EXPECT_EQ ((*found)->getBounds(), juce::Rectangle<int> (j.x, j.y, Jack::kWidth, height)) << j.label;
        }
    }
}

// Worked example: the TRANSLATOR's PITCH jack at (48, 76) has its socket at (65, 89).
TEST_F (ModulePanels, SocketCentres)
{
    // The rack draws cables to the socket: jack top-left + (17, 13).
    const auto centreOf = [this] (const char* key, Jack::Dir dir, int port)
    {
        auto panel = make (key);

        for (auto* jack : asModulePanel (panel).getJacks())
            if (jack->dir == dir && jack->portIndex == port)
                return jack->getBounds().getPosition() + juce::Point<int> (17, (int) Jack::kSocketY);

        // No matching jack yields (-1, -1), which can never equal an expected centre, so the case
        // fails visibly.
        return juce::Point<int> (-1, -1);
    };

    // The second row of the sequencer sits 192 px below the first, so its centres repeat the first
    // row's y of 81 plus 192.
    const std::tuple<const char*, Jack::Dir, int, juce::Point<int>> cases[] {
        { "midi", O, 0, { 65, 89 } },
        { "midi", O, 1, { 65, 161 } },
        { "midi", O, 2, { 65, 233 } },
        { "osc1", I, 0, { 203, 181 } },
        { "osc1", O, 0, { 251, 403 } },
        { "seq", I, 0, { 271, 81 } },
        { "seq", I, 1, { 271, 81 + 192 } },
        { "seq", O, 2, { 309, 81 + 192 } },
        { "seq", O, 3, { 347, 81 + 192 } },
    };

    for (const auto& [key, dir, port, centre] : cases)
        EXPECT_EQ (centreOf (key, dir, port), centre) << key << " " << dir << "/" << port;

    // The patch computer's tall jacks keep the socket where the others have it.
    auto computer = make ("prgA");

    // Tall jacks keep the same 13 px socket offset, which the centre checks above rely on.
    for (auto* jack : asModulePanel (computer).getJacks())
        EXPECT_EQ (jack->getHeight(), 46) << jack->label;
}

// Each control must name an existing parameter, be the only control for it and sit inside the
// panel.
TEST_F (ModulePanels, EveryControlEditsAnExistingParameter)
{
    for (const auto& row : expectedPanels())
    {
        SCOPED_TRACE (row.key);
        auto panel = make (row.key);
        std::set<juce::String> edited;

        for (const auto& control : asModulePanel (panel).getControls())
        {
            EXPECT_NE (params().getParameter (control.parameterId), nullptr) << control.parameterId;
            EXPECT_TRUE (edited.insert (control.parameterId).second) << "two controls for " << control.parameterId;
            EXPECT_EQ (control.component->getParentComponent() != nullptr, true) << control.parameterId;
        }

        // Every parameter of the instance (key, then at most a channel number
        // or row letter, then the suffix) has its control on the panel.
        const juce::String key (row.key);

        // The check also runs the other way: each parameter of this instance must have a control
        // on the panel.
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto& id = ranged->getParameterID();
                // Example for key "envB": id "envB3.mode" has instance "envB3" and channel "3", so
                // it needs a control. "envB.x" gives an empty channel, which containsOnly accepts.
                const auto instance = id.upToFirstOccurrenceOf (".", false, false);
                const auto channel = instance.substring (key.length());
                // A longer instance the processor knows in its own right, such as "osc21" for key
                // "osc2", belongs to another module and is skipped.
                const bool otherInstance = instance != key && processor->indexForKey (instance) >= 0;  // "osc21" for "osc2"

                if (id.startsWith (key) && id.contains (".") && ! otherInstance && channel.length() <= 1
                    && channel.containsOnly ("123456AB"))
                {
                    EXPECT_EQ (edited.count (id), 1u) << id << " has no control";
                }
            }
    }
}

TEST_F (ModulePanels, ParameterIdentifiersFollowTheKey)
{
    const auto edits = [this] (const char* key, const char* id)
    {
        auto panel = make (key);

        for (const auto& control : asModulePanel (panel).getControls())
            if (control.parameterId == id)
                return true;

        return false;
    };

    // Expected ids combine the key with a channel number or row letter where the type has them, as
    // in "mmX4.type" and "seq2B.s16".
    for (auto [key, id] : { std::pair { "seq2", "seq2A.rate" }, { "seq2", "seq2B.s16" }, { "seq2", "seq2B.quant" },
                            { "kbd12", "kbd12.transpose" }, { "mmX", "mmX4.type" }, { "mmX", "mmX1.k2" },
                            { "envC", "envC3.mode" }, { "out", "out.lev4" }, { "out", "out.master" },
                            { "rtrB", "rtrB4.dir" }, { "spcA", "spcA.b16" }, { "rotA", "rotA.s12" },
                            { "prgA", "prgA.morph" }, { "loopL", "loopL.overdub" }, { "osc12", "osc12.moddest" } })
        EXPECT_TRUE (edits (key, id)) << key << " " << id;

    // MORPH wears the second cap.
    auto computer = make ("prgA");

    // Among the knobs, only MORPH has cap role 1; every other knob on the panel has 0.
    for (const auto& control : asModulePanel (computer).getControls())
        if (auto* knob = dynamic_cast<LabeledKnob*> (control.component))
        {
            EXPECT_EQ (TaviroLookAndFeel::capRoleOf (knob->getSlider()), control.parameterId == "prgA.morph" ? 1 : 0)
                << control.parameterId;
        }
}

// Keys beyond the processor's instances still build full panels: module index -1, controls present
// but bound to nothing.
TEST_F (ModulePanels, KeyOutsideThePoolPaintsWithInertControls)
{
    for (const auto* key : { "osc99", "envZ", "kbd13", "loopM", "prgZ9" })
    {
        SCOPED_TRACE (key);
        auto panel = make (key);
        auto& modulePanel = asModulePanel (panel);
        EXPECT_EQ (modulePanel.getModuleIndex(), -1);
        EXPECT_FALSE (modulePanel.getControls().empty());

        for (const auto& control : modulePanel.getControls())
        {
            EXPECT_EQ (params().getParameter (control.parameterId), nullptr) << control.parameterId;

            if (auto* knob = dynamic_cast<LabeledKnob*> (control.component))
            {
                EXPECT_EQ (knob->getBinding().parameter, nullptr);
            }
        }

        const auto image = paintToImage (*panel);
        // An opaque pixel at (150, 200) shows that the panel body was still painted.
        EXPECT_NE (image.getPixelAt (150, 200).getAlpha(), 0);
    }
}

TEST_F (ModulePanels, MeterLedsInTheRacksOrder)
{
    // Pulsar: tick, divider A, divider B, ratchet; Conflux: channels 1 to 6,
    // then L and R; TimeRift: A, B; Bridge: L, R.
    const std::pair<const char*, std::vector<juce::Point<int>>> cases[] {
        { "penA", { { 206, 146 }, { 206, 254 }, { 246, 254 }, { 258, 326 } } },
        { "mixA", { { 162, 56 }, { 162, 108 }, { 162, 160 }, { 162, 212 }, { 162, 264 }, { 162, 316 }, { 104, 388 }, { 128, 388 } } },
        { "dlyA", { { 167, 331 }, { 167, 377 } } },
        { "out", { { 17, 369 }, { 41, 369 } } },
    };

    // The LEDs are checked in the order getMeterLeds returns them, each against its expected
    // top-left.
    for (const auto& [key, corners] : cases)
    {
        auto panel = make (key);
        const auto& leds = asModulePanel (panel).getMeterLeds();
        ASSERT_EQ (leds.size(), corners.size()) << key;

        for (size_t i = 0; i < corners.size(); ++i)
            EXPECT_EQ (leds[i]->getPosition(), corners[i]) << key << " LED " << i;
    }
}

// Each panel is painted twice, passing 0.55 and then 1.0 to paintToImage, and a blank panel from
// an unknown key is painted too; the state XML must come out identical.
TEST_F (ModulePanels, PaintingChangesNothingInThePatch)
{
    const auto before = processor->parameters.copyState().toXmlString();

    for (const auto& row : expectedPanels())
    {
        auto panel = make (row.key);
        paintToImage (*panel, 0.55f);
        paintToImage (*panel, 1.0f);
    }

    auto blank = make ("nothing");
    paintToImage (*blank);

    EXPECT_EQ (processor->parameters.copyState().toXmlString(), before);
}

} // namespace
} // namespace taviro::test
