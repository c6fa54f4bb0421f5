#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;

// An instance left in a session after its last note: the factory sound's
// chord has been played and released and every tail has died away. What it
// costs then is what every silent track in a session costs.
void processBlockIdle (benchmark::State& state)
{
    auto processor = std::make_unique<TessaronProcessor>();
    processor->setPlayConfigDetails (0, 2, benchRate, blockSize);
    processor->prepareToPlay (benchRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < 12; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 60, static_cast<std::uint8_t> (100)), 0);
    processor->processBlock (buffer, midi);
    for (int n = 0; n < 12; ++n)
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (n * 7) % 60), 0);

    // Thirty seconds: the releases, the echo and the halo all die away.
    for (int b = 0; b < static_cast<int> (30.0 * benchRate) / blockSize; ++b)
        processor->processBlock (buffer, midi);

    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlockIdle)->Unit (benchmark::kMicrosecond);
