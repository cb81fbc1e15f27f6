#include "ProcessorFixture.h"

using namespace taviro;

namespace
{
class PatchStateTest : public test::ProcessorFixture
{
protected:
    /** Loads a patch whose "CABLES" holds the given children (no "CABLES" when null). */
    void loadWithCables (const char* cablesXml)
    {
        auto xml = processor.createPatchXml();
        xml->deleteAllChildElementsWithTagName ("CABLES");

        if (cablesXml != nullptr)
            xml->addChildElement (juce::parseXML (cablesXml).release());

        processor.loadStateFromXml (*xml);
    }

    std::vector<Cable> defaultCables()
    {
        TaviroProcessor fresh;
        return fresh.getGraph().copyCables();
    }
};
} // namespace

TEST_F (PatchStateTest, RoundTripGivesAnIdenticalPatch)
{
    setParameter ("osc2.coarse", 440.0f);
    setParameter ("envB3.mode", 2.0f);
    setParameter ("seq5B.s9", 6.5f);
    setParameter ("out.pan2", -0.25f);
    processor.setCaseSize (12);
    processor.writePlacements ({ { "midi", 0 }, { "osc2", 3 }, { "out", 5 } });
    processor.parameters.state.setProperty ("patchName", "Velvet Anchor", nullptr);
    processor.parameters.state.setProperty ("theme", 4, nullptr);

    const auto saved = patchText();

    TaviroProcessor other;
    other.loadStateFromXml (*juce::parseXML (saved));
    EXPECT_EQ (other.createPatchXml()->toString(), saved);
    EXPECT_EQ (other.getCaseSize(), 12);
    EXPECT_FLOAT_EQ (other.parameters.getRawParameterValue ("osc2.coarse")->load(), 440.0f);
    EXPECT_EQ (other.getGraph().copyCables(), processor.getGraph().copyCables());
}

TEST_F (PatchStateTest, SavingTwiceGivesTheSameBytes)
{
    setParameter ("revA.decay", 5.0f);
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.getStateInformation (second);
    EXPECT_EQ (first, second);
    EXPECT_EQ (patchText(), patchText());
}

TEST_F (PatchStateTest, TheTreeHoldsCablesLoopsCabinetAndPreset)
{
    const auto xml = processor.createPatchXml();
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_NE (xml->getChildByName ("CABLES"), nullptr);
    EXPECT_NE (xml->getChildByName ("LOOPS"), nullptr);
    EXPECT_NE (xml->getChildByName ("CABINET"), nullptr);
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 0);
    EXPECT_EQ (xml->getNumChildElements(), 4149 + 3);

    const auto cables = processor.getGraph().copyCables();
    const auto* cablesXml = xml->getChildByName ("CABLES");
    ASSERT_EQ (cablesXml->getNumChildElements(), (int) cables.size());

    for (int i = 0; i < (int) cables.size(); ++i)
    {
        const auto* c = cablesXml->getChildElement (i);
        EXPECT_EQ (c->getStringAttribute ("sk"), processor.keyForIndex (cables[(size_t) i].sourceModule));
        EXPECT_EQ (c->getIntAttribute ("sp"), cables[(size_t) i].sourcePort);
        EXPECT_EQ (c->getStringAttribute ("dk"), processor.keyForIndex (cables[(size_t) i].destModule));
        EXPECT_EQ (c->getIntAttribute ("dp"), cables[(size_t) i].destPort);
        EXPECT_EQ (c->getAttributeName (0), "sk");
        EXPECT_EQ (c->getAttributeName (3), "dp");
    }
}

TEST_F (PatchStateTest, PresetIsClampedToTheFactoryTable)
{
    const auto last = juce::jmax (0, processor.getNumPrograms() - 1);

    for (const auto& [stored, expected] : std::vector<std::pair<juce::String, int>> { { "999", last }, { "-4", 0 }, { "nan", 0 } })
    {
        auto xml = processor.createPatchXml();
        xml->setAttribute ("preset", stored);
        processor.loadStateFromXml (*xml);
        EXPECT_EQ (processor.getCurrentProgram(), expected) << stored;
    }
}

TEST_F (PatchStateTest, ParameterValuesFromAFileAreNumbersInRange)
{
    const struct { const char* id; const char* stored; float expected; } cases[] = {
        { "out.master", "nan", 7.0f },
        { "out.master", "inf", 7.0f },
        { "out.master", "-inf", 7.0f },
        { "out.master", "1e999", 7.0f },
        { "out.master", "loud", 7.0f },
        { "out.master", "1e30", 10.0f },
        { "out.master", "-1e30", 0.0f },
        { "osc1.coarse", "1", 27.5f },
        { "out.pan1", "-0.5", -0.5f },
    };

    for (const auto& c : cases)
    {
        auto xml = processor.createPatchXml();

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == c.id)
                param->setAttribute ("value", c.stored);

        processor.loadStateFromXml (*xml);
        EXPECT_FLOAT_EQ (parameterValue (c.id), c.expected) << c.id << " = " << c.stored;
    }
}

TEST_F (PatchStateTest, ForeignStateFromAHostIsRefused)
{
    setParameter ("out.master", 3.0f);
    const auto before = patchText();

    juce::MemoryBlock foreign;
    juce::XmlElement other ("SOMETHING");
    other.setAttribute ("preset", 0);
    TaviroProcessor::copyXmlToBinary (other, foreign);
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ (patchText(), before);

    processor.setStateInformation ("garbage", 7);
    EXPECT_EQ (patchText(), before);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMS");
}

TEST_F (PatchStateTest, EmptyCablesLoadsNoCable)
{
    loadWithCables ("<CABLES/>");
    EXPECT_TRUE (processor.getGraph().copyCables().empty());
}

TEST_F (PatchStateTest, MissingCablesInstallsTheDefaultCables)
{
    loadWithCables ("<CABLES/>");
    loadWithCables (nullptr);
    EXPECT_EQ (processor.getGraph().copyCables(), defaultCables());
    EXPECT_TRUE (processor.parameters.state.getChildWithName ("CABLES").isValid());
}

TEST_F (PatchStateTest, CablesThatCannotLoadFallBackToTheDefaultCables)
{
    loadWithCables ("<CABLES/>");
    loadWithCables ("<CABLES><CABLE sk=\"nosuch\" sp=\"0\" dk=\"out\" dp=\"0\"/>"
                    "<CABLE sk=\"midi\" sp=\"7\" dk=\"out\" dp=\"0\"/></CABLES>");
    EXPECT_EQ (processor.getGraph().copyCables(), defaultCables());
}
