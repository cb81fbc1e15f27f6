#pragma once

#include "panels/CableHost.h"
#include "panels/PanelBase.h"

#include <memory>

class TaviroProcessor;

namespace taviro
{

/** The front panel of instance `key`, of the class its module type calls
    for, built on the processor's parameters with `host` for its jacks and
    `unit` after its title, sized 300 × 432 per case space. Panels that show
    or drive their module (envelopes, loop recorder, touch keys, patch
    sequencer) find it by its key; a key outside the pool gets no module,
    and its panel's pads and buttons do nothing. A key of no known type
    gets a BlankPanel. */
std::unique_ptr<PanelBase> makePanel (TaviroProcessor& processor, CableHost& host,
                                      const juce::String& key, const juce::String& unit);

} // namespace taviro
