#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>

namespace taviro
{

/** Shuffles in place with a Fisher–Yates pass from the end: for i = n down
    to 2, element i − 1 swaps with element nextInt(i). The generators rely on
    this exact order of draws for repeatable patches. */
template <typename List>
void shuffleFromEnd (List& list, juce::Random& rng)
{
    for (auto i = (int) list.size(); i >= 2; --i)
        std::swap (list[(size_t) (i - 1)], list[(size_t) rng.nextInt (i)]);
}

/** Nearest integer, halves away from zero. */
inline int nearestInteger (double x)
{
    return (int) std::round (x);
}

} // namespace taviro
