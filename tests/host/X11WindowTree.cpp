/*
 * Lists the X windows under a given window over a display connection of its own. The tree is
 * walked depth first with XQueryTree, and each child's size, viewability and _NET_WM_PID are
 * recorded. below installs an error handler that swallows errors for the walk and restores the
 * previous handler afterwards. displayAvailable only checks that DISPLAY names a display that
 * opens.
 */
#include "X11WindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace taviro
{
namespace
{
// Windows may go while the tree is walked; a question about one that has
// just gone is answered with nothing, not with an error.
int ignoreErrors (Display*, XErrorEvent*) { return 0; }

long pidOf (Display* display, Window window, Atom pidAtom)
{
    long pid = 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;

    // A zero atom means no client has interned _NET_WM_PID, so no window can carry it.
    if (pidAtom != 0
        && XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
               == Success
        && data != nullptr)
    {
        // Xlib hands back format-32 items as C longs, so the single item is read as a long; any
        // other shape leaves pid at 0.
        if (format == 32 && count == 1)
            pid = *reinterpret_cast<long*> (data);

        XFree (data);
    }

    return pid;
}

void collect (Display* display, Window parent, Atom pidAtom, std::vector<X11WindowTree::Node>& found)
{
    Window root = 0, parentOut = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // A child that vanished after XQueryTree fails here and is skipped.
        if (XGetWindowAttributes (display, children[i], &attributes) == 0)
            continue;

        found.push_back ({ children[i], attributes.width, attributes.height, attributes.map_state == IsViewable,
                           pidOf (display, children[i], pidAtom) });
        // Recursing right after the push puts each window directly before its own descendants.
        collect (display, children[i], pidAtom, found);
    }

    if (children != nullptr)
        XFree (children);
}
} // namespace

bool X11WindowTree::displayAvailable()
{
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
        return false;

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XCloseDisplay (display);
    return true;
}

std::vector<X11WindowTree::Node> X11WindowTree::below (unsigned long parent)
{
    std::vector<Node> found;
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return found;

    const auto previous = XSetErrorHandler (ignoreErrors);
    XSync (display, False);
    collect (display, (Window) parent, XInternAtom (display, "_NET_WM_PID", True), found);
    // Syncing here makes errors from the walk arrive while ignoreErrors is still installed.
    XSync (display, False);
    XSetErrorHandler (previous);
    XCloseDisplay (display);
    return found;
}

} // namespace taviro
