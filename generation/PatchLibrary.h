#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zorv
{

/** The patch library on disk: a root folder with one folder per category
    and ".k700k" patch files inside them. Every call reads the disk anew;
    the library keeps nothing in memory.

    The operations without a root work on the user's library root
    (rootFolder()); the ones taking a root work on that folder instead, so
    the editor's own patches folder and temporary folders can be used. */
class PatchLibrary
{
public:
    /** "Application Support/TAVIRO/Patches" below the user's
        application-data location. */
    static juce::File rootFolder();

    /** The eight folders every library has, in the order they are created. */
    static const juce::StringArray& standardFolders();

    /** The folder that receives every Quick Save. */
    static const char* const kMyPatches;

    /** The extension of patch files, with its dot. */
    static const char* const kExtension;

    /** Creates the root and the eight standard folders; failures are
        ignored and existing folders are left alone. */
    static void ensureFolders();
    static void ensureFolders (const juce::File& root);

    /** Names of all folders directly below the root, sorted ignoring case.
        Creates the standard folders first. */
    static juce::StringArray categories();
    static juce::StringArray categories (const juce::File& root);

    /** The regular ".k700k" files directly inside one category, sorted by
        name ignoring case. A category that does not exist, or a name that
        is not a single folder name, gives an empty array. */
    static juce::Array<juce::File> patches (const juce::String& category);
    static juce::Array<juce::File> patches (const juce::File& root, const juce::String& category);

    /** Writes `xml` as a new file in root/"My Patches" named after `name`
        (made legal as a file name), with a number appended when that name
        is taken. Sets the root attribute "patchName" of `xml` to the file's
        name without extension. Never replaces an existing file, also when
        another save takes the same name at the same moment. Returns the
        new file, or an empty File on failure (nothing is left behind). */
    static juce::File saveNew (const juce::File& root, const juce::String& name, juce::XmlElement& xml);

    /** saveNew, with a check that runs after the complete scratch file has
        been written and before it is moved into place; returning false
        fails the save. Lets tests stand in for a failing disk or for a
        second save that takes the same name in between. */
    using BeforeMove = std::function<bool (const juce::File& scratch, const juce::File& target)>;
    static juce::File saveNew (const juce::File& root, const juce::String& name, juce::XmlElement& xml,
                               const BeforeMove& beforeMove);

    /** The file name (without extension) that `name` is saved under before
        any number is appended: characters that are illegal or invisible in
        file names removed, and so are the marks that turn the direction
        of text; surrounding spaces and leading dots (which would hide the
        file) trimmed, shortened so the file name stays within what file
        systems accept, and "Untitled" when nothing is left. A generated name passes unchanged. */
    static juce::String legalBaseName (const juce::String& name);
};

} // namespace zorv
