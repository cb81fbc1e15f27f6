#pragma once

#include <juce_core/juce_core.h>

class TaviroProcessor;

namespace taviro
{

/** The application's side of the session file "Session.k700k" in the data
    folder: restoring it at start without ever losing it, saving it, and
    clearing away what saves cut short left behind.

    A session that is there but cannot be read (truncated, not a patch, too
    large, too deep …) is the user's only copy of their work: it is moved
    aside under a name of its own before anything could replace it. */
class SessionKeeper
{
public:
    SessionKeeper() = default;
    explicit SessionKeeper (const juce::File& dataFolder);

    juce::File getSessionFile() const;

    /** Removes the temporary files of saves that were cut short: the
        session's ("Session_temp" + hex digits + ".k700k") in the data folder
        and Quick Save's hidden scratch files ("." + name + "_temp" + hex
        digits + ".part") in the patch library's "My Patches". Only regular
        files whose names match exactly are removed; returns how many. */
    int removeLeftovers() const;

    /** Loads the session into the processor. When a session is there but
        cannot be read, it is moved aside in the data folder, never over an
        earlier one, and the processor keeps its default patch as at a first
        start. Returns the status line to show, or an empty text. */
    juce::String restore (TaviroProcessor& processor);

    /** Writes the session; an empty text on success, else the status line
        to show (the caller tries again later). */
    juce::String save (TaviroProcessor& processor);

    /** The name an unreadable session is kept under: "Session (unreadable
        2026-12-13 0435).k700k", with " 2", " 3" … before the extension for
        the second and later one in the same minute. */
    static juce::String keptName (juce::Time when, int number);

private:
    juce::File dataFolder;
    bool holdSaves = false;  ///< an unreadable session could not be moved aside
};

} // namespace taviro
