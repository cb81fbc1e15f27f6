// The module browser's and the knobs page's costs on the message thread:
// building the knobs page of the largest module, building the catalogue
// page, and a patch-changing tap on a full 24-space rack (the patch change
// with both snapshots, then the page rebuilt on the next tick).

#include "engine/ModuleTypes.h"
#include "engine/PrivateFolder.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"
#include "mobile/MobileEditorImpl.h"

#include <benchmark/benchmark.h>

namespace
{
struct PageBench
{
    PageBench()
    {
        processor.parameters.state.setProperty ("mobileOpened", 1, nullptr);
        editor = std::make_unique<taviro::mobile::MobileEditor> (processor, folder, 1);
        editor->setSize (390, 844);
    }

    ~PageBench()
    {
        editor = nullptr;
        folder.deleteRecursively();
    }

    /** 24 spaces filled from the module type table, in table order. */
    void fillWholeCase()
    {
        processor.clearSystem();
        processor.setCaseSize (24);
        int space = 0;

        for (const auto& type : taviro::moduleTypes())
            for (int instance = 0; instance < type.instances && space + type.width <= 24; ++instance)
            {
                const auto key = type.key (instance);

                if (processor.getPlacedModules().contains (key))
                    continue;

                if (space % 6 + type.width > 6)
                    break;

                processor.placeModuleAt (key, space);
                space += type.width;
            }

        editor->refresh();
    }

    juce::File folder = taviro::createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                     "TaviroPageBench");
    TaviroProcessor processor;
    std::unique_ptr<taviro::mobile::MobileEditor> editor;
};
} // namespace

/** The knobs page of the step sequencer: 38 knobs and 8 stepping buttons. */
static void KnobsPageBuild (benchmark::State& state)
{
    PageBench bench;
    bench.processor.placeModuleAt ("seq", 0);
    bench.editor->refresh();

    for (auto _ : state)
        bench.editor->showModule ("seq");

    state.counters["knobs"] = (double) bench.editor->impl->pageKnobs.size();
}
BENCHMARK (KnobsPageBuild)->Unit (benchmark::kMillisecond);

/** The catalogue with its 21 cards ("All"): with the cards' pictures
    drawn before (argument 0), and the first time, every picture drawn
    anew (argument 1). */
static void ModulesPageBuild (benchmark::State& state)
{
    PageBench bench;
    bench.editor->impl->browserMode = "add";
    bench.editor->impl->browserCategory = "All";
    bench.editor->showPage ("modules");

    for (auto _ : state)
    {
        if (state.range (0) == 1)
            bench.editor->impl->cardPictures.clear();

        bench.editor->showPage ("modules");
    }

    state.counters["items"] = (double) bench.editor->impl->pageItems.size();
}
BENCHMARK (ModulesPageBuild)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

/** "Remove" on a rack card of a full 24-space rack, then the tick that
    rebuilds the page; the undo that puts the module back is not timed. */
static void RackEditTap (benchmark::State& state)
{
    PageBench bench;
    bench.fillWholeCase();
    auto& in = *bench.editor->impl;
    in.browserMode = "rack";
    bench.editor->showPage ("modules");
    const auto key = bench.processor.getPlacedModules()[1];

    for (auto _ : state)
    {
        bench.editor->removeRackModule (key);
        bench.editor->timerCallback();

        state.PauseTiming();
        bench.processor.stepPatchHistory (-1);
        bench.editor->timerCallback();
        state.ResumeTiming();
    }

    state.counters["modules"] = (double) bench.processor.getPlacedModules().size();
}
BENCHMARK (RackEditTap)->Unit (benchmark::kMillisecond);
