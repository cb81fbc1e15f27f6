#pragma once

#include "engine/Module.h"
#include "panels/CableHost.h"
#include "panels/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace taviro
{

/** A socket on a panel: draws itself by signal kind and direction and
    reports presses, drags and releases to its CableHost. */
class Jack : public juce::Component
{
public:
    enum Dir : int
    {
        in = 0,   ///< an input socket
        out = 1   ///< an output socket
    };

    static constexpr int kWidth = 34;
    static constexpr int kHeight = 40;
    static constexpr float kSocketY = 13.0f;  ///< socket centre, from the top

    /** A socket of instance `moduleKey` (graph index `moduleIndex`). Its
        kind is the port's own, from the module type table; a key or port
        the table does not know gives a control socket. */
    Jack (CableHost& host, int moduleIndex, const juce::String& moduleKey, int portIndex, Dir dir, juce::String label);

    /** The kind of input or output `portIndex` of instance `moduleKey`, from
        the module type table (control when there is no such port). */
    static Port::Kind kindOf (const juce::String& moduleKey, Dir dir, int portIndex);

    CableHost& host;
    const int moduleIndex;  ///< graph index of the module
    const int portIndex;    ///< index into the module's inputs or outputs, by direction
    const Dir dir;
    const Port::Kind kind;   ///< the port's kind: the rack judges cable drops by it
    const juce::String label;

    /** Horizontal squeeze a label may take before it is cut with an ellipsis. */
    static constexpr float kLabelSqueeze = 0.9f;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /** A press with the pop-up trigger is never a cable gesture. */
    bool popupPress = false;

    /** The jack never moves: it is drawn once per look. */
    LayerCache look;

    void paintJack (juce::Graphics&);
    void paintAudio (juce::Graphics&, float cx);
    void paintSignal (juce::Graphics&, float cx);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Jack)
};

} // namespace taviro
