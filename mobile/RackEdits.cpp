// Rack edits made by touch: placing, moving and removing modules and sizing
// the case. Each edit is one step of the patch history, and an edit that
// would change nothing records no step and reports nothing.

#include "engine/CaseRows.h"
#include "mobile/MobileEditorImpl.h"
#include "mobile/ModuleCatalogue.h"

#include <algorithm>
#include <cmath>

namespace taviro::mobile
{

namespace
{
constexpr int kLargestOfferedCase = 24;

using Placements = std::vector<TaviroProcessor::Placement>;

/** The first space a module of that width can take in a case of `size`
    spaces holding `placements` (the module `ignored` left out), or −1. */
int firstFreeSpace (const Placements& placements, int size, int width, const juce::String& ignored = {})
{
    for (int i = 0; i + width <= size; ++i)
    {
        if (fitsInRow (i, width) && spacesAreFree (placements, i, width, TaviroProcessor::moduleWidth, ignored))
            return i;
    }

    return -1;
}

bool isPlaced (TaviroProcessor& processor, const juce::String& key)
{
    return processor.getPlacedModules().contains (key);
}
} // namespace

bool MobileEditor::moduleFitsAt (const juce::String& key, int slot)
{
    auto& engine = impl->processor;

    if (key.isEmpty() || engine.indexForKey (key) < 0 || slot < 0)
        return false;

    const int width = TaviroProcessor::moduleWidth (key);

    return slot + width <= engine.getCaseSize() && fitsInRow (slot, width)
        && spacesAreFree (engine.getPlacements(), slot, width, TaviroProcessor::moduleWidth);
}

bool MobileEditor::addModule (const juce::String& key)
{
    auto& in = *impl;
    auto& engine = in.processor;

    if (key.isEmpty() || engine.indexForKey (key) < 0 || isPlaced (engine, key))
        return false;

    const int current = engine.getCaseSize();
    const int width = TaviroProcessor::moduleWidth (key);
    const bool targeted = in.targetSlot >= 0;
    int position = -1, size = current;

    if (targeted)
    {
        if (! moduleFitsAt (key, in.targetSlot))
            return false;

        position = in.targetSlot;
    }
    else
    {
        // The case grows two spaces at a time, never beyond 24 (a larger
        // case read from a file is searched at its own size only). At each
        // size the modules are where the placement list puts them at that
        // size: those without room in the smaller case take new spaces first.
        for (int n = current; n == current || n <= kLargestOfferedCase; n += 2)
        {
            position = firstFreeSpace (engine.placementsForSize (n), n, width);

            if (position >= 0)
            {
                size = n;
                break;
            }
        }

        if (position < 0)
        {
            in.showStatus ("Rack full / remove a module in In my rack");
            return false;
        }
    }

    in.releasePlates();
    engine.performPatchChange ([&engine, &key, size, position, current]
    {
        if (size != current)
            engine.setCaseSize (size);

        engine.placeModuleAt (key, position);
    });

    if (targeted)
    {
        in.page = "rack";
        in.targetSlot = -1;
    }

    in.pageDirty = true;
    in.sessionChanged();
    in.showStatus ("Added " + moduleName (key) + " / tap the back arrow to undo");
    return true;
}

bool MobileEditor::rackModule (const juce::String& key, int slot)
{
    auto& in = *impl;
    auto& engine = in.processor;

    if (slot < 0 || engine.indexForKey (key) < 0)
        return false;

    const auto placements = engine.getPlacements();

    if (firstFreeSpace (placements, engine.getCaseSize(), TaviroProcessor::moduleWidth (key), key) < 0)
    {
        in.showStatus ("No room / enlarge the case or remove a module");
        return false;
    }

    // Already there (a stale choice of its own position): nothing to do.
    if (std::find (placements.begin(), placements.end(), TaviroProcessor::Placement (key, slot)) != placements.end())
        return true;

    in.releasePlates();
    engine.performPatchChange ([&engine, &key, slot] { engine.placeModuleAt (key, slot); });
    in.pageDirty = true;
    in.sessionChanged();
    in.showStatus ("Module placed / Back restores the rack");
    return true;
}

bool MobileEditor::resizeRack (int spaces)
{
    auto& in = *impl;
    auto& engine = in.processor;

    if (spaces % 2 != 0 || spaces < 4 || spaces > kLargestOfferedCase)
        return false;

    for (const auto& [key, slot] : engine.getPlacements())
    {
        if (spaces < slot + TaviroProcessor::moduleWidth (key))
        {
            in.showStatus ("Move or remove modules beyond the new case size first");
            in.pageDirty = true;  // the chooser shows the real size again
            return false;
        }
    }

    if (spaces == engine.getCaseSize())
        return true;

    engine.performPatchChange ([&engine, spaces] { engine.setCaseSize (spaces); });
    in.pageDirty = true;
    in.sessionChanged();
    return true;
}

void MobileEditor::removeRackModule (const juce::String& key)
{
    auto& in = *impl;
    auto& engine = in.processor;

    // A second tap on a card that is already gone does nothing.
    if (key.isEmpty() || ! isPlaced (engine, key))
        return;

    in.releasePlates();
    engine.performPatchChange ([&engine, &key] { engine.removeFromCase (key); });
    in.pendingOutput = { -1, -1 };
    in.pageDirty = true;
    in.sessionChanged();
    in.showStatus ("Removed " + moduleName (key) + " / Undo restores it and its cables");
}

void MobileEditor::emptyRack()
{
    auto& in = *impl;
    auto& engine = in.processor;

    // Already an output-only rack with every knob at rest: nothing to undo.
    const auto placements = engine.getPlacements();
    const auto parameters = engine.getParameters();

    if (placements == Placements { { "out", 0 } } && engine.getGraph().copyCables().empty()
        && std::all_of (parameters.begin(), parameters.end(),
                        [] (auto* p) { return std::abs (p->getValue() - p->getDefaultValue()) < 1.0e-6f; }))
        return;

    in.releasePlates();
    engine.performPatchChange ([&engine]
    {
        engine.clearSystem();

        for (const auto& key : engine.getPlacedModules())
            if (key != "out")
                engine.removeFromCase (key);

        engine.placeModuleAt ("out", 0);
    });
    in.pendingOutput = { -1, -1 };
    in.pageDirty = true;
    in.sessionChanged();
    in.showStatus ("Output-only rack / add modules above, then connect in Cables");
}

} // namespace taviro::mobile
