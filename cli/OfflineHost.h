#pragma once

#include "MidiInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace kelo::cli
{
// The transport an offline render shows the processor: none at all, a
// tempo with the transport stopped, or a transport running from the start.
struct Transport
{
    std::optional<double> bpm; // no play head when neither this nor playing
    bool playing = false;
};

// Without a fixed length a render goes on past the last note-off until the
// output has stayed below -90 dBFS for half a second, and stops a minute
// after the last note-off at the latest (a latched loop never goes quiet).
inline constexpr double quietDecibels = -90.0;
inline constexpr double quietSeconds = 0.5;
inline constexpr double longestTailSeconds = 60.0;

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    std::optional<juce::int64> totalSamples; // none: until quiet after the last note-off
    Transport transport;
};

struct RenderFigures
{
    juce::int64 samples = 0; // rendered per channel
    double peak = 0.0;
    double rms = 0.0;
    double cpuSeconds = 0.0;
};

// Drives a processor block by block as a host does, handing every rendered
// block to `sink` (the last one cut where the render ends); `progress` hears
// how far it got (0..1).
RenderFigures renderOffline (juce::AudioProcessor& processor, const Performance& performance, const RenderSettings& settings,
                             const std::function<void (const juce::AudioBuffer<float>&, int numSamples)>& sink,
                             const std::function<void (double)>& progress);
} // namespace kelo::cli
