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

// A prepared processor, with twelve notes over five octaves in `midi` for
// its first block.
std::unique_ptr<TessaronProcessor> processorWithChord (const std::vector<std::pair<const char*, float>>& settings, juce::MidiBuffer& midi)
{
    auto processor = std::make_unique<TessaronProcessor>();
    for (const auto& [id, value] : settings)
        setParameter (*processor, id, value);
    processor->setPlayConfigDetails (0, 2, benchRate, blockSize);
    processor->prepareToPlay (benchRate, blockSize);

    for (int n = 0; n < 12; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 60, static_cast<std::uint8_t> (100)), 0);
    return processor;
}

// Times whole host blocks through processBlock, MIDI handling and clock
// included.
void timeBlocks (benchmark::State& state, TessaronProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    // CPU seconds per output sample (shown in ns) and audio seconds rendered
    // per CPU second on one core.
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}

// The twelve notes held.
void runProcessor (benchmark::State& state, const std::vector<std::pair<const char*, float>>& settings)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto processor = processorWithChord (settings, midi);

    // Past the attacks, so every voice renders in its steady state.
    for (int b = 0; b < 10; ++b)
        processor->processBlock (buffer, midi);

    timeBlocks (state, *processor, buffer, midi);
    state.counters["voices"] = static_cast<double> (processor->activeVoiceCount.load());
}

// An instance left in a session after its last note: the factory sound's
// chord has been played and released and every tail has died away. What it
// costs then is what every silent track in a session costs.
void processBlockIdle (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto processor = processorWithChord ({}, midi);
    processor->processBlock (buffer, midi);
    for (int n = 0; n < 12; ++n)
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (n * 7) % 60), 0);

    // Thirty seconds: the releases, the echo and the halo all die away.
    for (int b = 0; b < static_cast<int> (30.0 * benchRate) / blockSize; ++b)
        processor->processBlock (buffer, midi);

    timeBlocks (state, *processor, buffer, midi);
}

void processBlockHeavyChord (benchmark::State& state) { runProcessor (state, heavySettings); }
void processBlockFactoryChord (benchmark::State& state) { runProcessor (state, {}); }
} // namespace

BENCHMARK (processBlockHeavyChord)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockFactoryChord)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockIdle)->Unit (benchmark::kMicrosecond);
