#pragma once

#include "Stereo.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tsr
{
struct Controls;
}

namespace tsrlegacy
{
// The leading fields of the current control record: all the first engine knew.
struct Controls
{
    float x = 0.5f;
    float y = 0.5f;
    float matter = 0.45f;
    float alien = 0.3f;
    float motion = 0.25f;
    float bloom = 0.45f;
    float space = 0.35f;
    float gain = 0.65f;
    std::int32_t seed = 1;

    [[nodiscard]] static Controls from (const tsr::Controls& current) noexcept;
};

// The instrument's first engine, kept so that the sounds made with it still
// play: twelve two-operator FM slots with a fold and a one-pole low-pass, an
// equal-power spread and a cross-fed delay. Six molecule values taken from the
// position and seed stand in for the genome.
class Engine
{
public:
    static constexpr int numSlots = 12;
    static constexpr int numChannels = 16;

    struct Slot
    {
        std::int32_t note = -1; // -1 marks a free slot
        std::int32_t channel = 1;
        double phase = 0.0;
        double modPhase = 0.0;
        float level = 0.0f;
        float velocity = 0.0f;
        float tone = 0.0f;
        bool held = false;
        std::uint64_t age = 0;
    };

    std::array<Slot, numSlots> slots {};
    std::array<bool, numChannels> sustain {};
    std::array<float, numChannels> bend {}; // semitones per MIDI channel
    std::vector<float> lineLeft, lineRight;
    std::uint32_t write = 0;
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    std::uint64_t noteCounter = 0;
    std::array<float, 8> smoothed {}; // x, y, matter, alien, motion, bloom, space, gain
    std::array<float, 6> molecule {};
    std::int32_t tickCount = 0;

    // Sizes both delay lines for the (already clamped) rate.
    void prepare (double rate);

    // Frees every slot, clears pedals, bends, lines and phases.
    void reset() noexcept;

    // Jumps the smoothed values and the molecule to the record without gliding.
    void snap (const Controls& controls) noexcept;

    [[nodiscard]] tsr::Stereo tick (const Controls& controls) noexcept;

    // Starts a note in the first free slot, else in the one with the oldest
    // note-on (the lower slot on a tie).
    void noteOn (int note, int channel, float velocity) noexcept;

    // Releases every slot playing this note on this channel.
    void noteOff (int note, int channel) noexcept;

    [[nodiscard]] int busySlots() const noexcept;

    // The six molecule values of a position and seed: a weighting of the eight
    // ring points, near points dominating.
    [[nodiscard]] static std::array<float, 6> moleculeOf (float x, float y, std::int32_t seed) noexcept;
};
} // namespace tsrlegacy
