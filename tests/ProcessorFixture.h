/*
 * Gives each test a fresh TaviroProcessor and helpers that set and read its parameters, either as
 * plain values or normalised to 0–1. Further helpers edit and read the CABINET child of its state
 * tree and render the whole patch as XML text.
 */
#pragma once

#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

namespace taviro::test
{

/** A fresh processor per test, with helpers to read and set its patch. */
class ProcessorFixture : public ::testing::Test
{
protected:
    // Takes a value in the parameter's own range, and convertTo0to1 maps it to the 0–1 value that
    // setValueNotifyingHost expects. An unknown ID fails the test and returns without setting
    // anything.
    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** A parameter by ID (the test fails when it does not exist). */
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float normalised (const juce::String& id) { return param (id).getValue(); }
    void setNormalised (const juce::String& id, float v) { param (id).setValueNotifyingHost (v); }

    // Reads the plain, unnormalised value, unlike normalised(), which gives the 0–1 form.
    float parameterValue (const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    juce::String patchText()
    {
        return processor.createPatchXml()->toString();
    }

    juce::String cabinetModules()
    {
        return processor.parameters.state.getChildWithName ("CABINET").getProperty ("modules").toString();
    }

    void setCabinet (int size, const juce::String& modules)
    {
        processor.ensureCabinetDefaults();
        // If no CABINET child exists, this is an invalid ValueTree, and the two setProperty calls
        // below have no effect.
        auto cabinet = processor.parameters.state.getChildWithName ("CABINET");
        cabinet.setProperty ("size", size, nullptr);
        cabinet.setProperty ("modules", modules, nullptr);
    }

    /** A cable between instance keys. */
    Cable cable (const juce::String& sourceKey, int sourcePort, const juce::String& destKey, int destPort)
    {
        // Instance keys become module indices through indexForKey, while the port numbers pass
        // through unchanged.
        return { processor.indexForKey (sourceKey), sourcePort, processor.indexForKey (destKey), destPort };
    }

    TaviroProcessor processor;
};

} // namespace taviro::test
