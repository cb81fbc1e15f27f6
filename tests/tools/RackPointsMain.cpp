// taviro-rack-points: where to press on the real window's rack to patch a
// cable and to pull one out, for the window test that drives the running
// application with X events.
//
//   taviro-rack-points DATA-FOLDER WIDTH HEIGHT
//
// Writes the session "Session.k700k" into DATA-FOLDER (the first factory
// patch, marked as opened so the editor keeps it instead of making its
// welcome rack), then builds the editor as the application does, for a
// window resized to WIDTH × HEIGHT, and lays out the rack page. It prints, as shell
// assignments in window coordinates:
//   new_from_x/y, new_to_x/y   an output socket with no plug and a free input
//                               socket of a kind it may feed, both in view
//   new_cable                   the cable that drag makes, as the session
//                               file writes it
//   lift_x/y, drop_x/y          a cable's input plug (after the new cable is
//                               in), and a place in view away from every socket
//   removed_cable               the cable that lift and drop pulls out
// Every point is checked to land on the canvas itself, and each press to
// pick exactly the socket or plug meant, by the canvas's own rules.
// Exit status 0 when all were found.

#include "app/SessionKeeper.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileEditor.h"
#include "mobile/MobileEditorImpl.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace
{
using taviro::mobile::MobileEditor;
using taviro::mobile::RackCanvas;
using taviro::Cable;
using taviro::Port;

struct Rack
{
    MobileEditor& editor;
    RackCanvas& canvas;
    TaviroProcessor& processor;

    juce::Point<int> inWindow (juce::Point<float> p) const
    {
        return editor.getLocalPoint (&canvas, p).roundToInt();
    }

    /** In view and not covered by anything else of the editor. */
    bool reachable (juce::Point<float> p) const
    {
        return editor.getComponentAt (inWindow (p)) == &canvas;
    }

    /** The route a press at `p` lifts a plug of (the canvas searches the
        newest first), or -1. */
    int plugAt (juce::Point<float> p) const
    {
        for (int i = (int) canvas.routes.size(); --i >= 0;)
        {
            const auto& route = canvas.routes[(size_t) i];

            if (p.getDistanceFrom (route.from) <= RackCanvas::kPlugRadius
                || p.getDistanceFrom (route.to) <= RackCanvas::kPlugRadius)
                return i;
        }

        return -1;
    }

    /** The socket a press or drop at `p` picks, or null. */
    const RackCanvas::JackSpot* socketAt (juce::Point<float> p) const
    {
        const RackCanvas::JackSpot* nearest = nullptr;
        auto best = RackCanvas::kSocketRadius;

        for (const auto& jack : canvas.jacks)
        {
            if (const auto d = p.getDistanceFrom (jack.centre); d < best)
            {
                best = d;
                nearest = &jack;
            }
        }

        return nearest;
    }

    bool hasCable (const Cable& cable) const
    {
        const auto cables = processor.getGraph().copyCables();
        return std::find (cables.begin(), cables.end(), cable) != cables.end();
    }

    bool inputIsFree (const RackCanvas::JackSpot& jack) const
    {
        for (const auto& cable : processor.getGraph().copyCables())
            if (cable.destModule == jack.module && cable.destPort == jack.port)
                return false;

        return true;
    }

    juce::String sessionLine (const Cable& cable) const
    {
        return "<CABLE sk=\"" + processor.keyForIndex (cable.sourceModule) + "\" sp=\"" + juce::String (cable.sourcePort)
               + "\" dk=\"" + processor.keyForIndex (cable.destModule) + "\" dp=\"" + juce::String (cable.destPort) + "\"/>";
    }
};

void print (const char* name, juce::Point<int> p)
{
    std::cout << name << "_x=" << p.x << "\n" << name << "_y=" << p.y << "\n";
}

int fail (const juce::String& why)
{
    std::cerr << "taviro-rack-points: " << why << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: taviro-rack-points DATA-FOLDER WIDTH HEIGHT");

    const auto width = juce::String (argv[2]).getIntValue(), height = juce::String (argv[3]).getIntValue();

    if (width < MobileEditor::kMinWidth || width > MobileEditor::kMaxWidth || height < MobileEditor::kMinHeight
        || height > MobileEditor::kMaxHeight)
        return fail ("the window cannot be " + juce::String (argv[2]) + " x " + juce::String (argv[3]));

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto dataFolder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! dataFolder.createDirectory())
        return fail ("no folder " + dataFolder.getFullPathName());

    taviro::SessionKeeper session (dataFolder);

    {
        TaviroProcessor first;
        first.applyPreset (0);
        first.parameters.state.setProperty ("mobileOpened", 1, nullptr);

        if (const auto failure = session.save (first); failure.isNotEmpty())
            return fail (failure);
    }

    // As the application starts: the session restored, then the editor.
    TaviroProcessor processor;

    if (const auto status = session.restore (processor); status.isNotEmpty())
        return fail (status);

    MobileEditor editor (processor, dataFolder.getChildFile ("Patches"));
    editor.setSize (width, height);
    editor.setVisible (true);  // as the window's content it is shown
    editor.refresh();

    if (editor.currentPage() != "rack")
        return fail ("the editor starts on the page '" + editor.currentPage() + "', not the rack");

    Rack rack { editor, editor.impl->canvas, processor };
    auto& canvas = rack.canvas;

    // A new cable: the first output in view that carries no plug, into the
    // first free input in view it may feed.
    const RackCanvas::JackSpot* from = nullptr;
    const RackCanvas::JackSpot* to = nullptr;

    for (const auto& out : canvas.jacks)
    {
        if (out.isInput || ! rack.reachable (out.centre) || rack.plugAt (out.centre) >= 0 || rack.socketAt (out.centre) != &out)
            continue;

        for (const auto& in : canvas.jacks)
        {
            const Cable cable { out.module, out.port, in.module, in.port };

            if (in.isInput && (in.kind == Port::audio) == (out.kind == Port::audio) && in.module != out.module
                && rack.reachable (in.centre) && rack.socketAt (in.centre) == &in && rack.inputIsFree (in)
                && ! rack.hasCable (cable))
            {
                from = &out;
                to = &in;
                break;
            }
        }

        if (from != nullptr)
            break;
    }

    if (from == nullptr)
        return fail ("no free output and input in view");

    const Cable added { from->module, from->port, to->module, to->port };
    print ("new_from", rack.inWindow (from->centre));
    print ("new_to", rack.inWindow (to->centre));
    std::cout << "new_cable='" << rack.sessionLine (added) << "'\n";

    // The application now holds the new cable: lay the rack out with it.
    processor.performPatchChange ([&processor, added] { processor.addCableAndPersist (added); });
    canvas.layout (canvas.getWidth());

    // A cable to pull out: an input plug in view that a press lifts (and no
    // plug of the cable just made).
    const RackCanvas::Route* lifted = nullptr;

    for (int i = 0; i < (int) canvas.routes.size(); ++i)
    {
        const auto& route = canvas.routes[(size_t) i];

        if (! (route.cable == added) && rack.reachable (route.to) && rack.plugAt (route.to) == i)
        {
            lifted = &route;
            break;
        }
    }

    if (lifted == nullptr)
        return fail ("no cable's plug in view");

    // A place in view more than two socket radii from every socket.
    std::optional<juce::Point<float>> drop;
    auto& viewport = editor.impl->viewport;
    const auto view = canvas.getLocalArea (viewport.getViewedComponent(), viewport.getViewArea()).toFloat();

    for (float y = view.getY() + 20.0f; y < view.getBottom() - 20.0f && ! drop.has_value(); y += 7.0f)
    {
        for (float x = view.getX() + 20.0f; x < view.getRight() - 20.0f; x += 7.0f)
        {
            const juce::Point<float> p { x, y };
            const bool clear = std::all_of (canvas.jacks.begin(), canvas.jacks.end(), [p] (const auto& jack)
                                            { return p.getDistanceFrom (jack.centre) > 2.0f * RackCanvas::kSocketRadius; });

            if (clear && rack.reachable (p))
            {
                drop = p;
                break;
            }
        }
    }

    if (! drop.has_value())
        return fail ("no place in view away from the sockets");

    print ("lift", rack.inWindow (lifted->to));
    print ("drop", rack.inWindow (*drop));
    std::cout << "removed_cable='" << rack.sessionLine (lifted->cable) << "'\n";
    return 0;
}
