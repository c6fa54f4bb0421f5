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

TEST_F (CliSnapshot, OpensEachPageOfThePerformancePanel)
{
    const auto draw = [this] (const char* page, const char* out)
    { return run ({ "--show", page, "--phase", "5", "--still", "--out", out }); };

    for (const auto& [page, out] : { std::pair { "perform", "perform.png" }, { "wheels", "wheels.png" }, { "rhythm", "rhythm.png" }, { "acid", "acid.png" } })
    {
        const auto [status, err] = draw (page, out);
        ASSERT_EQ (status, 0) << page << ": " << err;
    }

    // The panel opens on its first page.
    EXPECT_EQ (folder.getChildFile ("perform.png").loadFileAsString().hashCode64(), folder.getChildFile ("wheels.png").loadFileAsString().hashCode64());

    // The rhythm page differs from the wheels inside the panel only.
    const auto wheels = picture ("wheels.png"), rhythm = picture ("rhythm.png"), acid = picture ("acid.png");
    const auto panel = editorLayout (1280, 860, false, false).performance;
    const auto differs = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); y += 3)
            for (int x = area.getX(); x < area.getRight(); x += 3)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (wheels, rhythm, panel));
    EXPECT_FALSE (differs (wheels, rhythm, { 0, panel.getBottom() + 1, 1280, 860 - panel.getBottom() - 1 }));

    // The acid page: the panel shortened to 295 pixels, and the first pad,
    // the step being edited, lit in its opaque colour.
    EXPECT_EQ (editorLayout (1280, 860, false, true).performance.getHeight(), 295);
    EXPECT_EQ (acid.getPixelAt (280, 275).getARGB(), 0xff245249u);
    EXPECT_NE (wheels.getPixelAt (280, 275).getARGB(), 0xff245249u);
}

TEST_F (CliSnapshot, SearchesAndFiltersTheLibrary)
{
    // The library's first row, where the current sound's highlight bar
    // stands when the sound is the first match: 96 "First Breath" of the
    // family "Cinematic Alien", marked in violet.
    const auto browser = editorLayout (1280, 860, false, false).browser;
    const juce::Point<int> bar { browser.getX() + 7 + 4, browser.getY() + 122 + 20 };

    const struct
    {
        juce::StringArray args;
        bool firstRowIsTheSound;
    } cases[] {
        { { "--search", "first breath" }, true },
        { { "--family", "11", "--search", "  BREATH " }, true },
        { { "--family", "cinematic alien" }, true }, // 96 is the family's first row
        { { "--family", "2" }, false },
        { { "--search", "no such sound" }, false },
    };

    for (const auto& c : cases)
    {
        auto args = c.args;
        args.addArray ({ "--out", "l.png" });
        const auto [status, err] = run (args);
        ASSERT_EQ (status, 0) << args.joinIntoString (" ") << ": " << err;

        const auto image = picture ("l.png");
        EXPECT_EQ (image.getPixelAt (bar.x, bar.y).getARGB() == palette::violet.getARGB(), c.firstRowIsTheSound) << args.joinIntoString (" ");
    }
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
        { { "--show", "acid", "--show", "wheels", "--out", "x.png" }, 2 },
        { { "--show", "pages", "--out", "x.png" }, 2 },
        { { "--search", "glass", "--show", "rhythm", "--out", "x.png" }, 2 },
        { { "--search", "a", "--search", "b", "--out", "x.png" }, 2 },
        { { "--family", "15", "--out", "x.png" }, 2 },
        { { "--family", "-1", "--out", "x.png" }, 2 },
        { { "--family", "1.5", "--out", "x.png" }, 2 },
        { { "--family", "Stab", "--out", "x.png" }, 2 },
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
