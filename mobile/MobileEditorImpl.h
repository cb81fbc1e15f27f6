#pragma once

#include "engine/TaviroProcessor.h"
#include "mobile/EditorLayout.h"
#include "mobile/MobileEditor.h"
#include "mobile/RackCanvas.h"
#include "mobile/TouchLook.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace taviro::mobile
{

/** A patch file found below the patches folder, with the time it was last
    written (read once, while walking the folders). */
struct SavedPatch
{
    juce::File file;
    juce::Time modified;
};

/** The library page lists at most this many saved patches. */
constexpr int kMostSavedPatchesListed = 2000;

/** Every patch file in `folder` and the folders below it (links followed,
    but never round a cycle), at most kMostSavedPatchesListed, newest
    first. A folder that does not exist gives none. */
std::vector<SavedPatch> savedPatches (const juce::File& folder);

/** The editor's inside, shared by the shell and the pages built into it.

    A page is built by one `build…` function from items made with `add`,
    `button` and `label`; `layoutPage` stacks them in the scrolling view.
    Items that belong in a grid carry the component property "pageGrid":
    kModuleCardGrid for module cards, kTouchKnobGrid for touch knobs.

    Page items never rebuild the page from inside their own callbacks (that
    would delete the item while it runs): they change the state and set
    `pageDirty`, or call `requestPage`, and the next tick rebuilds. */
struct MobileEditor::Impl
{
    Impl (MobileEditor& editor, TaviroProcessor& processor, const juce::File& patchesFolder,
          std::optional<juce::int64> seed);
    ~Impl();

    static constexpr int kModuleCardGrid = 1, kTouchKnobGrid = 2;
    static constexpr int kStatusTicks = 100;  ///< 5 s at 20 Hz

    //==========================================================================
    // Page items

    /** Appends an item of the given height to the page and shows it. */
    template <typename ComponentType>
    ComponentType* add (std::unique_ptr<ComponentType> item, int height)
    {
        auto* raw = item.get();
        pageItems.add (item.release());
        itemHeights.push_back (height);
        content.addAndMakeVisible (raw);
        return raw;
    }

    /** A finger-sized button (52 high) named after its text. */
    juce::TextButton* button (const juce::String& text, std::function<void()> onClick, juce::Colour face = kButton);

    /** A line of secondary text (42 high); it has no component name. */
    juce::Label* label (const juce::String& text);

    /** A knob shown on the page, kept at its parameter's value by the timer. */
    struct PageKnob
    {
        juce::Slider* slider = nullptr;
        juce::RangedAudioParameter* parameter = nullptr;
    };

    //==========================================================================
    void buildPage();
    void layoutPage (int width);
    void updateHeader();
    void restoreAnimation();
    void restoreAppearance();

    void buildModules();

    /** The 120 × 120 picture on a module's card, from the rack's panels. */
    juce::Image cardPicture (const juce::String& key);
    std::map<juce::String, juce::Image> cardPictures;
    int cardPicturesGeneration = -1;
    void buildRackLayout();
    void buildKnobs();
    void buildCables();
    void buildLibrary();
    void buildSettings();

    /** The rack's place on the page, `width` wide. */
    void layoutCanvas (int width);

    /** showPage, with the build left to the next tick: for page items. */
    void requestPage (const juce::String& name);

    /** A panel on the rack was tapped. */
    void moduleTapped (const juce::String& key);

    /** An empty case space was tapped: the module browser adds into it. */
    void emptySlotTapped (int slot);

    /** Applies the layout for the editor's size and page. */
    void layout();
    void paint (juce::Graphics&);
    void tick();

    /** A transient message on the status line, for kStatusTicks ticks. */
    void showStatus (const juce::String& text);
    void setRestingStatus (const juce::String& text);

    /** After a patch was replaced by an editor action: the page follows it. */
    void showEditedPatch();

    /** The same for an action of a page item: the page follows at the next
        tick, not under the item whose click is still running. */
    void showEditedPatchLater();
    void stepHistory (int step);
    void roll (int mode);
    juce::File quickSave();
    bool recall (const juce::File& file, bool rebuildNow = true);
    void showPage (const juce::String& name);
    void selectAnimation (const juce::String& mode);

    /** Lets go of every finger on the page's touch plates. */
    void releasePlates();

    //==========================================================================
    // The cables page

    bool connect (int srcModule, int srcPort, int dstModule, int dstPort);

    /** True when an output is chosen and its module is still in the rack;
        otherwise the choice is forgotten. */
    bool keepPendingOutput();

    /** An input tapped: the chosen output is cabled to it. */
    void connectPendingTo (int module, int input);

    /** Takes away the cable added last into an input, when it has one. */
    void removeLastCableAt (int module, int input);

    //==========================================================================
    // The library and settings pages

    /** A factory patch chosen in the library, as an undoable step. */
    void loadFactoryPatch (int index);

    /** A switch bound to a state property (0 or 1), outside the history. */
    juce::TextButton* toggle (const juce::String& text, const juce::Identifier& key, bool defaultValue);

    /** A 0 … 1 slider shown in percent, bound to a state property, outside
        the history; `onChange` runs after each change when given. */
    juce::Slider* setting (const juce::String& text, const juce::Identifier& key, double defaultValue,
                           std::function<void()> onChange = {});

    /** A chooser of finishes (or cable palettes) bound to "theme" (or
        "cableway"); every choice is an undoable step. */
    juce::ComboBox* appearanceChoice (const juce::String& text, const juce::Identifier& key, bool isFinish);

    /** RANDOM and REPATCH may give the patch a new finish and cable colours. */
    void rollAppearance (const juce::String& prefix);

    /** "mobileNextCase", when it holds a case size the editor offers. */
    std::optional<int> nextCaseSize() const;

    void sessionChanged();

    juce::TextButton& shellButton (ShellButton id) { return buttons[(size_t) id]; }

    //==========================================================================
    MobileEditor& editor;
    TaviroProcessor& processor;
    juce::File patchesFolder;
    TouchLook look;
    juce::Random random;
    std::array<juce::TextButton, kNumShellButtons> buttons;
    juce::Label logo, patchName, info, status, heading;
    juce::Viewport viewport;
    juce::Component content;
    RackCanvas canvas { processor };
    std::vector<std::function<void()>> refreshers;
    std::vector<PageKnob> pageKnobs;
    juce::OwnedArray<juce::Component> pageItems;
    juce::String page { "rack" };
    juce::String selectedModule;
    juce::String settingsSection { "repatch" };
    juce::String statusText;
    juce::String restingStatus;
    bool choosingKnobs = false;
    bool pageDirty = false;
    bool animDirty = false;
    bool soundMuted = false;
    juce::String browserMode { "add" };
    juce::String browserCategory { "All" };
    int targetSlot = -1;
    int savedScroll = -1;
    int statusTicks = 0;
    std::pair<int, int> pendingOutput { -1, -1 };
    juce::Rectangle<int> actionArea;
    std::vector<int> itemHeights;
    int pageBuilds = 0;  ///< pages built so far

    /** The processor's CPU load, polled once a tick; shown while audio runs. */
    CpuLoadMeter::Watch cpuWatch { processor.getCpuLoad() };
    std::optional<int> cpuPercent;

private:
    /** The processor's change notifications, bound to this editor. */
    struct Notify
    {
        Impl* owner = nullptr;
        void operator()() const;
    };

    void wireProcessor();
    void openFirstTime();

    JUCE_DECLARE_NON_COPYABLE (Impl)
};

} // namespace taviro::mobile
