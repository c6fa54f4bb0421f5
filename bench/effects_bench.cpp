#include "engine/Controls.h"
#include "engine/Effects.h"
#include "engine/LegacyEngine.h"
#include "engine/Wheels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace
{
constexpr int blockSize = 512;

// The block processing flushes denormals around every tick, so the figures
// are taken the same way.
struct FlushDenormals
{
#if defined(__SSE__) || defined(_M_X64)
    unsigned int saved = _mm_getcsr();
    FlushDenormals() noexcept { _mm_setcsr (saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr (saved); }
#endif
};

// One block through the whole chain with every stage working.
void runEffects (benchmark::State& state, bool lanes)
{
    auto fx = std::make_unique<tsr::Effects>();
    fx->prepare (48000.0);
    fx->reset();
    fx->lanes = lanes && fx->lanes;
    tsr::Controls c;
    c.shatter = 0.4f;
    c.resonator = 0.6f;
    c.space = 0.7f;
    c.halo = 0.8f;
    tsr::Genome genes {};
    genes.fill (0.6f);

    const FlushDenormals flush;
    int n = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const float x = std::sin (0.05f * static_cast<float> (n & 4095));
            const auto out = fx->process (x, -x, c, genes);
            benchmark::DoNotOptimize (out);
        }
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The vector kernels where the processor has them, and their scalar twins.
void effectsBlock (benchmark::State& state) { runEffects (state, true); }
void effectsBlockScalar (benchmark::State& state) { runEffects (state, false); }
BENCHMARK (effectsBlock);
BENCHMARK (effectsBlockScalar);

// One block of the legacy engine with all twelve slots sounding.
void legacyBlock (benchmark::State& state)
{
    auto engine = std::make_unique<tsrlegacy::Engine>();
    engine->prepare (48000.0);
    engine->reset();
    tsrlegacy::Controls c;
    engine->snap (c);
    for (int k = 0; k < tsrlegacy::Engine::numSlots; ++k)
        engine->noteOn (48 + 3 * k, 1, 0.8f);

    const FlushDenormals flush;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto out = engine->tick (c);
            benchmark::DoNotOptimize (out);
        }
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (legacyBlock);

// The wheels are applied again after every MIDI event.
void wheelsSweep (benchmark::State& state)
{
    tsr::Controls c;
    c.modRoute = 1;
    c.pitchRoute = 6;
    float wheel = 0.0f;
    for (auto _ : state)
    {
        wheel = wheel < 1.0f ? wheel + 0.001f : 0.0f;
        benchmark::DoNotOptimize (tsr::applyWheels (c, wheel - 0.5f, wheel));
    }
}
BENCHMARK (wheelsSweep);
} // namespace
