/*
 * Turns a control record into the 24 genes that are sounding now. The pad position's angle around
 * the centre picks two neighbouring species rows and blends them with a smoothstep. The distance
 * from the centre, scaled by depth, sets how far the genes move from the record's core genes.
 * Weirdness then adds a seeded scatter to every gene except the envelope ones.
 */
#include "Genome.h"

#include "Controls.h"
#include "Hash.h"
#include "Maths.h"
#include "Species.h"

#include <cmath>

namespace tsr
{
namespace
{
// A species row as the genome sees it: the seeded core of the species, then a
// wider second jitter of its own.
Genome speciesRow (int sector, int seed) noexcept
{
    Genome row = makeCore (sector, seed);

    for (int j = 0; j < numGenes; ++j)
    {
        auto& gene = row[static_cast<std::size_t> (j)];
        // Salt sector + 20 keeps this jitter apart from the draws inside makeCore. The result is
        // ±0.2 around the core gene, clamped to 0..1.
        gene = clamp01 (gene + 0.4f * (unitDraw (seed, sector + 20, j + 1) - 0.5f));
    }

    return row;
}

constexpr bool isEnvelopeGene (int j) noexcept { return j >= 11 && j <= 14; }
} // namespace

Genome genome (const Controls& c) noexcept
{
    const float dx = c.x - 0.5f;
    const float dy = c.y - 0.5f;

    // Adding a quarter turn puts angle 0 straight up from the centre (dx 0, dy negative). The
    // result is brought into 0..2π.
    float angle = maths::atan2 (dy, dx) + 1.5707964f;
    if (angle < 0.0f)
        angle += 6.2831855f;

    // 4/π maps the full circle onto 0..8, so each eighth of a turn is one step from one species
    // row to the next.
    const float t = angle * 1.2732395f;
    const float floorT = std::floor (t);
    const int k = static_cast<int> (floorT) % numSpecies;
    const int k2 = (k + 1) % numSpecies;
    const float s = t - floorT;
    const float w = s * s * (3.0f - 2.0f * s);

    const Genome a = speciesRow (k, c.seed);
    const Genome b = speciesRow (k2, c.seed);

    // Full reach comes at radius 0.39. At the centre, amount is 0 and the genome equals c.core
    // exactly.
    const float r = std::fmin (1.0f, maths::hypot (dx, dy) / 0.39f);
    const float amount = maths::pow (r, 0.72f) * clamp01 (c.depth);

    Genome g;
    for (std::size_t j = 0; j < g.size(); ++j)
        g[j] = ((b[j] - a[j]) * w + a[j] - c.core[j]) * amount + c.core[j];

    if (c.weird > 0.0f)
    {
        const float u = std::fmin (c.weird, 1.0f) * amount;

        for (int j = 0; j < numGenes; ++j)
        {
            if (isEnvelopeGene (j))
                continue;

            const float n = unitDraw (c.seed, k + 48, j + 1);
            const float wave = maths::sin (static_cast<float> (j + 1) * 1.71f + t * 2.3f + amount * 7.1f);
            auto& gene = g[static_cast<std::size_t> (j)];
            gene = clamp01 (((n - 0.5f) * 1.2f + wave * 0.22f) * u + gene);
        }

        // These four genes are pushed upward as well as scattered, by as much as 0.4u for g[5].
        g[5] = clamp01 (g[5] + 0.4f * u);
        g[6] = clamp01 (g[6] + 0.3f * u);
        g[7] = clamp01 (g[7] + 0.35f * u);
        g[16] = clamp01 (g[16] + 0.25f * u);
    }

    return g;
}
} // namespace tsr
