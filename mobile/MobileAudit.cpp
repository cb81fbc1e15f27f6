/*
 * Helper functions for the self-audit. mobileAudit only constructs an AuditRun on the output
 * folder and returns what its run reports. findNamed and samePatch recurse through a component
 * tree and an XML tree, simulatedSafeArea maps a window size to a device border, and
 * writeEditorPicture renders one screenshot and stores it.
 */
#include "mobile/MobileAudit.h"

#include "engine/TaviroProcessor.h"
#include "mobile/AuditRun.h"
#include "mobile/MobileEditor.h"

namespace taviro::mobile
{

bool mobileAudit (const juce::File& outputFolder)
{
    AuditRun run (outputFolder);
    return run.run();
}

juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    if (root.getName() == name)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findNamed (*child, name))
            return found;

    return nullptr;
}

bool samePatch (TaviroProcessor& processor, const juce::XmlElement& a, const juce::XmlElement& b)
{
    // Equal counts, plus every attribute of a being found in b, mean that both elements carry the
    // same attribute names.
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes()
        || a.getNumChildElements() != b.getNumChildElements())
        return false;

    const bool isParam = a.hasTagName ("PARAM");

    for (int i = 0; i < a.getNumAttributes(); ++i)
    {
        const auto name = a.getAttributeName (i);

        if (! b.hasAttribute (name))
            return false;

        if (isParam && name == "value")
        {
            auto* parameter = processor.parameters.getParameter (a.getStringAttribute ("id"));

            if (parameter == nullptr)
                return false;

            // On the 0 to 1 scale the tolerance is the same share of every range: for a linear 0
            // to 1000 parameter it is 0.01 units.
            const auto left = parameter->convertTo0to1 ((float) a.getDoubleAttribute ("value"));
            const auto right = parameter->convertTo0to1 ((float) b.getDoubleAttribute ("value"));

            if (std::abs (left - right) > 0.00001f)
                return false;
        }
        else if (a.getAttributeValue (i) != b.getStringAttribute (name))
        {
            return false;
        }
    }

    for (int i = 0; i < a.getNumChildElements(); ++i)
        if (! samePatch (processor, *a.getChildElement (i), *b.getChildElement (i)))
            return false;

    return true;
}

juce::BorderSize<int> simulatedSafeArea (int width, int height)
{
    // Checked in order. 420 by 880, the editor's own size, counts as an upright phone; 900 by 420
    // as a phone on its side; 1024 by 768 as a tablet.
    if (width >= 390 && width <= 430 && width < height)
        return { 62, 0, 34, 0 };

    if (width >= 800 && height <= 439)
        return { 0, 62, 21, 62 };

    if (width >= 600 && height >= 600)
        return { 24, 0, 20, 0 };

    return { 0, 0, 0, 0 };
}

bool writeEditorPicture (MobileEditor& editor, const juce::File& file)
{
    // Drawn at twice the size through a 2x transform, into a cleared RGB image with no alpha.
    juce::Image image (juce::Image::RGB, editor.getWidth() * 2, editor.getHeight() * 2, true);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        editor.paintEntireComponent (g, false);
    }

    // Written beside the target and moved over it only when complete, so a
    // full disk never leaves half a picture behind.
    juce::TemporaryFile temporary (file);

    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile(), 16384);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return false;

        // Flushing before the status check lets a failed buffered write show up as a failure.
        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace taviro::mobile
