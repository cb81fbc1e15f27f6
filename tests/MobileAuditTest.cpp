// The self-audit's building blocks. The audit itself runs in a process of
// its own (see the AuditRun CTest), never inside this binary.

#include "TemporaryFolder.h"

#include "engine/TaviroProcessor.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace taviro;

// findNamed is expected to check the start component first and then walk each child's whole
// subtree before the next sibling, matching names case-sensitively.
TEST (MobileAudit, FindNamedSearchesDepthFirstByExactName)
{
    // Both a1 and b are named "target", but a1 sits under a, the first child, so the search order
    // alone decides which of them is returned.
    juce::Component root ("root"), a ("a"), a1 ("target"), b ("target"), c ("Target");
    root.addChildComponent (a);
    a.addChildComponent (a1);
    root.addChildComponent (b);
    root.addChildComponent (c);

    EXPECT_EQ (mobile::findNamed (root, "root"), &root);
    EXPECT_EQ (mobile::findNamed (root, "target"), &a1) << "the first child's subtree comes first";
    // Starting at b returns b itself, so the start component is compared before any of its
    // children.
    EXPECT_EQ (mobile::findNamed (b, "target"), &b);
    EXPECT_EQ (mobile::findNamed (root, "Target"), &c);
    // Names that differ only in case never match, and an empty name finds nothing in this tree.
    EXPECT_EQ (mobile::findNamed (root, "TARGET"), nullptr);
    EXPECT_EQ (mobile::findNamed (root, ""), nullptr);
}

// samePatch is expected to compare parameter values in normalised form within a small tolerance,
// while tag names, attribute names and values, and children and their order must match exactly;
// only attribute order may differ. Every case is checked in both directions.
TEST (MobileAudit, SamePatchComparesValuesNormalisedAndEverythingElseExactly)
{
    TaviroProcessor processor;
    auto* coarse = processor.parameters.getParameter ("osc1.coarse");
    ASSERT_NE (coarse, nullptr);
    const auto range = coarse->getNormalisableRange();
    // Writes the plain value for a normalised position with nine decimals, so cases are stated in
    // normalised terms while the XML holds plain values, as the comparison has to convert them
    // back.
    const auto plain = [&] (float normalised) { return juce::String (range.convertFrom0to1 (normalised), 9); };

    const auto patch = [&] (const juce::String& body)
    {
        return juce::parseXML ("<PARAMS patchName=\"A\" theme=\"3\">" + body + "</PARAMS>");
    };

    // The reference every case is compared against: parameter osc1.coarse at the middle of its
    // range and an empty CABLES child.
    const auto reference = patch ("<PARAM id=\"osc1.coarse\" value=\"" + plain (0.5f) + "\"/><CABLES/>");

    struct Case
    {
        const char* what;
        std::unique_ptr<juce::XmlElement> other;
        bool same;
    };

    // The tolerance lies between a normalised difference of 0.000004, which still matches, and
    // 0.0001, which does not. The remaining cases each change exactly one thing outside parameter
    // values.
    Case cases[] = {
        { "the same text", patch ("<PARAM id=\"osc1.coarse\" value=\"" + plain (0.5f) + "\"/><CABLES/>"), true },
        { "attributes in another order", juce::parseXML ("<PARAMS theme=\"3\" patchName=\"A\"><PARAM value=\""
                                                         + plain (0.5f) + "\" id=\"osc1.coarse\"/><CABLES/></PARAMS>"),
          true },
        { "a value within the tolerance", patch ("<PARAM id=\"osc1.coarse\" value=\"" + plain (0.500004f) + "\"/><CABLES/>"), true },
        { "a value beyond it", patch ("<PARAM id=\"osc1.coarse\" value=\"" + plain (0.5001f) + "\"/><CABLES/>"), false },
        { "another name", juce::parseXML ("<PARAMS patchName=\"B\" theme=\"3\"><PARAM id=\"osc1.coarse\" value=\""
                                          + plain (0.5f) + "\"/><CABLES/></PARAMS>"),
          false },
        { "an attribute more", juce::parseXML ("<PARAMS patchName=\"A\" theme=\"3\" x=\"1\"><PARAM id=\"osc1.coarse\" value=\""
                                               + plain (0.5f) + "\"/><CABLES/></PARAMS>"),
          false },
        { "an attribute renamed", juce::parseXML ("<PARAMS patchName=\"A\" scheme=\"3\"><PARAM id=\"osc1.coarse\" value=\""
                                                  + plain (0.5f) + "\"/><CABLES/></PARAMS>"),
          false },
        { "a child less", patch ("<PARAM id=\"osc1.coarse\" value=\"" + plain (0.5f) + "\"/>"), false },
        { "children swapped", patch ("<CABLES/><PARAM id=\"osc1.coarse\" value=\"" + plain (0.5f) + "\"/>"), false },
        { "a cable inside", patch ("<PARAM id=\"osc1.coarse\" value=\"" + plain (0.5f) + "\"/><CABLES><CABLE sk=\"osc1\"/></CABLES>"), false },
        { "another tag", juce::parseXML ("<OTHER patchName=\"A\" theme=\"3\"><PARAM id=\"osc1.coarse\" value=\""
                                         + plain (0.5f) + "\"/><CABLES/></OTHER>"),
          false },
    };

    for (auto& c : cases)
    {
        // parseXML returns null for text it cannot parse, so this guards the dereferences below.
        ASSERT_NE (c.other, nullptr) << c.what;
        EXPECT_EQ (mobile::samePatch (processor, *reference, *c.other), c.same) << c.what;
        // Swapping the arguments catches a comparison that only looks for one side's attributes or
        // children in the other.
        EXPECT_EQ (mobile::samePatch (processor, *c.other, *reference), c.same) << c.what << ", the other way round";
    }

    // A parameter the processor does not have never matches, not even itself.
    const auto unknown = patch ("<PARAM id=\"nothing.here\" value=\"1\"/><CABLES/>");
    EXPECT_FALSE (mobile::samePatch (processor, *unknown, *unknown));

    // The processor's own patch matches itself.
    const auto own = processor.createPatchXml();
    EXPECT_TRUE (mobile::samePatch (processor, *own, *own));
}

// simulatedSafeArea turns a window size into a simulated device's insets; each row sits just
// inside or just outside a boundary of one device class.
TEST (MobileAudit, SimulatedDevicesHaveTheirSafeAreas)
{
    using Border = juce::BorderSize<int>;
    // BorderSize takes top, left, bottom, right: the phone has 62 on top and 34 below, landscape
    // 62 on both sides and 21 below, the tablet 24 on top and 20 below.
    const Border phone (62, 0, 34, 0), landscape (0, 62, 21, 62), tablet (24, 0, 20, 0), none (0, 0, 0, 0);

    struct Device
    {
        int width, height;
        Border expected;
    };

    // Widths 389 and 431 lose the phone insets, as does the square 430 x 430; landscape needs a
    // width of at least 800 and a height below 440; 599 x 800 falls short of the tablet.
    const Device table[] = {
        { 390, 844, phone }, { 430, 932, phone }, { 389, 844, none }, { 431, 932, none }, { 430, 430, none },
        { 844, 390, landscape }, { 800, 439, landscape }, { 799, 390, none }, { 800, 440, none },
        { 600, 800, tablet }, { 768, 1024, tablet }, { 1024, 768, tablet }, { 1194, 834, tablet }, { 599, 800, none },
        { 320, 568, none }, { 568, 320, none },
    };

    for (const auto& device : table)
        EXPECT_EQ (mobile::simulatedSafeArea (device.width, device.height), device.expected)
            << device.width << " x " << device.height;
}

// writeEditorPicture is expected to render the editor at twice its size over an existing file, and
// on failure to return false and leave neither a file nor a folder behind.
TEST (MobileAudit, PicturesAreWrittenWholeOrNotAtAll)
{
    test::TemporaryFolder folder ("TaviroAuditPicture");
    TaviroProcessor processor;
    // With the mark set the editor leaves the processor's patch alone instead of rolling a welcome
    // rack.
    processor.parameters.state.setProperty ("mobileOpened", 1, nullptr);
    mobile::MobileEditor editor (processor, folder.get(), 1);
    editor.setSize (390, 844);

    const auto file = folder / "picture.png";
    // An older file already sits at the target, so the write has to replace it.
    ASSERT_TRUE (file.replaceWithText ("an older picture"));
    ASSERT_TRUE (mobile::writeEditorPicture (editor, file));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    // 390 x 2 = 780 and 844 x 2 = 1688: the picture is taken at scale two.
    EXPECT_EQ (image.getWidth(), 780);
    EXPECT_EQ (image.getHeight(), 1688);

    // Into a folder that is not there: false, and nothing left behind.
    const auto missing = folder / "missing/picture.png";
    EXPECT_FALSE (mobile::writeEditorPicture (editor, missing));
    // The write does not create the missing parent folder.
    EXPECT_FALSE (missing.getParentDirectory().exists());
    // Only picture.png remains in the temporary folder, so the failed write left no partial file.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
