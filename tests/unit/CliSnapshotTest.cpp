// kelo-cli snapshot, run as a user runs it: the picture it writes and how
// bad input is refused.

#include "TemporaryFolder.h"

#include "editor/EditorLayout.h"
#include "editor/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CliSnapshot : public ::testing::Test
{
protected:
    // The exit status and the first line on stderr.
    std::pair<int, juce::String> run (const juce::StringArray& args)
    {
        juce::StringArray command { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\" 2>stderr.txt </dev/null", folder.getFullPathName(), KELO_CLI_PATH, "snapshot" };
        command.addArray (args);

        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut));
        process.readAllProcessOutput();
        EXPECT_TRUE (process.waitForProcessToFinish (60000));
        return { static_cast<int> (process.getExitCode()), folder.getChildFile ("stderr.txt").loadFileAsString() };
    }

    [[nodiscard]] juce::Image picture (const char* name) const
    {
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
    }

    kelotest::TemporaryFolder temporary;
    juce::File folder = temporary.get();
};

TEST_F (CliSnapshot, DrawsTheWindowAtTheAskedSize)
{
    const auto [status, err] = run ({ "--sound", "12", "--size", "900x650", "--show", "keys", "--phase", "3.5", "--energy", "0.4", "--out", "w.png" });
    ASSERT_EQ (status, 0) << err;

    const auto image = picture ("w.png");
    ASSERT_EQ (image.getWidth(), 900);
    ASSERT_EQ (image.getHeight(), 650);

    // The meter's track is quiet: no sound plays.
    const auto meter = editorLayout (900, 650, true, false).meter;
    EXPECT_EQ (image.getPixelAt (meter.getCentreX(), 69).getARGB(), palette::edge.getARGB());

    // The keyboard shows: its white keys.
    EXPECT_EQ (image.getPixelAt (40, 650 - 40).getARGB(), 0xffc5cedbu);
}

TEST_F (CliSnapshot, TheSameArgumentsGiveTheSamePicture)
{
    const auto twice = [this] (const char* out)
    { return run ({ "--sound", "40", "--set", "x=0.9", "--show", "perform", "--phase", "20", "--still", "--out", out }).first; };
    ASSERT_EQ (twice ("a.png"), 0);
    ASSERT_EQ (twice ("b.png"), 0);
    EXPECT_EQ (folder.getChildFile ("a.png").loadFileAsString().hashCode64(), folder.getChildFile ("b.png").loadFileAsString().hashCode64());
}

TEST_F (CliSnapshot, RefusesBadArgumentsAndLeavesNoFile)
{
    folder.getChildFile ("broken.tessaron").replaceWithText ("<nope/>");
    folder.getChildFile ("taken").createDirectory();

    const struct
    {
        juce::StringArray args;
        int status;
    } cases[] {
        { {}, 2 },
        { { "--size", "899x650", "--out", "x.png" }, 2 },
        { { "--size", "1700x1121", "--out", "x.png" }, 2 },
        { { "--size", "1280", "--out", "x.png" }, 2 },
        { { "--size", "axb", "--out", "x.png" }, 2 },
        { { "--show", "mixer", "--out", "x.png" }, 2 },
        { { "--show", "library", "--show", "perform", "--out", "x.png" }, 2 },
        { { "--phase", "-1", "--out", "x.png" }, 2 },
        { { "--energy", "1.5", "--out", "x.png" }, 2 },
        { { "--energy", "nan", "--out", "x.png" }, 2 },
        { { "--sound", "160", "--out", "x.png" }, 2 },
        { { "--still", "--still", "--out", "x.png" }, 2 },
        { { "--set", "nothing=1", "--out", "x.png" }, 2 },
        { { "--file", "broken.tessaron", "--out", "x.png" }, 3 },
        { { "--file", "missing.tessaron", "--out", "x.png" }, 3 },
        { { "--out", "taken" }, 4 },
        { { "--out", "missing/x.png" }, 4 },
    };

    for (const auto& c : cases)
    {
        const auto [status, err] = run (c.args);
        EXPECT_EQ (status, c.status) << c.args.joinIntoString (" ") << ": " << err;
        EXPECT_TRUE (err.startsWith ("kelo-cli: ")) << err;
        EXPECT_FALSE (folder.getChildFile ("x.png").exists());
    }

    // Only the test's own files are left: nothing half written beside them.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}
} // namespace
