// kelo-soak [--seconds S] [--seed N]
//
// Plays a seeded random performance through the processor for S seconds of
// wall-clock time and checks every output sample (finite, within -1..1, never
// subnormal) and every block (no allocation, free or lock wait inside
// processBlock, no MIDI left behind). The seed alone decides what is sent; the
// clock only decides when to stop, so a failure at block B replays with the
// same seed and at least as many seconds.

#include "AudioThreadGuard.h"
#include "HostTransport.h"
#include "Performer.h"

#include "processor/TessaronProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace
{
struct Options
{
    double seconds = 30.0;
    std::uint64_t seed = 1;
};

std::optional<Options> parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;

        const char* text = argv[++i];
        char* end = nullptr;
        if (name == "--seconds")
        {
            options.seconds = std::strtod (text, &end);
            if (! std::isfinite (options.seconds) || options.seconds < 0.0)
                return std::nullopt;
        }
        else if (name == "--seed")
        {
            options.seed = std::strtoull (text, &end, 10);
        }
        else
        {
            return std::nullopt;
        }

        if (end == text || *end != '\0')
            return std::nullopt;
    }
    return options;
}

struct Fault
{
    std::string what;
    int sample = -1;
    int channel = -1;
};

std::string describe (float sample)
{
    char text[32];
    std::snprintf (text, sizeof (text), "sample %.9g", static_cast<double> (sample));
    return text;
}

// The first sample of the block that breaks the rules, if any.
std::optional<Fault> checkSamples (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto s = samples[i];
            if (! std::isfinite (s))
                return Fault { describe (s) + " is not finite", i, ch };
            if (std::abs (s) > 1.0f)
                return Fault { describe (s) + " is beyond -1..1", i, ch };
            if (std::fpclassify (s) == FP_SUBNORMAL)
                return Fault { describe (s) + " is subnormal", i, ch };
        }
    }
    return std::nullopt;
}

std::optional<Fault> checkBlock (const kelo::realtime::AudioThreadCounts& counts, const juce::MidiBuffer& midi)
{
    if (! counts.clean())
        return Fault { std::to_string (counts.allocations) + " allocations, " + std::to_string (counts.frees) + " frees and "
                       + std::to_string (counts.lockWaits) + " lock waits inside processBlock (counted by "
                       + kelo::realtime::allocationCountingMethod() + ")" };
    if (! midi.isEmpty())
        return Fault { "processBlock left MIDI in the buffer" };
    return std::nullopt;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    if (! options)
    {
        std::fprintf (stderr, "usage: kelo-soak [--seconds S] [--seed N]\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    TessaronProcessor processor;
    kelo::realtime::HostTransport transport;
    kelo::soak::Performer performer (processor, transport, options->seed);

    juce::AudioBuffer<float> buffer (2, kelo::soak::Performer::maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16); // hosts hand over a MIDI buffer with room to spare

    std::uint64_t blocks = 0;
    std::uint64_t samples = 0;
    double audioSeconds = 0.0;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto wallSeconds = [start] { return std::chrono::duration<double> (Clock::now() - start).count(); };

    while (wallSeconds() < options->seconds)
    {
        const auto block = performer.next (midi);
        buffer.setSize (block.channels, block.numSamples, false, false, true);

        // Stale samples the block has to overwrite.
        for (int ch = 0; ch < block.channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), std::numeric_limits<float>::quiet_NaN(), block.numSamples);

        kelo::realtime::resetAudioThreadCounts();
        {
            const kelo::realtime::AudioCallbackScope inside;
            processor.processBlock (buffer, midi);
        }

        auto fault = checkBlock (kelo::realtime::audioThreadCounts(), midi);
        if (! fault)
            fault = checkSamples (buffer, block.numSamples);

        if (fault)
        {
            std::printf ("kelo-soak: FAIL %s at block %llu", fault->what.c_str(), static_cast<unsigned long long> (blocks));
            if (fault->sample >= 0)
                std::printf (", sample %d of %d, channel %d (%llu samples in)", fault->sample, block.numSamples, fault->channel,
                             static_cast<unsigned long long> (samples) + static_cast<unsigned long long> (fault->sample));
            std::printf ("; seed %llu\n", static_cast<unsigned long long> (options->seed));
            return 1;
        }

        performer.finish (block);
        ++blocks;
        samples += static_cast<std::uint64_t> (block.numSamples);
        audioSeconds += block.numSamples / block.sampleRate;
    }

    const auto wall = wallSeconds();
    const auto midiEvents = performer.midiEventsSent();
    const auto actions = performer.actionsTaken();
    std::printf ("kelo-soak: seed %llu, %llu samples rendered (%.1f s of audio), %llu events sent (%llu MIDI, %llu host and editor), "
                 "%llu blocks, %.1f s wall, real-time factor %.2f\n",
                 static_cast<unsigned long long> (options->seed), static_cast<unsigned long long> (samples), audioSeconds,
                 static_cast<unsigned long long> (midiEvents + actions), static_cast<unsigned long long> (midiEvents),
                 static_cast<unsigned long long> (actions), static_cast<unsigned long long> (blocks), wall,
                 wall > 0.0 ? audioSeconds / wall : 0.0);
    return 0;
}
