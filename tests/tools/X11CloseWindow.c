/* Sends the close request a window manager sends (WM_DELETE_WINDOW) to the
   first top-level window whose title matches, waiting for it to appear.
   Usage: x11-close-window [--find] TITLE [SECONDS] — exit 0 when sent (with
   --find: when the window exists, nothing sent), 1 when no such window
   appeared in time.
   x11-close-window --intern creates the WM_PROTOCOLS and WM_DELETE_WINDOW
   atoms, as a window manager would: toolkits that look these atoms up
   without creating them only accept the close request when they exist.
   x11-close-window --intern-all also creates the atoms a window manager
   publishes for window states and types (WM_STATE, _NET_WM_STATE, …): a
   toolkit that looks them up without creating them and then asks for a
   window's properties with the missing atom gets a BadAtom error, which
   ends a process that has no X error handler of its own (a plugin host
   built on such a toolkit). */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Windows come and go while the tree is walked (the application creates
   and destroys helper windows at start-up); a request on a window that has
   just gone is not an error for this tool. */
static int ignoreXErrors (Display* display, XErrorEvent* event)
{
    (void) display;
    (void) event;
    return 0;
}

static int propertyEquals (Display* display, Window window, const char* property, const char* title)
{
    int matches = 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;

    if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 1024, False,
                            AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data != NULL)
    {
        matches = format == 8 && strlen (title) == count && memcmp (data, title, count) == 0;
        XFree (data);
    }

    return matches;
}

static int titleMatches (Display* display, Window window, const char* title)
{
    return propertyEquals (display, window, "_NET_WM_NAME", title)
        || propertyEquals (display, window, "WM_NAME", title);
}

static Window findWindow (Display* display, Window parent, const char* title, int depth)
{
    Window root, parentOut, *children = NULL, found = 0;
    unsigned int count = 0;

    if (titleMatches (display, parent, title))
        return parent;

    if (depth > 3 || ! XQueryTree (display, parent, &root, &parentOut, &children, &count))
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindow (display, children[i], title, depth + 1);

    if (children != NULL)
        XFree (children);

    return found;
}

int main (int argc, char** argv)
{
    if (argc == 2 && (strcmp (argv[1], "--intern") == 0 || strcmp (argv[1], "--intern-all") == 0))
    {
        static const char* const windowManagerAtoms[] = {
            "WM_TAKE_FOCUS", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE",
            "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
            "_NET_WORKAREA", "_MOTIF_WM_HINTS",
        };
        Display* display = XOpenDisplay (NULL);

        if (display == NULL)
            return 2;

        XInternAtom (display, "WM_PROTOCOLS", False);
        XInternAtom (display, "WM_DELETE_WINDOW", False);

        if (strcmp (argv[1], "--intern-all") == 0)
            for (size_t i = 0; i < sizeof (windowManagerAtoms) / sizeof (windowManagerAtoms[0]); ++i)
                XInternAtom (display, windowManagerAtoms[i], False);
        XCloseDisplay (display);
        return 0;
    }

    XSetErrorHandler (ignoreXErrors);

    const int findOnly = argc > 1 && strcmp (argv[1], "--find") == 0;

    if (findOnly)
    {
        ++argv;
        --argc;
    }

    if (argc < 2)
    {
        fprintf (stderr, "usage: x11-close-window [--find] TITLE [SECONDS]\n");
        return 2;
    }

    const int seconds = argc > 2 ? atoi (argv[2]) : 30;
    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "cannot open display\n");
        return 2;
    }

    for (int tenth = 0; tenth < seconds * 10; ++tenth)
    {
        Window window = findWindow (display, DefaultRootWindow (display), argv[1], 0);

        if (window != 0 && findOnly)
        {
            XCloseDisplay (display);
            return 0;
        }

        if (window != 0)
        {
            XEvent event;
            memset (&event, 0, sizeof (event));
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            XFlush (display);
            XCloseDisplay (display);
            return 0;
        }

        usleep (100000);
    }

    XCloseDisplay (display);
    fprintf (stderr, "no window titled '%s' appeared\n", argv[1]);
    return 1;
}
