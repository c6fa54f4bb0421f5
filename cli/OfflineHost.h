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

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    juce::int64 totalSamples = 0;
    Transport transport;
};

struct RenderFigures
{
    double peak = 0.0;
    double rms = 0.0;
    double cpuSeconds = 0.0;
};

// Drives a processor block by block as a host does, handing every rendered
// block to `sink`; `progress` hears how far it got (0..1).
RenderFigures renderOffline (juce::AudioProcessor& processor, const Performance& performance, const RenderSettings& settings,
                             const std::function<void (const juce::AudioBuffer<float>&, int numSamples)>& sink,
                             const std::function<void (double)>& progress);
} // namespace kelo::cli
