// taviro-editor-pictures: paints the touch editor into PNG files for review,
// without a display: the landscape phone, a small window on the modules
// page, the rack under every finish, the settings page, the library page
// with saved patches, the knobs page and the module browser.
//
//   taviro-editor-pictures [FOLDER]
//
// FOLDER defaults to "editor-pictures" in the current folder. Exit status 0
// when every picture was written.

#include "engine/PrivateFolder.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"
#include "mobile/MobileEditorImpl.h"
#include "panels/Finishes.h"

#include <iostream>

namespace
{
using taviro::mobile::MobileEditor;

bool picture (MobileEditor& editor, const juce::File& folder, const juce::String& name, int width, int height,
              const juce::String& page)
{
    editor.safeArea = taviro::mobile::simulatedSafeArea (width, height);
    editor.resized();
    editor.setSize (width, height);
    editor.showPage (page);

    const auto file = folder.getChildFile (name + ".png");

    if (! taviro::mobile::writeEditorPicture (editor, file))
    {
        std::cerr << "taviro-editor-pictures: could not write " << file.getFullPathName() << std::endl;
        return false;
    }

    std::cout << file.getFullPathName() << std::endl;
    return true;
}

/** The whole rack canvas, every row of it, as laid out for `width`. */
bool wholeRack (MobileEditor& editor, const juce::File& folder, const juce::String& name, int width, bool dragging = false)
{
    auto& canvas = editor.impl->canvas;
    canvas.layout (width);

    // With `dragging`, the first cable's destination plug is held up and
    // away, showing the drag overlay; it goes back where it was afterwards.
    const auto plug = canvas.routes.empty() ? juce::Point<float>() : canvas.routes.front().to;
    const auto event = [&canvas, plug] (juce::Point<float> at)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &canvas, &canvas, {}, plug, {}, 1, at != plug);
    };

    if (dragging)
    {
        canvas.mouseDown (event (plug));
        canvas.mouseDrag (event (plug + juce::Point<float> (60.0f, 260.0f)));
    }

    juce::Image image (juce::Image::RGB, canvas.getWidth(), dragging ? 900 : canvas.getHeight(), true);
    {
        juce::Graphics g (image);
        canvas.paintEntireComponent (g, false);
    }

    if (dragging)
        canvas.mouseUp (event (plug));

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "taviro-editor-pictures: could not write " << file.getFullPathName() << std::endl;
        return false;
    }

    std::cout << file.getFullPathName() << std::endl;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (
        argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String ("editor-pictures"));
    folder.createDirectory();

    const auto patches = taviro::createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                      "TaviroEditorPictures");

    if (patches == juce::File())
    {
        std::cerr << "taviro-editor-pictures: no temporary folder" << std::endl;
        return 1;
    }

    bool ok = true;

    {
        TaviroProcessor processor;
        processor.parameters.state.setProperty ("mobileOpened", 1, nullptr);
        MobileEditor editor (processor, patches, 7391);
        editor.refresh();

        ok &= picture (editor, folder, "landscape-phone-rack", 844, 390, "rack");
        ok &= picture (editor, folder, "small-window-modules", 568, 320, "modules");
        ok &= picture (editor, folder, "tablet-rack", 1194, 834, "rack");
        ok &= wholeRack (editor, folder, "whole-rack-390", 390);
        ok &= wholeRack (editor, folder, "whole-rack-1194", 1194);
        ok &= wholeRack (editor, folder, "rack-drag-390", 390, true);

        for (int finish = 0; finish < taviro::kNumFinishes; ++finish)
        {
            processor.performPatchChange ([&processor, finish]
                                          { processor.parameters.state.setProperty ("theme", finish, nullptr); });
            editor.refresh();
            ok &= picture (editor, folder, "rack-finish-" + juce::String (finish + 1).paddedLeft ('0', 2), 390, 844, "rack");
        }

        processor.performPatchChange ([&processor] { processor.parameters.state.setProperty ("theme", 0, nullptr); });
        editor.refresh();
        ok &= picture (editor, folder, "settings-repatch", 390, 844, "settings");
        editor.impl->settingsSection = "appearance";
        ok &= picture (editor, folder, "settings-appearance", 390, 844, "settings");

        // Three discoveries saved a few minutes apart, the last one first.
        for (int i = 0; i < 3; ++i)
        {
            editor.roll (0);
            const auto saved = editor.quickSave();
            saved.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10 - i));
        }

        ok &= picture (editor, folder, "library-saved", 390, 844, "library");

        // The knobs page of an oscillator, turning and choosing; the module
        // browser aimed at a row's last space, and the arrange page.
        editor.showModule ("osc1");
        ok &= picture (editor, folder, "knobs-oscillator", 390, 844, "knobs");
        editor.impl->choosingKnobs = true;
        editor.toggleAnimationKnob ("osc1.timbre");
        ok &= picture (editor, folder, "knobs-choosing", 390, 844, "knobs");
        editor.impl->choosingKnobs = false;

        editor.impl->browserMode = "add";
        editor.impl->targetSlot = 5;
        ok &= picture (editor, folder, "modules-add-to-space", 390, 844, "modules");
        editor.impl->browserMode = "layout";
        ok &= picture (editor, folder, "modules-arrange", 390, 844, "modules");
    }

    patches.deleteRecursively();
    return ok ? 0 : 1;
}
