// kelo-cli render, run as a user runs it: what lands in the WAV file, and
// how bad input is refused.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct CliResult
{
    int status;
    juce::String out;
    juce::String err;
};

class CliRender : public ::testing::Test
{
protected:
    // `stdoutFile`, when given, receives standard output instead.
    CliResult run (const juce::StringArray& args, const juce::String& stdoutFile = {})
    {
        // The shell keeps stdout and stderr apart.
        const auto errFile = folder.getChildFile ("stderr.txt");
        const juce::String toFile = stdoutFile.isEmpty() ? juce::String() : " >\"" + stdoutFile + "\"";
        juce::StringArray command { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\" 2>\"$0/stderr.txt\"" + toFile, folder.getFullPathName(), KELO_CLI_PATH, "render" };
        command.addArray (args);

        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut));
        const auto out = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        const auto err = errFile.loadFileAsString();
        errFile.deleteFile();
        return { static_cast<int> (process.getExitCode()), out, err };
    }

    std::unique_ptr<juce::AudioFormatReader> read (const juce::String& name)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (folder.getChildFile (name)), true));
    }

    juce::AudioBuffer<float> readAll (const juce::String& name)
    {
        const auto reader = read (name);
        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << name;
            return {};
        }
        juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    [[nodiscard]] juce::Array<juce::File> filesInFolder() const
    {
        return folder.findChildFiles (juce::File::findFiles, false);
    }

    kelotest::TemporaryFolder temporary;
    juce::File folder = temporary.get();
};

// A plain sine voice: the molecule at the centre plays the core genes, which
// here are a pure FM carrier without modulation, and every effect is off.
juce::StringArray plainSine()
{
    juce::StringArray args { "--set", "motion=0", "--set", "resonator=0", "--set", "space=0", "--set", "halo=0",
                             "--set", "shatter=0", "--set", "weird=0", "--set", "acid=0", "--set", "vibrato=0" };
    const float core[24] { 1, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0.8f, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    for (int j = 0; j < 24; ++j)
        args.addArray ({ "--set", "g" + juce::String (j) + "=" + juce::String (core[j]) });
    return args;
}

double zeroCrossingFrequency (const juce::AudioBuffer<float>& buffer, int from, int to, double rate)
{
    const auto* x = buffer.getReadPointer (0);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const auto at = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

// Without --seconds a render ends once the output has stayed below -90 dBFS
// for half a second after the last note-off, and not a sample later.
void expectEndsOnceQuiet (const juce::AudioBuffer<float>& audio, int lastNoteOff)
{
    const auto quiet = juce::Decibels::decibelsToGain (-90.0f);
    const auto length = audio.getNumSamples();
    ASSERT_GE (length, lastNoteOff + 24000);
    EXPECT_LT (audio.getMagnitude (length - 24000, 24000), quiet);
    if (length > lastNoteOff + 24000)
    {
        EXPECT_GE (audio.getMagnitude (length - 24001, 1), quiet);
    }
}

TEST_F (CliRender, ANoteHasItsPitchAndItsLength)
{
    auto args = plainSine();
    args.addArray ({ "--note", "69", "--hold", "0.5", "--out", "a4.wav" });
    const auto result = run (args);
    ASSERT_EQ (result.status, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("peak")) << result.out;
    EXPECT_TRUE (result.out.contains ("real time")) << result.out;
    EXPECT_TRUE (result.err.isEmpty()) << result.err;

    const auto reader = read ("a4.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    EXPECT_NEAR (zeroCrossingFrequency (audio, 4800, 24000, 48000.0), 440.0, 0.5);
    EXPECT_GT (audio.getMagnitude (0, 24000), 0.01f); // sounding while held
    expectEndsOnceQuiet (audio, 24000);
}

TEST_F (CliRender, MidiEventsLandOnTheirExactSampleByTheFilesTempoMap)
{
    // 60 BPM: beat 1 is one second in, which is not a block boundary.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 69, 0.8f), 960.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 69), 1440.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    {
        juce::FileOutputStream stream (folder.getChildFile ("beat.mid"));
        ASSERT_TRUE (file.writeTo (stream));
    }

    auto args = plainSine();
    args.addArray ({ "--midi", "beat.mid", "--channels", "1", "--rate", "44100", "--block", "333", "--seconds", "3.5", "--out", "beat.wav" });
    const auto result = run (args);
    ASSERT_EQ (result.status, 0) << result.err;

    const auto reader = read ("beat.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 44100 * 7 / 2); // --seconds fixes the length

    juce::AudioBuffer<float> audio (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);

    int firstSound = -1;
    for (int i = 0; i < audio.getNumSamples() && firstSound < 0; ++i)
        if (audio.getSample (0, i) != 0.0f)
            firstSound = i;
    EXPECT_EQ (firstSound, 44100);
}

TEST_F (CliRender, BadInputIsRefusedWithOneLineAndItsStatus)
{
    {
        juce::FileOutputStream notMidi (folder.getChildFile ("notes.mid"));
        notMidi.writeText ("these are not notes", false, false, nullptr);
    }
    folder.getChildFile ("broken.tessaron").replaceWithText ("<not a sound");

    // Well-formed files whose ticks have no length: no ticks per quarter note,
    // or SMPTE frames of no ticks.
    for (const auto& [name, division] : { std::pair { "division-0.mid", 0 }, { "smpte-0.mid", -25 * 256 } })
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (division);
        file.addTrack (track);
        juce::FileOutputStream stream (folder.getChildFile (name));
        ASSERT_TRUE (file.writeTo (stream));
    }

    struct Case
    {
        juce::StringArray args;
        int status;
        const char* says;
    };

    const std::vector<Case> cases {
        { { "--note", "60", "--out", "x.wav", "--bogus" }, 2, "unknown option '--bogus'" },
        { { "--note", "60", "--set", "mater=0.5", "--out", "x.wav" }, 2, "did you mean matter" },
        { { "--note", "60", "--set", "x=half", "--out", "x.wav" }, 2, "must be a number" },
        { { "--note", "60", "--set", "x", "--out", "x.wav" }, 2, "ID=VALUE" },
        { { "--note", "60", "--set", "gain=5", "--out", "x.wav" }, 2, "the value of gain must lie in 0..1, not '5'" },
        { { "--note", "60", "--set", "gain=-1", "--out", "x.wav" }, 2, "the value of gain must lie in 0..1, not '-1'" },
        { { "--note", "60", "--set", "chord=7", "--out", "x.wav" }, 2, "the value of chord must be a whole number from 0 to 3, not '7'" },
        { { "--note", "60", "--set", "seed=0", "--out", "x.wav" }, 2, "the value of seed must be a whole number from 1 to 65535, not '0'" },
        { { "--note", "60", "--set", "factory=12", "--out", "x.wav" }, 2, "a factory sound is chosen with --sound N, not --set factory" },
        { { "--note", "sixty", "--out", "x.wav" }, 2, "--note must be a number" },
        { { "--note", "128", "--out", "x.wav" }, 2, "--note must be a whole number from 0 to 127" },
        { { "--note", "60", "--velocity", "1.5", "--out", "x.wav" }, 2, "--velocity" },
        { { "--note", "60", "--rate", "4000", "--out", "x.wav" }, 2, "--rate" },
        { { "--note", "60", "--rate", "384000", "--out", "x.wav" }, 2, "--rate" },
        { { "--note", "60", "--block", "0", "--out", "x.wav" }, 2, "--block" },
        { { "--note", "60", "--block", "8193", "--out", "x.wav" }, 2, "--block" },
        { { "--note", "60", "--channels", "3", "--out", "x.wav" }, 2, "--channels" },
        { { "--note", "60", "--seconds", "0", "--out", "x.wav" }, 2, "--seconds" },
        { { "--note", "60", "--tempo", "-5", "--out", "x.wav" }, 2, "--tempo" },
        { { "--note", "60", "--sound", "160", "--out", "x.wav" }, 2, "--sound" },
        { { "--note", "60", "--midi", "notes.mid", "--out", "x.wav" }, 2, "exactly one of" },
        { { "--out", "x.wav" }, 2, "exactly one of" },
        { { "--note", "60" }, 2, "--out" },
        { { "--note", "60", "--out" }, 2, "needs a value" },
        { { "--midi", "missing.mid", "--out", "x.wav" }, 3, "cannot read 'missing.mid': not found" },
        { { "--midi", "notes.mid", "--out", "x.wav" }, 3, "cannot read 'notes.mid' as a Standard MIDI File" },
        { { "--midi", "division-0.mid", "--out", "x.wav" }, 3, "cannot read 'division-0.mid' as a Standard MIDI File: its time division is 0" },
        { { "--midi", "smpte-0.mid", "--out", "x.wav" }, 3, "cannot read 'smpte-0.mid' as a Standard MIDI File: its time division is 0" },
        { { "--note", "60", "--file", "missing.tessaron", "--out", "x.wav" }, 3, "cannot load the sound file 'missing.tessaron': not found" },
        { { "--note", "60", "--file", "broken.tessaron", "--out", "x.wav" }, 3, "cannot load the sound file 'broken.tessaron': not a KELO sound file: it is not XML" },
        { { "--note", "60", "--out", "no/such/folder/x.wav" }, 4, "cannot write" },
    };

    const auto before = filesInFolder().size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = run (c.args);
        EXPECT_EQ (result.status, c.status);
        EXPECT_TRUE (result.err.contains (c.says)) << result.err;
        EXPECT_EQ (result.err.trim().indexOfChar ('\n'), -1) << "one line: " << result.err;
        EXPECT_TRUE (result.out.isEmpty()) << result.out;

        // Nothing is left behind: no output, no temporary file.
        EXPECT_EQ (filesInFolder().size(), before);
    }
}

TEST_F (CliRender, AFailedRenderLeavesAnExistingFileAlone)
{
    const auto target = folder.getChildFile ("keep.wav");
    target.replaceWithText ("an earlier render");

    const auto result = run ({ "--note", "60", "--set", "nothing=1", "--out", "keep.wav" });
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (target.loadFileAsString(), "an earlier render");
}

TEST_F (CliRender, AFactorySoundAndAFileCanBeRendered)
{
    ASSERT_EQ (run ({ "--note", "48", "--hold", "0.2", "--seconds", "0.5", "--sound", "12", "--out", "bass.wav" }).status, 0);

    // A sound file written by hand holds only what it changes; the rest are defaults.
    folder.getChildFile ("quiet.tessaron").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<TESSARON_V1><PARAM id="engine" value="1"/><PARAM id="gain" value="0"/></TESSARON_V1>)");
    ASSERT_EQ (run ({ "--note", "48", "--seconds", "0.5", "--file", "quiet.tessaron", "--out", "quiet.wav" }).status, 0);

    const auto bass = read ("bass.wav");
    const auto quiet = read ("quiet.wav");
    ASSERT_NE (bass, nullptr);
    ASSERT_NE (quiet, nullptr);

    juce::AudioBuffer<float> a (2, 24000), b (2, 24000);
    bass->read (&a, 0, 24000, 0, true, true);
    quiet->read (&b, 0, 24000, 0, true, true);
    EXPECT_GT (a.getMagnitude (0, 24000), 0.01f);
    EXPECT_EQ (b.getMagnitude (0, 24000), 0.0f); // an output level of 0 is silence
}

TEST_F (CliRender, TheAcidSequencerPlaysWithoutANote)
{
    // A note of zero length only starts the clock; the sequence plays from --acid-run.
    const auto result = run ({ "--note", "36", "--velocity", "0", "--seconds", "2", "--set", "sync=0", "--acid-run", "--out", "acid.wav" });
    ASSERT_EQ (result.status, 0) << result.err;

    const auto reader = read ("acid.wav");
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, 96000);
    reader->read (&audio, 0, 96000, 0, true, true);
    EXPECT_GT (audio.getMagnitude (0, 96000), 0.01f);
}

TEST_F (CliRender, TheDefaultLengthEndsOnceQuietWhateverTheBlockSize)
{
    for (const auto* block : { "512", "77" })
    {
        auto args = plainSine();
        args.addArray ({ "--note", "57", "--hold", "0.4", "--block", block, "--out", juce::String ("q") + block + ".wav" });
        ASSERT_EQ (run (args).status, 0);
    }

    const auto a = readAll ("q512.wav");
    const auto b = readAll ("q77.wav");
    expectEndsOnceQuiet (a, 19200);
    EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
}

// The acid sequence never goes quiet: a minute after the last note-off is all.
TEST_F (CliRender, ATailThatNeverEndsStopsAMinuteAfterTheLastNoteOff)
{
    const auto result = run ({ "--note", "36", "--velocity", "0", "--hold", "0.5", "--set", "sync=0", "--acid-run", "--rate", "8000",
                               "--channels", "1", "--out", "acid.wav" });
    ASSERT_EQ (result.status, 0) << result.err;
    const auto reader = read ("acid.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 8000 / 2 + 60 * 8000);
}

TEST_F (CliRender, AVelocityOfZeroSaysNothingSounded)
{
    const auto result = run ({ "--note", "60", "--velocity", "0", "--out", "x.wav" });
    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (result.out.contains ("nothing sounded (a note of velocity 0 is a note-off)")) << result.out;
    EXPECT_FALSE (result.out.contains ("peak")) << result.out;
}

// "--out -" writes the same WAV to standard output, and the summary to stderr.
TEST_F (CliRender, WritesToStandardOutput)
{
    const juce::StringArray args { "--note", "57", "--hold", "0.3", "--sound", "12", "--seconds", "1" };

    auto toFile = args;
    toFile.addArray ({ "--out", "file.wav" });
    ASSERT_EQ (run (toFile).status, 0);

    auto toPipe = args;
    toPipe.addArray ({ "--out", "-" });
    const auto result = run (toPipe, "piped.wav");
    ASSERT_EQ (result.status, 0) << result.err;
    EXPECT_TRUE (result.out.isEmpty());
    EXPECT_TRUE (result.err.startsWith ("rendered 1.000 s to standard output: peak")) << result.err;

    juce::MemoryBlock piped, written;
    ASSERT_TRUE (folder.getChildFile ("piped.wav").loadFileAsData (piped));
    ASSERT_TRUE (folder.getChildFile ("file.wav").loadFileAsData (written));
    EXPECT_GT (written.getSize(), 48000u * 2 * 4);
    EXPECT_TRUE (piped == written);
    EXPECT_FALSE (folder.getChildFile ("-").exists());
}

// Ctrl+C or a kill in the middle of a long render leaves no partial file,
// and an earlier file of the same name untouched.
TEST_F (CliRender, AnInterruptedRenderLeavesNothingBehind)
{
    const auto target = folder.getChildFile ("keep.wav");
    target.replaceWithText ("an earlier render");

    for (const auto signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal);
        const std::string cli = KELO_CLI_PATH;
        const std::string out = target.getFullPathName().toStdString();
        std::vector<const char*> argv { cli.c_str(), "render", "--note", "57", "--seconds", "3000", "--out", out.c_str(), nullptr };

        // The render starts with the signals at their defaults and stays quiet.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigemptyset (&defaults);
        sigaddset (&defaults, signal);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, cli.c_str(), &files, &attributes, const_cast<char* const*> (argv.data()), environ), 0);
        posix_spawn_file_actions_destroy (&files);
        posix_spawnattr_destroy (&attributes);

        // Interrupted once its partial file is there.
        for (int wait = 0; wait < 2000 && filesInFolder().size() < 2; ++wait)
            juce::Thread::sleep (10);
        EXPECT_EQ (filesInFolder().size(), 2);
        kill (pid, signal);

        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << status;
        EXPECT_EQ (filesInFolder().size(), 1);
        EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    }
}
} // namespace
