#include <juce_events/juce_events.h>

#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <cstring>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // --scalar-voices measures the voices one by one, as on a processor
    // without AVX2.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--scalar-voices") != 0)
            continue;
        tsr::Engine::lanesAllowed = false;
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }

    ::benchmark::Initialize (&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
