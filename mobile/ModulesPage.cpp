// The module browser: a catalogue of module types to add, the modules in
// the rack with their cables, and the arrange page that sizes the case and
// moves modules. Every change goes through the rack edits, and the page is
// rebuilt from the cabinet at the next tick.

#include "engine/CaseRows.h"
#include "engine/ModuleTypes.h"
#include "mobile/MobileEditorImpl.h"
#include "mobile/ModuleCard.h"
#include "mobile/ModuleCatalogue.h"
#include "panels/Colours.h"

#include <algorithm>
#include <map>
#include <set>

namespace taviro::mobile
{

namespace
{
// Pixel heights handed to add() for tab strips, module cards and the arrange page's controls.
constexpr int kTabsHeight = 48, kCardHeight = 112, kLayoutRowHeight = 52;

// Copies the processor's placements and orders them by slot. The stable sort keeps the processor's
// own order for keys that share a slot, so lists and numbering stay the same from one rebuild to
// the next.
std::vector<TaviroProcessor::Placement> placementsBySlot (TaviroProcessor& processor)
{
    auto placements = processor.getPlacements();
    std::stable_sort (placements.begin(), placements.end(),
                      [] (const auto& a, const auto& b) { return a.second < b.second; });
    return placements;
}
} // namespace

//==============================================================================
juce::Image MobileEditor::Impl::cardPicture (const juce::String& key)
{
    // Thumbnails are drawn once per key and finish; a finish change (or an
    // Aurora step) draws them again on the next page build.
    if (cardPicturesGeneration != gColourGen)
    {
        // Clearing the whole map forces every key to be drawn again by the canvas the next time it
        // is asked for.
        cardPictures.clear();
        cardPicturesGeneration = gColourGen;
    }

    // operator[] inserts a null image for a key not seen yet, and the check below fills it in.
    auto& picture = cardPictures[key];

    if (picture.isNull())
        picture = canvas.thumbnail (key);

    return picture;
}

void MobileEditor::Impl::buildModules()
{
    // A negative targetSlot means plain browsing. Otherwise the space is shown one-based, so
    // targetSlot 0 reads "ADD TO SPACE 1".
    heading.setText (targetSlot < 0
                         ? "MODULES  /  " + juce::String (processor.getPlacedModules().size()) + " in your rack"
                         : "ADD TO SPACE " + juce::String (targetSlot + 1),
                     juce::dontSendNotification);

    // Tabs change the state and let the next tick rebuild the page.
    const auto reopen = [this]
    {
        // Scrolled back to the top so the rebuilt list starts in view.
        viewport.setViewPosition (0, 0);
        pageDirty = true;
    };

    // The first tab row. "In my rack" tests for anything but "add", so it stays lit in both "rack"
    // and "layout" modes.
    auto* modes = add (std::make_unique<ModuleTabs>(), kTabsHeight);
    modes->add ("Add modules", browserMode == "add", [this, reopen]
    {
        browserMode = "add";
        reopen();
    });
    modes->add ("In my rack", browserMode != "add", [this, reopen]
    {
        // Leaving add mode drops any target space, so the heading goes back to the module count.
        browserMode = "rack";
        targetSlot = -1;
        reopen();
    });

    // Arrange mode shows only the mode tabs, a way back and the arrange controls, and returns
    // before the second tab row.
    if (browserMode == "layout")
    {
        button ("Done arranging", [this, reopen]
        {
            browserMode = "rack";
            reopen();
        });
        buildRackLayout();
        return;
    }

    // The second row holds rack actions in rack mode and category filters in add mode.
    auto* tabs = add (std::make_unique<ModuleTabs>(), kTabsHeight);

    if (browserMode == "rack")
    {
        tabs->add ("View rack", false, [this] { requestPage ("rack"); });
        tabs->add ("Arrange", false, [this, reopen]
        {
            browserMode = "layout";
            reopen();
        });
        tabs->add ("Undo", false, [this]
        {
            // False means there is nothing to step back to; the page and status are then left
            // alone.
            if (! processor.stepPatchHistory (-1))
                return;

            pageDirty = true;
            sessionChanged();
            showStatus ("Rack edit undone");
        });

        const auto placements = placementsBySlot (processor);
        const auto cables = processor.getGraph().copyCables();
        // Counts placed modules per display name, so only repeated names get numbers. Two
        // "Waveform Reactor" cards become "Waveform Reactor 1" and "Waveform Reactor 2" in slot
        // order, while a single one keeps the plain name.
        std::map<juce::String, int> sameName;

        for (const auto& placement : placements)
            ++sameName[moduleName (placement.first)];

        std::map<juce::String, int> numbered;

        for (const auto& placement : placements)
        {
            const auto key = placement.first;
            const int index = processor.indexForKey (key);
            // Counts each cable once if either end is this module, so a cable from a module to
            // itself also counts once.
            const auto count = std::count_if (cables.begin(), cables.end(), [index] (const Cable& c)
            {
                return c.sourceModule == index || c.destModule == index;
            });

            auto name = moduleName (key);

            if (sameName[name] > 1)
            {
                const int n = ++numbered[name];
                name << " " << n;
            }

            // A module two spaces wide with three cables reads "2 spaces / 3 cables"; only a count
            // of exactly one is singular.
            const auto about = juce::String (TaviroProcessor::moduleWidth (key)) + " spaces / " + juce::String ((int) count)
                            + (count == 1 ? " cable" : " cables");

            auto* card = add (std::make_unique<ModuleCard> (name, about, cardPicture (key), "Remove",
                                                            [this, key] { editor.removeRackModule (key); }, true),
                              kCardHeight);
            card->getProperties().set ("pageGrid", kModuleCardGrid);
        }

        if (placements.empty())
            label ("Your rack is empty. Tap Add modules to start.");

        return;
    }

    // One tab per category; the tab matching browserCategory is shown as selected.
    for (const auto& category : catalogueCategories())
        tabs->add (category, category == browserCategory, [this, reopen, category]
        {
            browserCategory = category;
            reopen();
        });

    const auto placedList = processor.getPlacedModules();
    // Placed keys go into a set for the per-instance lookups below.
    const std::set<juce::String> placed (placedList.begin(), placedList.end());

    for (const auto& entry : moduleCatalogue())
    {
        if (browserCategory != "All" && browserCategory != entry.category)
            continue;

        // A catalogue prefix with no module type behind it gets no card.
        const auto* type = moduleTypeWithPrefix (entry.prefix);

        if (type == nullptr)
            continue;

        juce::String first, free;
        int count = 0;

        // Walks every instance key of the type and skips any the processor has no index for. first
        // becomes the first existing instance and supplies the name and picture; count is how many
        // are placed; free is the first one not yet placed.
        for (int i = 0; i < type->instances; ++i)
        {
            const auto key = type->key (i);

            if (processor.indexForKey (key) < 0)
                continue;

            if (first.isEmpty())
                first = key;

            if (placed.count (key) > 0)
                ++count;
            else if (free.isEmpty())
                free = key;
        }

        // A type with no instance in the processor gets no card.
        if (first.isEmpty())
            continue;

        juce::String about (entry.description);

        if (count > 0)
            about << " / " << count << " in rack";

        // Without a target space, any free instance fits. With one, the free instance must fit at
        // that space.
        const bool fits = targetSlot < 0 || editor.moduleFitsAt (free, targetSlot);

        // The description is replaced only when an instance is free but too wide for the target
        // space.
        if (! fits && free.isNotEmpty())
            about = "Needs " + juce::String (TaviroProcessor::moduleWidth (free)) + " free spaces together";

        // Every instance placed gives "Added". A free instance that does not fit gives "No room".
        // Otherwise the label is "+ Add".
        const auto action = free.isEmpty() ? "Added" : fits ? "+ Add" : "No room";
        auto* card = add (std::make_unique<ModuleCard> (moduleName (first), about, cardPicture (first), action,
                                                        [this, free] { editor.addModule (free); }, false),
                          kCardHeight);
        // Only the "+ Add" case leaves the button enabled.
        card->actionButton.setEnabled (free.isNotEmpty() && fits);
        card->getProperties().set ("pageGrid", kModuleCardGrid);
    }
}

//==============================================================================
void MobileEditor::Impl::buildRackLayout()
{
    heading.setText ("Build your system / Back undoes rack edits", juce::dontSendNotification);

    const int caseSize = processor.getCaseSize();

    label ("Case size");
    auto* sizes = add (std::make_unique<juce::ComboBox> ("Case size"), kLayoutRowHeight);

    // Each item ID equals its number of spaces, so the selected ID is the new case size as it
    // stands.
    for (int n = 4; n <= 24; n += 2)
        sizes->addItem (juce::String (n) + " spaces", n);

    sizes->setSelectedId (caseSize, juce::dontSendNotification);
    // The chosen ID goes straight to resizeRack as the space count.
    sizes->onChange = [this, sizes] { editor.resizeRack (sizes->getSelectedId()); };

    button ("Start with output only", [this] { editor.emptyRack(); });
    label ("In the case / move to a free space, or remove");

    const auto placements = placementsBySlot (processor);

    // Each placed module gets three controls: a name button that opens its knobs, a position list
    // and a remove button.
    for (const auto& placement : placements)
    {
        const auto key = placement.first;
        const int slot = placement.second;
        const int width = TaviroProcessor::moduleWidth (key);

        button (moduleName (key) + " / " + key.toUpperCase(), [this, key]
        {
            selectedModule = key;
            requestPage ("knobs");
        });

        auto* position = add (std::make_unique<juce::ComboBox> ("Position " + key), kLayoutRowHeight);

        // Offers every start space where the module's full width ends inside the case, stays
        // within one row and finds its spaces free apart from the module itself. IDs are slot + 1
        // because a ComboBox item ID cannot be zero. A two-space module in an eight-space case is
        // tried at starts 0 to 6.
        for (int i = 0; i + width <= caseSize; ++i)
        {
            if (fitsInRow (i, width) && spacesAreFree (placements, i, width, TaviroProcessor::moduleWidth, key))
                position->addItem ("Space " + juce::String (i + 1), i + 1);
        }

        // Set without notification, so building the list does not move the module.
        position->setSelectedId (slot + 1, juce::dontSendNotification);
        // The ID is turned back into a zero-based slot.
        position->onChange = [this, key, position] { editor.rackModule (key, position->getSelectedId() - 1); };

        button ("Remove " + key.toUpperCase(), [this, key] { editor.removeRackModule (key); });
    }
}

} // namespace taviro::mobile
