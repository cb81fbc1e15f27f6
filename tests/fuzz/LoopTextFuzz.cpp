// The loop recorder's take text: any text decodes to a bounded take whose
// text decodes to the same take again.

#include "modules/MemoryCore.h"
#include "FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace taviro;
    auto& processor = fuzz::processor();
    auto& looper = *dynamic_cast<MemoryCore*> (processor.getGraph().getModule (processor.indexForKey ("loopA")));

    looper.decode (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (size_t) 1 << 24)));
    fuzz::check (looper.getNumEvents() <= MemoryCore::kMaxDecodedEvents);

    const auto text = looper.encode();
    looper.decode (text);
    fuzz::check (looper.encode() == text);
    return 0;
}
