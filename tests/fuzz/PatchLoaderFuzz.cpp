// A patch file through the reader into the processor: whatever loads leaves
// every parameter finite and saves as a patch that the reader takes back.

#include "engine/PatchFile.h"
#include "FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace taviro;
    auto& processor = fuzz::processor();
    auto xml = parsePatchText (data, size, processor.parameters.state.getType());

    if (xml == nullptr)
        return 0;

    processor.loadStateFromXml (*xml);

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            fuzz::check (std::isfinite (processor.parameters.getRawParameterValue (ranged->getParameterID())->load()));

    const auto saved = processor.createPatchXml();
    fuzz::check (saved != nullptr && isWithinPatchLimits (*saved));

    const auto text = saved->toString();
    fuzz::check (text.getNumBytesAsUTF8() <= (size_t) PatchLimits::maxBytes);
    fuzz::check (parsePatchText (text.toRawUTF8(), text.getNumBytesAsUTF8(), "PARAMS") != nullptr);
    return 0;
}
