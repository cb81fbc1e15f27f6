// The parameter layout: every parameter of every module instance, family by
// family, in the order patch files and hosts see them.

#include "engine/TaviroProcessor.h"

#include "engine/InstanceKeys.h"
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
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/VoidChamber.h"
#include "modules/WarpCore.h"
#include "modules/WaveformReactor.h"

namespace
{
using namespace taviro;

struct ParameterFamily
{
    const char* prefix;
    int instances;
    KeyStyle style;
    void (*addRows) (ParameterList&, const juce::String& key, const juce::String& letter);
};

// Families in layout order (not the module creation order).
constexpr ParameterFamily kParameterFamilies[] = {
    { "osc",  24, KeyStyle::numbered,  &WaveformReactor::addParameters },
    { "env",  24, KeyStyle::lettered,  &ThrusterArray::addParameters },
    { "lpg",  24, KeyStyle::lettered,  &IrisGate::addParameters },
    { "dly",  24, KeyStyle::lettered,  &TimeRift::addParameters },
    { "pen",  24, KeyStyle::lettered,  &Pulsar::addParameters },
    { "mm",   24, KeyStyle::lettered,  &Bulkhead::addParameters },
    { "prg",  24, KeyStyle::lettered,  &FlightComputer::addParameters },
    { "rev",  24, KeyStyle::lettered,  &VoidChamber::addParameters },
    { "kbd",  12, KeyStyle::bareFirst, &ContactPlate::addParameters },
    { "mix",  24, KeyStyle::lettered,  &Conflux::addParameters },
    { "tws",  24, KeyStyle::lettered,  &WarpCore::addParameters },
    { "shf",  24, KeyStyle::lettered,  &Doppler::addParameters },
    { "loop", 12, KeyStyle::lettered,  &MemoryCore::addParameters },
    { "rtr",  12, KeyStyle::lettered,  &VectorField::addParameters },
    { "flt",  24, KeyStyle::lettered,  &Prism::addParameters },
    { "rot",  12, KeyStyle::lettered,  &Orbit::addParameters },
    { "spc",  12, KeyStyle::lettered,  &Spectra::addParameters },
    { "sou",  24, KeyStyle::lettered,  &UncertaintyDrive::addParameters },
    { "seq",  12, KeyStyle::bareFirst, &FlightPath::addParameters },
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TaviroProcessor::createLayout()
{
    ParameterList list;
    list.reserve (4149);

    for (const auto& family : kParameterFamilies)
        for (int i = 0; i < family.instances; ++i)
            family.addRows (list, instanceKey (family.prefix, family.style, i), instanceLetter (i));

    Bridge::addParameters (list);

    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}
