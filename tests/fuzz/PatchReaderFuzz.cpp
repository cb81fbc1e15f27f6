// The patch file reader on any bytes: it returns an element within the
// limits or nothing, and never hangs, crashes or leaks.

#include "engine/PatchFile.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace taviro;

    if (auto xml = parsePatchText (data, size, "PARAMS"))
    {
        fuzz::check (xml->hasTagName ("PARAMS"));
        fuzz::check (isWithinPatchLimits (*xml));

        // What was read is written and read again to the same element.
        const auto text = xml->toString();
        const auto again = parsePatchText (text.toRawUTF8(), text.getNumBytesAsUTF8(), "PARAMS");
        fuzz::check (again != nullptr && again->isEquivalentTo (xml.get(), false));
    }

    return 0;
}
