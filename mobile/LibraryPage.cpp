// The library page: the patches saved below the editor's patches folder,
// newest first, then the factory patches. A tap loads one as an undoable step.

#include "generation/PatchLibrary.h"
#include "generation/Presets.h"
#include "mobile/MobileEditorImpl.h"

#include <algorithm>

namespace taviro::mobile
{

std::vector<SavedPatch> savedPatches (const juce::File& folder)
{
    std::vector<SavedPatch> found;

    if (! folder.isDirectory())
        return found;

    // Links are followed, but never back into a folder already walked.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, juce::String ("*") + zorv::PatchLibrary::kExtension,
                                                           juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
    {
        found.push_back ({ entry.getFile(), entry.getModificationTime() });

        if ((int) found.size() >= kMostSavedPatchesListed)
            break;
    }

    // The times were read once, during the walk.
    std::sort (found.begin(), found.end(), [] (const SavedPatch& a, const SavedPatch& b)
    {
        return a.modified != b.modified ? a.modified > b.modified : a.file.getFullPathName() < b.file.getFullPathName();
    });

    return found;
}

//==============================================================================
void MobileEditor::Impl::buildLibrary()
{
    heading.setText ("Library  /  your saved discoveries", juce::dontSendNotification);

    const auto saved = savedPatches (patchesFolder);

    if (saved.empty())
    {
        label ("Tap Quick Save to keep your first discovery.");
    }
    else
    {
        label ("MY PATCHES");

        for (const auto& patch : saved)
            button (patch.file.getFileNameWithoutExtension(), [this, file = patch.file] { recall (file, false); });
    }

    label ("FACTORY PATCHES");
    const auto& factory = presets::factory();

    for (int i = 0; i < (int) factory.size(); ++i)
        button (factory[(size_t) i].name, [this, i] { loadFactoryPatch (i); });
}

void MobileEditor::Impl::loadFactoryPatch (int index)
{
    processor.performPatchChange ([this, index] { processor.applyPreset (index); });
    showEditedPatchLater();
    showStatus ("Factory patch loaded");
}

} // namespace taviro::mobile
