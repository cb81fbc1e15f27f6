// The patch library on disk and Quick Save. A save first writes a complete
// scratch file beside its target and only then gives it the target's name,
// in a way that fails instead of replacing a file that is already there; so
// a file in the library is always complete and never overwritten.

#include "generation/PatchLibrary.h"

#include "engine/FilePlacement.h"
#include "engine/PatchFile.h"
#include "engine/TaviroProcessor.h"

#include <algorithm>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace zorv
{

const char* const PatchLibrary::kMyPatches = "My Patches";
const char* const PatchLibrary::kExtension = ".k700k";

namespace
{
const juce::Identifier kPatchName ("patchName");

// File systems take 255 bytes per name. The base name leaves room for an
// appended number and the extension, and for the scratch file's hidden
// prefix, "_temp", random digits and suffix.
constexpr int kMaxBaseNameBytes = 200;

// A save retries with the next free number when another save takes its name
// first; this bounds the retries should the folder keep changing under it.
constexpr int kMaxSaveAttempts = 64;

bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    // Follows symbolic links; leaves out folders, dangling links, pipes and
    // devices, which would block or fail whoever reads the patch later.
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

bool writeScratch (const juce::XmlElement& xml, const juce::File& scratch)
{
    juce::FileOutputStream out (scratch);

    if (! out.openedOk())
        return false;

    xml.writeTo (out, {});
    out.flush();  // also syncs the data to disk before the file gets its name

    // A patch its own reader would refuse is not saved.
    return ! out.getStatus().failed() && out.getPosition() <= taviro::PatchLimits::maxBytes;
}

/** The first name for a new file: base + extension, or with a number
    appended the way juce::File::getNonexistentChildFile numbers names (2, 3,
    … directly after the base, after an "_" when the base ends in a digit, a
    bracketed number at the end continued in brackets). Unlike that call it
    counts a dangling symbolic link as taken: placing a file there fails,
    and every later attempt would otherwise pick the same name again. */
juce::File firstFreeName (const juce::File& folder, const juce::String& base, const juce::String& extension)
{
    auto file = folder.getChildFile (base + extension);

    if (! taviro::isNameTaken (file))
        return file;

    auto prefix = base;
    int number = 2;
    bool brackets = false;

    if (prefix.trim().endsWithChar (')'))
    {
        brackets = true;
        const auto open = prefix.lastIndexOfChar ('(');
        const auto close = prefix.lastIndexOfChar (')');

        if (open > 0 && close > open && prefix.substring (open + 1, close).containsOnly ("0123456789"))
        {
            number = prefix.substring (open + 1, close).getIntValue();
            prefix = prefix.substring (0, open);
        }
    }

    do
    {
        auto name = prefix;

        if (brackets)
            name << '(' << ++number << ')';
        else
            name << (juce::CharacterFunctions::isDigit (prefix.getLastCharacter()) ? "_" : "") << number++;

        file = folder.getChildFile (name + extension);
    } while (taviro::isNameTaken (file));

    return file;
}

/** True when `name` names a folder directly inside `root`, and nothing
    that leads elsewhere (empty, ".", "..", or a path). */
bool isDirectChildName (const juce::File& root, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar (juce::File::getSeparatorChar()))
        return false;

    const auto child = root.getChildFile (name);
    return child.getParentDirectory() == root && child.getFileName() == name;
}
} // namespace

//==============================================================================
juce::File PatchLibrary::rootFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("TAVIRO")
        .getChildFile ("Patches");
}

const juce::StringArray& PatchLibrary::standardFolders()
{
    static const juce::StringArray folders { "Melodic", "Sequences", "Songlines", "Rhythmic",
                                             "Atmospheric", "FX", "Spectral", kMyPatches };
    return folders;
}

void PatchLibrary::ensureFolders()
{
    ensureFolders (rootFolder());
}

void PatchLibrary::ensureFolders (const juce::File& root)
{
    if (root == juce::File())
        return;

    // Failures are left to the readers, which list whatever exists.
    root.createDirectory();

    for (const auto& name : standardFolders())
        root.getChildFile (name).createDirectory();
}

juce::StringArray PatchLibrary::categories()
{
    return categories (rootFolder());
}

juce::StringArray PatchLibrary::categories (const juce::File& root)
{
    ensureFolders (root);

    juce::StringArray names;

    if (! root.isDirectory())
        return names;

    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (true);
    return names;
}

juce::Array<juce::File> PatchLibrary::patches (const juce::String& category)
{
    return patches (rootFolder(), category);
}

juce::Array<juce::File> PatchLibrary::patches (const juce::File& root, const juce::String& category)
{
    juce::Array<juce::File> files;

    if (root == juce::File() || ! isDirectChildName (root, category))
        return files;

    const auto folder = root.getChildFile (category);

    if (! folder.isDirectory())
        return files;

    const auto wildcard = juce::String ("*") + kExtension;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, wildcard, juce::File::findFiles))
        if (isRegularFile (entry.getFile()))
            files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension()) < 0;
    });

    return files;
}

//==============================================================================
juce::String PatchLibrary::legalBaseName (const juce::String& name)
{
    // Control characters are legal on some file systems but invisible in
    // every file list; they go along with the characters JUCE removes.
    // So are the marks that turn the direction of text: with them a name
    // shows one thing and is another.
    auto isBidiControl = [] (juce::juce_wchar c)
    {
        return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    };

    juce::String visible;
    visible.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c >= 0x20 && ! (c >= 0x7f && c < 0xa0) && ! isBidiControl (c))
            visible += juce::String::charToString (c);
    }

    // A leading dot hides the file in every listing.
    auto base = juce::File::createLegalFileName (visible).trim();

    while (base.startsWithChar ('.'))
        base = base.substring (1).trimStart();

    // JUCE shortens to 128 characters; several bytes each can still exceed
    // what a file system takes for one name.
    while (base.getNumBytesAsUTF8() > (size_t) kMaxBaseNameBytes)
        base = base.dropLastCharacters (1);

    base = base.trim();
    return base.isEmpty() ? juce::String ("Untitled") : base;
}

juce::File PatchLibrary::saveNew (const juce::File& root, const juce::String& name, juce::XmlElement& xml)
{
    return saveNew (root, name, xml, nullptr);
}

juce::File PatchLibrary::saveNew (const juce::File& root, const juce::String& name, juce::XmlElement& xml,
                                  const BeforeMove& beforeMove)
{
    // An empty root would put "My Patches" at the top of the file system.
    if (root == juce::File())
        return {};

    const auto folder = root.getChildFile (kMyPatches);

    // Another save may create the folder at the same moment, which makes
    // this call fail although the folder is there: only its absence counts.
    folder.createDirectory();

    if (! folder.isDirectory())
        return {};

    if (! taviro::isWithinPatchLimits (xml))
        return {};

    const auto base = legalBaseName (name);

    for (int attempt = 0; attempt < kMaxSaveAttempts; ++attempt)
    {
        const auto target = firstFreeName (folder, base, kExtension);
        xml.setAttribute (kPatchName, target.getFileNameWithoutExtension());

        // Hidden and without the patch extension, so no listing ever shows
        // a scratch file, even one left behind by a crash.
        juce::TemporaryFile scratch (folder.getChildFile (base + ".part"), juce::TemporaryFile::useHiddenFile);

        if (! writeScratch (xml, scratch.getFile()))
            return {};

        if (beforeMove != nullptr && ! beforeMove (scratch.getFile(), target))
            return {};

        switch (taviro::placeExclusively (scratch.getFile(), target))
        {
            case taviro::Placement::placed: return target;
            case taviro::Placement::taken:  break;  // another save was faster: take the next free name
            case taviro::Placement::failed: return {};
        }
    }

    return {};
}

} // namespace zorv

//==============================================================================
juce::File TaviroProcessor::quickSavePatch (juce::Random& rng, const juce::File& root)
{
    auto xml = createPatchXml();

    if (xml == nullptr)
        return {};

    const auto name = generatePatchName (rng);
    const auto file = zorv::PatchLibrary::saveNew (root, name, *xml);

    // The live patch takes the saved file's name, number included. Nothing
    // else changes: no history step, no notification.
    if (file != juce::File())
        parameters.state.setProperty (zorv::kPatchName, file.getFileNameWithoutExtension(), nullptr);

    return file;
}
