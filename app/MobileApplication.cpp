// The application object: owns the processor, shows the editor in a
// phone-shaped window, opens the audio device and every MIDI input, and
// drives the processor through the output player.

#include "app/AudioSetup.h"
#include "app/CommandLine.h"
#include "app/OfflineRenderer.h"
#include "app/OutputPlayer.h"
#include "app/ProgramExport.h"
#include "app/SessionKeeper.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using taviro::mobile::MobileEditor;

const juce::Colour kWindowColour (0xff10191e);

class MobileApplication : public juce::JUCEApplication,
                          private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "TAVIRO Vuvur"; }
    const juce::String getApplicationVersion() override { return "0.1.1"; }

    bool moreThanOneInstanceAllowed() override
    {
        return getCommandLineParameters().contains ("--audit");
    }

    void initialise (const juce::String& commandLine) override
    {
        juce::Desktop::getInstance().setOrientationsEnabled (juce::Desktop::allOrientations);

        dataFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("Application Support/TAVIRO-Vuvur-Reruviz");
        dataFolder.createDirectory();  // a failure shows up when the session is saved

        // The self-audit builds its own processor and editor and needs no
        // window, no device and no display.
        if (commandLine.contains ("--audit"))
        {
            juce::MessageManager::callAsync ([this]
            {
                const bool passed = taviro::mobile::mobileAudit (dataFolder.getChildFile ("Audit"));
                setApplicationReturnValue (passed ? 0 : 1);
                quit();
            });
            return;
        }

        // Without an X server there is no screen to put the window on.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << "TAVIRO Vuvur: no display could be reached (is DISPLAY set?); "
                         "--render and --audit run without one." << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        session = taviro::SessionKeeper (dataFolder);
        session.removeLeftovers();
        processor = std::make_unique<TaviroProcessor>();

        // "--fresh-preview" starts as a first start would: the stored
        // session is not read, and is overwritten by the first save.
        juce::String sessionStatus;

        if (! commandLine.contains ("--fresh-preview"))
            sessionStatus = session.restore (*processor);

        editor = new MobileEditor (*processor, dataFolder.getChildFile ("Patches"));
        editor->onMuteChanged = [this] (bool shouldMute) { player.muted.store (shouldMute); };
        editor->onSessionChanged = [this]
        {
            pendingSave = true;
            saveCountdown = 2;
        };

        window = std::make_unique<Window> (*this);
        window->setContentOwned (editor, true);
        window->setResizable (true, false);
        window->setResizeLimits (MobileEditor::kMinWidth, MobileEditor::kMinHeight,
                                 MobileEditor::kMaxWidth, MobileEditor::kMaxHeight);
        window->centreWithSize (420, 880);
        window->setVisible (true);

        player.setProcessor (processor.get());

        const auto audioStatus = taviro::openAudioDevices (deviceManager, player, player);
        juce::StringArray status { sessionStatus, audioStatus };
        status.removeEmptyStrings();

        if (! status.isEmpty())
            editor->setAudioStatus (status.joinIntoString (" / "));

        pendingSave = true;
        saveCountdown = 2;
        startTimer (1000);
    }

    void shutdown() override
    {
        stopTimer();
        save();

        taviro::closeAudioDevices (deviceManager, player, player);
        player.setProcessor (nullptr);

        editor = nullptr;
        window = nullptr;
        processor = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override { juce::JUCEApplicationBase::quit(); }

    void suspended() override
    {
        if (editor != nullptr)
            editor->releaseTouches();

        save();
    }

    void resumed() override
    {
        if (editor != nullptr)
            editor->refresh();
    }

private:
    class Window : public juce::DocumentWindow
    {
    public:
        explicit Window (MobileApplication& a)
            : juce::DocumentWindow ("TAVIRO Vuvur", kWindowColour, juce::DocumentWindow::allButtons, true),
              app (a)
        {
            setUsingNativeTitleBar (true);
        }

        void closeButtonPressed() override { app.systemRequestedQuit(); }

    private:
        MobileApplication& app;
    };

    void timerCallback() override
    {
        if (! pendingSave)
            return;

        if (--saveCountdown <= 0)
            save();
    }

    /** Writes the session. A failure keeps the save due, so it is retried on
        every tick until it succeeds. */
    void save()
    {
        if (processor == nullptr)
            return;

        const auto failure = session.save (*processor);

        if (failure.isEmpty())
            pendingSave = false;
        else if (editor != nullptr)
            editor->setAudioStatus (failure);
    }

    juce::File dataFolder;
    taviro::SessionKeeper session;
    std::unique_ptr<TaviroProcessor> processor;
    MobileEditor* editor = nullptr;
    std::unique_ptr<Window> window;
    juce::AudioDeviceManager deviceManager;
    taviro::OutputPlayer player;
    bool pendingSave = false;
    int saveCountdown = 2;
};

} // namespace

JUCE_CREATE_APPLICATION_DEFINE (MobileApplication)

// "--render" runs the offline renderer and "--export-program" writes a
// factory patch as a file: no window, no audio device, no session. A
// command line that mixes them or holds an unknown option is refused.
// Everything else starts the application.
int main (int argc, char* argv[])
{
    const juce::StringArray arguments (argv + 1, argc - 1);

    if (const auto error = taviro::commandLineError (arguments))
    {
        std::cerr << "taviro-vuvur: " << error->toStdString() << std::endl;
        return 2;
    }

    if (taviro::wantsOfflineRender (arguments))
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return taviro::runOfflineRender (arguments, std::cout, std::cerr);
    }

    if (taviro::wantsProgramExport (arguments))
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return taviro::runProgramExport (arguments, std::cout, std::cerr);
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
