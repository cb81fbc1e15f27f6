#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

#if TAVIRO_FAIL_ON_ASSERTION
namespace
{
/** With JUCE's assertions compiled in, each one that fires is logged here
    and fails the test that was running; one outside any test (a leak found
    at exit, say) ends the run with a failure status. */
class AssertionsFail : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << message;
        else
            std::_Exit (3);
    }
};
} // namespace
#endif

int main (int argc, char** argv)
{
#if TAVIRO_FAIL_ON_ASSERTION
    // Never deleted: leak checks at exit still report through it.
    juce::Logger::setCurrentLogger (new AssertionsFail());
#endif

    // Components, timers and asynchronous updates need JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
