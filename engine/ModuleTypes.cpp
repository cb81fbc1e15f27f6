// The module type table: one row per type, in pool order.

#include "engine/ModuleTypes.h"

#include "modules/Bridge.h"
#include "modules/Bulkhead.h"
#include "modules/Conflux.h"
#include "modules/ContactPlate.h"
#include "modules/Doppler.h"
#include "modules/FlightComputer.h"
#include "modules/FlightPath.h"
#include "modules/IrisGate.h"
#include "modules/MemoryCore.h"
#include "modules/Orbit.h"
#include "modules/Prism.h"
#include "modules/Pulsar.h"
#include "modules/Spectra.h"
#include "modules/ThrusterArray.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/VoidChamber.h"
#include "modules/WarpCore.h"
#include "modules/WaveformReactor.h"

namespace taviro
{

namespace
{
/** The facts of a row that are written out; the rest comes from the class. */
struct RowText
{
    // Every instance key of the type begins with this prefix; moduleTypeFor matches keys against
    // it.
    const char* prefix;
    const char* className;
    const char* panelTitle;
    const char* panelSubtitle;
    // The number of case spaces the panel takes, copied to ModuleType::width.
    int width;
    // The number of instances in the pool. Together with keyStyle it fixes the keys: 24 lettered
    // instances run from A to X.
    int instances;
    KeyStyle keyStyle;
    // The position of the type's parameter family, counted from 1, or 0 for a type without
    // parameters.
    int layoutFamily;
};

/** A type whose instances are built from the parameter tree and their key
    and whose rows are appended per instance. */
template <class T>
ModuleType row (const RowText& text)
{
    ModuleType type;
    type.prefix = text.prefix;
    type.className = text.className;
    // The display name is derived rather than written out: "WAVEFORM REACTOR" becomes "Waveform
    // Reactor".
    type.displayName = titleCase (text.panelTitle);
    type.panelTitle = text.panelTitle;
    type.panelSubtitle = text.panelSubtitle;
    type.width = text.width;
    type.instances = text.instances;
    type.keyStyle = text.keyStyle;
    type.layoutFamily = text.layoutFamily;
    // Recorded so that moduleTypeOfClass can find this row from an instance's class.
    type.classType = typeid (T);

    // The ports come from the class's static layout, so the table row and every instance built
    // from the class start from the same declaration.
    const auto ports = T::portLayout();
    type.inputs = ports.inputs;
    type.outputs = ports.outputs;

    // Only a class that can be constructed from the parameter tree and a key gets the generic
    // factory and parameter function. For any other class, create and addParameters stay null
    // unless the caller sets them, as is done for translator and bridge below.
    if constexpr (std::is_constructible_v<T, juce::AudioProcessorValueTreeState&, const juce::String&>)
    {
        type.create = [] (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) -> std::unique_ptr<Module>
        {
            return std::make_unique<T> (parameters, key);
        };
        type.addParameters = &T::addParameters;
    }

    return type;
}

std::vector<ModuleType> buildTable()
{
    std::vector<ModuleType> table;

    auto translator = row<Translator> ({ "midi", "Translator", "TRANSLATOR", "MIDI TO CONTROL VOLTAGE", 1, 1, KeyStyle::single, 0 });
    // Translator cannot be constructed from a tree and a key, so its factory is set by hand and
    // ignores both. Its addParameters stays null, which matches layout family 0.
    translator.create = [] (juce::AudioProcessorValueTreeState&, const juce::String&) -> std::unique_ptr<Module>
    {
        return std::make_unique<Translator>();
    };

    auto bridge = row<Bridge> ({ "out", "Bridge", "THE BRIDGE", "OUTPUT + MASTER", 1, 1, KeyStyle::single, 20 });
    // Bridge is built from the tree alone, without a key. Its parameter function also drops the
    // key and the letter.
    bridge.create = [] (juce::AudioProcessorValueTreeState& parameters, const juce::String&) -> std::unique_ptr<Module>
    {
        return std::make_unique<Bridge> (parameters);
    };
    bridge.addParameters = [] (ParameterList& list, const juce::String&, const juce::String&) { Bridge::addParameters (list); };

    // Pool order: the position of a type here fixes its instances' module
    // indices and so the tie-break order of processing. A new type takes its
    // place before "out", never after it.
    table.push_back (std::move (translator));
    // Each row below adds a type whose instances come from the generic factory. Its position
    // between translator and bridge fixes its place in the pool.
    table.push_back (row<WaveformReactor> ({ "osc", "WaveformReactor", "WAVEFORM REACTOR", "DUAL FOLDING OSCILLATOR", 1, 24, KeyStyle::numbered, 1 }));
    table.push_back (row<ThrusterArray> ({ "env", "ThrusterArray", "THRUSTER ARRAY", "FOUR INDEPENDENT ENVELOPES", 1, 24, KeyStyle::lettered, 2 }));
    table.push_back (row<IrisGate> ({ "lpg", "IrisGate", "IRIS GATE", "FOUR OPTOCOUPLER GATES", 1, 24, KeyStyle::lettered, 3 }));
    table.push_back (row<TimeRift> ({ "dly", "TimeRift", "TIME RIFT", "DELAY", 1, 24, KeyStyle::lettered, 4 }));
    table.push_back (row<VoidChamber> ({ "rev", "VoidChamber", "VOID CHAMBER", "REVERB", 1, 24, KeyStyle::lettered, 8 }));
    table.push_back (row<UncertaintyDrive> ({ "sou", "UncertaintyDrive", "UNCERTAINTY DRIVE", "NOISE + RANDOM VOLTAGES", 1, 24, KeyStyle::lettered, 18 }));
    table.push_back (row<FlightPath> ({ "seq", "FlightPath", "FLIGHT PATH", "16-STAGE SEQUENCER", 2, 12, KeyStyle::bareFirst, 19 }));
    table.push_back (row<ContactPlate> ({ "kbd", "ContactPlate", "CONTACT PLATE", "CAPACITIVE TOUCH KEYS", 2, 12, KeyStyle::bareFirst, 9 }));
    table.push_back (row<Conflux> ({ "mix", "Conflux", "CONFLUX", "MIXER + PREAMP", 1, 24, KeyStyle::lettered, 10 }));
    table.push_back (row<VectorField> ({ "rtr", "VectorField", "VECTOR FIELD", "QUAD SPATIAL ROUTER", 2, 12, KeyStyle::lettered, 14 }));
    table.push_back (row<MemoryCore> ({ "loop", "MemoryCore", "MEMORY CORE", "LOOP RECORDER", 2, 12, KeyStyle::lettered, 13 }));
    table.push_back (row<WarpCore> ({ "tws", "WarpCore", "WARP CORE", "WAVEFOLDING OSCILLATOR", 1, 24, KeyStyle::lettered, 11 }));
    table.push_back (row<Doppler> ({ "shf", "Doppler", "DOPPLER", "FREQUENCY SHIFTER", 1, 24, KeyStyle::lettered, 12 }));
    table.push_back (row<Prism> ({ "flt", "Prism", "PRISM", "TRIPLE MORPHING FILTER", 1, 24, KeyStyle::lettered, 15 }));
    table.push_back (row<Pulsar> ({ "pen", "Pulsar", "PULSAR", "CLOCK + RATCHET", 1, 24, KeyStyle::lettered, 5 }));
    table.push_back (row<Bulkhead> ({ "mm", "Bulkhead", "UTILITY BAY", "FOUR SWAPPABLE BAYS", 1, 24, KeyStyle::lettered, 6 }));
    table.push_back (row<FlightComputer> ({ "prg", "FlightComputer", "FLIGHT COMPUTER", "8-SLOT PRESET COMPUTER", 1, 24, KeyStyle::lettered, 7 }));
    table.push_back (row<Orbit> ({ "rot", "Orbit", "ORBIT", "TWELVE-STAGE CIRCULAR SEQUENCER", 2, 12, KeyStyle::lettered, 16 }));
    table.push_back (row<Spectra> ({ "spc", "Spectra", "SPECTRA", "SIXTEEN-BAND FILTER BANK", 2, 12, KeyStyle::lettered, 17 }));
    // Bridge is pushed last, following the pool order rule above.
    table.push_back (std::move (bridge));

    return table;
}

// Returns the first port with exactly this name, or null. The pointer points into the vector that
// was passed in, so it stays valid as long as that vector does.
const PortSpec* portNamed (const std::vector<PortSpec>& ports, const juce::String& portName)
{
    for (const auto& port : ports)
        if (port.name == portName)
            return &port;

    return nullptr;
}
} // namespace

//==============================================================================
const PortSpec* ModuleType::input (const juce::String& portName) const { return portNamed (inputs, portName); }
// Both lookups scan the table's port lists, which live in the static table for the whole run.
const PortSpec* ModuleType::output (const juce::String& portName) const { return portNamed (outputs, portName); }

const std::vector<ModuleType>& moduleTypes()
{
    // The table is built on the first call only. A function-local static is initialised once, even
    // when first calls happen concurrently, and it lives until exit, so pointers into it stay
    // valid.
    static const std::vector<ModuleType> table = buildTable();
    return table;
}

const ModuleType* moduleTypeFor (const juce::String& key)
{
    // Only the start of the key is compared, so "envA" and "envQ" both give the envelope row. The
    // scan is linear over the table's 21 rows.
    for (const auto& type : moduleTypes())
        if (key.startsWith (type.prefix))
            return &type;

    return nullptr;
}

// Unlike moduleTypeFor, this needs the whole prefix, so "osc1" finds nothing here.
const ModuleType* moduleTypeWithPrefix (const juce::String& prefix)
{
    for (const auto& type : moduleTypes())
        if (type.prefix == prefix)
            return &type;

    return nullptr;
}

const ModuleType* moduleTypeOfClass (std::type_index classType)
{
    // Compares the type_index exactly, so a class derived from a module class does not match its
    // base's row.
    for (const auto& type : moduleTypes())
        if (type.classType == classType)
            return &type;

    return nullptr;
}

juce::String titleCase (const juce::String& text)
{
    // The text is lower-cased, then split on spaces with the empty pieces dropped, so runs of
    // spaces collapse to a single space in the result.
    auto words = juce::StringArray::fromTokens (text.toLowerCase(), " ", {});
    words.removeEmptyStrings();

    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1);

    return words.joinIntoString (" ");
}

} // namespace taviro
