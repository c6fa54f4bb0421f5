#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;

void setParameter (TessaronProcessor& processor, const juce::String& id, float value)
{
    if (auto* p = processor.parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Everything that costs switched fully on: the acid ladder, a chord on every
// voice, weirdness, motion and all four effects.
const std::vector<std::pair<const char*, float>> heavySettings {
    { "acid", 1.0f },    { "chord", 3.0f },     { "weird", 1.0f }, { "motion", 1.0f },
    { "shatter", 1.0f }, { "resonator", 1.0f }, { "space", 1.0f }, { "halo", 1.0f },
};

// A whole host block through processBlock, MIDI handling and clock included,
// with twelve notes held over five octaves.
void runProcessor (benchmark::State& state, const std::vector<std::pair<const char*, float>>& settings)
{
    auto processor = std::make_unique<TessaronProcessor>();
    for (const auto& [id, value] : settings)
        setParameter (*processor, id, value);
    processor->setPlayConfigDetails (0, 2, benchRate, blockSize);
    processor->prepareToPlay (benchRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < 12; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 60, static_cast<std::uint8_t> (100)), 0);

    // Past the attacks, so every voice renders in its steady state.
    for (int b = 0; b < 10; ++b)
        processor->processBlock (buffer, midi);

    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    // CPU seconds per output sample (shown in ns) and audio seconds rendered
    // per CPU second on one core.
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = static_cast<double> (processor->activeVoiceCount.load());
}

void processBlockHeavyChord (benchmark::State& state) { runProcessor (state, heavySettings); }
void processBlockFactoryChord (benchmark::State& state) { runProcessor (state, {}); }
} // namespace

BENCHMARK (processBlockHeavyChord)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFactoryChord)->Unit (benchmark::kMicrosecond);
