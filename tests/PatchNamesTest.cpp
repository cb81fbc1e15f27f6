/*
 * Checks TaviroProcessor::generatePatchName against a juce::Random. It takes one draw below 40 for
 * the adjective and then one below 36 for the noun. The same generator state gives the same name,
 * and every one of the 1440 pairs is a legal file name and a PatchLibrary base name.
 */
#include "PatchLibraryTestSupport.h"

#include "engine/TaviroProcessor.h"
#include "generation/PatchLibrary.h"

#include <set>

using taviro::test::seedForDraws;

// Each seed is chosen so the first two draws land on the given indices. The cases therefore pin
// table positions, including both ends: index 0 of each list, adjective 39 and noun 35.
TEST (PatchNames, DrawsPickAdjectiveThenNoun)
{
    struct Case
    {
        int adjective, noun;
        const char* expected;
    };

    const Case cases[] = {
        { 0, 35, "Velvet Anchor" },
        { 0, 0, "Velvet Pendulum" },
        { 39, 0, "Warm Pendulum" },
        { 13, 20, "Tidal Motor" },
        { 19, 34, "Opal Window" },
        { 30, 27, "Lunar Nocturne" },
    };

    for (const auto& c : cases)
    {
        const auto seed = seedForDraws (c.adjective, c.noun);
        // If no seed within the search range yields the pair, the ASSERT ends the whole test.
        ASSERT_GE (seed, 0) << c.expected;

        juce::Random rng (seed);
        EXPECT_EQ (TaviroProcessor::generatePatchName (rng), juce::String (c.expected))
            << "draws " << c.adjective << ", " << c.noun;
    }
}

TEST (PatchNames, TakesExactlyTwoDraws)
{
    // generatePatchName and two unbounded nextInt calls must leave twin generators in step. This
    // holds only if each bounded draw advances the generator exactly one step.
    for (juce::int64 seed = 0; seed < 200; ++seed)
    {
        juce::Random named (seed), twin (seed);
        TaviroProcessor::generatePatchName (named);
        twin.nextInt();
        twin.nextInt();
        EXPECT_EQ (named.nextInt(), twin.nextInt()) << "seed " << seed;
    }
}

TEST (PatchNames, SameGeneratorStateGivesSameName)
{
    juce::Random a (4242), b (4242);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (TaviroProcessor::generatePatchName (a), TaviroProcessor::generatePatchName (b));
}

TEST (PatchNames, FourteenHundredFortyDistinctLegalNames)
{
    std::set<juce::String> names;
    juce::Random rng (1);

    // Capping at 1441 stops the loop as soon as one name too many appears. The 100000 limit ends
    // it if some pairs are never reached.
    for (int i = 0; i < 100000 && names.size() < 1441; ++i)
        names.insert (TaviroProcessor::generatePatchName (rng));

    // 40 adjectives times 36 nouns gives 1440 pairs, all distinct as strings.
    EXPECT_EQ (names.size(), 1440u);

    for (const auto& name : names)
    {
        const auto words = juce::StringArray::fromTokens (name, " ", "");
        EXPECT_EQ (words.size(), 2) << name;
        EXPECT_FALSE (words[0].isEmpty() || words[1].isEmpty()) << name;
        EXPECT_FALSE (name.containsAnyOf ("0123456789()[]{}")) << name;
        EXPECT_EQ (juce::File::createLegalFileName (name), name);
        EXPECT_EQ (zorv::PatchLibrary::legalBaseName (name), name);
    }
}
