#include "modules/TimeRift.h"

namespace taviro
{

const std::array<TimeRift::Division, 13> TimeRift::divisions { {
    { "1/1", 4.0 },      { "1/2.", 3.0 },    { "1/2", 2.0 },        { "1/2T", 4.0 / 3.0 },
    { "1/4.", 1.5 },     { "1/4", 1.0 },     { "1/4T", 2.0 / 3.0 }, { "1/8.", 0.75 },
    { "1/8", 0.5 },      { "1/8T", 1.0 / 3.0 }, { "1/16", 0.25 },   { "1/16T", 1.0 / 6.0 },
    { "1/32", 0.125 },
} };

void TimeRift::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    juce::StringArray divisionTexts;

    for (const auto& division : divisions)
        divisionTexts.add (division.text);

    ParameterRows rows (list, key, "Time Rift " + letter + " ");
    rows.continuous (".timeA", "Time A", centredRange (0.01f, 2.5f, 0.3f), 0.36f);
    rows.continuous (".timeB", "Time B", centredRange (0.01f, 2.5f, 0.3f), 0.48f);
    rows.continuous (".fb", "Feedback", linearRange (0.0f, 1.1f), 0.45f);
    rows.continuous (".xfeed", "Cross Feed", linearRange (0.0f, 1.0f), 0.3f);
    rows.continuous (".damp", "Damp", centredRange (500.0f, 16000.0f, 5000.0f), 6000.0f);
    rows.continuous (".modrate", "Mod Rate", centredRange (0.05f, 5.0f, 0.5f), 0.4f);
    rows.continuous (".moddepth", "Mod Depth", ranges::panelScale(), 1.5f);
    rows.continuous (".mix", "Mix", linearRange (0.0f, 1.0f), 1.0f);
    rows.toggle (".sync", "Tempo Sync", false);
    rows.toggle (".pingpong", "Ping-Pong", false);
    rows.continuous (".tempo", "Tempo", linearRange (20.0f, 300.0f), 120.0f);
    rows.selector (".divA", "Division A", divisionTexts, 8);
    rows.selector (".divB", "Division B", divisionTexts, 5);
}

} // namespace taviro
