// Quick Save runs on the message thread when the button is pressed, and the
// morph lists the whole library when it picks a patch: both must stay far
// below one 20 Hz editor frame (50 ms).

#include "engine/TaviroProcessor.h"
#include "generation/PatchLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
struct ScratchRoot
{
    ScratchRoot()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("TaviroLibraryBench", "", false))
    {
        folder.createDirectory();
    }

    ~ScratchRoot() { folder.deleteRecursively (false); }

    juce::File folder;
};
} // namespace

static void QuickSavePatch (benchmark::State& state)
{
    TaviroProcessor processor;
    ScratchRoot root;
    juce::Random rng (1);

    for (auto _ : state)
    {
        const auto file = processor.quickSavePatch (rng, root.folder);

        state.PauseTiming();
        if (file == juce::File())
            state.SkipWithError ("save failed");
        file.deleteFile();  // keep the folder as the first save found it
        state.ResumeTiming();
    }
}
BENCHMARK (QuickSavePatch)->Unit (benchmark::kMillisecond);

static void ListWholeLibrary (benchmark::State& state)
{
    ScratchRoot root;

    // A well-used library: 40 files in each standard folder.
    for (const auto& category : zorv::PatchLibrary::standardFolders())
        for (int i = 0; i < 40; ++i)
            root.folder.getChildFile (category).getChildFile ("Patch " + juce::String (i) + ".k700k").create();

    for (auto _ : state)
    {
        int count = 0;

        for (const auto& category : zorv::PatchLibrary::categories (root.folder))
            count += zorv::PatchLibrary::patches (root.folder, category).size();

        benchmark::DoNotOptimize (count);
    }
}
BENCHMARK (ListWholeLibrary)->Unit (benchmark::kMillisecond);
