// The patch file reader: hostile files are refused or read without hanging,
// crashing or crawling; every patch the application writes reads exactly as
// JUCE's own parser reads it; and the writers never write a patch that the
// reader would refuse.

#include "engine/PatchFile.h"
#include "generation/Presets.h"
#include "mobile/MobileSession.h"
#include "modules/MemoryCore.h"
#include "ChildRun.h"
#include "HostileFiles.h"
#include "ProcessorFixture.h"
#include "TemporaryFolder.h"

using namespace taviro;
using mobile::MobileSession;

namespace
{
// A hang guard, not a speed requirement: the sanitizer build is slow, and a
// file that hangs the parser never comes back at all. The time each pattern
// takes is measured by the benchmarks.
constexpr double kTimeBoundSeconds = 30.0;

class PatchFileTest : public test::ProcessorFixture
{
protected:
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return parsePatchText (text.toRawUTF8(), text.getNumBytesAsUTF8(), "PARAMS");
    }

    /** A patch file with the given text, in the test's own folder. */
    juce::File fileWith (const juce::String& name, const juce::String& text)
    {
        const auto file = temp / name;
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }

    MemoryCore& looper (TaviroProcessor& p, const juce::String& key)
    {
        return *dynamic_cast<MemoryCore*> (p.getGraph().getModule (p.indexForKey (key)));
    }

    test::TemporaryFolder temp { "TaviroPatchFileTest" };
};

/** `count` elements or attributes with distinct names. */
juce::String distinctNames (int count, bool asAttributes)
{
    juce::MemoryOutputStream text;
    text << "<PARAMS";

    for (int i = 0; i < count; ++i)
        if (asAttributes)
            text << " a" << i << "=\"\"";

    text << ">";

    for (int i = 0; i < count; ++i)
        if (! asAttributes)
            text << "<n" << i << "/>";

    text << "</PARAMS>";
    return text.toString();
}

juce::String nested (int depth)
{
    return "<PARAMS>" + juce::String::repeatedString ("<a>", depth - 1) + juce::String::repeatedString ("</a>", depth - 1)
         + "</PARAMS>";
}
} // namespace

TEST_F (PatchFileTest, HostilePatternsAreReadOrRefusedWithoutAHangOrACrash)
{
    const struct
    {
        juce::String name;
        juce::File file;
        bool loads;
    } cases[] = {
        // JUCE's parser looped forever on an instruction followed by text.
        { "instruction then text", test::hostileFile ("instruction-then-text.k700k", temp.get()), false },
        { "instruction then text, closed", test::hostileFile ("instruction-then-text-closed.k700k", temp.get()), true },
        // Tags hidden from the old depth scan nested 48,000 deep and
        // overflowed the stack.
        { "comment depth", test::hostileFile ("comment-hides-closing-tags-depth-48000.k700k.gz", temp.get()), false },
        { "CDATA depth", test::hostileFile ("cdata-hides-closing-tags-depth-48000.k700k.gz", temp.get()), false },
        { "instruction depth", test::hostileFile ("instruction-hides-closing-tags-depth-48000.k700k.gz", temp.get()), false },
        // ... and the same scan refused a patch with tags inside a comment.
        { "tags inside a comment", test::hostileFile ("tags-inside-comment.k700k", temp.get()), true },
        { "70 deep", test::hostileFile ("nested-70-deep.k700k", temp.get()), false },
        { "entity expansion", test::hostileFile ("entity-expansion.k700k", temp.get()), false },
        // Every new name went into one sorted pool, each in linear time.
        { "200,000 tag names", fileWith ("tags.k700k", distinctNames (200'000, false)), false },
        { "200,000 attribute names", fileWith ("attributes.k700k", distinctNames (200'000, true)), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        ASSERT_TRUE (c.file.existsAsFile());

        const auto outcome = test::runInChild ([&] { return MobileSession::load (processor, c.file) ? 1 : 0; },
                                               kTimeBoundSeconds);
        ASSERT_TRUE (outcome.finished) << outcome.describe();
        EXPECT_EQ (outcome.exitCode, c.loads ? 1 : 0);
    }
}

TEST_F (PatchFileTest, EveryPatchTheApplicationWritesReadsAsBefore)
{
    TaviroProcessor before, after;
    const auto count = (int) presets::factory().size();

    auto check = [&] (const juce::String& text, const juce::String& what)
    {
        SCOPED_TRACE (what.toStdString());
        const auto juceRead = juce::parseXML (text);
        const auto ourRead = parse (text);
        ASSERT_NE (juceRead, nullptr);
        ASSERT_NE (ourRead, nullptr);
        EXPECT_TRUE (ourRead->isEquivalentTo (juceRead.get(), false));

        before.loadStateFromXml (*juceRead);
        after.loadStateFromXml (*ourRead);
        EXPECT_EQ (after.createPatchXml()->toString(), before.createPatchXml()->toString());
    };

    for (int program = 0; program < count; ++program)
    {
        processor.applyPreset (program);
        check (patchText(), "factory patch " + juce::String (program));
    }

    for (const int seed : { 1, 77, -4711, 2026 })
    {
        processor.setCaseSize (seed % 2 == 0 ? 24 : 12);
        processor.randomizePatch (seed, false);
        check (patchText(), "random patch " + juce::String (seed));
    }
}

TEST_F (PatchFileTest, TheReaderKeepsTheRulesOfXml)
{
    // Entities and character references in attribute values; a newline
    // written as a reference stays a newline.
    auto xml = parse ("<PARAMS a=\"x &amp; &lt;&gt; &quot;&apos; &#65;&#x42;\" b='1&#10;2'/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), "x & <> \"' AB");
    EXPECT_EQ (xml->getStringAttribute ("b"), "1\n2");

    // Comments, instructions and CDATA are skipped, character data dropped.
    xml = parse ("<?xml version=\"1.0\"?><PARAMS><!-- <x> --><?pi <y>?><![CDATA[<z>]]>text<CABLES/></PARAMS>");
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "CABLES");

    const struct { const char* name; std::string bytes; } refused[] = {
        { "another root", "<SESSION/>" },
        { "a document type", "<!DOCTYPE PARAMS><PARAMS/>" },
        { "an undeclared entity", "<PARAMS a=\"&x;\"/>" },
        { "a doubled attribute", "<PARAMS a=\"1\" a=\"2\"/>" },
        { "unclosed", "<PARAMS><CABLES>" },
        { "truncated", "<PARAMS a=\"1" },
        { "text only", "not a patch" },
        { "invalid UTF-8", "<PARAMS a=\"\xff\xfe\"/>" },
        { "a character XML forbids", "<PARAMS a=\"&#1;\"/>" },
        { "empty", "" },
    };

    for (const auto& c : refused)
        EXPECT_EQ (parsePatchText (c.bytes.data(), c.bytes.size(), "PARAMS"), nullptr) << c.name;
}

TEST_F (PatchFileTest, LimitsHoldAtTheirBoundaries)
{
    auto attributes = [] (int count)
    {
        juce::String text ("<PARAMS");

        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"1\"";

        return text + "/>";
    };

    auto elements = [] (int count)
    {
        return "<PARAMS>" + juce::String::repeatedString ("<a/>", count - 1) + "</PARAMS>";
    };

    const struct { const char* name; int limit; std::function<juce::String (int)> make; } limits[] = {
        { "depth", PatchLimits::maxDepth, nested },
        { "attributes", PatchLimits::maxAttributesPerElement, attributes },
        { "elements", PatchLimits::maxElements, elements },
        // The root's name and those of its children.
        { "names", PatchLimits::maxNames, [] (int count) { return distinctNames (count - 1, false); } },
    };

    for (const auto& l : limits)
    {
        EXPECT_NE (parse (l.make (l.limit)), nullptr) << l.name;
        EXPECT_EQ (parse (l.make (l.limit + 1)), nullptr) << l.name;
    }

    // The size: a patch padded to the limit is read, one byte more is not.
    juce::MemoryBlock padded;
    padded.append ("<PARAMS/>", 9);
    padded.setSize ((size_t) PatchLimits::maxBytes, false);
    std::fill (static_cast<char*> (padded.getData()) + 9, static_cast<char*> (padded.getData()) + padded.getSize(), ' ');
    EXPECT_NE (parsePatchText (padded.getData(), padded.getSize(), "PARAMS"), nullptr);

    const auto file = temp / "padded.k700k";
    padded.append (" ", 1);
    ASSERT_TRUE (file.replaceWithData (padded.getData(), padded.getSize()));
    EXPECT_EQ (parsePatchText (padded.getData(), padded.getSize(), "PARAMS"), nullptr);
    EXPECT_EQ (readPatchFile (file, "PARAMS"), nullptr);
}

TEST_F (PatchFileTest, TheLongestTakesAFileCanBringAreSavedAsAPatchThatReadsBack)
{
    // A session at the size limit holding one take of the shortest events
    // ("::," is an event at tick 0, 0 V, gate off), and one holding twelve
    // takes of the longest events, more than a take keeps.
    const auto shortEvents = (int) ((PatchLimits::maxBytes - 200) / 3);
    const auto longEvent = juce::String ("-2147483648:-1000000:1,");
    const auto longCount = MemoryCore::kMaxDecodedEvents + 1000;

    juce::String twelveTakes ("<PARAMS><LOOPS>");

    for (const char letter : juce::String ("ABCDEFGHIJKL"))
        twelveTakes << "<LOOP key=\"loop" << juce::String::charToString (letter) << "\" ev=\""
                    << juce::String::repeatedString (longEvent, longCount) << "\"/>";

    twelveTakes << "</LOOPS></PARAMS>";

    const struct { const char* name; juce::String text; int loops; } cases[] = {
        { "one take of the shortest events",
          "<PARAMS><LOOPS><LOOP key=\"loopA\" ev=\"" + juce::String::repeatedString ("::,", shortEvents) + "\"/></LOOPS></PARAMS>", 1 },
        { "twelve takes of the longest events", twelveTakes, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = fileWith ("Session.k700k", c.text);
        ASSERT_LE (file.getSize(), PatchLimits::maxBytes);

        ASSERT_TRUE (MobileSession::load (processor, file));
        EXPECT_EQ (looper (processor, "loopA").getNumEvents(), MemoryCore::kMaxDecodedEvents);

        ASSERT_TRUE (MobileSession::save (processor, file));
        EXPECT_LE (file.getSize(), PatchLimits::maxBytes);

        TaviroProcessor restored;
        ASSERT_TRUE (MobileSession::load (restored, file));

        for (int i = 0; i < c.loops; ++i)
        {
            const auto key = "loop" + juce::String::charToString ((juce::juce_wchar) ('A' + i));
            EXPECT_EQ (looper (restored, key).encode(), looper (processor, key).encode()) << key;
        }
    }
}

TEST_F (PatchFileTest, APatchBeyondTheLimitsIsNotWritten)
{
    auto xml = processor.createPatchXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (isWithinPatchLimits (*xml));

    // Depth and attributes are what a state tree can gain in memory.
    auto* deep = xml.get();

    for (int depth = 1; depth < PatchLimits::maxDepth; ++depth)
        deep = deep->createNewChildElement ("a");

    EXPECT_TRUE (isWithinPatchLimits (*xml));
    deep->createNewChildElement ("a");
    EXPECT_FALSE (isWithinPatchLimits (*xml));

    auto wide = processor.createPatchXml();

    for (int i = 0; i <= PatchLimits::maxAttributesPerElement; ++i)
        wide->setAttribute ("x" + juce::String (i), 1);

    EXPECT_FALSE (isWithinPatchLimits (*wide));

    // The session save refuses such a patch and keeps the old file.
    const auto file = fileWith ("Session.k700k", "old session");
    auto child = processor.parameters.state.getOrCreateChildWithName ("EXTRA", nullptr);

    for (int depth = 1; depth < PatchLimits::maxDepth; ++depth)
        child = child.getOrCreateChildWithName ("a", nullptr);

    EXPECT_FALSE (MobileSession::save (processor, file));
    EXPECT_EQ (file.loadFileAsString(), "old session");
}
