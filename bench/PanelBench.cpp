// Message-thread cost of painting panels. The editor repaints the rack at
// 20 Hz: a full case of 24 panels must fit well inside the 50 ms tick, so a
// panel's face (plate, surface, screws, header, boxes, captions) is drawn
// once and reused; only knobs, jacks and LEDs are painted every time.

#include "engine/TaviroProcessor.h"
#include "panels/Finishes.h"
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
