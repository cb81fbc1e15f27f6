// The touch editor's message-thread costs: a RANDOM press from click to the
// rebuilt page (patch change with both snapshots, the generator, the finish
// and cable-colour re-roll, then the next tick), an editor tick when nothing
// changed, and one whole self-audit run.

#include "engine/PrivateFolder.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"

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
