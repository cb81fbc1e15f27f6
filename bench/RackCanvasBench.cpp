// The drawn rack's costs: a visible paint at phone and tablet sizes (after
// the first, as the editor's 20 Hz timer repaints it), a layout of a full
// rack with its panels built, the first layout of a new rack, a cable drop
// with its re-layout, finding the cable under a finger, and a hostile
// cabinet laid out and painted.

#include "engine/ModuleTypes.h"
#include "engine/TaviroProcessor.h"
#include "mobile/RackCanvas.h"

#include <benchmark/benchmark.h>

namespace
{
using taviro::Cable;
using taviro::Port;
using taviro::mobile::RackCanvas;

void setCabinet (TaviroProcessor& processor, int size, const juce::String& modules)
{
    processor.ensureCabinetDefaults();
    auto cabinet = processor.parameters.state.getChildWithName ("CABINET");
    cabinet.setProperty ("size", size, nullptr);
    cabinet.setProperty ("modules", modules, nullptr);
}

/** `count` cables between the listed modules, each from an output to an
    input of a kind that meets it, drawn from a fixed seed. */
void wire (TaviroProcessor& processor, const juce::StringArray& keys, int count)
{
    juce::Random random (16);
    std::vector<Cable> cables;

    while ((int) cables.size() < count)
    {
        const auto& from = keys[random.nextInt (keys.size())];
        const auto& to = keys[random.nextInt (keys.size())];
        const auto* a = taviro::moduleTypeFor (from);
        const auto* b = taviro::moduleTypeFor (to);

        if (a == nullptr || b == nullptr || a->outputs.empty() || b->inputs.empty())
            continue;

        const auto& out = a->outputs[(size_t) random.nextInt ((int) a->outputs.size())];
        const auto& in = b->inputs[(size_t) random.nextInt ((int) b->inputs.size())];

        if ((out.kind == Port::audio) != (in.kind == Port::audio))
            continue;

        cables.push_back ({ processor.indexForKey (from), out.index, processor.indexForKey (to), in.index });
    }

    {
        const juce::ScopedLock edit (processor.getGraph().getEditLock());
        processor.getGraph().commit (cables);
    }

    processor.writeCablesToState();

    // Every metered cable carries signal: the flow dots are drawn.
    for (auto& level : processor.getGraph().cableLevel)
        level.store (0.5f);
}

const juce::StringArray kTwelve { "midi", "osc1", "osc2", "envA", "lpgA", "fltA", "dlyA", "revA", "penA", "mixA", "souA", "out" };
const juce::StringArray kTwentyFour { "midi", "osc1", "osc2", "osc3", "osc4", "envA", "envB", "lpgA", "lpgB", "fltA", "fltB", "dlyA",
                                      "dlyB", "revA", "penA", "mixA", "souA", "souB", "mmA", "shfA", "twsA", "twsB", "prgA", "out" };

/** Paints the visible part of the canvas, top first, as the timer does. */
void paintVisible (benchmark::State& state, RackCanvas& canvas, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        canvas.advanceFlow();
        canvas.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
} // namespace

static void RackPaintPhone (benchmark::State& state)
{
    TaviroProcessor processor;  // the default patch
    RackCanvas canvas (processor);
    canvas.layout (390);

    for (auto& level : processor.getGraph().cableLevel)
        level.store (0.5f);

    paintVisible (state, canvas, 390, 844);
}
BENCHMARK (RackPaintPhone)->Unit (benchmark::kMillisecond);

static void RackPaintTablet (benchmark::State& state)
{
    TaviroProcessor processor;
    setCabinet (processor, 12, kTwelve.joinIntoString (","));
    wire (processor, kTwelve, 60);
    RackCanvas canvas (processor);
    canvas.layout (1194);
    paintVisible (state, canvas, 1194, 834);
}
BENCHMARK (RackPaintTablet)->Unit (benchmark::kMillisecond);

static void RackLayout (benchmark::State& state)
{
    TaviroProcessor processor;
    setCabinet (processor, 24, kTwentyFour.joinIntoString (","));
    wire (processor, kTwentyFour, 200);
    RackCanvas canvas (processor);
    canvas.layout (390);  // the panels are built

    for (auto _ : state)
        canvas.layout (390);

    state.counters["routes"] = (double) canvas.routes.size();
}
BENCHMARK (RackLayout)->Unit (benchmark::kMillisecond);

static void RackFirstLayout (benchmark::State& state)
{
    TaviroProcessor processor;
    setCabinet (processor, 24, kTwentyFour.joinIntoString (","));
    wire (processor, kTwentyFour, 60);

    for (auto _ : state)
    {
        RackCanvas canvas (processor);
        canvas.layout (390);
        benchmark::DoNotOptimize (canvas.jacks.size());
    }
}
BENCHMARK (RackFirstLayout)->Unit (benchmark::kMillisecond);

static void RackCableDrop (benchmark::State& state)
{
    TaviroProcessor processor;
    setCabinet (processor, 24, kTwentyFour.joinIntoString (","));
    wire (processor, kTwentyFour, 200);
    RackCanvas canvas (processor);
    canvas.layout (390);

    // The last cable's plug moves between two inputs of its kind, one
    // patch change and one re-layout per drop.
    const auto cable = processor.getGraph().copyCables().back();
    const auto key = processor.keyForIndex (cable.destModule);
    const auto* type = taviro::moduleTypeFor (key);
    int other = -1;

    for (const auto& port : type->inputs)
        if (port.index != cable.destPort && (port.kind == Port::audio) == (type->inputs[(size_t) cable.destPort].kind == Port::audio))
            other = port.index;

    if (other < 0)
    {
        state.SkipWithError ("no second input of the kind");
        return;
    }

    const auto a = canvas.jackPoints.at ({ cable.destModule, cable.destPort, true });
    const auto b = canvas.jackPoints.at ({ cable.destModule, other, true });
    bool there = false;

    for (auto _ : state)
    {
        // A plug lifted from a stack is the cable drawn last on that socket.
        const auto from = there ? b : a, to = there ? a : b;
        canvas.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), from, {}, 1.0f, 0, 0, 0, 0,
                                            &canvas, &canvas, {}, from, {}, 1, false));
        canvas.finishDrag (to);
        there = ! there;
    }
}
BENCHMARK (RackCableDrop)->Unit (benchmark::kMillisecond);

static void RackFindRoute (benchmark::State& state)
{
    TaviroProcessor processor;
    setCabinet (processor, 24, kTwentyFour.joinIntoString (","));
    wire (processor, kTwentyFour, 200);
    RackCanvas canvas (processor);
    canvas.layout (390);
    juce::Random random (3);

    for (auto _ : state)
    {
        const juce::Point<float> p (random.nextFloat() * 390.0f, random.nextFloat() * (float) canvas.getHeight());
        benchmark::DoNotOptimize (canvas.findRoute (p));
    }

    state.counters["routes"] = (double) canvas.routes.size();
}
BENCHMARK (RackFindRoute)->Unit (benchmark::kMicrosecond);

static void RackHostileCabinet (benchmark::State& state)
{
    TaviroProcessor processor;
    juce::StringArray keys { "osc1@2000000000", "loopM", "kbd13", "osc25" };

    for (int i = 0; i < 2000; ++i)
        keys.add ("nosuch" + juce::String (i));

    setCabinet (processor, 24, keys.joinIntoString (","));
    juce::Image image (juce::Image::RGB, 390, 844, true);

    for (auto _ : state)
    {
        RackCanvas canvas (processor);
        canvas.layout (390);
        juce::Graphics g (image);
        canvas.paintEntireComponent (g, false);
        g.setOrigin ({ 0, 844 - canvas.getHeight() });
        canvas.paintEntireComponent (g, false);
    }
}
BENCHMARK (RackHostileCabinet)->Unit (benchmark::kMillisecond);
