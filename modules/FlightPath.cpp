#include "modules/FlightPath.h"

namespace taviro
{

const std::array<FlightPath::Scale, 16> FlightPath::scales { {
    { "CHROMATIC",  12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { "MAJOR",       7, { 0, 2, 4, 5, 7, 9, 11 } },
    { "MINOR",       7, { 0, 2, 3, 5, 7, 8, 10 } },
    { "HARM MINOR",  7, { 0, 2, 3, 5, 7, 8, 11 } },
    { "MEL MINOR",   7, { 0, 2, 3, 5, 7, 9, 11 } },
    { "DORIAN",      7, { 0, 2, 3, 5, 7, 9, 10 } },
    { "PHRYGIAN",    7, { 0, 1, 3, 5, 7, 8, 10 } },
    { "LYDIAN",      7, { 0, 2, 4, 6, 7, 9, 11 } },
    { "MIXOLYDIAN",  7, { 0, 2, 4, 5, 7, 9, 10 } },
    { "LOCRIAN",     7, { 0, 1, 3, 5, 6, 8, 10 } },
    { "MAJ PENT",    5, { 0, 2, 4, 7, 9 } },
    { "MIN PENT",    5, { 0, 3, 5, 7, 10 } },
    { "BLUES",       6, { 0, 3, 5, 6, 7, 10 } },
    { "WHOLE TONE",  6, { 0, 2, 4, 6, 8, 10 } },
    { "HIRAJOSHI",   5, { 0, 2, 3, 7, 8 } },
    { "PHRYG DOM",   7, { 0, 1, 4, 5, 7, 8, 11 } },
} };

juce::StringArray FlightPath::scaleNames()
{
    juce::StringArray names;

    for (const auto& scale : scales)
        names.add (scale.name);

    return names;
}

void FlightPath::addChannelHeadRows (ParameterRows& rows, int maxStages, int defaultStages)
{
    rows.continuous (".rate", "Rate", centredRange (0.1f, 30.0f, 2.0f), 2.0f);
    rows.stepped (".steps", "Stages", 1, maxStages, defaultStages);
    rows.continuous (".glide", "Glide", linearRange (0.0f, 0.5f), 0.0f);
    rows.toggle (".run", "Run", false);
    rows.selector (".root", "Root", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 0);
    rows.selector (".scale", "Scale", scaleNames(), 2);
    rows.toggle (".quant", "Quantize", true);
}

void FlightPath::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (auto channel : { "A", "B" })
    {
        ParameterRows rows (list, key + channel, "Flight Path " + letter + channel + " ");
        addChannelHeadRows (rows, 16, 8);

        for (int j = 1; j <= 16; ++j)
            rows.continuous (".s" + juce::String (j), "Stage " + juce::String (j), ranges::panelScale(), 0.0f);
    }
}

} // namespace taviro
