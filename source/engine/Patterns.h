#pragma once

#include <array>
#include <cstdint>

namespace tsr
{
inline constexpr int rhythmRest = -99;

// One of the built-in held-note rhythm patterns: sixteen semitone offsets
// (rhythmRest marks a rest), accent and legato masks with bit n for step n + 1,
// and the number of steps per beat (4 sixteenths, 6 sixteenth triplets).
struct RhythmPattern
{
    const char* name;
    std::array<std::int8_t, 16> steps;
    std::uint16_t accentMask;
    std::uint16_t legatoMask;
    std::int32_t stepsPerBeat;
};

inline constexpr int numRhythmPatterns = 24;

// The "pattern" parameter chooses "Off" or one of these, in this order.
extern const std::array<RhythmPattern, numRhythmPatterns> patterns;
} // namespace tsr
