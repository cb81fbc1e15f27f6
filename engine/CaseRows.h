#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace taviro
{

/** The case is built of rows of six spaces; a module never straddles two. */
constexpr int kCaseRowLength = 6;

inline bool fitsInRow (int slot, int width) noexcept
{
    return slot >= 0 && (slot % kCaseRowLength) + width <= kCaseRowLength;
}

/** True when no placement (instance key and slot, widths from `widthOf`)
    other than `ignored` overlaps the spaces slot … slot + width − 1. */
template <typename WidthOf>
bool spacesAreFree (const std::vector<std::pair<juce::String, int>>& placements, int slot, int width,
                    WidthOf&& widthOf, const juce::String& ignored = {})
{
    return std::none_of (placements.begin(), placements.end(), [&] (const auto& p)
    {
        return p.first != ignored && p.second < slot + width && slot < p.second + widthOf (p.first);
    });
}

} // namespace taviro
