#pragma once

#include "engine/TaviroProcessor.h"

#include <vector>

/** Knob animation: every selected continuous knob of the rack drifts on its
    own sine around its position, each with its own speed. Switched off, the
    knobs glide back to their centres over eight ticks. Any hand on a knob
    re-centres it on the new position. A 20 Hz message-thread timer. */
class TaviroProcessor::Animator : public juce::Timer
{
public:
    explicit Animator (TaviroProcessor& owner);
    ~Animator() override;

    /** One animated knob; all values are normalised. */
    struct KnobEntry
    {
        juce::RangedAudioParameter* parameter = nullptr;  ///< a continuous parameter
        float last = 0.0f;       ///< the value last written or seen
        float anchor = 0.0f;     ///< the centre of the motion
        float lower = 0.0f;      ///< lower bound
        float upper = 1.0f;      ///< upper bound
        float baseSpeed = 0.0f;  ///< cycles per second before the speed setting
        float speed = 0.0f;      ///< cycles per second
        float phase = 0.0f;      ///< radians
        float depth = 0.0f;      ///< amplitude
    };

    /** Recomputes the knob list from the rack, the knob selection and the
        animation settings. With keep, knobs already animated carry on where
        they are. */
    void rebuild (bool keep);

    /** Every knob's speed from the current "animSpeed". */
    void applySpeed();

    /** 20 Hz: moves the knobs, or glides them back after switch-off. */
    void timerCallback() override;

    /** The speed factor of an "animSpeed" value: 2^((min(s, 1) − 0.5) × 5),
        and its lowest value for negative settings. */
    static float speedFactor (double animSpeed);

    static constexpr int kRateHz = 20;
    static constexpr int kGlideTicks = 8;

    TaviroProcessor& processor;
    bool running = true;            ///< animating; false while gliding back
    int ticks = 0;                  ///< ticks since switch-off
    std::vector<KnobEntry> knobs;   ///< the animated knobs
    int rebuilds = 0;               ///< rebuild counter; seeds each rebuild

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Animator)
};
