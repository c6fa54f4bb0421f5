#pragma once

#include <array>

namespace tsr
{
inline constexpr int numDestinations = 7;

// Where the pitch wheel and the mod wheel can be routed, in choice order.
// "Tone" acts on the record's matter.
inline constexpr std::array<const char*, numDestinations> pitchDestinations {
    "Pitch", "Molecule X", "Molecule Y", "Alien", "Tone", "Weirdness", "FX Flood"
};

inline constexpr std::array<const char*, numDestinations> modDestinations {
    "Mutation Growth", "Mutation Sweep", "Alien", "Tone", "Weirdness", "FX Flood", "Vibrato"
};
} // namespace tsr
