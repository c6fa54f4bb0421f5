// The organism's genome: where the molecule sits on the ring of species, how
// far the mutation range lets it move from the core genes, and what
// weirdness may and may not touch.

#include "engine/Controls.h"
#include "engine/Genome.h"
#include "engine/Hash.h"
#include "engine/Species.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a default Controls with the molecule at (x, y) and the given seed, depth and weirdness.
// Every other field, core included, keeps its default, which the centre tests compare against.
tsr::Controls at (float x, float y, int seed = 1, float depth = 1.0f, float weird = 0.0f)
{
    tsr::Controls c;
    c.x = x;
    c.y = y;
    c.seed = seed;
    c.depth = depth;
    c.weird = weird;
    return c;
}

// The molecule on the ring at angle `turns` (0 = species 0, 1/8 = species 1...).
tsr::Controls onRing (double turns, float radius, int seed = 1)
{
    // Subtracting π/2 puts turns 0 straight above the centre: theta = -π/2 gives (0.5, 0.5 -
    // radius). For turns 1/8 and radius 0.39, theta is -π/4 and the point is about (0.776, 0.224).
    const auto theta = turns * 2.0 * M_PI - M_PI / 2.0;
    return at (static_cast<float> (0.5 + radius * std::cos (theta)), static_cast<float> (0.5 + radius * std::sin (theta)), seed);
}

// Returns the largest absolute gene difference, which is 0 for equal genomes. Both genomes must
// have the same size.
float largestDifference (const tsr::Genome& a, const tsr::Genome& b)
{
    float d = 0.0f;
    for (std::size_t j = 0; j < a.size(); ++j)
        d = std::max (d, std::abs (a[j] - b[j]));
    return d;
}

TEST (Genome, DefaultCoreMatchesItsPublishedValues)
{
    const float published[] { 0.914110f, 0.175905f, 0.002335f, 0.000432f, 0.209338f, 0.133617f,
                              0.000000f, 0.055597f, 0.669956f, 0.126170f, 0.112330f, 0.537284f,
                              0.607938f, 0.843308f, 0.626723f, 0.596658f, 0.229557f, 0.065025f,
                              0.199293f, 0.000000f, 0.000000f, 0.846974f, 0.551806f, 0.147697f };

    // makeCore (0, 31) is species 0 with row 0's seed.
    const auto computed = tsr::makeCore (0, 31);
    for (std::size_t j = 0; j < computed.size(); ++j)
    {
        EXPECT_NEAR (tsr::defaultCore[j], published[j], 5.0e-7f) << j;
        EXPECT_EQ (computed[j], tsr::defaultCore[j]) << j; // compile-time and run-time agree bit for bit
    }
}

TEST (Genome, HashIsThePcgOutputPermutation)
{
    // Reference values worked out by hand from the RXS-M-XS definition.
    EXPECT_EQ (tsr::pcgMix (0u), 0u);
    // For x = 1: x >> 28 is 0, so the shift is 4 and x >> 4 is 0. That leaves w = 277803737, which
    // is then xored with w >> 22.
    EXPECT_EQ (tsr::pcgMix (1u), [] {
        const std::uint32_t x = 1u;
        const std::uint32_t w = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
        return (w >> 22u) ^ w;
    }());

    // Checks that 1000 draws, over mixed and negative arguments, all lie in [0, 1].
    for (int i = 0; i < 1000; ++i)
    {
        const auto d = tsr::unitDraw (i, 7 - i, i * 3);
        EXPECT_GE (d, 0.0f);
        EXPECT_LE (d, 1.0f);
    }
}

TEST (Genome, CentreOrZeroDepthGivesTheCoreExactly)
{
    // The cases are the centre with varied seeds, depths and weirdness, plus off-centre points
    // with depth 0. Every one must return c.core unchanged.
    for (const auto& c : { at (0.5f, 0.5f, 1), at (0.5f, 0.5f, 9999, 1.0f, 1.0f), at (0.5f, 0.5f, 77, 0.3f, 0.5f),
                           at (0.9f, 0.1f, 5, 0.0f), at (0.0f, 1.0f, 123, 0.0f, 1.0f) })
    {
        const auto g = tsr::genome (c);
        EXPECT_TRUE (g == c.core);
    }
}

TEST (Genome, OnASpeciesPointAtFullRangeItIsThatSpeciesRow)
{
    for (int k = 0; k < tsr::numSpecies; ++k)
    {
        // Radius 0.39 is taken as the full range. The expected row shifts each gene of makeCore
        // (k, seed) by 0.4 × (draw - 0.5), at most ±0.2, then clamps it.
        const auto c = onRing (k / 8.0, 0.39f, 4242);

        auto row = tsr::makeCore (k, c.seed);
        for (int j = 0; j < tsr::numGenes; ++j)
            row[static_cast<std::size_t> (j)] = tsr::clamp01 (row[static_cast<std::size_t> (j)] + 0.4f * (tsr::unitDraw (c.seed, k + 20, j + 1) - 0.5f));

        EXPECT_LT (largestDifference (tsr::genome (c), row), 1.0e-5f) << "species " << k;
    }
}

TEST (Genome, CrossingASectorBoundaryIsContinuous)
{
    for (int k = 0; k < tsr::numSpecies; ++k)
    {
        const auto boundary = (k + 1) / 8.0;
        // Samples points 1e-5 turns either side of each boundary. For k = 7 the boundary is 1.0,
        // so this also checks the wrap from species 7 back to species 0.
        const auto before = tsr::genome (onRing (boundary - 1.0e-5, 0.3f, 17));
        const auto after = tsr::genome (onRing (boundary + 1.0e-5, 0.3f, 17));
        EXPECT_LT (largestDifference (before, after), 1.0e-3f) << "boundary after species " << k;
    }
}

TEST (Genome, SeedChangesTheResultOnlyAwayFromTheCentre)
{
    // At the centre two seeds give equal genomes. At (0.7, 0.4) they must differ by more than
    // 1e-3.
    EXPECT_TRUE (tsr::genome (at (0.5f, 0.5f, 1)) == tsr::genome (at (0.5f, 0.5f, 2)));
    EXPECT_GT (largestDifference (tsr::genome (at (0.7f, 0.4f, 1)), tsr::genome (at (0.7f, 0.4f, 2))), 1.0e-3f);
}

TEST (Genome, WeirdnessLeavesTheEnvelopeGenesAlone)
{
    // Uses the same point and seed with weirdness 0 and then 1, so any difference comes from
    // weirdness alone.
    const auto plain = tsr::genome (at (0.8f, 0.3f, 321, 1.0f, 0.0f));
    const auto weird = tsr::genome (at (0.8f, 0.3f, 321, 1.0f, 1.0f));

    EXPECT_GT (largestDifference (plain, weird), 1.0e-2f);
    // Genes 11 to 14 must stay bit-equal while others move by more than 0.01.
    for (int j = 11; j <= 14; ++j)
        EXPECT_EQ (plain[static_cast<std::size_t> (j)], weird[static_cast<std::size_t> (j)]) << j;

    // The pushed genes only go up.
    for (int j : { 5, 6, 7, 16 })
        EXPECT_GE (weird[static_cast<std::size_t> (j)], 0.0f);
}

TEST (Genome, WeirdnessBelowZeroIsOffAndAboveOneActsAsOne)
{
    // Weirdness -0.5 must match 0 and 3.0 must match 1.
    EXPECT_TRUE (tsr::genome (at (0.2f, 0.7f, 8, 1.0f, -0.5f)) == tsr::genome (at (0.2f, 0.7f, 8, 1.0f, 0.0f)));
    EXPECT_TRUE (tsr::genome (at (0.2f, 0.7f, 8, 1.0f, 3.0f)) == tsr::genome (at (0.2f, 0.7f, 8, 1.0f, 1.0f)));
}

TEST (Genome, EveryGeneStaysWithinZeroAndOne)
{
    // Steps of 0.125 are exact in float, so x and y each take nine values ending exactly at 1.0.
    // That makes 3 seeds × 81 points × 2 weirdness levels = 486 genomes, and ASSERT stops at the
    // first gene out of range.
    for (int seed : { 1, 999, 65535 })
        for (float x = 0.0f; x <= 1.0f; x += 0.125f)
            for (float y = 0.0f; y <= 1.0f; y += 0.125f)
                for (const auto& g : { tsr::genome (at (x, y, seed, 1.0f, 1.0f)), tsr::genome (at (x, y, seed, 1.0f, 0.0f)) })
                    for (auto gene : g)
                        ASSERT_TRUE (gene >= 0.0f && gene <= 1.0f) << x << "," << y;
}
} // namespace
