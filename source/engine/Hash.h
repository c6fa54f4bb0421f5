#pragma once

#include <cstdint>

namespace tsr
{
// The seeded hash behind the genome, the factory sounds, the wheel routing and
// the liquid field's drawing. Pure 32-bit integer arithmetic, so every machine
// draws the same numbers.

// 32-bit RXS-M-XS output permutation of the PCG family.
[[nodiscard]] constexpr std::uint32_t pcgMix (std::uint32_t x) noexcept
{
    const std::uint32_t w = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    return (w >> 22u) ^ w;
}

// A value in 0..1 keyed by seed, salt and index.
[[nodiscard]] constexpr float unitDraw (std::int32_t seed, std::int32_t salt, std::int32_t index) noexcept
{
    const std::uint32_t n = static_cast<std::uint32_t> (seed) * 747796405u
                          + static_cast<std::uint32_t> (salt) * 2891336453u
                          + static_cast<std::uint32_t> (index) * 277803737u;
    return static_cast<float> (pcgMix (n) & 0xFFFFFFu) / 16777215.0f;
}
} // namespace tsr
