#pragma once

#include <vector>

namespace taviro
{

/** The X windows below a window as the X server holds them, read over a
    connection of its own: what a plugin's editor put inside a host's
    window is seen there whichever toolkit copy made it. */
struct X11WindowTree
{
    struct Node
    {
        unsigned long id = 0;
        int width = 0, height = 0;
        bool viewable = false;  ///< mapped, and every window above it too
        long pid = 0;           ///< its _NET_WM_PID, or 0 without one
    };

    /** True when the display in DISPLAY can be opened. */
    static bool displayAvailable();

    /** Every window below `parent`, depth first; empty without a display. */
    static std::vector<Node> below (unsigned long parent);
};

} // namespace taviro
