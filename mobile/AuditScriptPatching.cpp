// The self-audit's patching stages: cables made by touch through the
// editor, and the drawn rack with its panels, taps and cable drags.

#include "mobile/AuditRun.h"

#include "engine/ModuleTypes.h"
#include "mobile/MobileAudit.h"
#include "mobile/RackCanvas.h"

namespace taviro::mobile
{

namespace
{
/** The ports of one direction of a module whose kind is (or, with `audio`
    false, is not) audio, in port order. */
std::vector<int> portsOf (const juce::String& key, bool inputs, bool audio)
{
    std::vector<int> found;

    // An unknown key gives an empty list; with `audio` false, every non-audio kind is kept, not
    // one kind only.
    if (const auto* type = moduleTypeFor (key))
        for (const auto& port : inputs ? type->inputs : type->outputs)
            if ((port.kind == Port::audio) == audio)
                found.push_back (port.index);

    return found;
}
} // namespace

//==============================================================================
// Stage D: patching by touch.
void AuditRun::stageD()
{
    processor->performPatchChange ([this] { compactRack(); });

    {
        // Commits an empty cable set under the graph's edit lock, so the stage starts with no
        // cables and the size check below can expect exactly 2.
        const juce::ScopedLock edit (processor->getGraph().getEditLock());
        processor->getGraph().commit ({});
    }

    const auto env = processor->indexForKey ("envA");
    const auto osc = processor->indexForKey ("osc1");
    const auto controlOuts = portsOf ("envA", false, false);
    const auto controlIns = portsOf ("osc1", true, false);

    // Needs two control outputs on envA and one control input on osc1; otherwise the stage records
    // a single failure in place of four checks.
    if (controlOuts.size() >= 2 && ! controlIns.empty())
    {
        const auto in = controlIns.front();
        check (editor->connect (env, controlOuts[0], osc, in), "Vuvur creates first control cable");
        // Same input, different source: two cables stacked on one input.
        check (editor->connect (env, controlOuts[1], osc, in), "Vuvur stacks another control cable");
        check (cableList().size() == 2, "Both stacked cables remain");
        // Repeating the first pair exactly must be refused.
        check (! editor->connect (env, controlOuts[0], osc, in), "Duplicate cable rejected");
    }
    else
    {
        check (false, "CV stack test has compatible ports");
    }

    const auto audioOuts = portsOf ("osc1", false, true);

    // osc1's first audio output into its own control input must be refused because the kinds
    // differ.
    if (! audioOuts.empty() && ! controlIns.empty())
        check (! editor->connect (osc, audioOuts.front(), osc, controlIns.front()), "Audio cannot patch to control input");
}

//==============================================================================
// Stage E: the rack canvas.
void AuditRun::stageE()
{
    editor->showPage ("rack");
    // Looked up after showPage, since the page change may rebuild the rack.
    auto* rack = dynamic_cast<RackCanvas*> (findNamed (*editor, "Modular rack"));
    check (rack != nullptr, "Real instrument rack exists");

    if (rack == nullptr)
        return;

    // Expects one panel rectangle per placed module and one drawn route per cable.
    check (rack->moduleBounds.size() == (size_t) processor->getPlacedModules().size(),
           "Every placed module has its actual panel");
    check (rack->routes.size() == cableList().size(), "Stacked cables anchor to actual sockets");

    const auto before = processor->createPatchXml();
    {
        // Painted into a throw-away 430 × 600 image; the Graphics and the image both end with the
        // block.
        juce::Image image (juce::Image::RGB, 430, 600, true);
        juce::Graphics g (image);
        rack->paintEntireComponent (g, false);
    }
    const auto after = processor->createPatchXml();
    check (before != nullptr && after != nullptr && samePatch (*after, *before),
           "Drawing instrument panels preserves patch state");

    // A lone release, without a press before it, on the middle of osc1.
    juce::String tapped;
    // Captures a local by reference; the handler is replaced below before the local goes away.
    rack->onModuleTapped = [&tapped] (const juce::String& key) { tapped = key; };

    juce::Point<float> oscCentre;

    // If osc1 has no panel, the centre stays at (0, 0) and the tap check fails.
    for (const auto& [key, rect] : rack->moduleBounds)
        if (key == "osc1")
        {
            oscCentre = rect.getCentre().toFloat();
            break;
        }

    // Set by hand because there is no press, so the lift reports no drag.
    gestureStart = oscCentre;
    lift (*rack, oscCentre);
    check (tapped == "osc1", "Tapping real panel selects its touch controls");

    auto* shell = editor.get();
    rack->onModuleTapped = [shell] (const juce::String& key) { shell->showModule (key); };

    const auto list = cableList();

    if (list.empty())
        return;

    const auto c = list.back();
    // Returns (-1, -1) for a socket the rack does not show.
    const auto socketAt = [rack] (int module, int port, bool isInput)
    {
        const auto found = rack->jackPoints.find ({ module, port, isInput });
        return found != rack->jackPoints.end() ? found->second : juce::Point<float> (-1.0f, -1.0f);
    };

    const auto pIn = socketAt (c.destModule, c.destPort, true);
    const auto pOut = socketAt (c.sourceModule, c.sourcePort, false);

    // Drags from the cable's input to its own output, the wrong direction; the cables must stay as
    // they were.
    dragOnRack (pIn, pOut);
    check (cableList() == list, "Wrong-direction rack drop preserves stacked cables");

    const auto destKey = processor->keyForIndex (c.destModule);
    const auto* type = moduleTypeFor (destKey);
    int k = -1;

    // Searches for another input on the destination module whose kind matches the port at position
    // destPort.
    if (type != nullptr && c.destPort >= 0 && c.destPort < (int) type->inputs.size())
        for (const auto& port : type->inputs)
            if (port.index != c.destPort && port.kind == type->inputs[(size_t) c.destPort].kind)
            {
                k = port.index;
                break;
            }

    if (k < 0)
    {
        check (false, "Rack drag fixture has second compatible input");
        return;
    }

    const auto pK = socketAt (c.destModule, k, true);
    // The expected result: the same cables, with only the last one moved to input k.
    auto moved = list;
    moved.back().destPort = k;

    dragOnRack (pIn, pK);
    check (cableList() == moved, "Rack plug moves atomically to another input");

    // A drop at (1, 1) must unplug the cable, leaving one fewer than in moved.
    dragOnRack (pK, { 1.0f, 1.0f });
    check (cableList().size() + 1 == moved.size(), "Rack drag off unplugs one cord");

    // One step back undoes only the unplug, so the expected list is moved, not the original.
    const bool back = processor->stepPatchHistory (-1);
    check (back && cableList() == moved, "History restores rack drag edit");
}

} // namespace taviro::mobile
