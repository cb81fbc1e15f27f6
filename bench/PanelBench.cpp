// Message-thread cost of painting panels. The editor repaints the rack at
// 20 Hz: a full case of 24 panels must fit well inside the 50 ms tick, so a
// panel's face (plate, surface, screws, header, boxes, captions) is drawn
// once and reused; only knobs, jacks and LEDs are painted every time.

#include "engine/TaviroProcessor.h"
#include "engine/ModuleTypes.h"
#include "panels/Finishes.h"
#include "panels/PanelFactory.h"
#include "panels/PictureSheets.h"
#include "panels/TaviroLookAndFeel.h"
#include "panels/WidgetSamplePanel.h"

#include <benchmark/benchmark.h>

namespace
{
struct IdleHost : taviro::CableHost
{
    void jackDragStart (taviro::Jack*) override {}
    void jackDragMove (juce::Point<int>) override {}
    void jackDragEnd (juce::Point<int>) override {}
    void jackRightClicked (taviro::Jack*) override {}
};

/** One sample panel with the panels' look and feel, painted whole at
    `scale` the way the rack paints it (0.55 on a phone-width rack). */
struct PanelRig
{
    explicit PanelRig (float s) : scale (s), panel (processor.parameters, host)
    {
        panel.setLookAndFeel (&feel);
        image = juce::Image (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (432 * scale), true);
    }

    ~PanelRig() { panel.setLookAndFeel (nullptr); }

    void paint()
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, false);
    }

    TaviroProcessor processor;
    IdleHost host;
    taviro::TaviroLookAndFeel feel;
    float scale;
    taviro::WidgetSamplePanel panel;
    juce::Image image;
};
} // namespace

/** A one-space panel whose face is cached: what every editor tick costs. */
static void CachedPanelPaint (benchmark::State& state)
{
    PanelRig rig ((float) state.range (0) / 100.0f);
    rig.paint();

    for (auto _ : state)
        rig.paint();

    state.counters["face_renders"] = rig.panel.getFaceRenderCount();
}
BENCHMARK (CachedPanelPaint)->Arg (55)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

/** The same panel with its face drawn anew every time, for comparison. */
static void UncachedPanelPaint (benchmark::State& state)
{
    PanelRig rig ((float) state.range (0) / 100.0f);

    for (auto _ : state)
    {
        rig.panel.invalidateFace();
        rig.paint();
    }
}
BENCHMARK (UncachedPanelPaint)->Arg (55)->Arg (100)->Unit (benchmark::kMicrosecond);

/** The sample panel under all 17 finishes, as the picture sheet draws it. */
static void FinishSheet (benchmark::State& state)
{
    TaviroProcessor processor;

    for (auto _ : state)
        benchmark::DoNotOptimize (taviro::sheets::finishes (processor.parameters));
}
BENCHMARK (FinishSheet)->Unit (benchmark::kMillisecond);

namespace
{
/** Module panels built by the factory, painted the way the rack paints them:
    each whole, scaled and placed in one image of the case. */
struct RackRig
{
    RackRig (const juce::StringArray& keys, float s, int c) : scale (s), columns (c)
    {
        for (const auto& key : keys)
        {
            panels.push_back (taviro::makePanel (processor, host, key, "1"));
            panels.back()->setLookAndFeel (&feel);
        }

        const int rows = ((int) panels.size() + columns - 1) / columns;
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) (columns * panels.front()->getWidth()) * scale),
                             juce::roundToInt ((float) (rows * 432) * scale), true);
    }

    ~RackRig()
    {
        for (auto& panel : panels)
            panel->setLookAndFeel (nullptr);
    }

    void paint()
    {
        juce::Graphics g (image);

        for (size_t i = 0; i < panels.size(); ++i)
        {
            auto& panel = *panels[i];
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::translation ((float) ((int) i % columns * panel.getWidth()),
                                                                (float) ((int) i / columns * 432))
                                .scaled (scale));
            panel.paintEntireComponent (g, false);
        }
    }

    TaviroProcessor processor;
    IdleHost host;
    taviro::TaviroLookAndFeel feel;
    float scale;
    int columns;
    std::vector<std::unique_ptr<taviro::PanelBase>> panels;
    juce::Image image;
};

/** 24 one-space keys of the pool: every one-space type, then more oscillators. */
juce::StringArray oneSpaceKeys (int count)
{
    juce::StringArray keys;

    for (const auto& type : taviro::moduleTypes())
        if (type.width == 1)
            keys.add (type.key (0));

    for (int i = 1; keys.size() < count; ++i)
        keys.add (taviro::moduleTypeWithPrefix ("osc")->key (i));

    keys.removeRange (count, keys.size());
    return keys;
}
} // namespace

/** One panel at rack scale 0.6 with warm caches: an oscillator (one space)
    and a sequencer (two spaces). */
static void ModulePanelPaint (benchmark::State& state)
{
    RackRig rig ({ state.range (0) == 1 ? "osc1" : "seq" }, 0.6f, 1);
    rig.paint();

    for (auto _ : state)
        rig.paint();

    state.SetLabel (state.range (0) == 1 ? "one-space" : "two-space");
}
BENCHMARK (ModulePanelPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

/** A tablet rack of 24 one-space panels (6 columns, scale 0.64) repainted
    as at every tick: steady, and after a finish change that invalidates
    every cached drawing (Arg 1). */
static void RackRepaint (benchmark::State& state)
{
    const bool finishChanges = state.range (0) == 1;
    RackRig rig (oneSpaceKeys (24), 0.64f, 6);
    rig.paint();
    int finish = 0;

    for (auto _ : state)
    {
        if (finishChanges)
        {
            state.PauseTiming();
            finish = finish == 0 ? 3 : 0;
            taviro::applyTheme (finish);
            state.ResumeTiming();
        }

        rig.paint();
    }

    taviro::applyTheme (0);
    state.SetLabel (finishChanges ? "finish change" : "steady");
}
BENCHMARK (RackRepaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

/** Building panels: one oscillator (Arg 1), and a whole rack of 24 (Arg 24). */
static void PanelBuild (benchmark::State& state)
{
    TaviroProcessor processor;
    IdleHost host;
    const auto keys = oneSpaceKeys ((int) state.range (0));

    for (auto _ : state)
        for (const auto& key : keys)
            benchmark::DoNotOptimize (taviro::makePanel (processor, host, key, "1"));
}
BENCHMARK (PanelBuild)->Arg (1)->Arg (24)->Unit (benchmark::kMicrosecond);

/** A 120 × 120 thumbnail of a panel, as a module card shows it. */
static void PanelThumbnail (benchmark::State& state)
{
    TaviroProcessor processor;
    IdleHost host;
    taviro::TaviroLookAndFeel feel;
    auto panel = taviro::makePanel (processor, host, "osc1", "1");
    panel->setLookAndFeel (&feel);

    for (auto _ : state)
    {
        juce::Image thumbnail (juce::Image::ARGB, 120, 120, true);
        juce::Graphics g (thumbnail);
        const float fit = 120.0f / 432.0f;
        g.addTransform (juce::AffineTransform::scale (fit).translated ((120.0f - 300.0f * fit) / 2.0f, 0.0f));
        panel->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (thumbnail);
    }

    panel->setLookAndFeel (nullptr);
}
BENCHMARK (PanelThumbnail)->Unit (benchmark::kMicrosecond);
