// taviro-sheets: paints the picture sheets into PNG files, without a display.
//
//   taviro-sheets [FOLDER] [SHEET ...]
//
// FOLDER defaults to "sheets" in the current folder; without SHEET names
// every sheet is written. Exit status 0 when every sheet was written.

#include "engine/TaviroProcessor.h"
#include "panels/PictureSheets.h"

#include <algorithm>
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << "usage: taviro-sheets [FOLDER] [SHEET ...]\nsheets:";

        for (const auto& sheet : taviro::sheets::all())
            std::cout << "\n  " << sheet.name << "  " << sheet.description;

        std::cout << std::endl;
        return 0;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args.isEmpty() ? "sheets" : args[0]);
    args.removeRange (0, 1);

    for (const auto& name : args)
    {
        const auto& all = taviro::sheets::all();

        if (std::none_of (all.begin(), all.end(), [&] (const auto& s) { return s.name == name; }))
        {
            std::cerr << "taviro-sheets: no sheet named \"" << name << "\"" << std::endl;
            return 1;
        }
    }

    TaviroProcessor processor;
    bool ok = true;

    for (const auto& sheet : taviro::sheets::all())
    {
        if (! args.isEmpty() && ! args.contains (sheet.name))
            continue;

        const auto file = folder.getChildFile (sheet.name + ".png");

        if (taviro::sheets::write (sheet, processor, folder))
        {
            std::cout << file.getFullPathName() << std::endl;
        }
        else
        {
            std::cerr << "taviro-sheets: could not write " << file.getFullPathName() << std::endl;
            ok = false;
        }
    }

    return ok ? 0 : 1;
}
