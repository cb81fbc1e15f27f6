// Loads many mutated patch files through the session loader: nothing may
// crash or hang, no parameter may become non-finite, a rejected file leaves
// the patch exactly as it was, and an accepted one still plays finite audio.

#include "mobile/MobileSession.h"
#include "mobile/RackCanvas.h"
#include "ProcessorFixture.h"

#include <cmath>

using namespace taviro;
using mobile::MobileSession;

namespace
{
// Seeds the patch from the fixture's processor, mutates it in nine ways, loads each result through
// MobileSession and checks parameters, audio, rack drawing and save-and-reload after each file
// that is accepted.
class PatchFuzzTest : public test::ProcessorFixture
{
protected:
    // Takes the unmutated patch text as the base for every mutation, and collects the key of every
    // module, which randomKey draws from.
    void SetUp() override
    {
        // A fresh temporary file with the k700k suffix; each round overwrites it and TearDown
        // deletes it.
        file = juce::File::createTempFile ("k700k");
        base = patchText();
        processor.prepareToPlay (48000.0, 128);

        for (int i = 0; i < processor.getGraph().getNumModules(); ++i)
            keys.add (processor.keyForIndex (i));
    }

    void TearDown() override { file.deleteFile(); }

    juce::String randomKey()
    {
        // One draw in five gives a key of the form "bogus0" to "bogus8", which the key list does
        // not contain, so the loaders are tested with unknown module keys as well as real ones.
        return random.nextInt (5) == 0 ? juce::String ("bogus") + juce::String (random.nextInt (9)) : keys[random.nextInt (keys.size())];
    }

    juce::String randomNumber()
    {
        static const char* const specials[] = { "nan", "-nan", "inf", "-inf", "1e308", "-1e308", "1e999", "2147483648",
                                                "-2147483649", "99999999999999999999", "", "abc", "0x10", "1.5.5", "--1" };
        // Half the draws give a malformed or extreme string: non-finite, out of int range, empty,
        // hex or not a number at all. The other half give an integer from -1000 to 999.
        return random.nextBool() ? juce::String (specials[random.nextInt (juce::numElementsInArray (specials))])
                                 : juce::String (random.nextInt (2000) - 1000);
    }

    static juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

    /** One mutated patch file's bytes (random bytes need not be UTF-8). */
    juce::MemoryBlock mutate (int round)
    {
        auto xml = juce::parseXML (base);

        // round % 9 picks the mutation, so 180 rounds run each of the nine cases 20 times. Cases
        // 0, 1 and 8 return bytes directly and never reach the XML written at the end.
        switch (round % 9)
        {
            case 0:  // random bytes
            {
                juce::MemoryBlock bytes ((size_t) random.nextInt (3000));
                random.fillBitsRandomly (bytes.getData(), bytes.getSize());
                return bytes;
            }
            case 1:  // truncated
                // Cuts the text at a random length below the full length, which includes an empty
                // file.
                return bytesOf (base.substring (0, random.nextInt (base.length())));
            case 2:  // another root
                xml->setTagName (random.nextBool() ? "PATCH" : "params");
                break;
            case 3:  // hostile parameter values and unknown ids
                for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                {
                    if (random.nextInt (20) == 0)
                        param->setAttribute ("value", randomNumber());
                    if (random.nextInt (200) == 0)
                        param->setAttribute ("id", "nosuch" + juce::String (random.nextInt (100)));
                }
                break;
            case 4:  // thousands of cables
            {
                auto* cables = xml->getChildByName ("CABLES");
                for (int i = 0; i < 3000; ++i)
                {
                    auto* cable = cables->createNewChildElement ("CABLE");
                    cable->setAttribute ("sk", randomKey());
                    // Most port numbers lie in -1 to 6. One in six is a randomNumber string
                    // instead.
                    cable->setAttribute ("sp", random.nextInt (6) == 0 ? randomNumber() : juce::String (random.nextInt (8) - 1));
                    cable->setAttribute ("dk", randomKey());
                    cable->setAttribute ("dp", random.nextInt (6) == 0 ? randomNumber() : juce::String (random.nextInt (8) - 1));
                }
                break;
            }
            case 5:  // hostile cabinet
            {
                auto* cabinet = xml->getChildByName ("CABINET");
                cabinet->setAttribute ("size", randomNumber());
                juce::StringArray tokens;
                for (int i = 0; i < 2000; ++i)
                    tokens.add (randomKey() + (random.nextBool() ? "@" + randomNumber() : juce::String()));
                // The ",,@" separator puts empty tokens and stray "@" marks between the entries.
                cabinet->setAttribute ("modules", tokens.joinIntoString (random.nextBool() ? "," : ",,@"));
                break;
            }
            case 6:  // root properties and loops
                xml->setAttribute ("preset", randomNumber());
                xml->setAttribute ("mobileNextCase", randomNumber());
                xml->getChildByName ("LOOPS")->createNewChildElement ("LOOP")->setAttribute ("key", randomKey());
                break;
            case 7:  // children removed
                xml->deleteAllChildElementsWithTagName (random.nextBool() ? "CABLES" : "CABINET");
                break;
            default:  // deeply nested elements
            {
                // Nesting between 20,000 and 39,999 levels, deep enough to exhaust the stack of a
                // reader that recurses once per level.
                const auto depth = 20000 + random.nextInt (20000);
                return bytesOf ("<?xml version=\"1.0\"?><PARAMS>" + juce::String::repeatedString ("<a>", depth)
                                + juce::String::repeatedString ("</a>", depth) + "</PARAMS>");
            }
        }

        return bytesOf (xml->toString());
    }

    void expectFiniteParameters()
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                ASSERT_TRUE (std::isfinite (processor.parameters.getRawParameterValue (ranged->getParameterID())->load()))
                    << ranged->getParameterID();
            }
    }

    /** Lays the rack out for what loaded and paints its top and bottom
        (one canvas for every round, so panels also come and go). */
    void drawRack()
    {
        // The rack is laid out at 387 pixels wide, the same as the image below, and must be at
        // least 180 high.
        rack.layout (387);
        ASSERT_GE (rack.getHeight(), 180);

        juce::Image image (juce::Image::RGB, 387, 600, true);
        juce::Graphics g (image);
        rack.paintEntireComponent (g, false);
        // Moves the origin up so the rack's bottom edge meets the image's bottom edge. For a rack
        // 1,000 high the origin is at -400, which shows its last 600 rows.
        g.setOrigin ({ 0, 600 - rack.getHeight() });
        rack.paintEntireComponent (g, false);

        // Keys outside the pool have no panel of their own.
        for (const auto& [key, entry] : rack.entries)
        {
            // A negative index means the key names no module in the processor.
            if (processor.indexForKey (key) < 0)
            {
                ASSERT_EQ (entry.panel, nullptr) << key;
            }
        }
    }

    void expectFiniteAudio()
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

        // Four blocks of 128 samples at the 48 kHz set in SetUp, with a note-on at the start of
        // each call, so a voice is triggered and runs through the patch.
        for (int block = 0; block < 4; ++block)
        {
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        }
    }

    juce::File file;
    juce::String base;
    juce::StringArray keys;
    // A fixed seed makes every run draw the same mutations. SCOPED_TRACE's round number then
    // points to the exact file that failed.
    juce::Random random { 700 };
    // One canvas is kept across all rounds, so each layout after a load must cope with panels left
    // over from the previous patch.
    mobile::RackCanvas rack { processor };
};
} // namespace

TEST_F (PatchFuzzTest, MutatedPatchFilesNeverCorruptThePatch)
{
    // Holds the text of the last state that loaded. A rejected file must leave the processor's
    // patch text exactly equal to it.
    auto current = patchText();  // the patch as it stands, updated after every accepted load

    for (int round = 0; round < 180; ++round)
    {
        SCOPED_TRACE (round);
        const auto bytes = mutate (round);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        if (MobileSession::load (processor, file))
        {
            expectFiniteParameters();
            expectFiniteAudio();
            EXPECT_GE (processor.getCaseSize(), 0);
            processor.getPlacements();
            drawRack();

            // What loaded saves and loads again.
            ASSERT_TRUE (MobileSession::save (processor, file));
            // The saved file must load again. The reloaded state then becomes the reference for
            // the following rounds.
            ASSERT_TRUE (MobileSession::load (processor, file));
            current = patchText();
        }
        else
        {
            EXPECT_EQ (patchText(), current);
        }
    }
}
