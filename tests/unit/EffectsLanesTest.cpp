// The effects chain's vector kernels (the four saturators in one call, the
// halo's lines in lanes) against their scalar twins: the same bits, sample
// for sample.

#include "engine/Controls.h"
#include "engine/Effects.h"

#include "unit/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
struct Case
{
    const char* name;
    double rate;
    float shatter, resonator, space, halo, motion;
    float gene; // every gene
    float loudness;
};

// A loud, wide input: two sines and a hashed noise, so the saturators see
// arguments from near zero to well into their flat ends.
float input (int n, std::uint32_t& noise, float loudness)
{
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const float white = static_cast<float> (noise >> 8) * (1.0f / 8388608.0f) - 1.0f;
    return loudness * (0.5f * std::sin (0.021f * static_cast<float> (n)) + 0.3f * std::sin (0.37f * static_cast<float> (n)) + 0.2f * white);
}

TEST (EffectsLanes, GiveTheScalarChainsBitsSampleForSample)
{
    if (! tsr::Effects::lanesAvailable())
        GTEST_SKIP() << "no AVX2 and FMA here: the chain runs its scalar form only";

    const kelotest::ScopedFlushDenormals flush;
    for (const auto& k : { Case { "every stage at 48 kHz", 48000.0, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 3.0f },
                           Case { "long halo and echo at 8 kHz", 8000.0, 0.0f, 0.6f, 1.0f, 1.0f, 0.3f, 1.0f, 1.0f },
                           Case { "dark, short lines at 44.1 kHz", 44100.0, 0.2f, 0.3f, 0.5f, 0.7f, 0.0f, 0.0f, 0.5f },
                           Case { "shatter and a hot input at 192 kHz", 192000.0, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.6f, 8.0f } })
    {
        SCOPED_TRACE (k.name);
        auto lanes = std::make_unique<tsr::Effects>();
        auto scalar = std::make_unique<tsr::Effects>();
        lanes->prepare (k.rate);
        scalar->prepare (k.rate);
        ASSERT_TRUE (lanes->lanes);
        scalar->lanes = false;

        tsr::Controls c;
        c.shatter = k.shatter;
        c.resonator = k.resonator;
        c.space = k.space;
        c.halo = k.halo;
        c.motion = k.motion;
        tsr::Genome genes {};
        genes.fill (k.gene);

        // A second of sound, then two of the tails alone.
        std::uint32_t noise = 0x12345u;
        const auto sounding = static_cast<int> (k.rate);
        for (int n = 0; n < 3 * sounding; ++n)
        {
            const float x = n < sounding ? input (n, noise, k.loudness) : 0.0f;
            const auto a = lanes->process (x, -0.7f * x, c, genes);
            const auto b = scalar->process (x, -0.7f * x, c, genes);
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << n;
        }
    }
}
} // namespace
