/*
 * Builds the control record of each of the 160 factory rows from its index and its seed alone,
 * with no stored parameter values. presetControls clamps the index, looks up that row's seed in
 * presets and hands off by range: the 48 core-family rows to coreFamilyControls, the 48 sequence
 * rows to sequenceFamilyControls, and the rest to materialControls and lowIndustrialControls with
 * the index rebased to 0. Each builder seeds the core array through makeCore, fills fixed
 * defaults, then overwrites entries with family bases and per-row formulas, so a later assignment
 * always wins over an earlier one.
 */
#include "FactorySounds.h"

#include "FactoryTable.h"
#include "engine/Species.h"

#include <array>

// Factory sounds must be bit-identical on every machine, so every formula is
// single precision in the written order: 0.25f + 0.13f * q rounds the product
// first, then the sum (the build forbids contraction into fused multiply-adds).

namespace tsr
{
namespace
{
// Pins a row number to 0..last: a negative value gives 0 and anything past last gives last, so
// clampIndex (200, 159) is 159.
constexpr int clampIndex (int value, int last) noexcept
{
    return value < 0 ? 0 : (value > last ? last : value);
}

// The formulas multiply float constants by row positions, so the positions are converted first to
// keep every operation in single precision.
constexpr float toFloat (int value) noexcept { return static_cast<float> (value); }

// The family base of the core families, the "changes" column already applied.
struct FamilyBase
{
    // Starting values for the eight macro fields of a core-family record; the variations in
    // coreFamilyControls scale, offset or replace them.
    float matter, alien, bloom, motion, resonator, space, halo, shatter;
};

// Row f is read by coreFamilyControls as family index / 6, so the rows follow the first eight
// entries of categories; reordering them would give every core sound another family's base.
constexpr std::array<FamilyBase, 8> familyBases {{
    //  matter alien  bloom  motion resonator space halo  shatter
    { 0.55f, 0.22f, 0.72f, 0.2f, 0.2f, 0.32f, 0.6f, 0.0f },   // "Atmospheres": halo 0.6
    { 0.65f, 0.5f, 0.2f, 0.2f, 0.2f, 0.32f, 0.27f, 0.0f },    // "Glass & Keys"
    { 0.48f, 0.5f, 0.08f, 0.2f, 0.2f, 0.12f, 0.27f, 0.0f },   // "Bass & Growls": space 0.12
    { 0.68f, 0.28f, 0.58f, 0.2f, 0.2f, 0.32f, 0.6f, 0.0f },   // "Vocal & Organic": halo 0.6
    { 0.6f, 0.52f, 0.68f, 0.2f, 0.2f, 0.32f, 0.27f, 0.25f },  // "Textures": shatter 0.25
    { 0.62f, 0.48f, 0.15f, 0.75f, 0.2f, 0.32f, 0.27f, 0.0f }, // "Pulses": motion 0.75
    { 0.62f, 0.25f, 0.12f, 0.2f, 0.55f, 0.32f, 0.27f, 0.0f }, // "Plucks": resonator 0.55
    { 0.72f, 0.8f, 0.3f, 0.2f, 0.2f, 0.32f, 0.27f, 0.33f },   // "Alien FX": shatter 0.33
}};

// The eight core families, indices 0..47: a family base, then one of six
// variations by the row's place in its family.
Controls coreFamilyControls (int index, std::int32_t seed) noexcept
{
    // Family and variation from the row: index 17 gives f = 2 and v = 5, the alien variation of
    // the third family. The caller keeps index in 0..47, since f indexes this eight-row table.
    const int f = index / 6;
    const int v = index % 6;
    const auto& base = familyBases[static_cast<std::size_t> (f)];

    Controls c;
    c.seed = seed;
    // The family number doubles as the makeCore profile, the same numbering the sequence and
    // material builders use when they borrow a family's profile.
    c.core = makeCore (f, seed);

    // Fixed defaults shared by all 48 core rows; the variation switch below never touches any of
    // them.
    c.x = 0.5f;
    c.y = 0.5f;
    c.gain = 0.65f;
    c.depth = 1.0f;
    c.engine = 1;
    c.weird = 0.0f;
    c.acid = 0.0f;
    c.stepGate = 0.58f;
    c.tempo = 145.0f;
    c.pitchDepth = 1.0f;
    c.modDepth = 0.85f;
    c.vibrato = 0.0f;
    c.pattern = 0;
    c.chord = 0;
    c.pitchRoute = 0;
    c.modRoute = 0;
    c.bendRange = 2;
    c.sync = true;

    // The macros start at the family base, so variation 0 is the base unchanged and the other five
    // modify it.
    c.matter = base.matter;
    c.alien = base.alien;
    c.bloom = base.bloom;
    c.motion = base.motion;
    c.resonator = base.resonator;
    c.space = base.space;
    c.halo = base.halo;
    c.shatter = base.shatter;

    // g refers to c.core, so the edits below change the returned record's core array directly.
    auto& g = c.core;

    switch (v)
    {
        // Scales rather than replaces, keeping the families apart: Atmospheres matter 0.55 becomes
        // 0.341 and halo 0.6 becomes 0.36.
        case 1: // darker
            g[8] = g[8] * 0.72f;
            g[23] = g[23] * 0.65f;
            c.matter = c.matter * 0.62f;
            c.halo = c.halo * 0.6f;
            break;

        // Offsets pass through clamp01; for Alien FX matter 0.72 + 0.2 gives 0.92. Space is set
        // outright, not added.
        case 2: // brighter
            g[5] = clamp01 (g[5] + 0.17f);
            g[8] = clamp01 (g[8] + 0.12f);
            c.matter = clamp01 (c.matter + 0.2f);
            c.space = 0.45f;
            break;

        // Values are replaced outright, so the v = 3 row of every family gets the same
        // core[11..14] and the same bloom, space and halo.
        case 3: // short and dry
            g[11] = 0.0f;
            g[12] = 0.14f;
            g[13] = 0.015f;
            g[14] = 0.13f;
            c.bloom = 0.04f;
            c.space = 0.16f;
            c.halo = 0.12f;
            break;

        // Also fixed values whatever the family; for Pulses this lowers motion from its base 0.75
        // to 0.45.
        case 4: // long and wide
            g[14] = 0.88f;
            g[15] = 0.88f;
            c.bloom = 0.83f;
            c.space = 0.5f;
            c.motion = 0.45f;
            c.halo = 0.73f;
            break;

        // The split at index 24 separates the first four families from the last four: row 17 gets
        // shatter 0.14, while row 29 (Textures) gets 0.48 in place of its base 0.25.
        case 5: // alien
            g[7] = clamp01 (g[7] + 0.25f);
            g[4] = clamp01 (g[4] + 0.16f);
            g[5] = clamp01 (g[5] + 0.22f);
            c.resonator = 0.61f;
            c.alien = 0.87f;
            c.shatter = index < 24 ? 0.14f : 0.48f;
            break;

        default: // the family's plain sound
            break;
    }

    return c;
}

// The sequence families, indices 48..95: "Acid", "Stabs", "Psytrance Loops".
Controls sequenceFamilyControls (int index, std::int32_t seed) noexcept
{
    // 48 is 3 × 16, so this numbers the three 16-row families: row 48 gives e = 0, row 64 gives 1,
    // row 95 gives 2. The function therefore expects index in 48..95.
    const int e = index / 16 - 3; // 0 "Acid", 1 "Stabs", 2 "Psytrance Loops"
    const int n = index % 16;
    const float fn = toFloat (n);
    // Every family starts at a multiple of 16, so index % 4 and index % 8 equal n % 4 and n % 8;
    // these cycles, together with n % 5 and n % 6, spread the rows' values without a table.
    const float q = toFloat (index % 4);
    const float o = toFloat (index % 8);
    const float n5 = toFloat (n % 5);
    const float n6 = toFloat (n % 6);

    // Each sequence family borrows a core family's makeCore profile: Acid uses 2 (Bass & Growls),
    // Stabs 6 (Plucks), Psytrance Loops 7 (Alien FX).
    constexpr std::array<int, 3> coreProfile { 2, 6, 7 };

    Controls c;
    c.seed = seed;
    c.core = makeCore (coreProfile[static_cast<std::size_t> (e)], seed);

    auto& g = c.core;
    g[0] = 0.08f;
    g[1] = 0.9f;
    // With q = 0..3 this gives 0.25, 0.38, 0.51, 0.64, repeating every four rows.
    g[2] = 0.25f + 0.13f * q;
    g[3] = 0.008f;
    g[5] = 0.1f + 0.015f * fn;
    g[7] = 0.06f;
    g[11] = 0.0f;
    g[12] = 0.14f + 0.035f * q;
    g[13] = 0.025f;
    g[14] = 0.13f;
    g[16] = 0.03f;

    c.x = 0.5f;
    c.y = 0.5f;
    c.gain = 0.65f;
    c.depth = 1.0f;
    c.engine = 1;
    c.pitchDepth = 1.0f;
    c.vibrato = 0.0f;
    c.pitchRoute = 0;
    c.sync = true;
    c.motion = 0.15f;
    c.bloom = 0.055f;
    c.shatter = 0.0f;
    // alien and weird rise with the row's place, reaching 0.705 and 0.77 at n = 15; Psytrance
    // Loops replaces both below.
    c.alien = 0.3f + 0.027f * fn;
    c.weird = 0.2f + 0.038f * fn;
    c.space = 0.15f;
    c.resonator = 0.18f;
    c.halo = 0.12f;
    c.stepGate = 0.58f;
    c.tempo = 145.0f;
    // Twelve for Acid and Psytrance Loops; Stabs sets it back to 2.
    c.bendRange = 12;

    switch (e)
    {
        case 0: // "Acid"
            g[6] = 0.18f;
            g[8] = 0.4f;
            g[9] = 0.68f + 0.016f * fn;
            g[23] = 0.02f;
            c.matter = 0.3f + 0.035f * o;
            c.acid = 1.0f;
            // Rows 48..55 get pattern 0 and rows 56..63 get patterns 1..8.
            c.pattern = n < 8 ? 0 : n - 7;
            c.chord = 0;
            c.modRoute = 3;
            c.modDepth = 0.9f;
            break;

        case 1: // "Stabs"
            g[8] = 0.62f + 0.03f * n6;
            g[9] = 0.3f + 0.08f * n5;
            g[15] = 0.68f;
            c.matter = 0.5f + 0.07f * n5;
            c.acid = n >= 8 ? 0.18f : 0.0f;
            c.pattern = 0;
            // Cycles 1, 2, 3 with n, so no stab row gets chord 0.
            c.chord = n % 3 + 1;
            c.modRoute = 1;
            c.modDepth = 0.8f;
            c.bendRange = 2;
            c.space = 0.22f;
            c.halo = 0.25f;
            break;

        default: // "Psytrance Loops"
            g[3] = 0.025f + 0.035f * q;
            g[4] = 0.2f + 0.04f * fn;
            g[5] = 0.25f + 0.1f * n6;
            g[6] = 0.3f + 0.08f * n6;
            g[7] = 0.25f + 0.1f * n5;
            g[8] = 0.6f + 0.07f * n5;
            g[9] = 0.5f + 0.08f * n5;
            g[13] = 0.12f;
            g[16] = 0.12f + 0.08f * q;
            c.matter = 0.58f;
            c.alien = 0.65f;
            c.weird = 0.45f + 0.03f * fn;
            c.acid = n % 3 == 0 ? 0.65f : 0.0f;
            // Patterns 9..24, continuing after Acid's 1..8.
            c.pattern = n + 9;
            c.chord = index % 4 == 3 ? 2 : 0;
            c.modRoute = 4;
            c.modDepth = 0.65f;
            c.resonator = 0.25f;
            c.shatter = 0.12f + 0.06f * q;
            c.stepGate = 0.35f + 0.04f * o;
            // 144, 146, 148, 150, 152, cycling every five rows, while Acid and Stabs stay at 145.
            c.tempo = toFloat (144 + 2 * (n % 5));
            break;
    }

    return c;
}
} // namespace

// Out-of-range indices are clamped, so -5 returns row 0's record and 500 returns row 159's. The
// seed always comes from the clamped row. The first two builders take the index as is; the
// material and low-industrial builders get it rebased, so row 113 becomes material 17.
Controls presetControls (int index) noexcept
{
    const int i = clampIndex (index, numPresets - 1);
    const std::int32_t seed = presets[static_cast<std::size_t> (i)].seed;

    if (i < 48)
        return coreFamilyControls (i, seed);

    if (i < 96)
        return sequenceFamilyControls (i, seed);

    if (i < 144)
        return materialControls (i - 96, seed);

    return lowIndustrialControls (i - 144, seed);
}
} // namespace tsr
