// The delay's panel.

#include "panels/TimeRiftPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/TimeRift.h"

namespace taviro
{

// Lays out the delay, character and signal boxes with their knobs, switches and jacks, then ties
// the two switches to parameter attachments so the knobs shown follow ".sync" and ".pingpong".
TimeRiftPanel::TimeRiftPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                              const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<TimeRift>(), &s, h, index, k, u)
{
    showBrand = true;

    addBox ({ 8, 46, 284, 158 }, "DELAY");
    addBox ({ 8, 204, 284, 110 }, "CHARACTER");
    addBox ({ 8, 322, 284, 104 }, "SIGNAL");

    // Each pair shares its place; only one of them shows.
    timeA = &addKnob (parameterId (".timeA"), "TIME A", { 14, 58, 86, 96 });
    // DIV A takes exactly TIME A's bounds, as DIV B takes TIME B's; updateSyncVisibility keeps
    // only one of each pair visible, chosen by ".sync".
    divA = &addKnob (parameterId (".divA"), "DIV A", { 14, 58, 86, 96 });
    timeB = &addKnob (parameterId (".timeB"), "TIME B", { 104, 58, 86, 96 });
    divB = &addKnob (parameterId (".divB"), "DIV B", { 104, 58, 86, 96 });
    addKnob (parameterId (".fb"), "FEEDBACK", { 196, 52, 86, 90 });
    sync = &addToggle (parameterId (".sync"), "SYNC", { 14, 160, 54, 20 });
    pingPong = &addToggle (parameterId (".pingpong"), "PING-PONG", { 72, 160, 78, 20 });
    tempo = &addKnob (parameterId (".tempo"), "TEMPO", { 200, 146, 78, 54 });

    crossFeed = &addKnob (parameterId (".xfeed"), "X-FEED", { 14, 214, 64, 84 });
    addKnob (parameterId (".damp"), "DAMP", { 82, 214, 64, 84 });
    addKnob (parameterId (".modrate"), "RATE", { 150, 214, 64, 84 });
    addKnob (parameterId (".moddepth"), "DEPTH", { 218, 214, 64, 84 });

    addKnob (parameterId (".mix"), "MIX", { 14, 332, 56, 78 });
    addJack ("IN A", Jack::in, TimeRift::inA, { 84, 332 });
    addJack ("IN B", Jack::in, TimeRift::inB, { 122, 332 });
    addJack ("OUT A", Jack::out, TimeRift::outA, { 206, 332 });
    addJack ("OUT B", Jack::out, TimeRift::outB, { 244, 332 });
    addJack ("CV A", Jack::in, TimeRift::timeCvA, { 84, 378 });
    addJack ("CV B", Jack::in, TimeRift::timeCvB, { 122, 378 });
    addCaption ({ 84, 368, 72, 9 }, "TIME CV");
    addMeterLed ({ 167, 331, 22, 22 });
    addMeterLed ({ 167, 377, 22, 22 });

    // The switches change by clicks and by everything else that sets
    // parameters; following the parameters covers both.
    for (auto [suffix, follower] : { std::pair { ".sync", &syncFollower }, { ".pingpong", &pingPongFollower } })
        if (auto* p = tree().getParameter (parameterId (suffix)))
            *follower = std::make_unique<juce::ParameterAttachment> (*p, [this] (float) { updateSyncVisibility(); });

    // The attachments are made without sendInitialUpdate, so their callbacks run only on later
    // changes; this call sets the first layout from the parameters as they stand now.
    updateSyncVisibility();
}

TimeRiftPanel::~TimeRiftPanel() = default;

// A switch counts as on when its normalised value is above 0.5; a parameter that cannot be found
// reads as off, so the free-running time knobs and X-FEED then show.
bool TimeRiftPanel::isOn (const juce::String& suffix) const
{
    const auto* p = tree().getParameter (parameterId (suffix));
    return p != nullptr && p->getValue() > 0.5f;
}

void TimeRiftPanel::updateSyncVisibility()
{
    const bool synced = isOn (".sync");
    timeA->setVisible (! synced);
    timeB->setVisible (! synced);
    divA->setVisible (synced);
    divB->setVisible (synced);
    tempo->setVisible (synced);
    // X-FEED follows ".pingpong" alone and does not depend on ".sync".
    crossFeed->setVisible (! isOn (".pingpong"));
    // Repaints after the visibility changes so the panel's display area matches the knobs now
    // shown.
    repaintDisplay();
}

} // namespace taviro
