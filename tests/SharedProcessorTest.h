#pragma once

#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

namespace taviro::test
{

/** A fixture whose suite shares one processor, and so one set of all
    parameters, for module instances built on it. Every parameter a test
    sets goes back to its default when the test ends. */
class SharedProcessorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = new TaviroProcessor(); }

    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }

    void TearDown() override
    {
        for (const auto& id : touched)
            if (auto* p = processor->parameters.getParameter (id))
                p->setValueNotifyingHost (p->getDefaultValue());

        touched.clear();
    }

    /** Sets a parameter to a value in its own units. */
    void set (const juce::String& id, float value)
    {
        auto* p = processor->parameters.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        touched.push_back (id);
    }

    static inline TaviroProcessor* processor = nullptr;
    std::vector<juce::String> touched;
};

} // namespace taviro::test
