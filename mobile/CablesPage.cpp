// The cables page: patching from lists, for fingers that find the sockets on
// the rack too small. Every placed module shows one button per output and per
// input; an output is chosen first, then a matching input makes the cable.

#include "engine/ModuleTypes.h"
#include "mobile/MobileEditorImpl.h"

#include <algorithm>
#include <map>

namespace taviro::mobile
{

namespace
{
/** The name a module is shown by: its type's display name. */
juce::String moduleName (const juce::String& key)
{
    const auto* type = moduleTypeFor (key);
    return type != nullptr ? type->displayName : key;
}

/** The kinds that may be joined: audio to audio, control and pulse freely. */
bool joinable (const ModuleType& source, int output, const ModuleType& dest, int input)
{
    return juce::isPositiveAndBelow (output, (int) source.outputs.size())
        && juce::isPositiveAndBelow (input, (int) dest.inputs.size())
        && Port::compatible (source.outputs[(size_t) output].kind, dest.inputs[(size_t) input].kind);
}
} // namespace

bool MobileEditor::connect (int srcModule, int srcPort, int dstModule, int dstPort)
{
    return impl->connect (srcModule, srcPort, dstModule, dstPort);
}

//==============================================================================
bool MobileEditor::Impl::connect (int srcModule, int srcPort, int dstModule, int dstPort)
{
    const auto* source = processor.moduleTypeAt (srcModule);
    const auto* dest = processor.moduleTypeAt (dstModule);

    if (source == nullptr || dest == nullptr || ! joinable (*source, srcPort, *dest, dstPort))
        return false;

    const Cable cable { srcModule, srcPort, dstModule, dstPort };
    const auto cables = processor.getGraph().copyCables();

    if (std::find (cables.begin(), cables.end(), cable) != cables.end())
    {
        showStatus ("That cable is already connected");
        return false;
    }

    processor.performPatchChange ([this, &cable] { processor.addCableAndPersist (cable); });
    sessionChanged();
    pageDirty = true;
    showStatus ("Cable connected / inputs can hold a stack");
    return true;
}

bool MobileEditor::Impl::keepPendingOutput()
{
    // An output whose module left the rack (undo, a recall, a factory patch)
    // is no longer on offer: a cable from it would sound but never show.
    const auto [module, port] = pendingOutput;
    const auto* type = processor.moduleTypeAt (module);

    if (type != nullptr && juce::isPositiveAndBelow (port, (int) type->outputs.size())
        && processor.getPlacedModules().contains (processor.keyForIndex (module)))
        return true;

    pendingOutput = { -1, -1 };
    return false;
}

void MobileEditor::Impl::connectPendingTo (int module, int input)
{
    if (! keepPendingOutput())
    {
        pageDirty = true;
        return;
    }

    if (connect (pendingOutput.first, pendingOutput.second, module, input))
    {
        pendingOutput = { -1, -1 };
        pageDirty = true;
    }
}

void MobileEditor::Impl::removeLastCableAt (int module, int input)
{
    // Only an input that still receives a cable: a stale second tap must not
    // take away a cable the list no longer shows there.
    const auto cables = processor.getGraph().copyCables();

    if (std::none_of (cables.begin(), cables.end(),
                      [=] (const Cable& c) { return c.destModule == module && c.destPort == input; }))
        return;

    processor.performPatchChange ([this, module, input] { processor.removeLastCableAtAndPersist (module, input, true); });
    pageDirty = true;
    sessionChanged();
    showStatus ("Cable removed / Back restores it");
}

//==============================================================================
void MobileEditor::Impl::buildCables()
{
    heading.setText ("Patch by touch  /  outputs then inputs", juce::dontSendNotification);

    const bool pending = keepPendingOutput();
    label (pending ? "Output selected. Tap an input to add a cable." : "Choose an output. Then choose a matching input.");

    if (pending)
        button ("Cancel cable", [this]
        {
            pendingOutput = { -1, -1 };
            pageDirty = true;
        });

    std::map<std::pair<int, int>, int> arriving;

    for (const auto& cable : processor.getGraph().copyCables())
        ++arriving[{ cable.destModule, cable.destPort }];

    const auto* pendingType = processor.moduleTypeAt (pendingOutput.first);

    for (const auto& key : processor.getPlacedModules())
    {
        const auto m = processor.indexForKey (key);
        const auto* type = processor.moduleTypeAt (m);

        if (type == nullptr)
            continue;

        label (moduleName (key) + " / " + key.toUpperCase());

        for (const auto& output : type->outputs)
        {
            const int i = output.index;
            button ("OUT  " + output.name, [this, m, i]
            {
                pendingOutput = { m, i };
                pageDirty = true;
            })->setToggleState (pendingOutput == std::make_pair (m, i), juce::dontSendNotification);
        }

        for (const auto& input : type->inputs)
        {
            const int i = input.index;
            const auto found = arriving.find ({ m, i });
            const int n = found != arriving.end() ? found->second : 0;

            auto* in = button ("IN  " + input.name + (n > 0 ? "  /  " + juce::String (n) + " cables" : juce::String()),
                               [this, m, i] { connectPendingTo (m, i); });
            in->setEnabled (pendingType != nullptr && joinable (*pendingType, pendingOutput.second, *type, i));

            if (n > 0)
                button ("Remove last cable at " + input.name, [this, m, i] { removeLastCableAt (m, i); });
        }
    }
}

} // namespace taviro::mobile
