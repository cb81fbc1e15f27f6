// The processor's side of the factory patches: the host program interface,
// applying an entry, and installing a layout's cables and cabinet list.

#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"

int TaviroProcessor::getNumPrograms()
{
    return (int) presets::factory().size();
}

const juce::String TaviroProcessor::getProgramName (int index)
{
    const auto& table = presets::factory();

    if (! juce::isPositiveAndBelow (index, (int) table.size()))
        return {};

    const auto& def = table[(size_t) index];
    return def.category + " / " + def.name;
}

void TaviroProcessor::setCurrentProgram (int index)
{
    if (index != currentProgram)
        applyPreset (index);
}

void TaviroProcessor::applyPreset (int index)
{
    const auto& table = presets::factory();

    if (! juce::isPositiveAndBelow (index, (int) table.size()))
        return;

    const auto& def = table[(size_t) index];

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    // The range conversion clamps, so values beyond a knob's travel land on
    // its end; identifiers the tree does not hold are skipped.
    for (const auto& [id, value] : def.settings)
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    installPresetCables (def.layout);
    setCabinetForLayout (def.layout);
    currentProgram = index;

    parameters.state.removeProperty ("patchName", nullptr);
    parameters.state.removeProperty ("patchIdea", nullptr);

    // Knob animation centres on the new knob positions.
    reanchorAnimation();
}

void TaviroProcessor::installPresetCables (int layout)
{
    installKeyedCables (presets::cablesForLayout (layout));
    notifyPatchChanged();
}

void TaviroProcessor::setCabinetForLayout (int layout)
{
    const auto* modules = presets::cabinetForLayout (layout);

    if (modules == nullptr)
        return;

    ensureCabinetDefaults();
    parameters.state.getChildWithName ("CABINET").setProperty ("modules", juce::String (modules), nullptr);
    refreshPlacedHints();
    notifyCabinetChanged();
}
