// One panel class per module type.

#include "panels/PanelFactory.h"

#include "engine/ModuleTypes.h"
#include "engine/TaviroProcessor.h"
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
#include "panels/BlankPanel.h"
#include "panels/BridgePanel.h"
#include "panels/BulkheadPanel.h"
#include "panels/ConfluxPanel.h"
#include "panels/ContactPlatePanel.h"
#include "panels/DopplerPanel.h"
#include "panels/FlightComputerPanel.h"
#include "panels/FlightPathPanel.h"
#include "panels/IrisGatePanel.h"
#include "panels/MemoryCorePanel.h"
#include "panels/OrbitPanel.h"
#include "panels/PrismPanel.h"
#include "panels/PulsarPanel.h"
#include "panels/SpectraPanel.h"
#include "panels/ThrusterArrayPanel.h"
#include "panels/TimeRiftPanel.h"
#include "panels/TranslatorPanel.h"
#include "panels/UncertaintyDrivePanel.h"
#include "panels/VectorFieldPanel.h"
#include "panels/VoidChamberPanel.h"
#include "panels/WarpCorePanel.h"
#include "panels/WaveformReactorPanel.h"

#include <map>
#include <typeindex>

namespace taviro
{

namespace
{
// Every field is a reference or a copy taken for one builder call; makePanel builds the request as
// a temporary.
struct PanelRequest
{
    TaviroProcessor& processor;
    CableHost& host;
    const juce::String& key;
    const juce::String& unit;
    // The module index from processor.indexForKey.
    int index;
};

using Builder = std::unique_ptr<PanelBase> (*) (const PanelRequest&);

/** A panel built from the parameters, host, module index, key and unit. */
template <class Panel>
std::unique_ptr<PanelBase> plain (const PanelRequest& r)
{
    // Passes parameters, host, index, key and unit in that order. Panels whose constructors differ
    // have their own lambdas in the table.
    return std::make_unique<Panel> (r.processor.parameters, r.host, r.index, r.key, r.unit);
}

/** The builder of each module class's panel: one line per type. */
const std::map<std::type_index, Builder>& builders()
{
    using Made = std::unique_ptr<PanelBase>;

    // A function-local static, built once on first use. Captureless lambdas convert to Builder
    // pointers. Translator's panel gets only host and index, and Bridge's no key or unit. Lambdas
    // that pass moduleAs<…>(r.key) hand the panel its module, with the unit before or after it
    // depending on the class.
    static const std::map<std::type_index, Builder> table {
        { typeid (Translator), [] (const PanelRequest& r) -> Made { return std::make_unique<TranslatorPanel> (r.host, r.index); } },
        { typeid (Bridge), [] (const PanelRequest& r) -> Made { return std::make_unique<BridgePanel> (r.processor.parameters, r.host, r.index); } },
        { typeid (WaveformReactor), plain<WaveformReactorPanel> },
        { typeid (ThrusterArray), [] (const PanelRequest& r) -> Made
          { return std::make_unique<ThrusterArrayPanel> (r.processor.parameters, r.host, r.index, r.key, r.processor.moduleAs<ThrusterArray> (r.key), r.unit); } },
        { typeid (IrisGate), plain<IrisGatePanel> },
        { typeid (Prism), plain<PrismPanel> },
        { typeid (TimeRift), plain<TimeRiftPanel> },
        { typeid (VoidChamber), plain<VoidChamberPanel> },
        { typeid (UncertaintyDrive), plain<UncertaintyDrivePanel> },
        { typeid (Pulsar), plain<PulsarPanel> },
        { typeid (Bulkhead), plain<BulkheadPanel> },
        { typeid (Conflux), plain<ConfluxPanel> },
        { typeid (VectorField), plain<VectorFieldPanel> },
        { typeid (MemoryCore), [] (const PanelRequest& r) -> Made
          { return std::make_unique<MemoryCorePanel> (r.processor.parameters, r.host, r.index, r.key, r.unit, r.processor.moduleAs<MemoryCore> (r.key)); } },
        { typeid (WarpCore), plain<WarpCorePanel> },
        { typeid (Doppler), plain<DopplerPanel> },
        { typeid (Orbit), plain<OrbitPanel> },
        { typeid (Spectra), plain<SpectraPanel> },
        { typeid (FlightPath), plain<FlightPathPanel> },
        { typeid (ContactPlate), [] (const PanelRequest& r) -> Made
          { return std::make_unique<ContactPlatePanel> (r.processor.parameters, r.host, r.index, r.key, r.unit, r.processor.moduleAs<ContactPlate> (r.key)); } },
        { typeid (FlightComputer), [] (const PanelRequest& r) -> Made
          { return std::make_unique<FlightComputerPanel> (r.processor.parameters, r.host, r.index, r.key, r.processor.moduleAs<FlightComputer> (r.key), r.unit); } },
    };

    return table;
}
} // namespace

std::unique_ptr<PanelBase> makePanel (TaviroProcessor& processor, CableHost& host, const juce::String& key, const juce::String& unit)
{
    // A key with no module type skips the table and gets a BlankPanel.
    if (const auto* type = moduleTypeFor (key))
    {
        const auto& table = builders();

        // A type whose class has no entry in the table also falls through to BlankPanel.
        if (const auto found = table.find (type->classType); found != table.end())
        {
            // The request's references point at makePanel's own arguments and are valid only for
            // this call.
            auto panel = found->second ({ processor, host, key, unit, processor.indexForKey (key) });
            // Applied after construction, overriding any size the panel set itself: width 2 gives
            // 600 × 432.
            panel->setSize (300 * type->width, 432);
            return panel;
        }
    }

    // The BlankPanel is returned without this sizing.
    return std::make_unique<BlankPanel>();
}

} // namespace taviro
