#pragma once

#include <array>

namespace tsr
{
inline constexpr int numGenes = 24;

// 24 values in 0..1 addressed by index; what each one drives is listed where
// it is used (voice, tick, effects).
using Genome = std::array<float, numGenes>;

struct Controls;

// The organism sounding now, from the molecule position, seed, mutation range,
// weirdness and core genes of a control record. Pure and allocation-free: the
// engine calls it on the audio thread every 32 samples.
[[nodiscard]] Genome genome (const Controls& controls) noexcept;

[[nodiscard]] constexpr float clamp01 (float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace tsr
