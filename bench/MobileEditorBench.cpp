// The touch editor's message-thread costs: a RANDOM press from click to the
// rebuilt page (patch change with both snapshots, the generator, the finish
// and cable-colour re-roll, then the next tick), an editor tick when nothing
// changed, building the library, cables and settings pages at their largest,
// and one whole self-audit run.

#include "engine/PrivateFolder.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileAudit.h"
#include "engine/ModuleTypes.h"
#include "mobile/MobileEditor.h"
#include "mobile/MobileEditorImpl.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

namespace
{
/** A processor with an editor on the rack page at phone size, quick saves
    going to a private temporary folder. */
struct EditorBench
{
    EditorBench()
    {
        processor.parameters.state.setProperty ("mobileOpened", 1, nullptr);
        editor = std::make_unique<taviro::mobile::MobileEditor> (processor, folder, 1);
    }

    ~EditorBench()
    {
        editor = nullptr;
        folder.deleteRecursively();
    }

    juce::File folder = taviro::createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                     "TaviroEditorBench");
    TaviroProcessor processor;
    std::unique_ptr<taviro::mobile::MobileEditor> editor;
};

juce::Button* findButton (juce::Component& root, const juce::String& name)
{
    return dynamic_cast<juce::Button*> (taviro::mobile::findNamed (root, name));
}
} // namespace

static void EditorRandomPress (benchmark::State& state)
{
    EditorBench bench;
    auto& patch = bench.processor.parameters.state;
    patch.setProperty ("randTheme", true, nullptr);
    patch.setProperty ("randCableWay", true, nullptr);
    patch.setProperty ("mobileNextCase", (int) state.range (0), nullptr);
    auto* random = findButton (*bench.editor, "RANDOM");

    for (auto _ : state)
    {
        random->onClick();
        bench.editor->timerCallback();
    }
}
BENCHMARK (EditorRandomPress)->Arg (8)->Arg (24)->Unit (benchmark::kMillisecond);

static void EditorIdleTick (benchmark::State& state)
{
    EditorBench bench;
    bench.editor->showPage (state.range (0) == 0 ? "rack" : "library");

    for (auto _ : state)
        bench.editor->timerCallback();
}
BENCHMARK (EditorIdleTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

/** Fills a case of 24 spaces with instances from the module type table, in
    table order, as far as they fit. */
static void fillWholeCase (TaviroProcessor& processor)
{
    processor.clearSystem();
    processor.setCaseSize (24);

    // One instance of every type before a second of any, so the rack holds
    // the types with many ports, not 22 oscillators; each goes to the free
    // place nearest the first space.
    const auto& types = taviro::moduleTypes();

    for (int instance = 0; instance < 24; ++instance)
        for (const auto& type : types)
            if (instance < type.instances)
                processor.placeModuleAt (type.key (instance), 0);
}

/** Building the library page over 1,000 saved patches, the cables page of
    a full 24-space rack and the settings page (argument 0, 1, 2). */
static void EditorPageBuild (benchmark::State& state)
{
    EditorBench bench;
    const char* const pages[] = { "library", "cables", "settings" };
    const auto page = pages[state.range (0)];

    if (state.range (0) == 0)
    {
        const auto patches = bench.folder.getChildFile ("My Patches");
        patches.createDirectory();

        for (int i = 0; i < 1000; ++i)
        {
            const auto file = patches.getChildFile ("Patch " + juce::String (i) + ".k700k");
            file.replaceWithText ("<TaviroState/>");
            file.setLastModificationTime (juce::Time (1700000000000 + (juce::int64) i * 60000));
        }
    }
    else if (state.range (0) == 1)
    {
        fillWholeCase (bench.processor);
        bench.editor->refresh();
    }

    int buttons = 0;

    for (auto _ : state)
    {
        bench.editor->showPage (page);
        buttons = (int) bench.editor->impl->pageItems.size();
    }

    state.counters["items"] = buttons;
    state.counters["modules"] = (double) bench.processor.getPlacedModules().size();
}
BENCHMARK (EditorPageBuild)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

static void MobileAuditRun (benchmark::State& state)
{
    const auto output = taviro::createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                     "TaviroAuditBench");
    std::ostringstream summary;

    for (auto _ : state)
    {
        // The audit's summary line would land in the middle of the table.
        auto* console = std::cout.rdbuf (summary.rdbuf());
        const bool passed = taviro::mobile::mobileAudit (output);
        std::cout.rdbuf (console);

        if (! passed)
            state.SkipWithError ("the audit failed");
    }

    output.deleteRecursively();
}
BENCHMARK (MobileAuditRun)->Iterations (3)->Unit (benchmark::kMillisecond);
