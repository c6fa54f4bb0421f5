/*
 * Builds the control records of the 48 material rows and the 16 low-industrial rows from small
 * constant tables plus per-row formulas. materialControls splits its material number into a group
 * of 16, choosing the cinematic, metal or industry table, and a place within that group. It copies
 * nine table values into the core array, applies the group's formulas and then a final switch of
 * per-material overrides. lowIndustrialControls copies an 18-value profile into core entries and
 * macros over a makeCore base, then patches four rows. In both functions later assignments
 * overwrite earlier ones, so the order of the steps decides each final value.
 */
#include "FactorySounds.h"

#include "engine/Hash.h"
#include "engine/Species.h"

#include <array>

// The material sounds (rows 96..143) and the low-industrial sounds (rows
// 144..159). Single precision in the written order, like the other factory
// sounds, so every machine builds the same records.

namespace tsr
{
namespace
{
// The same clamp as in FactorySounds.cpp, kept in this file's own anonymous namespace.
constexpr int clampIndex (int value, int last) noexcept
{
    return value < 0 ? 0 : (value > last ? last : value);
}

constexpr float toFloat (int value) noexcept { return static_cast<float> (value); }

// r0..r8 of a material, written to core[4], core[5], core[7], core[16],
// core[8], core[11], core[12], core[13] and core[14].
using MaterialRow = std::array<float, 9>;

// f0..f17 (core[0..3], core[5..8], core[16], core[11..14], core[17] and motion,
// core[18], space, resonator, shatter), then the held-note pattern and tempo.
struct LowProfile
{
    // Read by position in lowIndustrialControls, so reordering entries moves values into other
    // core slots or macros.
    std::array<float, 18> f;
    // Written to c.pattern; nonzero only in rows 8, 9, 12 and 13.
    std::int32_t pattern;
    // An integer tempo, converted to float when copied; the rows run from 84 to 132.
    std::int32_t tempo;
};

// Group 0 rows, indexed by a = material % 16; row a becomes factory row 96 + a.
constexpr std::array<MaterialRow, 16> cinematic {{
    {{ 0.29f, 0.23f, 0.12f, 0.52f, 0.7f, 0.52f, 0.78f, 0.86f, 0.88f }}, // 0
    {{ 0.12f, 0.31f, 0.3f, 0.74f, 0.44f, 0.62f, 0.72f, 0.81f, 0.91f }}, // 1
    {{ 0.79f, 0.64f, 0.72f, 0.28f, 0.68f, 0.44f, 0.81f, 0.67f, 0.79f }}, // 2
    {{ 0.34f, 0.14f, 0.08f, 0.88f, 0.62f, 0.35f, 0.75f, 0.91f, 0.84f }}, // 3
    {{ 0.17f, 0.46f, 0.56f, 0.32f, 0.39f, 0.58f, 0.86f, 0.75f, 0.94f }}, // 4
    {{ 0.66f, 0.58f, 0.25f, 0.17f, 0.83f, 0.29f, 0.86f, 0.55f, 0.87f }}, // 5
    {{ 0.49f, 0.39f, 0.34f, 0.61f, 0.54f, 0.38f, 0.74f, 0.78f, 0.71f }}, // 6
    {{ 0.86f, 0.77f, 0.61f, 0.9f, 0.77f, 0.47f, 0.68f, 0.82f, 0.85f }}, // 7
    {{ 0.92f, 0.52f, 0.45f, 0.42f, 0.91f, 0.61f, 0.73f, 0.69f, 0.91f }}, // 8
    {{ 0.27f, 0.22f, 0.18f, 0.96f, 0.72f, 0.41f, 0.82f, 0.92f, 0.88f }}, // 9
    {{ 0.08f, 0.56f, 0.67f, 0.38f, 0.47f, 0.55f, 0.91f, 0.84f, 0.97f }}, // 10
    {{ 0.71f, 0.69f, 0.81f, 0.14f, 0.79f, 0.36f, 0.87f, 0.61f, 0.89f }}, // 11
    {{ 0.43f, 0.48f, 0.24f, 0.55f, 0.73f, 0.49f, 0.76f, 0.88f, 0.78f }}, // 12
    {{ 0.57f, 0.66f, 0.52f, 0.82f, 0.6f, 0.31f, 0.69f, 0.73f, 0.76f }}, // 13
    {{ 0.38f, 0.42f, 0.39f, 0.93f, 0.52f, 0.64f, 0.89f, 0.91f, 0.96f }}, // 14
    {{ 0.19f, 0.35f, 0.43f, 0.71f, 0.43f, 0.57f, 0.85f, 0.94f, 0.92f }}, // 15
}};

// Group 1 rows, factory rows 112..127.
constexpr std::array<MaterialRow, 16> metal {{
    {{ 0.73f, 0.86f, 0.71f, 0.08f, 0.91f, 0.0f, 0.67f, 0.03f, 0.77f }}, // 0
    {{ 0.91f, 0.72f, 0.48f, 0.13f, 0.96f, 0.0f, 0.35f, 0.01f, 0.46f }}, // 1
    {{ 0.57f, 0.91f, 0.64f, 0.07f, 0.82f, 0.0f, 0.84f, 0.02f, 0.88f }}, // 2
    {{ 0.42f, 0.67f, 0.55f, 0.24f, 0.76f, 0.0f, 0.49f, 0.06f, 0.58f }}, // 3
    {{ 0.83f, 0.75f, 0.87f, 0.2f, 0.84f, 0.38f, 0.74f, 0.77f, 0.83f }}, // 4
    {{ 0.21f, 0.81f, 0.76f, 0.36f, 0.51f, 0.0f, 0.57f, 0.02f, 0.72f }}, // 5
    {{ 0.68f, 0.94f, 0.44f, 0.62f, 0.88f, 0.11f, 0.81f, 0.39f, 0.86f }}, // 6
    {{ 0.96f, 0.61f, 0.39f, 0.04f, 0.94f, 0.0f, 0.21f, 0.01f, 0.24f }}, // 7
    {{ 0.62f, 0.79f, 0.82f, 0.16f, 0.68f, 0.02f, 0.75f, 0.09f, 0.81f }}, // 8
    {{ 0.31f, 0.93f, 0.91f, 0.47f, 0.73f, 0.0f, 0.63f, 0.02f, 0.69f }}, // 9
    {{ 0.77f, 0.68f, 0.73f, 0.18f, 0.81f, 0.29f, 0.79f, 0.86f, 0.77f }}, // 10
    {{ 0.88f, 0.85f, 0.59f, 0.28f, 0.93f, 0.0f, 0.31f, 0.08f, 0.51f }}, // 11
    {{ 0.48f, 0.76f, 0.67f, 0.82f, 0.64f, 0.42f, 0.83f, 0.81f, 0.92f }}, // 12
    {{ 0.53f, 0.63f, 0.89f, 0.12f, 0.78f, 0.0f, 0.41f, 0.02f, 0.63f }}, // 13
    {{ 0.99f, 0.98f, 0.94f, 0.33f, 0.97f, 0.0f, 0.28f, 0.01f, 0.44f }}, // 14
    {{ 0.64f, 0.89f, 0.79f, 0.56f, 0.79f, 0.35f, 0.92f, 0.88f, 0.94f }}, // 15
}};

// Group 2 rows, factory rows 128..143.
constexpr std::array<MaterialRow, 16> industry {{
    {{ 0.24f, 0.54f, 0.61f, 0.31f, 0.55f, 0.0f, 0.22f, 0.16f, 0.24f }}, // 0
    {{ 0.39f, 0.68f, 0.47f, 0.52f, 0.68f, 0.0f, 0.31f, 0.08f, 0.31f }}, // 1
    {{ 0.09f, 0.43f, 0.74f, 0.78f, 0.4f, 0.31f, 0.81f, 0.91f, 0.77f }}, // 2
    {{ 0.74f, 0.78f, 0.63f, 0.18f, 0.79f, 0.0f, 0.19f, 0.03f, 0.18f }}, // 3
    {{ 0.33f, 0.61f, 0.84f, 0.69f, 0.83f, 0.18f, 0.72f, 0.89f, 0.74f }}, // 4
    {{ 0.58f, 0.88f, 0.73f, 0.36f, 0.61f, 0.0f, 0.25f, 0.07f, 0.27f }}, // 5
    {{ 0.82f, 0.69f, 0.92f, 0.41f, 0.67f, 0.27f, 0.84f, 0.93f, 0.81f }}, // 6
    {{ 0.97f, 0.93f, 0.56f, 0.23f, 0.94f, 0.0f, 0.16f, 0.01f, 0.22f }}, // 7
    {{ 0.18f, 0.52f, 0.38f, 0.88f, 0.48f, 0.0f, 0.37f, 0.12f, 0.38f }}, // 8
    {{ 0.45f, 0.47f, 0.66f, 0.95f, 0.63f, 0.36f, 0.78f, 0.85f, 0.86f }}, // 9
    {{ 0.29f, 0.84f, 0.82f, 0.16f, 0.75f, 0.0f, 0.23f, 0.03f, 0.33f }}, // 10
    {{ 0.67f, 0.95f, 0.78f, 0.49f, 0.81f, 0.0f, 0.28f, 0.14f, 0.32f }}, // 11
    {{ 0.94f, 0.81f, 0.91f, 0.64f, 0.89f, 0.0f, 0.18f, 0.02f, 0.26f }}, // 12
    {{ 0.14f, 0.57f, 0.69f, 0.87f, 0.46f, 0.46f, 0.86f, 0.87f, 0.93f }}, // 13
    {{ 0.52f, 0.73f, 0.54f, 0.73f, 0.57f, 0.0f, 0.33f, 0.05f, 0.43f }}, // 14
    {{ 0.88f, 0.91f, 0.97f, 0.39f, 0.86f, 0.0f, 0.24f, 0.09f, 0.29f }}, // 15
}};

// One profile per low-industrial row 0..15, that is, factory rows 144..159. Column 13 feeds both
// core[17] and motion, and column 9 feeds both core[11] and the bloom choice.
constexpr std::array<LowProfile, 16> lowProfiles {{
    { { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.12f, 0.0f,
        0.0f, 0.22f, 0.9f, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 100 }, // 0
    { { 0.4f, 0.0f, 1.0f, 0.0f, 0.0f, 0.32f, 0.0f, 0.26f, 0.0f,
        0.0f, 0.17f, 0.07f, 0.15f, 0.0f, 0.0f, 0.02f, 0.0f, 0.0f }, 0, 110 }, // 1
    { { 0.2f, 1.0f, 0.0f, 0.02f, 0.21f, 0.75f, 0.09f, 0.42f, 0.2f,
        0.07f, 0.41f, 0.77f, 0.29f, 0.0f, 0.16f, 0.08f, 0.2f, 0.0f }, 0, 104 }, // 2
    { { 0.84f, 0.55f, 0.0f, 0.16f, 0.08f, 0.14f, 0.0f, 0.32f, 0.19f,
        0.62f, 0.8f, 0.9f, 0.73f, 0.48f, 0.24f, 0.18f, 0.08f, 0.0f }, 0, 92 }, // 3
    { { 0.8f, 0.0f, 0.08f, 0.15f, 0.82f, 0.12f, 0.67f, 0.54f, 0.35f,
        0.0f, 0.28f, 0.04f, 0.19f, 0.0f, 0.0f, 0.11f, 0.65f, 0.0f }, 0, 120 }, // 4
    { { 0.12f, 0.25f, 1.0f, 0.0f, 0.02f, 0.1f, 0.0f, 0.3f, 0.0f,
        0.0f, 0.2f, 0.46f, 0.11f, 0.0f, 0.0f, 0.0f, 0.05f, 0.0f }, 0, 123 }, // 5
    { { 0.12f, 1.0f, 0.5f, 0.12f, 0.35f, 0.78f, 0.26f, 0.43f, 0.14f,
        0.0f, 0.46f, 0.89f, 0.18f, 0.96f, 0.64f, 0.0f, 0.16f, 0.41f }, 0, 105 }, // 6
    { { 0.94f, 0.05f, 0.0f, 0.03f, 0.58f, 0.12f, 0.35f, 0.29f, 0.28f,
        0.75f, 0.77f, 0.83f, 0.89f, 0.1f, 0.21f, 0.35f, 0.71f, 0.0f }, 0, 84 }, // 7
    { { 0.55f, 0.1f, 0.5f, 0.3f, 0.5f, 0.27f, 0.21f, 0.48f, 0.24f,
        0.0f, 0.13f, 0.03f, 0.12f, 0.0f, 0.0f, 0.16f, 0.28f, 0.14f }, 17, 106 }, // 8
    { { 0.17f, 0.67f, 0.35f, 0.08f, 0.75f, 0.69f, 0.72f, 0.6f, 0.33f,
        0.0f, 0.12f, 0.08f, 0.1f, 0.0f, 0.0f, 0.09f, 0.4f, 0.28f }, 23, 132 }, // 9
    { { 0.67f, 0.8f, 0.0f, 0.25f, 0.13f, 0.19f, 0.07f, 0.23f, 0.11f,
        0.51f, 0.58f, 0.9f, 0.66f, 0.41f, 0.21f, 0.18f, 0.11f, 0.0f }, 0, 94 }, // 10
    { { 0.3f, 0.45f, 0.8f, 0.22f, 0.09f, 0.87f, 0.17f, 0.35f, 0.12f,
        0.0f, 0.14f, 0.02f, 0.14f, 0.0f, 0.0f, 0.0f, 0.09f, 0.22f }, 0, 114 }, // 11
    { { 0.97f, 0.0f, 0.24f, 0.0f, 0.03f, 0.06f, 0.0f, 0.22f, 0.0f,
        0.0f, 0.22f, 0.59f, 0.13f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 9, 98 }, // 12
    { { 0.9f, 0.12f, 0.0f, 0.01f, 0.68f, 0.15f, 0.62f, 0.38f, 0.08f,
        0.0f, 0.32f, 0.27f, 0.19f, 0.0f, 0.18f, 0.13f, 0.33f, 0.0f }, 22, 112 }, // 13
    { { 0.61f, 0.46f, 0.0f, 0.07f, 0.16f, 0.05f, 0.12f, 0.33f, 0.49f,
        0.32f, 0.72f, 0.85f, 0.71f, 0.15f, 0.14f, 0.24f, 0.2f, 0.0f }, 0, 90 }, // 14
    { { 0.49f, 0.25f, 0.7f, 0.04f, 0.48f, 0.52f, 0.46f, 0.47f, 0.39f,
        0.44f, 0.58f, 0.78f, 0.3f, 0.6f, 0.32f, 0.12f, 0.3f, 0.08f }, 0, 117 }, // 15
}};

// Indexed by group = material / 16, so the order must match the group cases in materialControls.
constexpr std::array<const std::array<MaterialRow, 16>*, 3> materialTables { &cinematic, &metal, &industry };
// makeCore profile per group, in the core-family numbering: 3 for cinematic, 1 for metal, 7 for
// industry.
constexpr std::array<int, 3> materialProfiles { 3, 1, 7 };
// Industrial held-note pattern per place a; a zero entry also selects the higher core[17] value of
// 0.61.
constexpr std::array<std::int32_t, 16> industryPatterns { 9, 10, 0, 12, 0, 22, 0, 0, 5, 0, 23, 15, 14, 0, 17, 24 };
} // namespace

Controls materialControls (int material, int seed) noexcept
{
    // Clamping keeps group in 0..2 and a in 0..15, so every table lookup below stays inside its
    // array.
    const int t = clampIndex (material, 47);
    const int group = t / 16;
    // Material 17 gives group 1 and a = 1, the second metal row. h is taken from t but equals a %
    // 4, because 16 is a multiple of 4.
    const int a = t % 16;
    const float h = toFloat (t % 4);
    const float m = toFloat (a % 5);
    const float p = toFloat (a % 6);
    const float w = toFloat (a % 7);
    const float o = toFloat (a % 8);
    const auto& r = (*materialTables[static_cast<std::size_t> (group)])[static_cast<std::size_t> (a)];

    Controls c;
    c.seed = seed;
    c.bendRange = 12;
    c.core = makeCore (materialProfiles[static_cast<std::size_t> (group)], seed);

    auto& g = c.core;
    // Columns go to core slots in the order given at MaterialRow; the group and override switches
    // later replace some of them, such as core[4] of Titanium Rain.
    g[4] = r[0];
    g[5] = r[1];
    g[7] = r[2];
    g[16] = r[3];
    g[8] = r[4];
    g[11] = r[5];
    g[12] = r[6];
    g[13] = r[7];
    g[14] = r[8];

    // core[10] and core[19] come from the seed rather than the table: a draw of 0.5 gives 0.515
    // and 0.65. Only Unborn Language later replaces core[10].
    g[10] = unitDraw (seed, 8, 4) * 0.79f + 0.12f;
    g[19] = unitDraw (seed, 6, 10) * 0.5f + 0.4f;

    // Each group has its own mod-wheel use and formulas over the material's place.
    switch (group)
    {
        // h cycles every four rows, so bloom runs 0.72, 0.79, 0.86, 0.93 and halo runs 0.66 to
        // 0.87.
        case 0: // "Cinematic Alien"
            c.modRoute = 0;
            c.modDepth = 0.65f;
            g[0] = 0.7f;
            g[1] = 0.25f + 0.12f * h;
            g[2] = 0.08f;
            g[3] = 0.015f + 0.018f * m;
            g[6] = 0.08f + 0.055f * p;
            g[9] = 0.22f + 0.1f * m;
            g[15] = 0.62f + 0.09f * h;
            g[17] = (a == 6 || a == 13) ? 0.69f : 0.08f;
            g[18] = 0.12f + 0.065f * p;
            g[23] = 0.12f + 0.032f * w;
            c.matter = 0.43f + 0.04f * m;
            c.alien = 0.35f + 0.085f * p;
            c.motion = 0.22f + 0.11f * m;
            c.bloom = 0.72f + 0.07f * h;
            c.space = 0.23f + 0.06f * m;
            c.resonator = 0.24f + 0.07f * p;
            c.shatter = 0.0f;
            c.halo = 0.66f + 0.07f * h;
            c.weird = 0.16f + 0.09f * w;
            c.acid = 0.0f;
            c.pattern = 0;
            c.stepGate = 0.58f;
            c.tempo = 145.0f;

            // Only t = 14 reaches this branch, since it sits in the group 0 case; it runs before
            // the per-material switch.
            if (a == 14) // "After Human"
            {
                c.shatter = 0.6f;
                g[23] = 0.71f;
                g[0] = 0.0f;
                g[1] = 0.04f;
                g[2] = 0.0f;
                g[3] = 0.9f;
            }
            break;

        case 1: // "Metallic"; core[17] and core[18] keep the seeded profile values
            c.modRoute = 5;
            c.modDepth = 0.5f;
            g[0] = 1.0f;
            // Metallic rows keep core[1] low and fix core[0] at 1.0; alien rises with h from 0.67
            // to 0.94.
            g[1] = 0.04f + 0.045f * h;
            g[2] = 0.02f;
            g[3] = 0.008f + 0.012f * h;
            g[6] = 0.12f + 0.065f * p;
            g[9] = 0.22f + 0.09f * p;
            g[15] = 0.05f + 0.08f * m;
            g[23] = 0.18f + 0.061f * o;
            c.matter = 0.55f + 0.05f * m;
            c.alien = 0.67f + 0.09f * h;
            c.motion = 0.11f + 0.08f * m;
            // r[5] is the value just copied into core[11]; metal rows 4, 10, 12 and 15 exceed 0.2
            // and get 0.66.
            c.bloom = r[5] > 0.2f ? 0.66f : 0.25f;
            c.space = 0.14f + 0.07f * m;
            c.resonator = 0.48f + 0.09f * m;
            // Only a = 8 and a = 14 (factory rows 120 and 126) get shatter.
            c.shatter = (a == 8 || a == 14) ? 0.39f : 0.0f;
            c.halo = 0.22f + 0.12f * h;
            c.weird = 0.09f + 0.11f * m;
            c.acid = 0.0f;
            c.pattern = 0;
            c.stepGate = 0.58f;
            c.tempo = 145.0f;
            break;

        default: // "Industrial"; core[15] keeps the seeded profile value
            c.modRoute = 4;
            c.modDepth = 0.7f;
            // Set before the core entries because core[17] below depends on it.
            c.pattern = industryPatterns[static_cast<std::size_t> (a)];
            g[0] = 0.28f;
            g[1] = 0.56f + 0.12f * h;
            g[2] = 0.27f + 0.12f * m;
            g[3] = 0.08f + 0.06f * m;
            g[6] = 0.42f + 0.09f * p;
            g[9] = 0.53f + 0.085f * m;
            // Rows with a held pattern get 0.18 and the rest get 0.61; for example, a = 0 has
            // pattern 9 and gets 0.18.
            g[17] = c.pattern != 0 ? 0.18f : 0.61f;
            g[18] = 0.26f + 0.12f * p;
            g[23] = 0.18f + 0.061f * o;
            c.matter = 0.43f + 0.065f * p;
            c.alien = 0.61f + 0.08f * m;
            c.motion = 0.28f + 0.12f * m;
            // Industry rows 2, 4, 6, 9 and 13 have column 5 above 0.1 and get bloom 0.7.
            c.bloom = r[5] > 0.1f ? 0.7f : 0.12f;
            c.space = 0.16f + 0.07f * m;
            c.resonator = 0.55f + 0.1f * h;
            c.shatter = 0.15f + 0.1f * p;
            c.halo = 0.21f + 0.1f * m;
            c.weird = 0.35f + 0.11f * p;
            // Acid only for a = 1 and a = 8, factory rows 129 and 136.
            c.acid = (a == 1 || a == 8) ? 0.5f : 0.0f;
            c.stepGate = 0.22f + 0.085f * p;
            // a = 3 gives 128; rows a and a + 8 share a tempo, and the range is 104 to 160.
            c.tempo = toFloat (104 + 8 * (a % 8));
            break;
    }

    // Per-material overrides, applied last.
    switch (t)
    {
        // Cases use t, the full material number, not a, so the factory row is 96 + t, with case 17
        // being row 113. These run after the group formulas, so every value set here is final.
        case 1: // "Black Amniotic"
            g[0] = 1.0f;
            g[1] = 0.0f;
            g[5] = 0.04f;
            g[7] = 0.0f;
            g[8] = 0.24f;
            g[16] = 0.09f;
            c.halo = 0.17f;
            break;

        case 6: // "Signal Beneath"
            // Signal Beneath's motion, core[17] and core[18] replace the cinematic formula values.
            c.motion = 0.85f;
            g[11] = 0.0f;
            g[13] = 0.7f;
            g[17] = 1.0f;
            g[18] = 0.85f;
            c.space = 0.08f;
            break;

        case 9: // "Unborn Language"
            // Unborn Language is the only cinematic row given a chord, and the only material whose
            // seeded core[10] is replaced.
            c.chord = 2;
            g[1] = 0.75f;
            g[5] = 0.08f;
            g[10] = 0.14f;
            g[16] = 1.0f;
            break;

        case 17: // "Titanium Rain"
            // Replaces table column 0 (0.91) for Titanium Rain.
            g[4] = 0.88f;
            g[12] = 0.16f;
            g[14] = 0.12f;
            c.shatter = 0.52f;
            c.space = 0.07f;
            break;

        case 21: // "Oil Drum Ghost"
            g[5] = 0.38f;
            g[8] = 0.23f;
            g[12] = 0.24f;
            g[23] = 0.0f;
            c.halo = 0.02f;
            c.space = 0.04f;
            break;

        case 25: // "Liquid Anvil"
            g[0] = 0.26f;
            g[2] = 0.88f;
            g[6] = 0.88f;
            g[7] = 0.18f;
            g[23] = 0.19f;
            c.resonator = 0.25f;
            break;

        case 31: // "Mercury Choir"
            // Mercury Choir is the only metal row given a chord.
            c.chord = 3;
            g[4] = 0.31f;
            g[11] = 0.65f;
            c.bloom = 0.88f;
            c.halo = 0.86f;
            break;

        case 32: // "Factory Heart"
            g[0] = 0.9f;
            g[1] = 0.28f;
            g[8] = 0.28f;
            g[23] = 0.0f;
            c.resonator = 0.09f;
            c.shatter = 0.03f;
            break;

        case 34: // "Hydraulic Ghost"
            g[0] = 0.91f;
            g[5] = 0.1f;
            g[7] = 0.06f;
            g[8] = 0.19f;
            g[16] = 0.1f;
            g[23] = 0.0f;
            c.shatter = 0.0f;
            break;

        case 39: // "Weld Sparks"
            g[0] = 0.05f;
            g[3] = 0.89f;
            g[12] = 0.1f;
            g[14] = 0.1f;
            g[23] = 0.72f;
            c.halo = 0.0f;
            break;

        case 46: // "Dead Shift"
            g[3] = 0.29f;
            g[14] = 0.1f;
            g[23] = 0.52f;
            // Dead Shift's gate of 0.16 is below the industrial formula's lowest value of 0.22.
            c.stepGate = 0.16f;
            c.space = 0.06f;
            break;

        default: // material 14 ("After Human") was finished with its group
            break;
    }

    return c;
}

Controls lowIndustrialControls (int row, int seed) noexcept
{
    // Rows outside 0..15 are clamped, so row 20 builds the same record as row 15.
    const int i = clampIndex (row, 15);
    const auto& profile = lowProfiles[static_cast<std::size_t> (i)];
    const auto& f = profile.f;

    Controls c;
    c.seed = seed;
    c.core = makeCore (2, seed); // the "Bass & Growls" profile

    // core[4], core[10] and core[19..22] keep their seeded values.
    auto& g = c.core;
    // f is copied by position into the core slots listed at LowProfile; core[9], core[15] and
    // core[23] get fixed values afterwards.
    g[0] = f[0];
    g[1] = f[1];
    g[2] = f[2];
    g[3] = f[3];
    g[5] = f[4];
    g[6] = f[5];
    g[7] = f[6];
    g[8] = f[7];
    g[16] = f[8];
    g[11] = f[9];
    g[12] = f[10];
    g[13] = f[11];
    g[14] = f[12];
    g[17] = f[13];
    g[18] = f[14];
    g[9] = 0.12f;
    g[15] = 0.0f;
    g[23] = 0.0f;

    // Motion scales the same column as core[17]: row 6 with f[13] = 0.96 gives 0.7488.
    c.motion = 0.78f * f[13];
    c.matter = 0.32f;
    c.alien = 0.46f;
    // f[9] is also core[11]; rows 3, 7, 10, 14 and 15 exceed 0.25 and get bloom 0.74.
    c.bloom = f[9] > 0.25f ? 0.74f : 0.1f;
    c.space = f[15];
    c.resonator = f[16];
    c.shatter = f[17];
    c.halo = 0.05f;
    c.pattern = profile.pattern;
    c.tempo = toFloat (profile.tempo);
    c.stepGate = 0.41f;
    c.modDepth = 0.72f;
    c.modRoute = 3;
    c.bendRange = 12;

    // Four rows get changes that the profile layout has no column for, applied after the shared
    // assignments.
    switch (i)
    {
        case 5: // "Black Lubricant"
            c.acid = 0.9f;
            c.matter = 0.34f;
            g[9] = 0.78f;
            break;

        case 12: // "Pump Station"
            c.stepGate = 0.68f;
            break;

        case 14: // "Airlock Choir"
            c.chord = 2;
            c.halo = 0.44f;
            break;

        // Night Shift Siren also replaces core[4], which the other rows leave at its seeded value.
        case 15: // "Night Shift Siren"
            c.weird = 0.64f;
            g[9] = 0.75f;
            g[4] = 0.47f;
            break;

        default:
            break;
    }

    return c;
}
} // namespace tsr
