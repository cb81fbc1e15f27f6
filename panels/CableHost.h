#pragma once

#include <juce_graphics/juce_graphics.h>

namespace taviro
{

class Jack;

/** Receives the cable gestures of panel jacks: the rack that shows the
    panels implements it. */
class CableHost
{
public:
    virtual ~CableHost() = default;

    /** A jack was pressed (not with the pop-up trigger). */
    virtual void jackDragStart (Jack*) = 0;

    /** The press moved. */
    virtual void jackDragMove (juce::Point<int> screenPosition) = 0;

    /** The press ended (not with the pop-up trigger). */
    virtual void jackDragEnd (juce::Point<int> screenPosition) = 0;

    /** A jack was pressed with the pop-up trigger (right button or control-click). */
    virtual void jackRightClicked (Jack*) = 0;
};

} // namespace taviro
