// The cabinet: a case of spaces, six to a row, and the placement list that
// says which module sits where. Both live in the state tree's "CABINET".

#include "engine/TaviroProcessor.h"
#include "engine/CaseRows.h"

#include "engine/ModuleTypes.h"

using namespace taviro;

namespace
{
const juce::Identifier kCabinet ("CABINET"), kSize ("size"), kModules ("modules");

/** Spaces of the case, free or taken. */
struct Occupancy
{
    explicit Occupancy (int caseSize) : taken ((size_t) juce::jmax (caseSize, 1), false) {}

    // A span counts as free only when each of its spaces lies inside the case and is untaken.
    bool isFree (int slot, int width) const
    {
        for (int s = slot; s < slot + width; ++s)
            if (! juce::isPositiveAndBelow (s, (int) taken.size()) || taken[(size_t) s])
                return false;

        return true;
    }

    // Spaces outside the case are skipped, so take never indexes past the vector.
    void take (int slot, int width)
    {
        for (int s = slot; s < slot + width; ++s)
            if (juce::isPositiveAndBelow (s, (int) taken.size()))
                taken[(size_t) s] = true;
    }

    std::vector<bool> taken;
};
} // namespace

// No slots are given here, so placementsForSize packs the keys from the left in list order.
const char* const TaviroProcessor::kDefaultCabinetModules =
    "midi,osc1,osc2,osc3,envA,envB,lpgA,lpgB,fltA,spcA,dlyA,revA,souA,out,seq,kbd,rotA";

// Only missing properties are filled, so a size or list already in the tree is kept; the reads and
// writes in this file call this first so the CABINET child exists when they look it up.
void TaviroProcessor::ensureCabinetDefaults()
{
    auto cabinet = parameters.state.getOrCreateChildWithName (kCabinet, nullptr);

    if (! cabinet.hasProperty (kSize))
        cabinet.setProperty (kSize, kDefaultCaseSize, nullptr);

    if (! cabinet.hasProperty (kModules))
        cabinet.setProperty (kModules, kDefaultCabinetModules, nullptr);
}

int TaviroProcessor::getCaseSize()
{
    ensureCabinetDefaults();
    // A size read from a file is bounded, so a hostile number cannot make
    // the placement search allocate or loop without end.
    const auto size = (int) parameters.state.getChildWithName (kCabinet).getProperty (kSize);
    return juce::jlimit (0, kMaxCaseSize, size);
}

void TaviroProcessor::setCaseSize (int size)
{
    ensureCabinetDefaults();
    // The size is stored as given; readers clamp it to 0…kMaxCaseSize.
    parameters.state.getChildWithName (kCabinet).setProperty (kSize, size, nullptr);
    notifyCabinetChanged();
}

int TaviroProcessor::moduleWidth (const juce::String& key)
{
    const auto* type = moduleTypeFor (key);
    return type != nullptr ? type->width : 1;
}

std::vector<TaviroProcessor::Placement> TaviroProcessor::getPlacements()
{
    return placementsForSize (getCaseSize());
}

// Reads the list as key or key@slot tokens and returns them in list order: a requested slot is
// kept when it fits its row and is free, otherwise the first free fitting span from the left is
// taken, and slot n, past the last space, means none was found.
std::vector<TaviroProcessor::Placement> TaviroProcessor::placementsForSize (int size)
{
    ensureCabinetDefaults();
    const auto n = juce::jlimit (0, kMaxCaseSize, size);
    const auto list = parameters.state.getChildWithName (kCabinet).getProperty (kModules).toString();

    Occupancy occupancy (n);
    std::vector<Placement> placements;

    for (auto token : juce::StringArray::fromTokens (list, ",", {}))
    {
        token = token.trim();

        if (token.isEmpty())
            continue;

        // Only the first @ splits: osc1@3 gives key osc1 and slot 3.
        const auto at = token.indexOfChar ('@');
        const auto key = (at >= 0 ? token.substring (0, at) : token).trim();
        const auto w = moduleWidth (key);

        if (at >= 0)
        {
            const auto slot = token.substring (at + 1).trim().getIntValue();

            if (slot >= 0)
            {
                if (slot > n - w)  // no overflow for slots near the int limit
                {
                    // Such a slot is kept as written and reserves no space, e.g. osc1@2000000000
                    // in a 24-space case.
                    placements.emplace_back (key, slot);
                    continue;
                }

                // With w = 2, slot 5 fails fitsInRow (5 % 6 + 2 = 7 > 6) and falls through to the
                // search, as does a taken or negative slot.
                if (fitsInRow (slot, w) && occupancy.isFree (slot, w))
                {
                    occupancy.take (slot, w);
                    placements.emplace_back (key, slot);
                    continue;
                }
            }
        }

        // n stands for no room, as when the module is wider than the case or no free fitting span
        // is left.
        auto found = n;

        if (w <= n)
        {
            for (int c = 0; c + w <= n; ++c)
            {
                if (fitsInRow (c, w) && occupancy.isFree (c, w))
                {
                    found = c;
                    occupancy.take (c, w);
                    break;
                }
            }
        }

        placements.emplace_back (key, found);
    }

    return placements;
}

juce::StringArray TaviroProcessor::getPlacedModules()
{
    juce::StringArray placedKeys;

    for (const auto& placement : getPlacements())
        placedKeys.add (placement.first);

    return placedKeys;
}

void TaviroProcessor::writePlacements (const std::vector<Placement>& placements)
{
    juce::StringArray tokens;

    // Every entry is written with an explicit slot, so the next read restores these positions
    // while they stay valid.
    for (const auto& [key, slot] : placements)
        tokens.add (key + "@" + juce::String (slot));

    ensureCabinetDefaults();
    parameters.state.getChildWithName (kCabinet).setProperty (kModules, tokens.joinIntoString (","), nullptr);
    refreshPlacedHints();
    notifyCabinetChanged();
}

void TaviroProcessor::placeModuleAt (const juce::String& key, int slot)
{
    // The moved module is dropped first so its old spaces count as free below.
    auto placements = getPlacements();
    placements.erase (std::remove_if (placements.begin(), placements.end(),
                                      [&key] (const Placement& p) { return p.first == key; }),
                      placements.end());

    const auto n = getCaseSize();
    const auto w = moduleWidth (key);

    // With no spaces the stored list is left unchanged.
    if (n <= 0)
        return;

    Occupancy occupancy (n);

    for (const auto& [otherKey, otherSlot] : placements)
    {
        const auto otherWidth = moduleWidth (otherKey);

        // Modules parked past the end reserve nothing.
        if (otherSlot >= 0 && otherSlot <= n - otherWidth)
            occupancy.take (otherSlot, otherWidth);
    }

    // Clamped to 0…n − w: slot 30 for a width-2 module in a 24-space case gives 22.
    const auto wanted = slot < 0 ? 0 : juce::jmin (slot, juce::jmax (n - w, 0));
    // Then pulled left to stay in its row: wanted 11 with w = 2 is column 5 of row 1, so start is
    // 6 + min(5, 4) = 10.
    const auto start = (wanted / kCaseRowLength) * kCaseRowLength + juce::jmin (wanted % kCaseRowLength, kCaseRowLength - w);

    // Searches outward from start, right before left at each distance, so the nearest fit wins and
    // ties go right; if nothing fits, nothing is written and the stored list keeps the module
    // where it was.
    for (int k = 0; k < n; ++k)
    {
        const auto right = start + k;

        if (right + w <= n && fitsInRow (right, w) && occupancy.isFree (right, w))
        {
            placements.emplace_back (key, right);
            writePlacements (placements);
            return;
        }

        const auto left = start - k;

        if (left >= 0 && left <= n - w && fitsInRow (left, w) && occupancy.isFree (left, w))
        {
            placements.emplace_back (key, left);
            writePlacements (placements);
            return;
        }
    }
}

void TaviroProcessor::removeFromCase (const juce::String& key)
{
    auto placements = getPlacements();
    const auto before = placements.size();
    placements.erase (std::remove_if (placements.begin(), placements.end(),
                                      [&key] (const Placement& p) { return p.first == key; }),
                      placements.end());

    // A key that isn't placed changes nothing.
    if (placements.size() == before)
        return;

    if (const auto index = indexForKey (key); index >= 0)
    {
        auto cables = graph.copyCables();
        const auto count = cables.size();
        cables.erase (std::remove_if (cables.begin(), cables.end(),
                                      [index] (const Cable& c) { return c.sourceModule == index || c.destModule == index; }),
                      cables.end());

        // The graph is rebuilt only when a cable touched the module: cleared under the edit lock,
        // then the survivors added back one by one.
        if (cables.size() != count)
        {
            {
                const juce::ScopedLock edit (graph.getEditLock());
                graph.commit ({});
            }

            for (const auto& c : cables)
                graph.addCable (c);

            writeCablesToState();
        }
    }

    writePlacements (placements);
    notifyPatchChanged();
}

void TaviroProcessor::clearSystem()
{
    {
        const juce::ScopedLock edit (graph.getEditLock());
        graph.commit ({});
    }

    clearLoops();

    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // Modules are re-prepared only once a positive sample rate has been recorded.
    if (preparedSampleRate > 0.0)
        graph.prepareModules (preparedSampleRate, preparedBlockSize);

    writeCablesToState();
    ensureCabinetDefaults();
    // Only midi and out remain, with no slots, so the next read packs them from the left.
    parameters.state.getChildWithName (kCabinet).setProperty (kModules, "midi,out", nullptr);
    refreshPlacedHints();
    reanchorAnimation();

    notifyCabinetChanged();
    notifyPatchChanged();
}

// Gives the graph the indices of the placed keys, leaving out keys with no index.
void TaviroProcessor::refreshPlacedHints()
{
    std::vector<int> indices;

    for (const auto& key : getPlacedModules())
        if (const auto index = indexForKey (key); index >= 0)
            indices.push_back (index);

    graph.setPlacedHints (indices);
}
