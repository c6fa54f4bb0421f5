/*
 * Checks the Controls records that presetControls builds for each factory row, and the
 * materialControls and lowIndustrialControls generators that rows from 96 onward use. The bits
 * helper flattens a record into 32-bit words. The clamping, dispatch, repeatability and digest
 * tests compare those words, so records must match bit for bit. Named cases pin single fields,
 * genes and integers to the values the sound rules give. A sweep over every row bounds each field
 * to its allowed range.
 */
#include "library/FactorySounds.h"
#include "library/FactoryTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using tsr::Controls;

// Every number of a record as its bit pattern, for bit-identical comparisons
// (== would let -0 equal +0).
std::vector<std::uint32_t> bits (const Controls& c)
{
    // The list must name every float field of Controls. A field left out here is invisible to the
    // clamping, dispatch, repeatability and digest tests. Adding one changes the digest.
    const float floats[] { c.x, c.y, c.matter, c.alien, c.motion, c.bloom, c.space, c.gain, c.depth,
                           c.resonator, c.shatter, c.halo, c.weird, c.acid, c.stepGate, c.tempo,
                           c.pitchDepth, c.modDepth, c.vibrato };
    std::vector<std::uint32_t> out;

    for (const float v : floats)
    {
        std::uint32_t u = 0;
        // memcpy into an integer of the same size is the defined way to read a float's bit
        // pattern. Identical NaN patterns then compare equal, which float == would not give.
        std::memcpy (&u, &v, sizeof u);
        out.push_back (u);
    }

    // The core genes follow the named floats in array order, so each record yields the same number
    // of words.
    for (const float v : c.core)
    {
        std::uint32_t u = 0;
        std::memcpy (&u, &v, sizeof u);
        out.push_back (u);
    }

    // Converting a negative int32 to uint32 is modular, so -1 becomes 0xFFFFFFFF and the sign
    // stays in the pattern.
    for (const std::int32_t v : { c.seed, c.engine, c.pattern, c.chord, c.pitchRoute, c.modRoute, c.bendRange })
        out.push_back (static_cast<std::uint32_t> (v));

    out.push_back (c.sync ? 1u : 0u);
    return out;
}

// Pairs a printable name with a pointer to member, so a loop can read c.*member and still name the
// field that failed.
struct FloatField
{
    const char* name;
    float Controls::*member;
};

// These are the fields expected in [0, 1]. Tempo is left out because its range, 70 to 220, is
// checked on its own. The core genes get their own loop.
constexpr FloatField unitFields[] {
    { "x", &Controls::x }, { "y", &Controls::y }, { "matter", &Controls::matter },
    { "alien", &Controls::alien }, { "motion", &Controls::motion }, { "bloom", &Controls::bloom },
    { "space", &Controls::space }, { "gain", &Controls::gain }, { "depth", &Controls::depth },
    { "resonator", &Controls::resonator }, { "shatter", &Controls::shatter }, { "halo", &Controls::halo },
    { "weird", &Controls::weird }, { "acid", &Controls::acid }, { "stepGate", &Controls::stepGate },
    { "pitchDepth", &Controls::pitchDepth }, { "modDepth", &Controls::modDepth },
    { "vibrato", &Controls::vibrato },
};

TEST (FactorySounds, RowZeroIsTheDefaultRecordWithTheAtmosphereBase)
{
    Controls expected; // default core is makeCore (0, 31), row 0's seed
    expected.seed = 31;
    expected.matter = 0.55f;
    expected.alien = 0.22f;
    expected.bloom = 0.72f;
    expected.motion = 0.2f;
    expected.resonator = 0.2f;
    expected.space = 0.32f;
    expected.halo = 0.6f;
    expected.shatter = 0.0f;

    // Row 0 must equal a default-constructed record in which only the seed and eight sound fields
    // are set. Every other default of Controls is therefore part of row 0.
    const auto row0 = tsr::presetControls (0);
    // The core is compared first, so a core mismatch is reported separately from the whole-record
    // comparison.
    EXPECT_TRUE (row0.core == tsr::defaultCore);
    EXPECT_TRUE (row0 == expected);
}

// Values the sound rules pin down. Computed expectations repeat the same
// single-precision computation (0.55f * 0.62f is not the float nearest 0.341).
TEST (FactorySounds, NamedFloatFields)
{
    struct Case { int index; const char* field; float Controls::*member; float expected; };
    const Case cases[] {
        { 1, "matter", &Controls::matter, 0.55f * 0.62f },
        { 1, "halo", &Controls::halo, 0.6f * 0.6f },
        { 7, "halo", &Controls::halo, 0.27f * 0.6f },
        { 29, "shatter", &Controls::shatter, 0.48f },
        { 5, "shatter", &Controls::shatter, 0.14f },
        { 56, "acid", &Controls::acid, 1.0f },
        { 72, "acid", &Controls::acid, 0.18f },
        { 64, "acid", &Controls::acid, 0.0f },
        { 80, "tempo", &Controls::tempo, 144.0f },
        { 80, "acid", &Controls::acid, 0.65f },
        { 83, "tempo", &Controls::tempo, 150.0f },
        { 96, "matter", &Controls::matter, 0.43f },
        { 96, "alien", &Controls::alien, 0.35f },
        { 96, "motion", &Controls::motion, 0.22f },
        { 96, "bloom", &Controls::bloom, 0.72f },
        { 96, "space", &Controls::space, 0.23f },
        { 96, "resonator", &Controls::resonator, 0.24f },
        { 96, "halo", &Controls::halo, 0.66f },
        { 96, "weird", &Controls::weird, 0.16f },
        { 96, "modDepth", &Controls::modDepth, 0.65f },
        { 110, "shatter", &Controls::shatter, 0.6f },
        { 112, "bloom", &Controls::bloom, 0.25f },
        { 116, "bloom", &Controls::bloom, 0.66f },
        { 120, "shatter", &Controls::shatter, 0.39f },
        { 128, "tempo", &Controls::tempo, 104.0f },
        { 128, "bloom", &Controls::bloom, 0.12f },
        { 128, "resonator", &Controls::resonator, 0.09f },
        { 128, "shatter", &Controls::shatter, 0.03f },
        { 129, "acid", &Controls::acid, 0.5f },
        { 130, "bloom", &Controls::bloom, 0.7f },
        { 144, "motion", &Controls::motion, 0.0f },
        { 144, "bloom", &Controls::bloom, 0.1f },
        { 144, "tempo", &Controls::tempo, 100.0f },
        { 144, "stepGate", &Controls::stepGate, 0.41f },
        { 156, "stepGate", &Controls::stepGate, 0.68f },
        { 156, "tempo", &Controls::tempo, 98.0f },
    };

    // EXPECT_EQ compares floats exactly, so each expectation must be the very float the rule
    // produces. The streamed tail names the row and field on failure.
    for (const auto& c : cases)
        EXPECT_EQ (tsr::presetControls (c.index).*c.member, c.expected) << "row " << c.index << " " << c.field;
}

TEST (FactorySounds, NamedIntegerFields)
{
    // The same shape as the float cases, with pointers to int32 members.
    struct Case { int index; const char* field; std::int32_t Controls::*member; std::int32_t expected; };
    const Case cases[] {
        { 56, "pattern", &Controls::pattern, 1 },
        { 56, "modRoute", &Controls::modRoute, 3 },
        { 56, "bendRange", &Controls::bendRange, 12 },
        { 63, "pattern", &Controls::pattern, 8 },
        { 72, "chord", &Controls::chord, 3 },
        { 64, "chord", &Controls::chord, 1 },
        { 80, "pattern", &Controls::pattern, 9 },
        { 80, "chord", &Controls::chord, 0 },
        { 83, "chord", &Controls::chord, 2 },
        { 96, "bendRange", &Controls::bendRange, 12 },
        { 128, "pattern", &Controls::pattern, 9 },
        { 129, "pattern", &Controls::pattern, 10 },
        { 130, "pattern", &Controls::pattern, 0 },
        { 144, "pattern", &Controls::pattern, 0 },
        { 152, "pattern", &Controls::pattern, 17 },
        { 156, "pattern", &Controls::pattern, 9 },
        { 158, "chord", &Controls::chord, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tsr::presetControls (c.index).*c.member, c.expected) << "row " << c.index << " " << c.field;
}

TEST (FactorySounds, NamedCoreGenes)
{
    struct Case { int index; int gene; float expected; };
    const Case cases[] {
        { 7, 0, 1.0f }, // clamped at the top
        { 96, 0, 0.7f }, { 96, 4, 0.29f }, { 96, 5, 0.23f },
        { 110, 0, 0.0f }, { 110, 1, 0.04f }, { 110, 2, 0.0f }, { 110, 3, 0.9f },
        { 128, 17, 0.18f }, { 128, 0, 0.9f }, { 128, 1, 0.28f }, { 128, 8, 0.28f }, { 128, 23, 0.0f },
        { 130, 17, 0.61f },
        { 144, 0, 1.0f },
    };

    // The gene index is converted to size_t to index core. The message names the row and gene.
    for (const auto& c : cases)
        EXPECT_EQ (tsr::presetControls (c.index).core[static_cast<std::size_t> (c.gene)], c.expected)
            << "row " << c.index << " core[" << c.gene << "]";
}

TEST (FactorySounds, RowSevenHaloIsOneUlpAboveTheNearestFloatTo0162)
{
    // Checks the same value two ways: its exact double expansion and its float neighbour above
    // 0.162f found by nextafter. Both must agree.
    const float halo = tsr::presetControls (7).halo;
    EXPECT_EQ (static_cast<double> (halo), 0.16200001537799835);
    EXPECT_EQ (halo, std::nextafter (0.162f, 1.0f));
}

TEST (FactorySounds, IndicesAndMaterialsAreClamped)
{
    struct Case { int given; int clamped; };

    // INT_MIN and INT_MAX check that the clamp holds at the int limits. 500 clamping to 159 makes
    // 159 the last row.
    for (const auto& c : { Case { -3, 0 }, Case { INT_MIN, 0 }, Case { 500, 159 }, Case { INT_MAX, 159 } })
        EXPECT_EQ (bits (tsr::presetControls (c.given)), bits (tsr::presetControls (c.clamped))) << c.given;

    // Three seeds show the clamp does not depend on the seed. Material indices run 0 to 47 (60
    // clamps to 47) and low industrial indices 0 to 15 (16 clamps to 15).
    for (const int seed : { 1, 19001, 65535 })
    {
        for (const auto& c : { Case { -4, 0 }, Case { 60, 47 } })
            EXPECT_EQ (bits (tsr::materialControls (c.given, seed)), bits (tsr::materialControls (c.clamped, seed)))
                << c.given << " seed " << seed;

        for (const auto& c : { Case { -1, 0 }, Case { 16, 15 } })
            EXPECT_EQ (bits (tsr::lowIndustrialControls (c.given, seed)), bits (tsr::lowIndustrialControls (c.clamped, seed)))
                << c.given << " seed " << seed;
    }
}

TEST (FactorySounds, RowsFrom96DispatchToTheMaterialAndLowIndustrialGenerators)
{
    for (int i = 96; i < tsr::numPresets; ++i)
    {
        const auto seed = tsr::presets[static_cast<std::size_t> (i)].seed;
        // Row 130 calls materialControls (34, presets[130].seed) and row 150 calls
        // lowIndustrialControls (6, presets[150].seed). Rows 96 to 143 are the 48 material indices
        // 0 to 47.
        const auto direct = i < 144 ? tsr::materialControls (i - 96, seed) : tsr::lowIndustrialControls (i - 144, seed);
        EXPECT_EQ (bits (tsr::presetControls (i)), bits (direct)) << i;
    }
}

TEST (FactorySounds, EveryRecordIsFiniteAndInRange)
{
    for (int i = 0; i < tsr::numPresets; ++i)
    {
        const auto c = tsr::presetControls (i);
        // Each record carries its table row's seed, and engine is 1 on every row.
        EXPECT_EQ (c.seed, tsr::presets[static_cast<std::size_t> (i)].seed) << i;
        EXPECT_EQ (c.engine, 1) << i;

        for (const auto& field : unitFields)
        {
            const float v = c.*field.member;
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "row " << i << " " << field.name << " = " << v;
        }

        for (std::size_t j = 0; j < c.core.size(); ++j)
            EXPECT_TRUE (std::isfinite (c.core[j]) && c.core[j] >= 0.0f && c.core[j] <= 1.0f)
                << "row " << i << " core[" << j << "] = " << c.core[j];

        // Tempo is checked to lie between 70 and 220. The integer selectors below each have their
        // own inclusive bounds.
        EXPECT_TRUE (std::isfinite (c.tempo) && c.tempo >= 70.0f && c.tempo <= 220.0f) << i;
        EXPECT_TRUE (c.pattern >= 0 && c.pattern <= 24) << i;
        EXPECT_TRUE (c.chord >= 0 && c.chord <= 3) << i;
        EXPECT_TRUE (c.pitchRoute >= 0 && c.pitchRoute <= 6) << i;
        EXPECT_TRUE (c.modRoute >= 0 && c.modRoute <= 6) << i;
        EXPECT_TRUE (c.bendRange >= 1 && c.bendRange <= 24) << i;
    }
}

TEST (FactorySounds, CallsAreBitIdentical)
{
    // Two calls per row must give identical words. Any state carried between calls, or any field
    // left uninitialised, would break this.
    for (int i = 0; i < tsr::numPresets; ++i)
        EXPECT_EQ (bits (tsr::presetControls (i)), bits (tsr::presetControls (i))) << i;
}

// A digest of all 160 records, bit for bit. It catches what a same-machine
// comparison cannot: fused multiply-adds, a changed evaluation order or a
// different rounding on another compiler or CPU. If a sound rule changes on
// purpose, update the number. (Checked against an independent reimplementation
// of the rules in emulated single precision.)
TEST (FactorySounds, AllRecordsMatchTheGoldenDigest)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the 32-bit words

    for (int i = 0; i < tsr::numPresets; ++i)
        for (const auto word : bits (tsr::presetControls (i)))
            for (int b = 0; b < 4; ++b)
            {
                // Bytes are taken low byte first by shifting, so the digest does not depend on the
                // machine's byte order.
                hash ^= (word >> (8 * b)) & 0xFFu;
                hash *= 1099511628211ull;
            }

    EXPECT_EQ (hash, 590333366388904713ull);
}
} // namespace
