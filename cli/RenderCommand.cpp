#include "Arguments.h"
#include "Commands.h"
#include "MidiInput.h"
#include "OfflineHost.h"
#include "Setup.h"

#include "processor/TessaronProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <unistd.h>

namespace kelo::cli
{
namespace
{
constexpr auto usage = "render (--note N [--velocity V] [--hold SECONDS] | --midi FILE.mid) [--sound N | --file PATH]\n"
                       "                  [--seconds TOTAL] [--rate HZ] [--block SAMPLES] [--channels 1|2]\n"
                       "                  [--set ID=VALUE]... [--tempo BPM] [--host-playing] [--acid-run] [--latch]\n"
                       "                  --out FILE.wav";

constexpr double tailSeconds = 2.0;
constexpr double longestRender = 3600.0;

// Shows how far a long render got, on a terminal only.
class ProgressBar
{
public:
    void update (double fraction)
    {
        if (! isatty (STDERR_FILENO))
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - started < 1000.0 || now - lastDrawn < 100.0)
            return;

        lastDrawn = now;
        drawn = true;
        const auto filled = static_cast<int> (fraction * 40.0);
        std::cerr << "\r[" << std::string (static_cast<std::size_t> (filled), '#')
                  << std::string (static_cast<std::size_t> (40 - filled), ' ') << "] "
                  << juce::roundToInt (fraction * 100.0) << "%" << std::flush;
    }

    ~ProgressBar()
    {
        if (drawn)
            std::cerr << "\r" << std::string (48, ' ') << "\r" << std::flush;
    }

private:
    double started = juce::Time::getMillisecondCounterHiRes();
    double lastDrawn = 0.0;
    bool drawn = false;
};

Performance performanceFrom (const juce::ArgumentList& args, double sampleRate)
{
    const auto note = optionValue (args, "--note");
    const auto midi = optionValue (args, "--midi");

    if (note.has_value() == midi.has_value())
        failWith ("render needs exactly one of --note N or --midi FILE.mid", badArguments);

    if (note.has_value())
    {
        const auto velocity = optionValue (args, "--velocity").value_or ("0.8");
        const auto hold = optionValue (args, "--hold").value_or ("1");
        const auto v = parseNumber (velocity, "--velocity");
        const auto h = parseNumber (hold, "--hold");
        if (v < 0.0 || v > 1.0)
            failWith ("--velocity must lie in 0..1, not '" + velocity + "'", badArguments);
        if (h < 0.0 || h > longestRender)
            failWith ("--hold must lie in 0.." + juce::String (longestRender) + " seconds, not '" + hold + "'", badArguments);
        return singleNote (parseInteger (*note, "--note", 0, 127), static_cast<float> (v), h, sampleRate);
    }

    for (const auto* option : { "--velocity", "--hold" })
        if (optionValue (args, option).has_value())
            failWith (juce::String (option) + " goes with --note, not --midi", badArguments);

    const auto midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (*midi);
    auto performance = isRegularFile (midiFile) ? readMidiFile (midiFile, sampleRate) : std::nullopt;
    if (! performance.has_value())
        failWith ("cannot read '" + *midi + "' as a Standard MIDI File", unreadableInput);
    return std::move (*performance);
}

Transport transportFrom (const juce::ArgumentList& args)
{
    Transport transport;
    if (const auto tempo = optionValue (args, "--tempo"))
    {
        const auto bpm = parseNumber (*tempo, "--tempo");
        if (bpm <= 0.0 || bpm > 999.0)
            failWith ("--tempo must lie above 0 and up to 999 BPM, not '" + *tempo + "'", badArguments);
        transport.bpm = bpm;
    }
    transport.playing = args.containsOption ("--host-playing");
    return transport;
}

juce::String decibels (double level)
{
    return level > 0.0 ? juce::String (juce::Decibels::gainToDecibels (level), 1) + " dBFS" : juce::String ("-inf dBFS");
}

void render (const juce::ArgumentList& args)
{
    checkOptions (args, { "--host-playing", "--acid-run", "--latch" },
                  { "--note", "--velocity", "--hold", "--midi", "--sound", "--file", "--seconds", "--rate", "--block",
                    "--channels", "--set", "--tempo", "--out" });
    checkAtMostOnce (args, { "--host-playing", "--acid-run", "--latch", "--note", "--velocity", "--hold", "--midi", "--sound",
                             "--file", "--seconds", "--rate", "--block", "--channels", "--tempo", "--out" });

    RenderSettings settings;
    settings.sampleRate = parseInteger (optionValue (args, "--rate").value_or ("48000"), "--rate", 8000, 192000);
    settings.blockSize = parseInteger (optionValue (args, "--block").value_or ("512"), "--block", 1, 8192);
    settings.channels = parseInteger (optionValue (args, "--channels").value_or ("2"), "--channels", 1, 2);
    settings.transport = transportFrom (args);

    const auto performance = performanceFrom (args, settings.sampleRate);
    const auto target = outputFile (args, "render needs --out FILE.wav");

    const auto defaultSeconds = static_cast<double> (performance.lastNoteOff) / settings.sampleRate + tailSeconds;
    const auto seconds = optionValue (args, "--seconds").has_value()
                             ? parseNumber (*optionValue (args, "--seconds"), "--seconds")
                             : defaultSeconds;
    if (seconds <= 0.0 || seconds > longestRender)
        failWith ("--seconds must lie above 0 and up to " + juce::String (longestRender) + ", not " + juce::String (seconds),
                  badArguments);
    settings.totalSamples = std::llround (seconds * settings.sampleRate);

    TessaronProcessor processor;
    loadSound (processor, args);
    applySettings (processor, optionValues (args, "--set"));

    // The output is opened before rendering, so an unwritable place fails at once.
    juce::TemporaryFile temporary (target);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), settings.sampleRate, static_cast<unsigned int> (settings.channels), 32, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now
    }
    if (writer == nullptr)
        failWith ("cannot write '" + target.getFullPathName() + "'", unwritableOutput);

    const auto layout = settings.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setPlayConfigDetails (0, settings.channels, settings.sampleRate, settings.blockSize);
    processor.setBusesLayout ({ {}, { layout } });
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    if (args.containsOption ("--acid-run"))
        processor.setAcidRun (true);
    if (args.containsOption ("--latch"))
        processor.loopLatch = true;

    bool written = true;
    RenderFigures figures;
    {
        ProgressBar progress;
        figures = renderOffline (
            processor, performance, settings,
            [&] (const auto& buffer, int numSamples) { written = writer->writeFromAudioSampleBuffer (buffer, 0, numSamples) && written; },
            [&progress] (double fraction) { progress.update (fraction); });
    }
    processor.releaseResources();

    written = writer->flush() && written;
    writer.reset();

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        failWith ("cannot write '" + target.getFullPathName() + "'", unwritableOutput);

    std::cout << "rendered " << juce::String (seconds, 3) << " s to " << target.getFullPathName()
              << ": peak " << decibels (figures.peak) << ", RMS " << decibels (figures.rms)
              << ", CPU " << juce::String (figures.cpuSeconds, 3) << " s, "
              << juce::String (figures.cpuSeconds > 0.0 ? seconds / figures.cpuSeconds : 0.0, 1) << "x real time" << std::endl;
}
} // namespace

juce::ConsoleApplication::Command renderCommand()
{
    return { "render", usage, "Renders a note or a MIDI file through the instrument to a 32-bit float WAV file", {}, render };
}
} // namespace kelo::cli
