/*
 * A mobile editor for the processor. MobileEditor is a thin AudioProcessorEditor that forwards
 * each call to Impl, which owns the shell buttons, the header labels, and a viewport whose content
 * holds either the rack canvas or the current page's items. buildPage clears the items and calls
 * one build function for the page. That function appends rows through add, button and label, and
 * layoutPage then places them. A 20 Hz timer drives tick: it rebuilds when pageDirty is set, moves
 * knobs to their parameters, runs the refreshers and updates the header. Rolls, history steps and
 * recalls go through processor.performPatchChange and are then shown at once or on the next tick.
 */
#include "mobile/MobileEditor.h"

#include "engine/PatchFile.h"
#include "engine/StateSettings.h"
#include "generation/Animator.h"
#include "generation/KnobOptOut.h"
#include "generation/PatchLibrary.h"
#include "mobile/MobileEditorImpl.h"
#include "mobile/TouchPlate.h"
#include "panels/Colours.h"
#include "panels/Finishes.h"
#include "panels/KnobTouch.h"

#include <cmath>

namespace taviro::mobile
{

namespace
{
const juce::Identifier kMobileOpened ("mobileOpened"), kMobileNextCase ("mobileNextCase"),
    kPatchName ("patchName"), kKnobHeld ("knobHeld"), kAnimOn ("animOn"), kAnimKnobMode ("animKnobMode"),
    kRandCaseSize ("randCaseSize"), kRandCaseVary ("randCaseVary");

constexpr int kWelcomeCaseSize = 8;

const char* const kRackHeading = "MODULAR RACK     /     Tap a panel to edit";
const char* const kNotBuiltYet = "This page is not available yet.";

// One shell button. text is what it shows; name becomes its component name and title, and differs
// from text only for the two history buttons. A nonzero action is stored as the mobileAction
// property, and tab sets mobileTab.
struct ButtonSpec
{
    ShellButton id;
    const char* text;
    const char* name;
    int action;
    bool tab;
};

// In the order the buttons are created.
const ButtonSpec kButtons[] = {
    { randomButton, "RANDOM", "RANDOM", TouchLook::kRandom, false },
    { repatchButton, "REPATCH", "REPATCH", TouchLook::kRepatch, false },
    { reknobButton, "REKNOB", "REKNOB", TouchLook::kReknob, false },
    { animateButton, "ANIMATE", "ANIMATE", TouchLook::kAnimate, false },
    { quickSaveButton, "QUICK SAVE", "QUICK SAVE", TouchLook::kQuickSave, false },
    { backButton, "\xe2\x86\x90", "Patch history back", 0, false },
    { forwardButton, "\xe2\x86\x92", "Patch history forward", 0, false },
    { libraryButton, "Library", "Library", 0, false },
    { settingsButton, "Settings", "Settings", 0, false },
    { soundButton, "Sound on", "Sound on", 0, false },
    { rackTab, "Rack", "Rack", 0, true },
    { knobsTab, "Knobs", "Knobs", 0, true },
    { cablesTab, "Cables", "Cables", 0, true },
    { modulesTab, "Modules", "Modules", 0, true },
    { doneButton, "Done / View rack", "Done / View rack", 0, false },
};

void setButtonColours (juce::Button& button, juce::Colour face)
{
    button.setColour (juce::TextButton::buttonColourId, face);
    button.setColour (juce::TextButton::buttonOnColourId, kAmber);
    // Dark text on every face except kButton, and dark text whenever the button is toggled on over
    // amber.
    button.setColour (juce::TextButton::textColourOffId, face == kButton ? kInk : kInkDark);
    button.setColour (juce::TextButton::textColourOnId, kInkDark);
}

void setUpLabel (juce::Label& label, float height, bool bold, juce::Colour colour)
{
    label.setFont (font (height, bold));
    label.setColour (juce::Label::textColourId, colour);
    // Labels let taps pass through to what lies beneath them.
    label.setInterceptsMouseClicks (false, false);
}

/** Draws a finish or cable-colour index other than `current` out of
    `count`: the current one is skipped by starting just after it. */
int rollOtherThan (juce::Random& random, int current, int count)
{
    // Worked with count 5, current 2: base 3, so nextInt(4) gives 3, 4, 0 or 1, never 2. With
    // current -1, base is 1 and the result is 1 to 4. A current past the end is clamped to count -
    // 1 first.
    const int base = current < 0 ? 1 : juce::jmin (current, count - 1) + 1;
    return (base + random.nextInt (count - 1)) % count;
}
} // namespace

//==============================================================================
MobileEditor::MobileEditor (TaviroProcessor& p, const juce::File& patchesFolder, std::optional<juce::int64> seed)
    : juce::AudioProcessorEditor (p)
{
    // Impl is in place before setSize, because setSize triggers resized, which lays out through
    // impl.
    impl = std::make_unique<Impl> (*this, p, patchesFolder, seed);
    setSize (420, 880);
    startTimerHz (20);
}

MobileEditor::~MobileEditor()
{
    // The timer stops first so that tick never runs on an Impl being destroyed.
    stopTimer();
    impl = nullptr;
}

void MobileEditor::resized()
{
    // impl is null before the constructor assigns it and after the destructor resets it.
    if (impl != nullptr)
        impl->layout();
}

void MobileEditor::paint (juce::Graphics& g)
{
    impl->paint (g);
}

void MobileEditor::timerCallback()
{
    impl->tick();
}

juce::Rectangle<int> MobileEditor::safeBounds() const
{
    // Passes false where layout passes whether the modules page is open.
    return EditorLayout::compute (getLocalBounds(), safeArea, false).safeBounds;
}

void MobileEditor::refresh()
{
    // The same work tick does on a dirty page, done at once and clearing the flag.
    impl->restoreAnimation();
    impl->buildPage();
    impl->pageDirty = false;
}

void MobileEditor::setAudioStatus (const juce::String& text) { impl->setRestingStatus (text); }
void MobileEditor::releaseTouches() { impl->releasePlates(); }
void MobileEditor::showPage (const juce::String& name) { impl->showPage (name); }

void MobileEditor::showModule (const juce::String& key)
{
    // buildKnobs reads selectedModule, so it must be set before the page is built.
    impl->selectedModule = key;
    impl->showPage ("knobs");
}

juce::String MobileEditor::currentPage() const { return impl->page; }

void MobileEditor::markOpened (TaviroProcessor& processor)
{
    // Setting this key makes openFirstTime skip the welcome rack for this processor.
    processor.parameters.state.setProperty (kMobileOpened, 1, nullptr);
}
void MobileEditor::roll (int mode) { impl->roll (mode); }
juce::File MobileEditor::quickSave() { return impl->quickSave(); }
bool MobileEditor::recall (const juce::File& file) { return impl->recall (file); }
void MobileEditor::selectAnimation (const juce::String& mode) { impl->selectAnimation (mode); }

//==============================================================================
MobileEditor::Impl::Impl (MobileEditor& e, TaviroProcessor& p, const juce::File& folder,
                          std::optional<juce::int64> seed)
    : editor (e),
      processor (p),
      patchesFolder (folder == juce::File() ? zorv::PatchLibrary::rootFolder() : folder),
      random (seed.has_value() ? juce::Random (*seed) : juce::Random())
{
    // Cleared again in ~Impl before look is destroyed.
    editor.setLookAndFeel (&look);

    // Buttons are created in kButtons order, and layout later matches them to the computed bounds
    // by index.
    for (const auto& button : kButtons)
    {
        auto& b = shellButton (button.id);
        b.setButtonText (juce::CharPointer_UTF8 (button.text));
        b.setName (button.name);
        b.setTitle (button.name);
        // RANDOM and Done are amber; all others use the plain face.
        setButtonColours (b, button.id == randomButton || button.id == doneButton ? kAmber : kButton);

        if (button.action != 0)
            b.getProperties().set ("mobileAction", button.action);

        if (button.tab)
            b.getProperties().set ("mobileTab", 1);

        editor.addAndMakeVisible (b);
    }

    shellButton (randomButton).onClick = [this] { roll (rollRandom); };
    shellButton (repatchButton).onClick = [this] { roll (rollRepatch); };
    shellButton (reknobButton).onClick = [this] { roll (rollReknob); };
    shellButton (animateButton).onClick = [this]
    {
        const auto* animator = processor.getAnimator();
        // Turns animation on when there is no animator or it is stopped, and off otherwise.
        processor.setAnimating (animator == nullptr || ! animator->running);
        sessionChanged();
        updateHeader();
    };
    shellButton (quickSaveButton).onClick = [this] { quickSave(); };
    shellButton (backButton).onClick = [this] { stepHistory (-1); };
    shellButton (forwardButton).onClick = [this] { stepHistory (1); };
    // Library and Settings toggle: a second tap returns to the rack.
    shellButton (libraryButton).onClick = [this] { showPage (page == "library" ? "rack" : "library"); };
    shellButton (settingsButton).onClick = [this] { showPage (page == "settings" ? "rack" : "settings"); };
    shellButton (soundButton).onClick = [this]
    {
        soundMuted = ! soundMuted;

        if (editor.onMuteChanged)
            editor.onMuteChanged (soundMuted);

        updateHeader();
    };
    shellButton (rackTab).onClick = [this] { showPage ("rack"); };
    shellButton (knobsTab).onClick = [this] { showPage ("knobs"); };
    shellButton (cablesTab).onClick = [this] { showPage ("cables"); };
    shellButton (modulesTab).onClick = [this]
    {
        // Opening the browser from the tab is not tied to an empty slot, unlike emptySlotTapped.
        targetSlot = -1;
        showPage ("modules");
    };
    shellButton (doneButton).onClick = [this] { showPage ("rack"); };

    logo.setText ("T A V I R O", juce::dontSendNotification);
    setUpLabel (logo, 13.0f, true, kAmber);
    setUpLabel (patchName, 23.0f, true, kInk);
    setUpLabel (info, 12.0f, false, kInkSoft);
    setUpLabel (status, 12.0f, false, kAmber);
    setUpLabel (heading, 15.0f, true, kInk);

    for (auto* label : { &logo, &patchName, &info, &status, &heading })
        editor.addAndMakeVisible (label);

    // The viewport does not own content; it is detached in ~Impl.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (4);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    editor.addAndMakeVisible (viewport);

    canvas.onModuleTapped = [this] (const juce::String& key) { moduleTapped (key); };
    canvas.onEmptySlotTapped = [this] (int slot) { emptySlotTapped (slot); };
    canvas.onCablesChanged = [this] { sessionChanged(); };
    content.addAndMakeVisible (canvas);

    // The callbacks are wired before openFirstTime, so the welcome patch's notifications reach
    // this editor.
    wireProcessor();
    openFirstTime();

    restoreAnimation();
    buildPage();
    updateHeader();
}

MobileEditor::Impl::~Impl()
{
    // A second editor on the same processor may have taken the callbacks over.
    if (auto* f = processor.onPatchChanged.target<Notify>(); f != nullptr && f->owner == this)
        processor.onPatchChanged = nullptr;

    if (auto* f = processor.onCabinetChanged.target<Notify>(); f != nullptr && f->owner == this)
        processor.onCabinetChanged = nullptr;

    // The viewed component is detached before the members it points at are destroyed.
    viewport.setViewedComponent (nullptr, false);
    editor.setLookAndFeel (nullptr);
}

void MobileEditor::Impl::Notify::operator()() const
{
    // Several notifications in one turn of the message loop cost one rebuild.
    owner->pageDirty = true;
    // Both flags are consumed by tick: pageDirty triggers the rebuild, and animDirty makes
    // restoreAnimation rebuild the animation instead of only syncing it.
    owner->animDirty = true;
}

void MobileEditor::Impl::wireProcessor()
{
    processor.onPatchChanged = Notify { this };
    processor.onCabinetChanged = Notify { this };
}

void MobileEditor::Impl::openFirstTime()
{
    auto& state = processor.parameters.state;

    if (state.hasProperty (kMobileOpened))
        return;

    // The welcome rack: a small random patch. It is not a patch change, so
    // the history starts after it.
    state.setProperty (kMobileOpened, 1, nullptr);
    // The welcome rack uses 8 spaces, and both random case settings are reset to 0 before the
    // first roll.
    processor.setCaseSize (kWelcomeCaseSize);
    state.setProperty (kRandCaseSize, 0, nullptr);
    state.setProperty (kRandCaseVary, 0, nullptr);
    processor.randomizePatch (random.nextInt(), false);
}

//==============================================================================
juce::TextButton* MobileEditor::Impl::button (const juce::String& text, std::function<void()> onClick, juce::Colour face)
{
    auto item = std::make_unique<juce::TextButton> (text);
    item->setTitle (text);
    setButtonColours (*item, face);
    item->onClick = std::move (onClick);
    // Every button row starts at 52 pixels; the pointer is returned so callers such as the knobs
    // page can change its height or name.
    return add (std::move (item), 52);
}

juce::Label* MobileEditor::Impl::label (const juce::String& text)
{
    auto item = std::make_unique<juce::Label> (juce::String(), text);
    item->setFont (font (13.0f, false));
    item->setColour (juce::Label::textColourId, kInkSoft);
    return add (std::move (item), 42);
}

//==============================================================================
void MobileEditor::Impl::buildPage()
{
    ++pageBuilds;
    restoreAppearance();

    // pageKnobs and refreshers hold pointers into pageItems, so they are cleared before the items
    // go.
    pageKnobs.clear();
    refreshers.clear();

    while (! pageItems.isEmpty())
        pageItems.removeLast();

    itemHeights.clear();

    const bool rack = page == "rack";
    canvas.setVisible (rack);
    heading.setText (rack ? kRackHeading : "", juce::dontSendNotification);

    // An unknown page name builds no items; the rack page shows only the canvas.
    if (page == "modules")
        buildModules();
    else if (page == "knobs")
        buildKnobs();
    else if (page == "cables")
        buildCables();
    else if (page == "library")
        buildLibrary();
    else if (page == "settings")
        buildSettings();

    updateHeader();
    layout();

    // A return to the rack after emptySlotTapped goes back to the saved scroll position; -1 means
    // none is saved.
    if (rack && savedScroll >= 0)
    {
        viewport.setViewPosition (0, savedScroll);
        savedScroll = -1;
    }
}

void MobileEditor::Impl::layoutCanvas (int width)
{
    canvas.setTopLeftPosition (0, 0);
    canvas.layout (width);
}

void MobileEditor::Impl::layoutPage (int width)
{
    if (page == "rack")
    {
        layoutCanvas (width);
        content.setSize (width, canvas.getHeight());
        return;
    }

    const auto gridOf = [this] (int i) { return (int) pageItems[i]->getProperties().getWithDefault ("pageGrid", 0); };
    const int inner = width - 16;
    int y = 8;

    for (int i = 0; i < pageItems.size();)
    {
        const auto grid = gridOf (i);

        // A run of items with the same grid value is laid out in rows. Cards get inner / 330 per
        // row, at least 1. Knobs get width / 155 per row, and anything under 3 becomes 2.
        if (grid == kModuleCardGrid || grid == kTouchKnobGrid)
        {
            const bool cards = grid == kModuleCardGrid;
            int perRow = cards ? juce::jmax (1, inner / 330) : width / 155;

            if (! cards && perRow < 3)
                perRow = 2;

            // Worked for knobs at width 415: 415 / 155 is 2 per row, inner is 399, so each cell is
            // 199 pixels wide and rows are 160 apart.
            const int cell = inner / perRow;
            const int pitch = cards ? 120 : 160;
            int k = 0;

            for (; i < pageItems.size() && gridOf (i) == grid; ++i, ++k)
            {
                const int x = 8 + (k % perRow) * cell;
                const int top = y + (k / perRow) * pitch;
                pageItems[i]->setBounds (cards ? juce::Rectangle<int> (x, top, cell - 8, 112)
                                               : juce::Rectangle<int> (x, top, cell, 152));
            }

            // Rows are rounded up: 5 knobs at 2 per row take 3 rows, so 480 pixels.
            y += ((k + perRow - 1) / perRow) * pitch;
            continue;
        }

        // Any other item spans the inner width at its recorded height, with an 8 pixel gap below
        // it.
        pageItems[i]->setBounds (8, y, inner, itemHeights[(size_t) i]);
        y += itemHeights[(size_t) i] + 8;
        ++i;
    }

    // The content is never shorter than 100 pixels.
    content.setSize (width, y <= 100 ? 100 : y);
}

void MobileEditor::Impl::showPage (const juce::String& name)
{
    // targetSlot survives only while going to the modules page.
    if (name != "modules")
        targetSlot = -1;

    page = name;
    viewport.setViewPosition (0, 0);
    buildPage();
}

// Like showPage, but the rebuild waits for the next tick, so it can be called from a page item's
// own callback.
void MobileEditor::Impl::requestPage (const juce::String& name)
{
    if (name != "modules")
        targetSlot = -1;

    page = name;
    viewport.setViewPosition (0, 0);
    pageDirty = true;
}

void MobileEditor::Impl::moduleTapped (const juce::String& key)
{
    editor.showModule (key);
}

void MobileEditor::Impl::emptySlotTapped (int slot)
{
    targetSlot = slot;
    // Remembered so the rack can scroll back after the module browser.
    savedScroll = viewport.getViewPositionY();
    browserMode = "add";
    browserCategory = "All";
    showPage ("modules");
}

//==============================================================================
void MobileEditor::Impl::layout()
{
    const auto l = EditorLayout::compute (editor.getLocalBounds(), editor.safeArea, page == "modules");

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i].setBounds (l.buttons[i]);
        buttons[i].setVisible (l.visible[i]);
    }

    logo.setVisible (l.tall);
    info.setVisible (l.tall);
    logo.setBounds (l.logo);
    patchName.setBounds (l.patchName);
    patchName.setFont (font (l.nameFontSize, true));
    info.setBounds (l.info);
    status.setBounds (l.status);
    heading.setFont (font (11.0f, true));
    heading.setBounds (l.heading);
    viewport.setBounds (l.viewport);
    actionArea = l.actionArea;

    // The page width is at least 200, even for a narrower viewport.
    layoutPage (juce::jmax (viewport.getWidth(), 205) - 5);
}

void MobileEditor::Impl::paint (juce::Graphics& g)
{
    const auto height = (float) editor.getHeight();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff22262a), 0.0f, kInkDark, height * 0.65f));
    g.fillAll();

    // The panel behind the action buttons extends 4 pixels past each side and 2 above and below,
    // and is clamped at zero size.
    const juce::Rectangle<float> r ((float) actionArea.getX() - 4.0f, (float) actionArea.getY() - 2.0f,
                                    juce::jmax ((float) actionArea.getWidth() + 8.0f, 0.0f),
                                    juce::jmax ((float) actionArea.getHeight() + 4.0f, 0.0f));

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f), 12.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff34383c), r.getY(),
                                                       juce::Colour (0xff1c1f22), r.getBottom()));
    g.fillRoundedRectangle (r, 12.0f);

    g.setColour (kLine);
    g.drawRoundedRectangle (r, 12.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawLine (r.getX() + 12.0f, r.getY() + 1.0f, r.getRight() - 12.0f, r.getY() + 1.0f, 1.0f);
}

void MobileEditor::Impl::tick()
{
    if (pageDirty)
    {
        restoreAnimation();
        buildPage();
        pageDirty = false;
    }

    for (const auto& knob : pageKnobs)
    {
        // A knob under a finger is left alone. Any other knob follows its parameter without
        // notification, so nothing is sent back to the host.
        if (knobTouch::active.count (knob.parameter) == 0)
            knob.slider->setValue (knob.parameter->getValue(), juce::dontSendNotification);

        // A repaint on every tick keeps the value text and the choosing badge current.
        knob.slider->repaint();
    }

    for (size_t i = 0; i < refreshers.size(); ++i)
        refreshers[i]();

    if (gThemeIndex == kAuroraFinish)
        stepAurora();

    canvas.advanceFlow();

    if (canvas.isVisible())
        canvas.repaint();

    for (auto* item : pageItems)
        if (auto* plate = dynamic_cast<TouchPlate*> (item))
            plate->followColours();

    cpuPercent = cpuWatch.poll();
    updateHeader();

    // A message shows for kStatusTicks ticks of the 20 Hz timer, then the resting text comes back.
    if (statusTicks > 0 && --statusTicks == 0)
        status.setText (restingStatus, juce::dontSendNotification);
}

void MobileEditor::Impl::updateHeader()
{
    auto& state = processor.parameters.state;
    auto name = state.getProperty (kPatchName).toString();

    // With no stored patch name, the host program name is shown.
    if (name.isEmpty())
        name = processor.getProgramName (processor.getCurrentProgram());

    patchName.setText (name, juce::dontSendNotification);
    auto counts = juce::String (processor.getPlacedModules().size()) + " modules  /  "
                + juce::String ((int) processor.getGraph().copyCables().size()) + " cables";

    if (cpuPercent.has_value())
        counts << "  /  CPU " << *cpuPercent << " %";

    info.setText (counts, juce::dontSendNotification);

    const auto& history = processor.getHistory();
    const int index = history.getIndex(), count = history.size();
    // Worked: with index 0 and 3 entries, back is off and forward is on; with index 2, back is on
    // and forward is off.
    shellButton (backButton).setEnabled (index > 0 && index <= count);
    shellButton (forwardButton).setEnabled (index >= -1 && index + 1 < count);

    const bool animating = processor.isAnimating();
    shellButton (animateButton).setToggleState (animating, juce::dontSendNotification);
    shellButton (animateButton).setButtonText (animating ? "ANIMATE ON" : "ANIMATE");
    shellButton (soundButton).setButtonText (soundMuted ? "Muted" : "Sound on");

    shellButton (rackTab).setToggleState (page == "rack", juce::dontSendNotification);
    shellButton (knobsTab).setToggleState (page == "knobs", juce::dontSendNotification);
    shellButton (modulesTab).setToggleState (page == "modules", juce::dontSendNotification);
    shellButton (cablesTab).setToggleState (page == "cables", juce::dontSendNotification);
}

void MobileEditor::Impl::restoreAnimation()
{
    auto& state = processor.parameters.state;
    // The held knob set is reloaded from the state on every restore, so a recalled patch brings
    // back its own selection.
    knobOptOut::fromStorage (state.getProperty (kKnobHeld).toString());

    const bool animating = readFlagSetting (state, kAnimOn, false);
    processor.setAnimating (animating);

    if (animating)
    {
        // A patch change since the last restore rebuilds the animation; otherwise only the knob
        // selection is synced.
        if (animDirty)
            processor.rebuildAnimation();
        else
            processor.syncAnimationSelection();
    }

    animDirty = false;
}

void MobileEditor::Impl::restoreAppearance()
{
    // The shell keeps its own colours; the patch's finish and cable colours
    // are for the panels, knobs and cables shown on the pages.
    applyPatchAppearance (processor.parameters.state);
    // The canvas is repainted so that it picks up the patch's colours right away.
    canvas.repaint();
}

void MobileEditor::Impl::releasePlates()
{
    for (auto* item : pageItems)
        if (auto* plate = dynamic_cast<TouchPlate*> (item))
            plate->releaseAll();
}

//==============================================================================
void MobileEditor::Impl::showStatus (const juce::String& text)
{
    statusText = text;
    status.setText (text, juce::dontSendNotification);
    // Starts the countdown that tick uses to bring back the resting text.
    statusTicks = kStatusTicks;
}

void MobileEditor::Impl::setRestingStatus (const juce::String& text)
{
    restingStatus = text;

    // A message on show keeps its time; the resting text follows it.
    if (text.isNotEmpty() && statusTicks == 0)
        status.setText (text, juce::dontSendNotification);
}

void MobileEditor::Impl::sessionChanged()
{
    // Does nothing when no owner has set onSessionChanged.
    if (editor.onSessionChanged)
        editor.onSessionChanged();
}

void MobileEditor::Impl::showEditedPatch()
{
    restoreAnimation();
    // Rebuilds at once. This is for callers that are not inside a page item's callback.
    buildPage();
    pageDirty = false;
    sessionChanged();
}

void MobileEditor::Impl::showEditedPatchLater()
{
    // Marked for the next tick, for callers running inside a page button that a rebuild would
    // delete.
    pageDirty = true;
    sessionChanged();
}

void MobileEditor::Impl::stepHistory (int step)
{
    // Nothing is shown when there is no further step.
    if (! processor.stepPatchHistory (step))
        return;

    showEditedPatch();
    showStatus (step < 0 ? "Previous patch restored" : "Next patch restored");
}

std::optional<int> MobileEditor::Impl::nextCaseSize() const
{
    double value = 0.0;

    // Worked: 8 gives 8; 7, 6.5 and 26 give no size, so the current size stays.
    if (! readFinite (processor.parameters.state.getProperty (kMobileNextCase), value))
        return std::nullopt;

    // Only the sizes the settings page offers: even, from 4 to 24 spaces.
    if (value != std::floor (value) || value < 4.0 || value > 24.0 || std::fmod (value, 2.0) != 0.0)
        return std::nullopt;

    return (int) value;
}

void MobileEditor::Impl::rollAppearance (const juce::String& prefix)
{
    auto& state = processor.parameters.state;

    // prefix is rand or rp, so the flags read are keys such as randTheme or rpCableWay, and each
    // is off when absent.
    if (readFlagSetting (state, prefix + "Theme", false))
    {
        // The stored index is clamped to -1..1000 before rollOtherThan sees it.
        const auto current = (int) juce::jlimit (-1.0, 1000.0, readNumberSetting (state, kThemeProperty, 0.0));
        state.setProperty (kThemeProperty, rollOtherThan (random, current, kNumFinishes), nullptr);
    }

    if (readFlagSetting (state, prefix + "CableWay", false))
    {
        const auto current = (int) juce::jlimit (-1.0, 1000.0, readNumberSetting (state, kCableWayProperty, 0.0));
        state.setProperty (kCableWayProperty, rollOtherThan (random, current, kNumCableWays), nullptr);
    }
}

void MobileEditor::Impl::roll (int mode)
{
    releasePlates();
    // A pending output pick from before the roll no longer applies.
    pendingOutput = { -1, -1 };

    // The whole roll, appearance included, goes through performPatchChange as one change.
    processor.performPatchChange ([this, mode]
    {
        if (mode == rollRandom)
        {
            // The case size changes only on a RANDOM roll, and only when the settings store a
            // valid size.
            if (const auto size = nextCaseSize())
                processor.setCaseSize (*size);

            processor.randomizePatch (random.nextInt(), false);
            rollAppearance ("rand");
        }
        else if (mode == rollRepatch)
        {
            processor.randomizePatch (random.nextInt(), true);
            rollAppearance ("rp");
        }
        else
        {
            // Any mode other than random or repatch reknobs.
            processor.reknobPatch (random.nextInt());
        }
    });

    showEditedPatch();
    showStatus (mode == rollRandom    ? "New discovery / Back keeps your last patch"
                : mode == rollRepatch ? "New connections / same modules"
                                      : "New knob positions / same connections");
}

juce::File MobileEditor::Impl::quickSave()
{
    const auto file = processor.quickSavePatch (random, patchesFolder);

    // An empty File is how quickSavePatch reports failure.
    if (file == juce::File())
    {
        showStatus ("Could not save. Please check available storage.");
    }
    else
    {
        showStatus ("Saved: " + file.getFileNameWithoutExtension());
        sessionChanged();

        if (page == "library")
            pageDirty = true;
    }

    updateHeader();
    return file;
}

bool MobileEditor::Impl::recall (const juce::File& file, bool rebuildNow)
{
    // Library files may be anything: the engine's reader refuses pipes,
    // folders, huge files and deep nesting before parsing.
    const auto xml = readPatchFile (file, processor.parameters.state.getType());

    if (xml == nullptr)
    {
        showStatus ("This patch could not be opened.");
        return false;
    }

    processor.performPatchChange ([this, &xml] { processor.loadStateFromXml (*xml); });

    // Taps in the library pass false, since the tapped button would be deleted by an immediate
    // rebuild.
    if (rebuildNow)
        showEditedPatch();
    else
        showEditedPatchLater();

    showStatus ("Saved patch restored");
    return true;
}

void MobileEditor::Impl::selectAnimation (const juce::String& mode)
{
    // Any other mode is ignored without changing the state.
    if (mode != "all" && mode != "none" && mode != "custom")
        return;

    auto& state = processor.parameters.state;

    if (mode != "custom")
    {
        juce::StringArray ids;

        for (auto* parameter : processor.getParameters())
            if (auto* knob = dynamic_cast<juce::AudioParameterFloat*> (parameter))
                ids.add (knob->getParameterID());

        // all and none set every float parameter at once; custom keeps the current knob-by-knob
        // choice and only stores the mode.
        knobOptOut::setAll (mode == "all", ids);
        state.setProperty (kKnobHeld, knobOptOut::toStorage(), nullptr);
    }

    state.setProperty (kAnimKnobMode, mode, nullptr);
    processor.syncAnimationSelection();
    pageDirty = true;
    sessionChanged();
}

} // namespace taviro::mobile
