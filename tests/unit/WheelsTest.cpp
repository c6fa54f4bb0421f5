/*
 * Checks tsr::applyWheels, which takes a Controls record plus pitch-wheel and mod-wheel values and
 * returns an edited record. Each case in the table starts from midRecord, applies its setup tweak,
 * and builds the expected output by editing a copy of that input, so any field it leaves alone
 * must come back unchanged. The table implies the route numbering: pitch routes 1 to 6 reach X, Y,
 * alien, matter, weird and the FX group, and mod routes 0 to 6 reach growth, sweep, alien, matter,
 * weird, FX and vibrato. Two further tests check that full growth lands on radius 0.39 and that
 * repeated calls give bit-identical records.
 */
#include "engine/Controls.h"
#include "engine/Hash.h"
#include "engine/Wheels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using tsr::clamp01;
using tsr::Controls;

// A record with every wheel destination away from its limits.
Controls midRecord()
{
    // Each value sits inside 0..1, so a move either way shows before clamping. Both depths are 1,
    // so wheel values pass through unscaled.
    Controls c;
    c.x = 0.62f;
    c.y = 0.41f;
    c.matter = 0.3f;
    c.alien = 0.35f;
    c.weird = 0.2f;
    c.resonator = 0.3f;
    c.shatter = 0.1f;
    c.space = 0.4f;
    c.halo = 0.5f;
    c.vibrato = 0.25f;
    c.seed = 4242;
    c.pitchDepth = 1.0f;
    c.modDepth = 1.0f;
    return c;
}

// Distance of the molecule from the centre (0.5, 0.5), checked against the 0.39 ring in the growth
// test.
float radiusOf (const Controls& c)
{
    return std::hypot (c.x - 0.5f, c.y - 0.5f);
}

float seededDirection (std::int32_t seed)
{
    // Rebuilds the angle expected for a molecule at the exact centre from the seed alone. The seed
    // is cast to unsigned so negative seeds wrap modulo 2^32.
    const auto n = static_cast<std::uint32_t> (seed) * 747796405u + 3717471965u;
    // Keeps the low 24 bits, divides by their maximum to get 0..1, then scales that by one full
    // turn in radians for use with cos and sin.
    return static_cast<float> (tsr::pcgMix (n) & 0xFFFFFFu) / 16777215.0f * 6.2831855f;
}

struct WheelCase
{
    const char* name;
    // Runs on a fresh midRecord before the expectation copy is taken, so its edits belong to both
    // the input and the expectation.
    void (*setup) (Controls&);
    float pitchWheel;
    float modWheel;
    // Edits a copy of the input into the record the wheels should produce.
    void (*expect) (Controls&);
    // The molecule may differ from the expectation by this much (0 = exactly);
    // every other field must match exactly.
    float moleculeTolerance = 0.0f;
};

// Expectations repeat the same clamp01 expression so float rounding matches in the exact
// comparison. For example, pitch to molecule X gives 0.62 + 0.5 × 0.4 = 0.82.
const WheelCase wheelCases[] = {
    { "both wheels at rest",
      [] (Controls& c) { c.pitchRoute = 1; c.modRoute = 1; },
      0.0f, 0.0f, [] (Controls&) {} },
    { "resting mod wheel does not sweep a molecule near the centre",
      [] (Controls& c) { c.x = 0.52f; c.y = 0.49f; c.modRoute = 1; },
      0.0f, 0.0f, [] (Controls&) {} },
    { "pitch depth 0 disables the pitch route",
      [] (Controls& c) { c.pitchRoute = 3; c.pitchDepth = 0.0f; },
      0.8f, 0.0f, [] (Controls&) {} },
    { "mod depth 0 disables the mod route",
      [] (Controls& c) { c.modRoute = 1; c.modDepth = 0.0f; },
      0.0f, 1.0f, [] (Controls&) {} },
    { "pitch route 0 leaves the record to the pitch bend",
      [] (Controls& c) { c.pitchRoute = 0; },
      1.0f, 0.0f, [] (Controls&) {} },
    { "routes outside the table do nothing",
      [] (Controls& c) { c.pitchRoute = 7; c.modRoute = -1; },
      0.9f, 0.9f, [] (Controls&) {} },

    { "pitch to molecule X",
      [] (Controls& c) { c.pitchRoute = 1; },
      0.4f, 0.0f, [] (Controls& c) { c.x = clamp01 (0.62f + 0.5f * 0.4f); } },
    { "pitch to molecule Y, downwards",
      [] (Controls& c) { c.pitchRoute = 2; },
      -0.4f, 0.0f, [] (Controls& c) { c.y = clamp01 (0.41f + 0.5f * -0.4f); } },
    { "pitch to alien",
      [] (Controls& c) { c.pitchRoute = 3; },
      0.4f, 0.0f, [] (Controls& c) { c.alien = clamp01 (0.35f + 0.65f * 0.4f); } },
    { "pitch to tone moves matter",
      [] (Controls& c) { c.pitchRoute = 4; },
      0.4f, 0.0f, [] (Controls& c) { c.matter = clamp01 (0.3f + 0.65f * 0.4f); } },
    { "pitch to tone, clamped at 1",
      [] (Controls& c) { c.pitchRoute = 4; c.matter = 0.6f; },
      1.0f, 0.0f, [] (Controls& c) { c.matter = 1.0f; } },
    { "pitch to weirdness, clamped at 0",
      [] (Controls& c) { c.pitchRoute = 5; },
      -1.0f, 0.0f, [] (Controls& c) { c.weird = 0.0f; } },
    { "pitch to FX flood",
      [] (Controls& c) { c.pitchRoute = 6; },
      0.5f, 0.0f,
      [] (Controls& c) {
          // From midRecord this gives resonator 0.6, shatter 0.4, space 0.65 and halo 0.75.
          c.resonator = clamp01 (0.3f + 0.6f * 0.5f);
          c.shatter = clamp01 (0.1f + 0.6f * 0.5f);
          c.space = clamp01 (0.4f + 0.5f * 0.5f);
          c.halo = clamp01 (0.5f + 0.5f * 0.5f);
      } },
    { "pitch wheel beyond +1 acts as +1",
      [] (Controls& c) { c.pitchRoute = 3; c.alien = 0.1f; },
      3.5f, 0.0f, [] (Controls& c) { c.alien = clamp01 (0.1f + 0.65f); } },
    { "pitch wheel beyond -1 acts as -1",
      [] (Controls& c) { c.pitchRoute = 1; c.x = 0.9f; },
      -7.0f, 0.0f, [] (Controls& c) { c.x = clamp01 (0.9f - 0.5f); } },
    { "pitch depth scales the wheel",
      [] (Controls& c) { c.pitchRoute = 3; c.pitchDepth = 0.5f; },
      1.0f, 0.0f, [] (Controls& c) { c.alien = clamp01 (0.35f + 0.65f * 0.5f); } },

    { "mod to alien",
      [] (Controls& c) { c.modRoute = 2; },
      0.0f, 0.5f, [] (Controls& c) { c.alien = clamp01 (0.35f + 0.8f * 0.5f); } },
    { "mod to tone moves matter",
      [] (Controls& c) { c.modRoute = 3; },
      0.0f, 0.5f, [] (Controls& c) { c.matter = clamp01 (0.3f + 0.8f * 0.5f); } },
    { "mod to weirdness",
      [] (Controls& c) { c.modRoute = 4; },
      0.0f, 0.5f, [] (Controls& c) { c.weird = clamp01 (0.2f + 0.5f); } },
    { "mod to FX flood, clamped at 1",
      [] (Controls& c) { c.modRoute = 5; c.resonator = 0.6f; },
      0.0f, 1.0f,
      [] (Controls& c) {
          // Resonator 0.6 + 0.6 = 1.2 clamps to 1, and halo 0.5 + 0.5 lands on 1 exactly.
          c.resonator = 1.0f;
          c.shatter = clamp01 (0.1f + 0.6f);
          c.space = clamp01 (0.4f + 0.5f);
          c.halo = 1.0f;
      } },
    { "mod to vibrato, wheel above 1 acts as 1",
      [] (Controls& c) { c.modRoute = 6; },
      0.0f, 2.0f, [] (Controls& c) { c.vibrato = 1.0f; } },
    { "mod depth scales the wheel",
      [] (Controls& c) { c.modRoute = 6; c.modDepth = 0.5f; },
      0.0f, 1.0f, [] (Controls& c) { c.vibrato = clamp01 (0.25f + 0.5f); } },
    { "mod step sees the pitch step's result",
      [] (Controls& c) { c.pitchRoute = 3; c.modRoute = 2; },
      0.4f, 0.5f, [] (Controls& c) { c.alien = clamp01 (clamp01 (0.35f + 0.65f * 0.4f) + 0.8f * 0.5f); } },

    { "growth at full wheel puts the molecule on the ring along its direction",
      [] (Controls& c) { c.x = 0.6f; c.y = 0.4f; c.modRoute = 0; },
      0.0f, 1.0f,
      [] (Controls& c) {
          // The start (0.6, 0.4) is offset (0.1, -0.1) from centre, giving unit direction (√0.5,
          // -√0.5), which is scaled to the 0.39 ring.
          c.x = 0.5f + 0.39f * std::sqrt (0.5f);
          c.y = 0.5f - 0.39f * std::sqrt (0.5f);
      },
      1e-6f },
    { "growth halfway covers half the distance to the ring",
      [] (Controls& c) { c.x = 0.5f; c.y = 0.5f + 0.195f; c.modRoute = 0; },
      0.0f, 0.5f, [] (Controls& c) { c.y = 0.5f + 0.39f * 0.75f; }, 1e-6f },
    { "growth from the exact centre goes the seed's way",
      [] (Controls& c) { c.x = 0.5f; c.y = 0.5f; c.modRoute = 0; },
      0.0f, 1.0f,
      [] (Controls& c) {
          // The exact centre has no direction of its own, so the expected point follows the seeded
          // angle.
          const float a = seededDirection (c.seed);
          c.x = 0.5f + 0.39f * std::cos (a);
          c.y = 0.5f + 0.39f * std::sin (a);
      },
      1e-6f },
    { "sweep at full wheel comes back round to the start",
      [] (Controls& c) { c.x = 0.7f; c.y = 0.62f; c.modRoute = 1; },
      0.0f, 1.0f, [] (Controls&) {}, 1e-5f },
    { "sweep by a quarter turns the molecule 90 degrees",
      [] (Controls& c) { c.x = 0.7f; c.y = 0.5f; c.modRoute = 1; },
      0.0f, 0.25f, [] (Controls& c) { c.x = 0.5f; c.y = 0.7f; }, 1e-5f },
    { "sweep near the centre first jumps out to radius 0.15",
      [] (Controls& c) { c.x = 0.51f; c.y = 0.5f; c.modRoute = 1; },
      0.0f, 1.0f, [] (Controls& c) { c.x = 0.5f + 0.15f * 0.39f; }, 1e-5f },
};
} // namespace

TEST (Wheels, RoutesAndEdgeCases)
{
    for (const auto& wheelCase : wheelCases)
    {
        // Labels any failure below with the case name.
        SCOPED_TRACE (wheelCase.name);
        Controls in = midRecord();
        wheelCase.setup (in);
        Controls expected = in;
        wheelCase.expect (expected);

        // Passes the record by value, so in stays as it was for the expectation.
        Controls out = tsr::applyWheels (in, wheelCase.pitchWheel, wheelCase.modWheel);
        // With a tolerance, x and y are compared approximately, then copied from expected so the
        // == below tests only the other fields exactly. A zero tolerance leaves x and y in the
        // exact comparison.
        if (wheelCase.moleculeTolerance > 0.0f)
        {
            EXPECT_NEAR (out.x, expected.x, wheelCase.moleculeTolerance);
            EXPECT_NEAR (out.y, expected.y, wheelCase.moleculeTolerance);
            out.x = expected.x;
            out.y = expected.y;
        }
        // Streams the main fields so a failing case shows what applyWheels produced.
        EXPECT_TRUE (out == expected) << "x " << out.x << " y " << out.y << " matter " << out.matter
                                      << " alien " << out.alien << " weird " << out.weird << " vibrato " << out.vibrato
                                      << " resonator " << out.resonator << " shatter " << out.shatter
                                      << " space " << out.space << " halo " << out.halo;
    }
}

TEST (Wheels, MutationGrowthAlwaysEndsOnTheRing)
{
    // Includes a negative seed and a large seed to exercise the unsigned wrap.
    for (int seed : { 1, 2, 77, -5, 123456789 })
    {
        // Starts at the exact centre, just off it, and at radii 0.2 and 0.35, all on the y = 0.5
        // line.
        for (float x : { 0.5f, 0.501f, 0.3f, 0.85f })
        {
            Controls c = midRecord();
            c.seed = seed;
            c.x = x;
            c.y = 0.5f;
            c.modRoute = 0;
            // Mod route 0 at full wheel, with the pitch wheel at rest.
            const auto out = tsr::applyWheels (c, 0.0f, 1.0f);
            EXPECT_NEAR (radiusOf (out), 0.39f, 1e-6f) << "seed " << seed << " x " << x;
        }
    }

    // Starting at the centre leaves the seed as the only source of direction, so adjacent seeds
    // must land on different points.
    Controls a = midRecord();
    a.x = a.y = 0.5f;
    a.modRoute = 0;
    Controls b = a;
    b.seed = a.seed + 1;
    const auto outA = tsr::applyWheels (a, 0.0f, 1.0f);
    const auto outB = tsr::applyWheels (b, 0.0f, 1.0f);
    EXPECT_TRUE (outA.x != outB.x || outA.y != outB.y) << "the centre direction should follow the seed";
}

TEST (Wheels, BitIdenticalForTheSameInputs)
{
    // Uses every route 0 to 6 on both wheels at once.
    for (int route = 0; route < 7; ++route)
    {
        for (float wheel : { -1.0f, -0.37f, 0.0f, 0.13f, 0.5f, 0.999f, 1.0f })
        {
            Controls c = midRecord();
            c.pitchRoute = route;
            c.modRoute = route;
            // The mod wheel takes the absolute value of the pitch wheel, so it stays within 0..1.
            const auto first = tsr::applyWheels (c, wheel, std::abs (wheel));
            const auto second = tsr::applyWheels (c, wheel, std::abs (wheel));
            // memcmp compares bit patterns, which catches a +0 versus -0 difference that == would
            // accept.
            EXPECT_EQ (std::memcmp (&first.x, &second.x, sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (&first.y, &second.y, sizeof (float)), 0);
            EXPECT_TRUE (first == second) << "route " << route << " wheel " << wheel;
        }
    }
}
