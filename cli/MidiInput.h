#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace kelo::cli
{
// A MIDI message placed on the sample where a host would deliver it.
struct TimedMessage
{
    juce::int64 sample;
    juce::MidiMessage message;
};

struct Performance
{
    std::vector<TimedMessage> messages; // in time order
    juce::int64 lastNoteOff = 0;        // where the sound is let go
};

// One note on channel 1 from sample 0, let go after `holdSeconds`.
[[nodiscard]] Performance singleNote (int note, float velocity, double holdSeconds, double sampleRate);

// Every track of a Standard MIDI File merged, timed by the file's own tempo
// map. Nothing when the file cannot be read as MIDI; then `whyNot` says why
// when the file parsed but cannot be timed.
[[nodiscard]] std::optional<Performance> readMidiFile (const juce::File& file, double sampleRate, juce::String& whyNot);
} // namespace kelo::cli
