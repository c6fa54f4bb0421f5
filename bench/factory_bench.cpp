#include "library/FactorySounds.h"
#include "library/FactoryTable.h"

#include <benchmark/benchmark.h>

namespace
{
// The control records of all 160 factory sounds, one pass per iteration.
void factoryPresetControlsAllRows (benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < tsr::numPresets; ++i)
        {
            auto c = tsr::presetControls (i);
            benchmark::DoNotOptimize (c);
        }
    }

    state.SetItemsProcessed (state.iterations() * tsr::numPresets);
}

BENCHMARK (factoryPresetControlsAllRows);
} // namespace
