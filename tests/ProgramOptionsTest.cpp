// The command-line switches that reach the factory patches: "--program" of
// the offline renderer and "--export-program".

#include "app/CommandLine.h"
#include "app/OfflineRenderer.h"
#include "app/ProgramExport.h"
#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs the offline renderer or the program exporter in-process against a temporary folder, and
// captures their standard output and error in string streams for the checks.
class ProgramOptionsTest : public ::testing::Test
{
protected:
    // Every test writes inside this folder, so failing to create it stops the test before anything
    // runs.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

    // Empties both streams first, so each check sees only this run's text. The result is the exit
    // code of runOfflineRender when render is true and of runProgramExport otherwise.
    int run (juce::StringArray args, bool render)
    {
        out.str ({});
        err.str ({});
        return render ? taviro::runOfflineRender (args, out, err) : taviro::runProgramExport (args, out, err);
    }

    /** The rms figure of the renderer's summary line. */
    double summaryRms()
    {
        std::smatch match;
        const auto text = out.str();
        // Takes the first "rms" followed by a decimal number; for example, "rms 0.0123" gives
        // 0.0123. When no figure is found it gives −1, which fails both the comparison with 0 and
        // the one with 0.001.
        return std::regex_search (text, match, std::regex (R"(rms (\d+\.\d+))")) ? std::stod (match[1]) : -1.0;
    }

    bool oneErrorLine()
    {
        const auto text = err.str();
        // True only when standard output is empty and the error text has exactly one newline, at
        // its very end.
        return out.str().empty() && ! text.empty() && text.find ('\n') == text.size() - 1;
    }

    taviro::test::TemporaryFolder temp { "TaviroProgramTest" };
    juce::File folder = temp.get();
    std::ostringstream out, err;
};
} // namespace

TEST_F (ProgramOptionsTest, RenderAppliesTheFactoryPatchFirst)
{
    const auto wav = folder.getChildFile ("a.wav").getFullPathName();

    // Without a note the default patch is silent; the sequenced patch plays.
    ASSERT_EQ (run ({ "--render", wav, "--seconds", "1" }, true), 0) << err.str();
    EXPECT_EQ (summaryRms(), 0.0);

    // Only --program changes from the run above (same length, no note), so a nonzero rms can only
    // come from the factory patch being applied.
    ASSERT_EQ (run ({ "--render", wav, "--seconds", "1", "--program", "16" }, true), 0) << err.str();
    EXPECT_GT (summaryRms(), 0.001);
    // Choosing a valid program must add nothing to the error stream.
    EXPECT_TRUE (err.str().empty());

    // 111 is the highest accepted program (112 is refused below), and --program may come before
    // --seconds.
    ASSERT_EQ (run ({ "--render", wav, "--program", "111", "--seconds", "0.1" }, true), 0) << err.str();
}

TEST_F (ProgramOptionsTest, RenderRefusesBadProgramNumbers)
{
    const auto wav = folder.getChildFile ("b.wav");
    const auto patch = folder.getChildFile ("p.k700k");
    // Writes a valid patch file for the last case, which names it alongside --program.
    ASSERT_TRUE (TaviroProcessor().createPatchXml()->writeTo (patch));

    // The cases are: one above and one below the range, not a number, an empty value, no value,
    // and --program combined with --patch. Each must exit with code 2.
    const juce::StringArray cases[] = {
        { "--render", wav.getFullPathName(), "--program", "112" },
        { "--render", wav.getFullPathName(), "--program", "-1" },
        { "--render", wav.getFullPathName(), "--program", "seven" },
        { "--render", wav.getFullPathName(), "--program", "" },
        { "--render", wav.getFullPathName(), "--program" },
        { "--render", wav.getFullPathName(), "--patch", patch.getFullPathName(), "--program", "3" },
    };

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        EXPECT_EQ (run (args, true), 2);
        EXPECT_TRUE (oneErrorLine()) << err.str();
        // No refused case may create the output file, and this is checked after every iteration.
        EXPECT_FALSE (wav.exists());
    }

    // Repeats the over-range case to check that the message names the accepted range 0 to 111.
    run ({ "--render", wav.getFullPathName(), "--program", "112" }, true);
    EXPECT_NE (err.str().find ("0 to 111"), std::string::npos) << err.str();
}

TEST_F (ProgramOptionsTest, ExportWritesThePatchAsAFileThatLoadsBack)
{
    const auto file = folder.getChildFile ("Star Chart.k700k");
    ASSERT_EQ (run ({ "--export-program", "16", file.getFullPathName() }, false), 0) << err.str();
    EXPECT_TRUE (err.str().empty());
    // Standard output names the written program by category and name.
    EXPECT_NE (out.str().find ("Sequences / Star Chart"), std::string::npos) << out.str();

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The file is the processor's XML patch: a PARAMS root with a preset attribute, a CABLES child
    // with one entry per cable of the sequence layout, and a CABINET child with that layout's
    // modules.
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 16);
    ASSERT_NE (xml->getChildByName ("CABLES"), nullptr);
    EXPECT_EQ (xml->getChildByName ("CABLES")->getNumChildElements(),
               (int) presets::cablesForLayout (presets::sequenceLayout).size());
    ASSERT_NE (xml->getChildByName ("CABINET"), nullptr);
    EXPECT_EQ (xml->getChildByName ("CABINET")->getStringAttribute ("modules"),
               juce::String (presets::cabinetForLayout (presets::sequenceLayout)));

    // One processor loads the exported XML and the other applies program 16 directly. Every
    // setting listed in factory entry 16 must have the same value in both.
    TaviroProcessor loaded, applied;
    loaded.loadStateFromXml (*xml);
    applied.applyPreset (16);

    for (const auto& [id, value] : presets::factory()[16].settings)
        EXPECT_FLOAT_EQ (loaded.parameters.getRawParameterValue (id)->load(),
                         applied.parameters.getRawParameterValue (id)->load())
            << id;

    // The loaded state must also report program 16 as current.
    EXPECT_EQ (loaded.getCurrentProgram(), 16);
}

TEST_F (ProgramOptionsTest, ExportRefusesBadNumbersAndUnwritableFilesLeavingTheTarget)
{
    const auto file = folder.getChildFile ("keep.k700k");
    // A file with known text, which every refused case must leave unchanged.
    ASSERT_TRUE (file.replaceWithText ("earlier"));
    // A path inside a folder that does not exist, so a correct refusal also leaves that folder
    // uncreated.
    const auto missingFolder = folder.getChildFile ("nowhere").getChildFile ("x.k700k");

    // The cases are: above and below the range, trailing junk in the number, no path, no number,
    // an existing folder as the target, and a target whose parent is missing.
    const juce::StringArray cases[] = {
        { "--export-program", "112", file.getFullPathName() },
        { "--export-program", "-1", file.getFullPathName() },
        { "--export-program", "2x", file.getFullPathName() },
        { "--export-program", "5" },
        { "--export-program" },
        { "--export-program", "5", folder.getFullPathName() },
        { "--export-program", "5", missingFolder.getFullPathName() },
    };

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        EXPECT_EQ (run (args, false), 2);
        EXPECT_TRUE (oneErrorLine()) << err.str();
        EXPECT_EQ (file.loadFileAsString(), "earlier");
        EXPECT_FALSE (missingFolder.exists());
    }
}

TEST_F (ProgramOptionsTest, ExportTakesNothingButItsTwoArgumentsAndWritesOnlyARegularFile)
{
    const auto file = folder.getChildFile ("x.k700k");
    const auto symbolic = folder.getChildFile ("link.k700k");
    // A relative symbolic link to x.k700k, which does not exist. Exporting through it must fail,
    // keep the link, and create no x.k700k.
    ASSERT_EQ (symlink ("x.k700k", symbolic.getFullPathName().toRawUTF8()), 0);
    const auto readOnly = folder.getChildFile ("read-only.k700k");
    ASSERT_TRUE (readOnly.replaceWithText ("earlier"));
    // A read-only file with known text, whose contents must survive the refused export.
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);

    // The cases are: another mode switch before the export, a stray option or an extra word after
    // it, the link, the read-only file, and a path ending in a slash.
    const juce::StringArray cases[] = {
        { "--fresh-preview", "--export-program", "5", file.getFullPathName() },
        { "--export-program", "5", file.getFullPathName(), "--seconds" },
        { "--export-program", "5", file.getFullPathName(), "extra" },
        { "--export-program", "5", symbolic.getFullPathName() },
        { "--export-program", "5", readOnly.getFullPathName() },
        { "--export-program", "5", folder.getChildFile ("newdir").getFullPathName() + "/" },
    };

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        EXPECT_EQ (run (args, false), 2);
        EXPECT_TRUE (oneErrorLine()) << err.str();
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (symbolic.isSymbolicLink());
        EXPECT_EQ (readOnly.loadFileAsString(), "earlier");
        EXPECT_FALSE (folder.getChildFile ("newdir").exists());
    }
}

// commandLineError gives no value when the arguments are accepted and an error text otherwise.
// Options that belong to the renderer are accepted here without being checked.
TEST (CommandLineTest, ModesExcludeOneAnotherAndTheWindowTakesNoUnknownOption)
{
    const struct { juce::StringArray arguments; const char* error; } cases[] = {
        { {}, nullptr },
        { { "--fresh-preview" }, nullptr },
        { { "--audit" }, nullptr },
        { { "--render", "a.wav", "--seconds", "1" }, nullptr },  // the renderer checks its own options
        { { "--export-program", "3", "f.k700k" }, nullptr },
        { { "--bogus" }, "unknown option '--bogus'" },
        { { "--fresh-preview", "song.k700k" }, "unknown option 'song.k700k'" },
        { { "--export-program", "3", "f.k700k", "--render", "o.wav" }, "--render and --export-program cannot be combined" },
        { { "--render", "o.wav", "--audit" }, "--render and --audit cannot be combined" },
        { { "--audit", "--export-program", "3", "f.k700k" }, "--export-program and --audit cannot be combined" },
    };

    for (const auto& c : cases)
    {
        const auto error = taviro::commandLineError (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        // A null error in the table means none is expected, and both sides then compare as "none".
        EXPECT_EQ (error.value_or ("none"), juce::String (c.error != nullptr ? c.error : "none"));
    }
}
