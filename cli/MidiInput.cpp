#include "MidiInput.h"

#include <algorithm>
#include <cmath>

namespace kelo::cli
{
namespace
{
juce::int64 sampleAt (double seconds, double sampleRate)
{
    return static_cast<juce::int64> (std::llround (seconds * sampleRate));
}
} // namespace

Performance singleNote (int note, float velocity, double holdSeconds, double sampleRate)
{
    const auto off = sampleAt (holdSeconds, sampleRate);
    return { { { 0, juce::MidiMessage::noteOn (1, note, velocity) }, { off, juce::MidiMessage::noteOff (1, note) } }, off };
}

std::optional<Performance> readMidiFile (const juce::File& file, double sampleRate, juce::String& whyNot)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return std::nullopt;

    juce::MidiFile midiFile;
    if (! midiFile.readFrom (stream, true))
        return std::nullopt;

    // No ticks per quarter note, or no ticks per SMPTE frame: every tick
    // would fall at an infinite time.
    const auto division = static_cast<int> (midiFile.getTimeFormat());
    if (division == 0 || (division < 0 && (division & 0xff) == 0))
    {
        whyNot = "its time division is 0";
        return std::nullopt;
    }

    midiFile.convertTimestampTicksToSeconds();

    Performance performance;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (const auto* event : *midiFile.getTrack (t))
        {
            const auto& message = event->message;
            if (message.isMetaEvent() || message.isSysEx())
                continue;

            const auto sample = std::max<juce::int64> (0, sampleAt (message.getTimeStamp(), sampleRate));
            performance.messages.push_back ({ sample, message });

            if (message.isNoteOff (true))
                performance.lastNoteOff = std::max (performance.lastNoteOff, sample);
        }
    }

    // Tracks are merged; within a sample the file's own order is kept.
    std::stable_sort (performance.messages.begin(), performance.messages.end(),
                      [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    if (performance.lastNoteOff == 0 && ! performance.messages.empty())
        performance.lastNoteOff = performance.messages.back().sample;

    return performance;
}
} // namespace kelo::cli
