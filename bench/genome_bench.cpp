#include "engine/Controls.h"
#include "engine/Genome.h"
#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void genomeAtTheCentre (benchmark::State& state)
{
    const tsr::Controls c;
    for (auto _ : state)
        benchmark::DoNotOptimize (tsr::genome (c));
}
BENCHMARK (genomeAtTheCentre);

void genomeOffCentreWithWeirdness (benchmark::State& state)
{
    tsr::Controls c;
    c.x = 0.81f;
    c.y = 0.27f;
    c.weird = 0.7f;
    c.seed = 4711;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (tsr::genome (c));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (genomeOffCentreWithWeirdness);

void controlRecordFromParameters (benchmark::State& state)
{
    TessaronProcessor processor;
    for (auto _ : state)
        benchmark::DoNotOptimize (processor.controls());
}
BENCHMARK (controlRecordFromParameters);
} // namespace
