#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace kelo::realtime
{
// A host's play head that the program steers: tempo and position may each be
// withheld or be any number at all (hosts do send zero and NaN tempos), and
// the whole position may be missing.
class HostTransport final : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = false;
    bool hasTempo = true;
    bool hasPosition = true;
    bool answers = true; // false: getPosition() returns nothing

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! answers)
            return {};

        PositionInfo info;
        if (hasTempo)
            info.setBpm (bpm);
        if (hasPosition)
            info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    // Moves the position on by a block, as a playing host does.
    void advance (int numSamples, double sampleRate) noexcept
    {
        if (playing && std::isfinite (bpm))
            ppq += static_cast<double> (numSamples) * bpm / (60.0 * sampleRate);
    }
};
} // namespace kelo::realtime
