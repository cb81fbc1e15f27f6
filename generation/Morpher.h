#pragma once

#include "engine/TaviroProcessor.h"

#include <utility>
#include <vector>

/** Carries out the slot changes of the first patch sequencer (prgA): when
    its change counter moves, loads the patch the slot refers to (a factory
    patch or a library file) and glides every continuous knob from its old
    to its new value over the sequencer's Morph Time. Cables and cabinet
    switch at once. A 30 Hz message-thread timer for the processor's life. */
class TaviroProcessor::Morpher : public juce::Timer
{
public:
    explicit Morpher (TaviroProcessor& owner);
    ~Morpher() override;

    /** Starts moving to the patch of a slot (held to 0–7). A slot without a
        reference first gets one, chosen at random among the factory patches
        and the library's files. */
    void begin (int slot);

    /** 30 Hz: reacts to prgA's slot changes and advances a running morph. */
    void timerCallback() override;

    static constexpr int kRateHz = 30;

    using Value = std::pair<juce::RangedAudioParameter*, float>;

    TaviroProcessor& processor;
    std::vector<Value> from;    ///< normalised start values
    std::vector<Value> to;      ///< normalised target values, same order
    double elapsed = 0.0;       ///< seconds since the start
    double duration = 0.0;      ///< morph length in seconds
    int lastChange = 0;         ///< last change counter seen on prgA
    int starts = 0;             ///< random slot choices made so far
    bool active = false;        ///< a morph is running

    /** The patch library that empty slots draw from: the user's library
        by default; an empty File leaves only the factory patches. */
    juce::File libraryRoot;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Morpher)
};
