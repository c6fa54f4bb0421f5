#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;

// The block processing flushes denormals around every tick; so does the
// benchmark, or the release tails would dominate the figures.
struct ScopedFlushDenormals
{
#if defined(__SSE__) || defined(_M_X64)
    unsigned int saved = _mm_getcsr();
    ScopedFlushDenormals() noexcept { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
#endif
};

tsr::Controls defaultRecord()
{
    return tsr::Controls {};
}

// Everything that costs switched fully on: the acid ladder, a chord on every
// voice, weirdness, motion and every effect.
tsr::Controls heavyRecord()
{
    tsr::Controls c;
    c.x = 0.8f;
    c.y = 0.25f;
    c.acid = 1.0f;
    c.chord = 3;
    c.weird = 1.0f;
    c.motion = 1.0f;
    c.space = 1.0f;
    c.resonator = 1.0f;
    c.shatter = 1.0f;
    c.halo = 1.0f;
    c.vibrato = 1.0f;
    return c;
}

tsr::Controls legacyRecord()
{
    tsr::Controls c;
    c.engine = 0;
    c.x = 0.7f;
    c.y = 0.35f;
    return c;
}

// Notes spread over five octaves, held for the whole run.
void holdNotes (tsr::Engine& engine, int count, bool legacySlots)
{
    for (int i = 0; i < count; ++i)
    {
        const int note = 36 + (i * 7) % 60;
        if (legacySlots)
        {
            engine.legacy.noteOn (note, 1, 0.8f);
            continue;
        }
        engine.startVoice (engine.voices[static_cast<std::size_t> (i)], note, 1, 0.8f);
    }
}

void runEngine (benchmark::State& state, const tsr::Controls& controls, bool legacySlots)
{
    ScopedFlushDenormals flush;
    const auto voiceCount = static_cast<int> (state.range (0));
    auto engine = std::make_unique<tsr::Engine>();
    engine->prepare (benchRate);
    engine->reset();
    engine->snap (controls);
    holdNotes (*engine, voiceCount, legacySlots);

    // Past the attacks, so every voice renders in its steady state.
    for (int i = 0; i < 4800; ++i)
        benchmark::DoNotOptimize (engine->tick (controls));

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto out = engine->tick (controls);
            benchmark::DoNotOptimize (out);
        }
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    // CPU seconds per output sample (shown in ns) and audio seconds rendered
    // per CPU second on one core.
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = static_cast<double> (voiceCount);
}

void engineDefault (benchmark::State& state) { runEngine (state, defaultRecord(), false); }
void engineHeavy (benchmark::State& state) { runEngine (state, heavyRecord(), false); }
void legacyEngine (benchmark::State& state) { runEngine (state, legacyRecord(), true); }
} // namespace

// The cost should grow with the sounding voices, not with the voice count.
BENCHMARK (engineDefault)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (12)->Arg (14)->Unit (benchmark::kMicrosecond);
BENCHMARK (engineHeavy)->Arg (1)->Arg (12)->Arg (14)->Unit (benchmark::kMicrosecond);
BENCHMARK (legacyEngine)->Arg (12)->Unit (benchmark::kMicrosecond);
