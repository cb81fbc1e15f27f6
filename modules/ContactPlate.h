#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>
#include <cstdint>

namespace taviro
{

/** "CONTACT PLATE": touch keys.

    The touch surfaces (the panel's keys and the editor's touch plate) write
    the touch state into four atomic fields from the message thread; each
    block turns it into a gliding pitch voltage (0.1 V per key step plus the
    Transpose), a gate with a short low gap on every new key so that each
    touch gives a fresh rising edge, and a slowly smoothed pressure voltage
    of 0 to 10 V.

    Writing order for a surface: on a new key store touchKey and
    touchPressure, then set touchGate and touchRetrigger; within the same key
    store only touchPressure; on release clear touchGate and store 0 in
    touchPressure. */
class ContactPlate : public Module
{
public:
    ContactPlate (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    enum Outputs { pitchOut, pulseOut, pressOut };

    /** 1.0 while the gate is on, else 0; polled by the rack view. */
    std::atomic<float> indicator { 0.0f };

    /** Index of the touched key (the surfaces use 0 to 14). */
    std::atomic<std::int32_t> touchKey { 0 };

    /** A key is held. */
    std::atomic<bool> touchGate { false };

    /** A new key was touched since the last block; consumed by process. */
    std::atomic<bool> touchRetrigger { false };

    /** Pressure 0 to 1 (0.1 to 1 while touching, 0 on release). */
    std::atomic<float> touchPressure { 0.0f };

private:
    // Glided pitch and smoothed pressure, in volts. Kept in double: a float
    // accumulator stops moving once a step falls below its resolution, which
    // with the slowest glide leaves the pitch more than a cent short of its key.
    double pitchState = 0.0;
    double pressureState = 0.0;

    std::atomic<float>* transpose = nullptr;
    std::atomic<float>* glide = nullptr;
};

} // namespace taviro
