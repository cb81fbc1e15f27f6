#pragma once

#include "engine/Module.h"

#include <atomic>

namespace taviro
{

/** "TRANSLATOR": turns MIDI notes into pitch, a gate pulse and velocity,
    with last-note priority. Notes arrive on the audio thread before the
    graph runs; the block step turns the held state into signals. */
class Translator : public Module
{
public:
    Translator();

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    enum Outputs { pitchOut, pulseOut, velocityOut };

    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;

    void process (int numSamples) override;

    /** 1 while the gate is on, else 0; read by the rack view. */
    std::atomic<float> gateIndicator { 0.0f };

private:
    void removeNote (int note) noexcept;

    static constexpr int kMaxHeldNotes = 128;

    // Held notes, oldest first. Each note appears at most once, so 128 slots
    // are enough and note handling never allocates on the audio thread.
    int heldNotes[kMaxHeldNotes] {};
    int numHeld = 0;
    int currentNote = 60;
    bool gate = false;
    bool retrigger = false;
    float velocityVoltage = 0.0f;
    juce::SpinLock lock;
};

} // namespace taviro
