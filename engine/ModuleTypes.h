#pragma once

#include "engine/InstanceKeys.h"
#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace taviro
{

/** One module type of the system: everything the pool, the parameter
    layout, the cabinet, the generators and the editor need to know about
    it. Adding a type means one row of the table plus the type's own files. */
struct ModuleType
{
    using Factory = std::unique_ptr<Module> (*) (juce::AudioProcessorValueTreeState&, const juce::String& key);
    using ParameterRowsFn = void (*) (ParameterList&, const juce::String& key, const juce::String& letter);

    juce::String prefix;         ///< "osc"
    juce::String className;      ///< "WaveformReactor"
    juce::String displayName;    ///< "Waveform Reactor", the panel title in title case
    juce::String panelTitle;     ///< "WAVEFORM REACTOR"
    juce::String panelSubtitle;  ///< "DUAL FOLDING OSCILLATOR"
    int width = 1;               ///< case spaces, 1 or 2
    int instances = 1;           ///< instances in the pool
    KeyStyle keyStyle = KeyStyle::single;

    /** Position of the type's parameter family in the parameter layout
        (from 1), or 0 for a type without parameters. */
    int layoutFamily = 0;

    /** Builds one instance for its key on the parameter tree. */
    Factory create = nullptr;

    /** Appends the parameters of one instance; null without parameters. */
    ParameterRowsFn addParameters = nullptr;

    /** Every instance's ports, each list in index order. */
    std::vector<PortSpec> inputs, outputs;

    /** The class of the instances. */
    std::type_index classType = typeid (void);

    /** The instance key of instance `instance` (from 0): "osc1", "envA", "seq2" … */
    juce::String key (int instance) const { return instanceKey (prefix, keyStyle, instance); }

    /** The input (or output) port of that name, or null. */
    const PortSpec* input (const juce::String& portName) const;
    const PortSpec* output (const juce::String& portName) const;
};

/** Every module type, in pool order (the order of the module indices). */
const std::vector<ModuleType>& moduleTypes();

/** The type of an instance key: the type whose prefix the key begins with,
    or null when none does. No prefix begins another, so at most one type
    fits. The key need not be in the pool ("osc99" is an oscillator key). */
const ModuleType* moduleTypeFor (const juce::String& key);

/** The type with this prefix exactly, or null. */
const ModuleType* moduleTypeWithPrefix (const juce::String& prefix);

/** The type whose instances are of class T (exactly), or null. */
const ModuleType* moduleTypeOfClass (std::type_index classType);

template <class T>
const ModuleType* moduleTypeOf()
{
    return moduleTypeOfClass (typeid (T));
}

/** Upper-case text in title case: "THE BRIDGE" gives "The Bridge". */
juce::String titleCase (const juce::String& text);

} // namespace taviro
