/*
 * Runs one self-audit. The constructor reads the forced-failure names from the environment. run()
 * calls setUp, then the twelve stages in letter order (only when setUp succeeds), then writeReport
 * and tearDown. The stages share the processor, the editor, the baseline patch and the running
 * tallies (assertions, failures, audioRenders, filesWritten), so each stage starts from the state
 * the one before it left. The gesture helpers build synthetic mouse events and hand them straight
 * to a component. Every file the editor writes goes into a work folder under the temp directory,
 * which is deleted at tear-down; the JSON report goes to the output folder.
 */
#include "mobile/AuditRun.h"

#include "engine/PrivateFolder.h"
#include "mobile/MobileAudit.h"
#include "mobile/RackCanvas.h"

#include <iostream>

namespace taviro::mobile
{

namespace
{
// The report's file name inside the output folder: setUp deletes any copy already there and
// writeReport replaces it.
const char* const kReportName = "Mobile-validation.json";
}

// The variable's value is split on "|" with no quote characters, so "Random adds patch
// history|Mobile random audio seed 3" forces exactly those two checks to fail.
AuditRun::AuditRun (const juce::File& folder)
    : outputFolder (folder),
      forcedFailures (juce::StringArray::fromTokens (
          juce::SystemStats::getEnvironmentVariable (kForcedFailuresVariable, {}), "|", {}))
{
    // Drops empty tokens, so "a||b" or a trailing "|" adds no empty name to the list.
    forcedFailures.removeEmptyStrings();
}

AuditRun::~AuditRun()
{
    // run() has already torn down by this point; a second call finds an empty work folder and only
    // resets the pointers.
    tearDown();
}

bool AuditRun::run()
{
    // If set-up fails, every stage is skipped but a report is still written, and run() returns
    // false because setUp cleared filesWritten.
    if (setUp())
    {
        stageA();
        stageB();
        stageC();
        stageD();
        stageE();
        stageF();
        stageG();
        stageH();
        stageI();
        stageJ();
        stageK();
        stageL();
    }

    // The report is written before tear-down, once failures and audioRenders are complete;
    // tear-down then deletes only the work folder.
    const bool reportWritten = writeReport();
    tearDown();

    std::cout << "Mobile audit: " << assertions << " assertions, " << failures.size() << " failures" << std::endl;
    // Three conditions must all hold to pass: no failed check, the report written now, and no
    // earlier write cleared filesWritten (set-up, a picture or the report).
    return failures.isEmpty() && reportWritten && filesWritten;
}

bool AuditRun::setUp()
{
    // The result is ignored here; a missing folder shows up later, when render clears filesWritten
    // or when the report cannot be written.
    outputFolder.createDirectory();

    // A report left by an earlier run must not pass for this one's.
    const auto report = outputFolder.getChildFile (kReportName);

    // An old report that cannot be removed fails the run, so an earlier passing file can never be
    // read as this run's result.
    if (report.exists() && ! report.deleteFile())
        writeFailed (report);

    // The editor's patches folder: quick saves, the library and the session
    // files of the script land here. Made in one step under a name no other
    // run can be given, and the only folder the audit ever deletes.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A default File coming back is treated as failure by the test below.
    workFolder = createPrivateFolder (temp, "TaviroMobileAudit");

    if (workFolder == juce::File())
    {
        std::cerr << "Mobile audit: no work folder could be made in " << temp.getFullPathName() << std::endl;
        filesWritten = false;
        return false;
    }

    // Order matters: the editor takes the processor and the work folder, so both must exist first;
    // 48 kHz with 256-sample blocks matches the blocks the audio stages process.
    processor = std::make_unique<TaviroProcessor>();
    processor->setNonRealtime (true);  // renders offline: its pictures show no CPU figure
    editor = std::make_unique<MobileEditor> (*processor, workFolder, kEditorSeed);
    editor->selectAnimation ("all");
    editor->refresh();
    processor->prepareToPlay (48000.0, 256);

    // The patch as it stands after set-up; stage A expects Random followed by Back to return
    // exactly to it.
    baseline = processor->createPatchXml();
    return true;
}

void AuditRun::tearDown()
{
    // The editor is released before the processor it was built on, and both are released before
    // the folder holding their files is deleted.
    editor = nullptr;
    processor = nullptr;

    if (workFolder != juce::File())
        workFolder.deleteRecursively();

    // Resetting the field makes any later call skip the delete.
    workFolder = juce::File();
}

bool AuditRun::writeReport()
{
    // The var built from this pointer below holds it through JUCE's reference counting, so it is
    // never deleted by hand.
    auto* result = new juce::DynamicObject();
    result->setProperty ("assertions", assertions);

    juce::Array<juce::var> failureList;

    for (const auto& text : failures)
        failureList.add (text);

    result->setProperty ("failures", failureList);
    result->setProperty ("audioRenders", audioRenders);
    result->setProperty ("passed", failures.isEmpty());

    const auto file = outputFolder.getChildFile (kReportName);

    // The second argument puts the JSON all on one line; values such as rms keep at most 15
    // decimal places.
    if (! file.replaceWithText (juce::JSON::toString (juce::var (result), true, 15)))
    {
        writeFailed (file);
        return false;
    }

    return true;
}

void AuditRun::writeFailed (const juce::File& file)
{
    std::cerr << "Mobile audit: could not write " << file.getFullPathName() << std::endl;
    // A single failed write is enough to fail the run, however many checks passed.
    filesWritten = false;
}

//==============================================================================
void AuditRun::check (bool ok, const juce::String& text)
{
    // Every call counts, passing or not, so the report's tally is the number of checks reached,
    // not the number passed.
    ++assertions;

    // A forced name must match the whole check text, e.g. "Mobile random audio seed 3"; it turns
    // even a passing check into a failure.
    if (forcedFailures.contains (text))
        ok = false;

    if (ok)
        return;

    failures.add (text);
    std::cout << "FAIL: " << text << std::endl;
}

void AuditRun::click (const juce::String& name)
{
    // The button is looked up by component name; a missing button is itself a failed check, and
    // the click is then skipped.
    auto* button = dynamic_cast<juce::Button*> (findNamed (*editor, name));
    check (button != nullptr, "button exists: " + name);

    // A disabled button is not fired. Calling onClick directly runs the action at once, before the
    // refresh below.
    if (button != nullptr && button->isEnabled() && button->onClick)
        button->onClick();

    // The refresh runs in every case, because the click may rebuild the page; components found
    // before it may be gone.
    editor->refresh();
}

juce::MouseEvent AuditRun::fingerAt (juce::Component& target, juce::Point<float> at) const
{
    // The main mouse source, the left button held, full pressure, one click;
    // every event of a gesture keeps the position where it began.
    const auto now = juce::Time::getCurrentTime();
    // Arguments in order: left button held, pressure 1, orientation, rotation and tilts 0, the
    // target as both event and originating component, mouseDownPos set to gestureStart, one click,
    // and the dragged flag set whenever the finger is away from where it pressed. A lift 30 pixels
    // below the press therefore reports a drag.
    return { juce::Desktop::getInstance().getMainMouseSource(), at,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, gestureStart, now, 1, at != gestureStart };
}

void AuditRun::press (juce::Component& target, juce::Point<float> at)
{
    // The press fixes the origin that every later dragTo and lift reports as the mouse-down
    // position.
    gestureStart = at;
    target.mouseDown (fingerAt (target, at));
}

void AuditRun::dragTo (juce::Component& target, juce::Point<float> at)
{
    target.mouseDrag (fingerAt (target, at));
}

void AuditRun::lift (juce::Component& target, juce::Point<float> at)
{
    target.mouseUp (fingerAt (target, at));
}

void AuditRun::tapKnob()
{
    // With no knob set there is no gesture and no check.
    if (fixtureKnob == nullptr)
        return;

    // The press and the lift land on the same point, so the lift reports no drag.
    press (*fixtureKnob, { 40.0f, 40.0f });
    lift (*fixtureKnob, { 40.0f, 40.0f });
}

void AuditRun::dragOnRack (juce::Point<float> from, juce::Point<float> to)
{
    // With no rack found there is no gesture and no check; callers see the result only through
    // their own checks.
    auto* rack = findNamed (*editor, "Modular rack");

    if (rack == nullptr)
        return;

    press (*rack, from);
    dragTo (*rack, to);
    lift (*rack, to);
}

juce::Rectangle<int> AuditRun::emptySlotBounds (int space)
{
    // Searches the rack's empty slots in order for the one whose case index equals `space`.
    if (auto* rack = dynamic_cast<RackCanvas*> (findNamed (*editor, "Modular rack")))
        for (const auto& slot : rack->emptySlots)
            if (slot.slot == space)
                return slot.bounds;

    // Returns an empty rectangle when there is no rack or no matching slot, so tapEmptySlot then
    // taps at (0, 0).
    return {};
}

void AuditRun::tapEmptySlot (int space, bool scrolling)
{
    editor->showPage ("rack");
    const auto slot = emptySlotBounds (space);
    // Uses integer halves: a slot at x 100 with width 61 gives a centre x of 100 + 30 = 130.
    const juce::Point<float> centre ((float) (slot.getX() + slot.getWidth() / 2),
                                     (float) (slot.getY() + slot.getHeight() / 2));

    if (auto* rack = findNamed (*editor, "Modular rack"))
    {
        press (*rack, centre);
        // When scrolling, the lift is 30 pixels lower than the press, so fingerAt marks it as
        // dragged.
        lift (*rack, scrolling ? centre.translated (0.0f, 30.0f) : centre);
    }

    editor->refresh();
}

void AuditRun::selectAppearance (const juce::String& name, int id)
{
    auto* box = dynamic_cast<juce::ComboBox*> (findNamed (*editor, name));
    check (box != nullptr, "Appearance selector exists: " + name);

    if (box != nullptr)
    {
        // The id is set without a notification and onChange is then called once by hand, so the
        // handler runs exactly once and synchronously.
        box->setSelectedId (id, juce::dontSendNotification);

        if (box->onChange)
            box->onChange();
    }

    editor->refresh();
}

void AuditRun::render (const juce::String& name, int width, int height, const juce::String& page)
{
    // The safe area must be set before the layout. resized() runs here, and setSize runs it again
    // if the size changes; both passes use the simulated insets.
    editor->safeArea = simulatedSafeArea (width, height);
    editor->resized();
    editor->setSize (width, height);
    editor->showPage (page);

    const auto file = outputFolder.getChildFile (name + ".png");

    // Without its folder nothing can be written: the report's own line
    // says so once, instead of a line for every picture.
    if (! outputFolder.isDirectory())
    {
        filesWritten = false;
        return;
    }

    // Each picture that fails to write prints its own path.
    if (! writeEditorPicture (*editor, file))
        writeFailed (file);
}

bool AuditRun::samePatch (const juce::XmlElement& a, const juce::XmlElement& b)
{
    // Forwards to the namespace-level comparison, which also needs the processor.
    return mobile::samePatch (*processor, a, b);
}

void AuditRun::compactRack()
{
    // The system is cleared first, so only these three modules remain, in case spaces 0, 1 and 2
    // of an eight-space case.
    processor->clearSystem();
    processor->setCaseSize (8);
    processor->placeModuleAt ("osc1", 0);
    processor->placeModuleAt ("envA", 1);
    processor->placeModuleAt ("out", 2);
}

std::vector<Cable> AuditRun::cableList()
{
    // Returned by value, so a list taken before an edit can be compared with one taken after it.
    return processor->getGraph().copyCables();
}

juce::RangedAudioParameter* AuditRun::parameter (const juce::String& id)
{
    return processor->parameters.getParameter (id);
}

} // namespace taviro::mobile
