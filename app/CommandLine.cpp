/*
 * Checks the arguments in stages. Clashing modes are caught first. Render and export then go on to
 * their own parsers, and anything else may hold only the window's options.
 */
#include "app/CommandLine.h"

namespace taviro
{

std::optional<juce::String> commandLineError (const juce::StringArray& arguments)
{
    juce::StringArray modes;

    for (const auto* mode : { "--render", "--export-program", "--audit" })
        if (arguments.contains (mode))
            modes.add (mode);

    // The names follow the list order, so "--audit --render" reports "--render and --audit".
    if (modes.size() > 1)
        return modes[0] + " and " + modes[1] + " cannot be combined";

    if (arguments.contains ("--render") || arguments.contains ("--export-program"))
        return std::nullopt;

    for (const auto& argument : arguments)
        if (argument != "--fresh-preview" && ! argument.contains ("--audit"))
            return "unknown option '" + argument + "'";

    return std::nullopt;
}

} // namespace taviro
