#include "library/FactoryTable.h"
#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace
{
// One factory sound into the parameters per iteration, walking all 160 rows.
void factoryLoadIntoParameters (benchmark::State& state)
{
    TessaronProcessor processor;
    int index = 0;

    for (auto _ : state)
    {
        processor.loadFactoryPreset (index, false);
        index = (index + 1) % tsr::numPresets;
    }

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (factoryLoadIntoParameters);

// An undo step: capture the current patch, restore another. The two patches
// differ in nearly every parameter and in the bank, so every restore changes
// the whole state.
void patchCaptureAndRestore (benchmark::State& state)
{
    TessaronProcessor processor;
    processor.loadFactoryPreset (150, false);
    auto bank = processor.getAcidBank();
    bank.root = 52;
    bank.patterns[2].swing = 40;
    processor.setAcidBank (bank);
    auto other = processor.capturePatch();
    processor.loadFactoryPreset (12, false);
    processor.setAcidBank ({});

    for (auto _ : state)
    {
        auto current = processor.capturePatch();
        benchmark::DoNotOptimize (processor.restorePatch (other, false));
        other = std::move (current);
    }

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (patchCaptureAndRestore);

// A host's session save and restore, as binary XML, between two patches.
void hostStateSaveAndRestore (benchmark::State& state)
{
    TessaronProcessor processor;
    processor.loadFactoryPreset (150, false);
    juce::MemoryBlock other;
    processor.getStateInformation (other);
    processor.loadFactoryPreset (12, false);

    for (auto _ : state)
    {
        juce::MemoryBlock current;
        processor.getStateInformation (current);
        processor.setStateInformation (other.getData(), static_cast<int> (other.getSize()));
        other.swapWith (current);
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel (juce::String (static_cast<int> (other.getSize())).toStdString() + " bytes");
}

BENCHMARK (hostStateSaveAndRestore);
} // namespace
