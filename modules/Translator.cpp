/*
 * Keeps a list of held MIDI notes, updated by noteOn and noteOff under a spin lock, and turns it
 * each block into three outputs that are constant across the block apart from the pulse. Pitch is
 * 0.1 V per semitone around note 60, velocity runs from 2 to 10 V, and the pulse is a 0/10 V gate
 * with a low gap or a short pulse on retrigger. process copies the shared state under the same
 * lock and clears the retrigger flag, so each note-on retriggers exactly one block.
 */
#include "modules/Translator.h"

#include <algorithm>

namespace taviro
{

PortLayout Translator::portLayout()
{
    return PortLayout()
        .output ("pitch", Port::control)
        .output ("pulse", Port::pulse)
        .output ("vel", Port::control);
}

Translator::Translator() : Module ("translator")
{
    addPorts (portLayout());
}

void Translator::removeNote (int note) noexcept
{
    // std::remove shifts the later notes down and keeps their order; noteOn removes a note before
    // adding it, so at most one slot is ever freed.
    auto* end = std::remove (heldNotes, heldNotes + numHeld, note);
    numHeld = (int) (end - heldNotes);
}

void Translator::noteOn (int note, float velocity) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    removeNote (note);

    if (numHeld == kMaxHeldNotes)  // only reachable with out-of-range note numbers
    {
        // Drops the oldest held note to make room for the new one.
        std::move (heldNotes + 1, heldNotes + numHeld, heldNotes);
        --numHeld;
    }

    heldNotes[numHeld++] = note;
    currentNote = note;
    // Velocity 0 gives 2 V and velocity 1 gives 10 V.
    velocityVoltage = 2.0f + 8.0f * velocity;
    gate = true;
    retrigger = true;
}

void Translator::noteOff (int note) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    removeNote (note);

    // With notes still held, pitch falls back to the most recently pressed one; the gate stays on
    // and no retrigger is raised.
    if (numHeld == 0)
        gate = false;
    else
        currentNote = heldNotes[numHeld - 1];
}

void Translator::process (int numSamples)
{
    auto& pitch = outputs[pitchOut].buffer;
    auto& pulse = outputs[pulseOut].buffer;
    auto& vel = outputs[velocityOut].buffer;

    const auto n = juce::jmax (0, juce::jmin (numSamples, (int) pitch.size()));

    int note;
    bool gateOn, retrig;
    float velocityNow;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        note = currentNote;
        gateOn = gate;
        velocityNow = velocityVoltage;
        retrig = retrigger;
        retrigger = false;
    }

    gateIndicator.store (gateOn ? 1.0f : 0.0f);

    // Note 72 gives 1.2 V and note 48 gives −1.2 V.
    const auto pitchVolts = (float) (note - 60) * 0.1f;
    std::fill_n (pitch.begin(), n, pitchVolts);
    std::fill_n (vel.begin(), n, velocityNow);

    if (! retrig)
    {
        std::fill_n (pulse.begin(), n, gateOn ? 10.0f : 0.0f);
    }
    else if (gateOn)
    {
        // A fresh rising edge even when a note was already held.
        const auto gap = juce::jmin (n / 4, 32);
        // A 512-sample block is low for 32 samples and a 64-sample block for 16. Blocks under 4
        // samples get no gap.
        for (int i = 0; i < n; ++i)
            pulse[(size_t) i] = i < gap ? 0.0f : 10.0f;
    }
    else
    {
        // Pressed and released before this block: still a pulse.
        for (int i = 0; i < n; ++i)
            pulse[(size_t) i] = i < n / 2 ? 10.0f : 0.0f;
    }
}

} // namespace taviro
