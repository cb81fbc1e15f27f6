/*
 * Runs the command-line patch export: it checks that --export-program comes first, followed by
 * exactly a factory patch number and a file. It then loads that preset into a fresh processor,
 * writes the patch XML to a temporary file beside the target, swaps it in and prints one line.
 * Each failure prints one line to err and returns 2.
 */
#include "app/ProgramExport.h"

#include "app/OutputFile.h"
#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"

namespace taviro
{

bool wantsProgramExport (const juce::StringArray& arguments)
{
    return arguments.contains ("--export-program");
}

int runProgramExport (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    auto fail = [&err] (const juce::String& message)
    {
        err << "taviro-vuvur: " << message.toStdString() << std::endl;
        return 2;
    };

    const auto start = arguments.indexOf ("--export-program");

    // Index 0 is allowed; anything earlier than the flag is rejected.
    if (start > 0)
        return fail ("'" + arguments[0] + "' comes before --export-program, which takes nothing but N FILE.k700k");

    // The file name must be present, non-empty and not another option.
    if (start < 0 || start + 2 >= arguments.size() || arguments[start + 2].isEmpty() || arguments[start + 2].startsWith ("--"))
        return fail ("--export-program needs a factory patch number and a file");

    if (start + 3 < arguments.size())
        return fail ("unexpected argument '" + arguments[start + 3] + "' after --export-program N FILE.k700k");

    const auto count = (int) presets::factory().size();
    const auto numberText = arguments[start + 1].trim();
    const auto fileText = arguments[start + 2];

    // Digits only, so no sign. At most nine digits keeps getIntValue within int; with ten presets,
    // "10" fails and the message says 0 to 9.
    if (numberText.isEmpty() || ! numberText.containsOnly ("0123456789") || numberText.length() > 9
        || numberText.getIntValue() >= count)
        return fail ("--export-program takes a factory patch number from 0 to " + juce::String (count - 1) + ", not '"
                     + numberText + "'");

    const auto program = numberText.getIntValue();
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (fileText);

    if (auto error = checkOutputFile (fileText, target, {}))
        return fail (*error);

    TaviroProcessor processor;
    processor.applyPreset (program);
    const auto xml = processor.createPatchXml();

    // Written beside the target first, so a failed write leaves it untouched.
    juce::TemporaryFile temporary (target);

    // A failed write or swap leaves the target as it was.
    if (xml == nullptr || ! xml->writeTo (temporary.getFile()) || ! temporary.getFile().replaceFileIn (target))
        return fail ("cannot write " + target.getFullPathName());

    out << ("exported factory patch " + juce::String (program) + " \"" + processor.getProgramName (program) + "\" to "
            + target.getFullPathName())
               .toStdString()
        << std::endl;
    return 0;
}

} // namespace taviro
