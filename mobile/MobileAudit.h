#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class TaviroProcessor;

namespace taviro::mobile
{

class MobileEditor;

/** The self-audit: builds its own processor and editor, drives them through
    the scripted checks the way a finger would, writes the report
    "Mobile-validation.json" and the pictures into `outputFolder`, and prints
    one summary line. True when every check passed and every file was
    written. Message thread; it sets the process-wide colours and knob
    selection, so it runs in a process of its own. */
bool mobileAudit (const juce::File& outputFolder);

/** Depth first by component name: `root` itself when its name is `name`,
    else its children in order, recursively. Null when none matches. */
juce::Component* findNamed (juce::Component& root, const juce::String& name);

/** True when two patch elements describe the same patch: same tags, the
    same attributes in any order, the same children in order. Parameter
    values ("value" of a "PARAM") compare on the parameter's normalised
    scale within 0.00001; a "PARAM" naming no parameter of the processor
    never matches. */
bool samePatch (TaviroProcessor& processor, const juce::XmlElement& a, const juce::XmlElement& b);

/** The unsafe border of the device a window of w × h stands for: a phone
    upright or on its side, a tablet, or a plain window (all zero). */
juce::BorderSize<int> simulatedSafeArea (int width, int height);

/** Paints the editor with its children at twice its size and writes the
    picture as a PNG, replacing the file. False when it could not be written. */
bool writeEditorPicture (MobileEditor& editor, const juce::File& file);

} // namespace taviro::mobile
