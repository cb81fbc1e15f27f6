#include "engine/PatchFile.h"

#include <sys/stat.h>

namespace taviro
{

namespace
{
// A patch file is a few hundred kilobytes, three elements deep. Much larger
// or deeper files are refused before parsing: the XML parser recurses per
// element, so a hostile file nested thousands deep would exhaust the stack.
constexpr juce::int64 kMaxPatchFileBytes = 32 * 1024 * 1024;
constexpr int kMaxElementDepth = 64;

int elementDepth (const juce::String& text)
{
    auto p = text.getCharPointer();
    int depth = 0, deepest = 0;

    while (! p.isEmpty())
    {
        if (*p++ != '<')
            continue;

        const auto first = *p;

        if (first == '?' || first == '!')
            continue;

        bool selfClosing = false;
        juce::juce_wchar quote = 0, previous = 0;

        while (! p.isEmpty())
        {
            const auto c = *p++;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                selfClosing = previous == '/';
                break;
            }

            previous = c;
        }

        if (first == '/')
            depth = juce::jmax (0, depth - 1);
        else if (! selfClosing)
            deepest = juce::jmax (deepest, ++depth);
    }

    return deepest;
}
} // namespace

std::unique_ptr<juce::XmlElement> readPatchFile (const juce::File& file, const juce::Identifier& rootType)
{
    // Only regular files: reading a pipe or a device named like a patch
    // would block or never end.
    struct stat info {};

    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
        || (juce::int64) info.st_size > kMaxPatchFileBytes)
        return {};

    const auto text = file.loadFileAsString();

    if (elementDepth (text) > kMaxElementDepth)
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (rootType))
        return {};

    return xml;
}

} // namespace taviro
