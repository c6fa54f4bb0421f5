#pragma once

#include "Genome.h"
#include "Hash.h"

namespace tsr
{
inline constexpr int numSpecies = 8;

// The eight species around the liquid field's ring, point k at angle
// k·45° − 90°. Row k is the base genome of species k and of core family k.
inline constexpr std::array<Genome, numSpecies> profiles {{
    // MEMBRANE
    { 0.85f, 0.16f, 0.04f, 0.01f, 0.22f, 0.12f, 0.04f, 0.02f, 0.67f, 0.12f, 0.2f, 0.54f, 0.6f, 0.83f, 0.65f, 0.56f, 0.16f, 0.04f, 0.22f, 0.05f, 0.0f, 0.78f, 0.62f, 0.12f },
    // GLASS
    { 1.0f, 0.02f, 0.0f, 0.0f, 0.64f, 0.73f, 0.03f, 0.12f, 0.91f, 0.1f, 0.42f, 0.0f, 0.7f, 0.03f, 0.67f, 0.05f, 0.04f, 0.0f, 0.42f, 0.25f, 0.03f, 0.58f, 0.37f, 0.08f },
    // VENOM
    { 0.16f, 0.93f, 0.56f, 0.0f, 0.11f, 0.2f, 0.66f, 0.1f, 0.35f, 0.68f, 0.12f, 0.0f, 0.22f, 0.72f, 0.05f, 0.15f, 0.02f, 0.1f, 0.38f, 0.16f, 0.05f, 0.04f, 0.1f, 0.12f },
    // VOICE
    { 0.44f, 0.72f, 0.12f, 0.1f, 0.33f, 0.1f, 0.05f, 0.0f, 0.77f, 0.36f, 0.54f, 0.38f, 0.55f, 0.87f, 0.65f, 0.72f, 0.92f, 0.04f, 0.2f, 0.16f, 0.0f, 0.83f, 0.43f, 0.28f },
    // SPORE
    { 0.18f, 0.16f, 0.11f, 0.83f, 0.79f, 0.42f, 0.18f, 0.22f, 0.63f, 0.57f, 0.74f, 0.48f, 0.63f, 0.81f, 0.76f, 0.62f, 0.64f, 0.2f, 0.39f, 0.77f, 0.72f, 0.72f, 0.54f, 0.64f },
    // PULSE
    { 0.24f, 0.65f, 0.74f, 0.03f, 0.42f, 0.31f, 0.34f, 0.32f, 0.74f, 0.43f, 0.38f, 0.02f, 0.32f, 0.68f, 0.18f, 0.27f, 0.12f, 0.93f, 0.74f, 0.43f, 0.25f, 0.2f, 0.82f, 0.2f },
    // ALLOY
    { 0.54f, 0.78f, 0.08f, 0.07f, 0.31f, 0.24f, 0.08f, 0.02f, 0.69f, 0.46f, 0.26f, 0.0f, 0.29f, 0.02f, 0.34f, 0.25f, 0.16f, 0.03f, 0.48f, 0.67f, 0.05f, 0.39f, 0.48f, 0.1f },
    // HYBRID
    { 0.15f, 0.47f, 0.34f, 0.26f, 0.9f, 0.91f, 0.77f, 0.88f, 0.85f, 0.77f, 0.83f, 0.07f, 0.48f, 0.47f, 0.45f, 0.75f, 0.6f, 0.67f, 0.85f, 0.88f, 0.83f, 0.56f, 0.76f, 0.8f },
}};

inline constexpr std::array<const char*, numSpecies> speciesNames {
    "MEMBRANE", "GLASS", "VENOM", "VOICE", "SPORE", "PULSE", "ALLOY", "HYBRID"
};

// The seeded core genes of a species: each gene jittered around its profile
// value, the envelope-shaping genes 3, 11 and 13 less than the others.
[[nodiscard]] constexpr Genome makeCore (int profile, int seed) noexcept
{
    const auto p = profile < 0 ? 0 : (profile >= numSpecies ? numSpecies - 1 : profile);
    Genome core = profiles[static_cast<std::size_t> (p)];

    for (int j = 0; j < numGenes; ++j)
    {
        const float amplitude = (j == 3 || j == 11 || j == 13) ? 0.075f : 0.18f;
        const float draw = unitDraw (seed, p + 1, j + 1);
        auto& gene = core[static_cast<std::size_t> (j)];
        gene = clamp01 ((draw - 0.5f) * amplitude + gene);
    }

    return core;
}

// The core genes every new patch starts from; the defaults of "g0".."g23".
inline constexpr Genome defaultCore = makeCore (0, 31);
} // namespace tsr
