/*
 * Reads patch XML with expat into a juce::XmlElement tree under fixed limits. parsePatchText
 * refuses empty or oversized text, installs TreeBuilder's callbacks and parses the whole text in
 * one call. TreeBuilder keeps a stack of open elements and checks depth, element count, attribute
 * count and distinct names as each start tag arrives. It stops the parser on the first breach and
 * on any document type or entity declaration. readPatchFile puts a size-limited file read in front
 * of this, and isWithinPatchLimits applies the same limits to a tree that is already built.
 */
#include "engine/PatchFile.h"

#include "engine/RegularFile.h"

#include <expat.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace taviro
{

namespace
{
/** Builds the element tree from expat's events without recursion. Children
    are collected per open element and attached when it closes, front to
    back, so a long run of siblings costs linear time (appending one by one
    would walk the sibling list every time). */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, const juce::Identifier& type) : parser (p), rootType (type) {}

    // Returns null after any failure, even though a partial tree may exist.
    std::unique_ptr<juce::XmlElement> takeRoot() { return failed ? nullptr : std::move (root); }

    static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (user)->open (name, attributes);
    }

    static void XMLCALL endElement (void* user, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->close();
    }

    // A document type declaration brings entities and with them expansion
    // without end; no patch has one.
    static void XMLCALL refuseDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (user)->fail();
    }

    static void XMLCALL refuseEntity (void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                      const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->fail();
    }

private:
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    void fail()
    {
        if (! failed)
        {
            failed = true;
            // Passing XML_FALSE makes the stop final, so XML_Parse reports an error and
            // parsePatchText discards the result.
            XML_StopParser (parser, XML_FALSE);
        }
    }

    /** The pooled identifier of a name, or null once there are too many. */
    const juce::Identifier* identifierFor (const XML_Char* name)
    {
        // Names are pooled by their raw text, so each distinct tag or attribute name is converted
        // to an Identifier only once.
        auto found = names.find (name);

        if (found != names.end())
            return &found->second;

        // Once maxNames distinct names exist, a new name is refused, while names already seen
        // still resolve.
        if ((int) names.size() >= PatchLimits::maxNames)
            return nullptr;

        const auto text = juce::String::fromUTF8 (name);
        return &names.emplace (name, juce::Identifier (text)).first->second;
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (failed)
            return;

        // An element is accepted only while fewer than maxDepth elements are open, so there are at
        // most maxDepth levels. This matches withinLimits, where the root counts as depth 1.
        if ((int) stack.size() >= PatchLimits::maxDepth || ++elementCount > PatchLimits::maxElements)
            return fail();

        const auto* tag = identifierFor (name);

        // The root's tag must equal rootType; nested tags may have any name.
        if (tag == nullptr || (stack.empty() && *tag != rootType))
            return fail();

        auto element = std::make_unique<juce::XmlElement> (*tag);

        // expat passes the attributes as a null-terminated array of name/value pairs, hence the
        // step of 2.
        for (int i = 0; attributes[i] != nullptr; i += 2)
        {
            const auto* attribute = identifierFor (attributes[i]);

            // i / 2 is the attribute's position, so with a limit of 4 the fifth attribute fails.
            if (attribute == nullptr || i / 2 >= PatchLimits::maxAttributesPerElement)
                return fail();

            element->setAttribute (*attribute, juce::String::fromUTF8 (attributes[i + 1]));
        }

        stack.push_back ({ std::move (element), {} });
    }

    void close()
    {
        if (failed || stack.empty())
            return;

        auto finished = std::move (stack.back());
        stack.pop_back();

        // Prepending from last to first restores document order, and each prepend is cheap at the
        // front of the list.
        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement (child->release());

        // The stack empties only when the root closes, and that element becomes the result.
        if (stack.empty())
            root = std::move (finished.element);
        else
            stack.back().children.push_back (std::move (finished.element));
    }

    XML_Parser parser;
    juce::Identifier rootType;
    std::vector<Open> stack;
    std::unordered_map<std::string, juce::Identifier> names;
    std::unique_ptr<juce::XmlElement> root;
    int elementCount = 0;
    bool failed = false;
};

/** Counts what isWithinPatchLimits checks, walking the tree with an explicit
    stack. */
bool withinLimits (const juce::XmlElement& top)
{
    // Each entry carries its depth, and the root starts at depth 1.
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &top, 1 } };
    std::unordered_set<const void*> names;  // pooled strings: one address per name
    int elements = 0;

    auto countName = [&names] (const juce::String& name)
    {
        names.insert (name.getCharPointer().getAddress());
        return (int) names.size() <= PatchLimits::maxNames;
    };

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();

        // Text elements count toward no limit and are not walked further.
        if (element->isTextElement())
            continue;

        // The tag name is passed through the global pool first, so equal names give the same
        // address to countName.
        if (depth > PatchLimits::maxDepth || ++elements > PatchLimits::maxElements
            || element->getNumAttributes() > PatchLimits::maxAttributesPerElement
            || ! countName (juce::StringPool::getGlobalPool().getPooledString (element->getTagName())))
            return false;

        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (! countName (juce::StringPool::getGlobalPool().getPooledString (element->getAttributeName (i))))
                return false;

        // Children are visited in reverse order, which makes no difference to the counts.
        for (const auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }

    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parsePatchText (const void* data, size_t numBytes, const juce::Identifier& rootType)
{
    // Null data, zero bytes or more than maxBytes are refused before any parser is created.
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) PatchLimits::maxBytes)
        return {};

    // A unique_ptr with XML_ParserFree as its deleter owns the parser, so every return frees it.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (XML_ParserCreate (nullptr),
                                                                                              &XML_ParserFree);

    if (parser == nullptr)
        return {};

    // builder lives in this frame, and every callback runs inside XML_Parse, so it outlives them
    // all.
    TreeBuilder builder (parser.get(), rootType);
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), &TreeBuilder::startElement, &TreeBuilder::endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), &TreeBuilder::refuseDoctype);
    XML_SetEntityDeclHandler (parser.get(), &TreeBuilder::refuseEntity);

    // One call for the whole text: fed in pieces, this version of expat
    // rescans an unfinished long token from its start with every piece.
    if (XML_Parse (parser.get(), static_cast<const char*> (data), (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return {};

    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> readPatchFile (const juce::File& file, const juce::Identifier& rootType)
{
    juce::MemoryBlock data;

    // readRegularFile is given the same maxBytes limit that parsePatchText checks.
    if (! readRegularFile (file, PatchLimits::maxBytes, data))
        return {};

    return parsePatchText (data.getData(), data.getSize(), rootType);
}

bool isWithinPatchLimits (const juce::XmlElement& element)
{
    // Gives a tree built by other means the same limits that TreeBuilder enforces while parsing.
    return withinLimits (element);
}

} // namespace taviro
