#include "mobile/MobileSession.h"

#include "engine/PatchFile.h"
#include "engine/TaviroProcessor.h"

namespace taviro::mobile
{

bool MobileSession::load (TaviroProcessor& processor, const juce::File& file)
{
    auto xml = taviro::readPatchFile (file, processor.parameters.state.getType());

    if (xml == nullptr)
        return false;

    processor.loadStateFromXml (*xml);
    processor.parameters.state.setProperty ("mobileOpened", 1, nullptr);
    return true;
}

bool MobileSession::save (TaviroProcessor& processor, const juce::File& file)
{
    return save (processor, file, nullptr);
}

bool MobileSession::save (TaviroProcessor& processor, const juce::File& file,
                          const std::function<bool (const juce::File&)>& beforeReplace)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    auto xml = processor.createPatchXml();

    if (xml == nullptr)
        return false;

    juce::TemporaryFile temporary (file);

    if (! xml->writeTo (temporary.getFile()))
        return false;

    if (beforeReplace != nullptr && ! beforeReplace (temporary.getFile()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace taviro::mobile
