// Reseeding, capturing the sounding organism, and naming the current sound.

#include "LibraryTestSupport.h"

#include "engine/Genome.h"
#include "engine/Wheels.h"
#include "library/FactorySounds.h"
#include "library/FactoryTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace kelotest;

constexpr int firstBreath = 96;

// juce::Random::getSystemRandom() cannot be reseeded, but it is a 48-bit
// linear congruential generator whose nextInt() shows bits 16..47 of its new
// state. Its outputs pin the state down (the 16 hidden bits are found by
// trying them all), and a local generator started from that state replays
// every later draw, so a test can look ahead and step the shared generator to
// the draw it needs.
juce::Random mirrorOfSystemRandom()
{
    auto& system = juce::Random::getSystemRandom();
    const auto first = static_cast<juce::uint32> (system.nextInt());
    const auto second = system.nextInt();
    const auto third = system.nextInt();

    for (juce::int64 hidden = 0; hidden < 65536; ++hidden)
    {
        juce::Random candidate ((static_cast<juce::int64> (first) << 16) | hidden);
        if (candidate.nextInt() == second && candidate.nextInt() == third)
            return candidate;
    }

    ADD_FAILURE() << "the system generator is not the expected linear congruential generator";
    return juce::Random (0);
}

// Steps the system generator until its next nextInt (65535) + 1 is `draw`.
void nextSystemDrawWillBe (int draw)
{
    auto& system = juce::Random::getSystemRandom();
    auto mirror = mirrorOfSystemRandom();

    for (int step = 0; step < 10'000'000; ++step)
    {
        if (juce::Random (mirror).nextInt (65535) + 1 == draw)
            return;
        mirror.nextInt (65535);
        system.nextInt (65535);
    }

    ADD_FAILURE() << "the system generator never draws " << draw;
}

struct GestureWatcher final : juce::AudioProcessorParameter::Listener
{
    explicit GestureWatcher (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureWatcher() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { valueChangedInsideGesture = valueChangedInsideGesture || open; }
    void parameterGestureChanged (int, bool starting) override
    {
        open = starting;
        (starting ? begins : ends)++;
    }

    juce::AudioProcessorParameter& parameter;
    bool open = false;
    bool valueChangedInsideGesture = false;
    int begins = 0;
    int ends = 0;
};

TEST (Organism, SystemRandomCanBeSteeredToAChosenDraw)
{
    for (const int draw : { 1, 4321, 65535 })
    {
        nextSystemDrawWillBe (draw);
        EXPECT_EQ (juce::Random::getSystemRandom().nextInt (65535) + 1, draw);
    }
}

TEST (Organism, NewBranchesTakesTheDrawUnlessItIsTheCurrentSeed)
{
    struct Case
    {
        int seed;
        int draw;
        int expected;
    };

    for (const auto& c : { Case { 65535, 65535, 1 }, Case { 1234, 1234, 1235 }, Case { 1, 1, 2 },
                           Case { 1234, 4321, 4321 }, Case { 65535, 1, 1 }, Case { 7, 65535, 65535 } })
    {
        SCOPED_TRACE (testing::Message() << "seed " << c.seed << ", draw " << c.draw);
        TessaronProcessor processor;
        processor.loadFactoryPreset (20, false);
        set (processor, "seed", static_cast<float> (c.seed));
        auto expected = snapshot (processor);
        expected.values[static_cast<std::size_t> (parameter (processor, "seed").getParameterIndex())] = static_cast<float> (c.expected);

        GestureWatcher gesture (parameter (processor, "seed"));
        ListeningHost host (processor);
        processor.parametersChanged = false;
        nextSystemDrawWillBe (c.draw);
        processor.newBranches();

        EXPECT_TRUE (snapshot (processor) == expected);
        EXPECT_EQ (processor.controls().seed, c.expected);
        EXPECT_EQ (gesture.begins, 1);
        EXPECT_EQ (gesture.ends, 1);
        EXPECT_TRUE (gesture.valueChangedInsideGesture);
        EXPECT_TRUE (processor.parametersChanged.load());
        EXPECT_EQ (processor.soundName(), juce::String (tsr::presets[20].name));
        EXPECT_EQ (host.listener.programChanges, 0);
    }
}

TEST (Organism, NewBranchesFromTheLegacyEngineStartsFromFirstBreath)
{
    const auto firstBreathSeed = tsr::presetControls (firstBreath).seed;

    struct Case
    {
        int draw;
        int expected;
    };

    for (const auto& c : { Case { 777, 777 }, Case { firstBreathSeed, firstBreathSeed + 1 } })
    {
        SCOPED_TRACE (c.draw);
        TessaronProcessor processor;
        set (processor, "engine", 0.0f);
        set (processor, "factory", 12.0f);
        set (processor, "x", 0.2f);
        set (processor, "gain", 0.4f);
        ListeningHost host (processor);

        nextSystemDrawWillBe (c.draw);
        processor.newBranches();

        auto expected = snappedRecord (processor, tsr::presetControls (firstBreath));
        expected.seed = c.expected;
        expected.gain = raw (processor, "gain");
        EXPECT_TRUE (processor.controls() == expected);
        EXPECT_EQ (raw (processor, "factory"), static_cast<float> (firstBreath));
        EXPECT_EQ (processor.soundName(), "First Breath");
        EXPECT_TRUE (processor.parametersChanged.load());
        EXPECT_EQ (host.listener.programChanges, 1);
    }
}

TEST (Organism, CaptureAtTheCentreKeepsTheSoundAndBranchesTheSeed)
{
    struct Case
    {
        int seed;
        int branched;
    };

    for (const auto& c : { Case { 57617, 1 }, Case { 57618, 2 }, Case { 1, 7920 }, Case { 65535, 7919 }, Case { 30000, 37919 } })
    {
        SCOPED_TRACE (c.seed);
        TessaronProcessor processor;
        processor.loadFactoryPreset (30, false);
        set (processor, "x", 0.5f);
        set (processor, "y", 0.5f);
        set (processor, "seed", static_cast<float> (c.seed));
        const auto before = processor.controls();
        ListeningHost host (processor);

        ASSERT_TRUE (processor.captureSound());

        auto expected = before;
        expected.core = tsr::genome (before);
        expected.seed = c.branched;
        EXPECT_TRUE (expected.core == before.core);
        EXPECT_TRUE (processor.controls() == expected);
        EXPECT_EQ (raw (processor, "factory"), -1.0f);
        EXPECT_TRUE (processor.wheelsResetRequested.load());
        EXPECT_EQ (host.listener.programChanges, 1);
    }
}

TEST (Organism, CaptureMakesTheMutatedGenomeTheNewCore)
{
    TessaronProcessor processor;
    processor.loadFactoryPreset (5, false);
    set (processor, "x", 0.81f);
    set (processor, "y", 0.27f);
    set (processor, "weird", 0.4f);
    const auto before = processor.controls();
    const auto heard = tsr::genome (before);
    ASSERT_FALSE (heard == before.core);

    ASSERT_TRUE (processor.captureSound());

    auto expected = before;
    expected.core = heard;
    expected.x = 0.5f;
    expected.y = 0.5f;
    expected.seed = (before.seed + 7918) % 65535 + 1;
    EXPECT_TRUE (processor.controls() == snappedRecord (processor, expected));

    // At the centre the organism is its core: the captured sound is the one heard.
    EXPECT_TRUE (tsr::genome (processor.controls()) == heard);
}

TEST (Organism, CaptureBakesInTheWheels)
{
    struct Case
    {
        const char* name;
        int pitchRoute;
        int modRoute;
        float pitchWheel;
        float modWheel;
    };

    const Case cases[] {
        { "pitch to alien, mod to vibrato", 3, 6, 0.5f, 0.8f },
        { "pitch to molecule X, mod grows the mutation", 1, 0, -0.6f, 0.7f },
        { "pitch to FX flood, mod to weirdness", 6, 4, 0.4f, 0.5f },
        { "pitch to tone, mod to FX flood", 4, 5, -0.3f, 1.0f },
        { "pitch bends the voices, mod sweeps the molecule", 0, 1, 0.9f, 0.35f },
        { "pitch to molecule Y, mod to tone", 2, 3, 1.0f, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TessaronProcessor processor;
        processor.loadFactoryPreset (40, false);
        set (processor, "x", 0.6f);
        set (processor, "y", 0.45f);
        set (processor, "pitchRoute", static_cast<float> (c.pitchRoute));
        set (processor, "modRoute", static_cast<float> (c.modRoute));
        processor.pitchWheelDisplay = c.pitchWheel;
        processor.modWheelDisplay = c.modWheel;
        const auto before = processor.controls();
        const auto heard = tsr::applyWheels (before, c.pitchWheel, c.modWheel);

        ASSERT_TRUE (processor.captureSound());

        auto expected = before;
        expected.core = tsr::genome (heard);
        expected.x = 0.5f;
        expected.y = 0.5f;
        expected.seed = (before.seed + 7918) % 65535 + 1;
        expected.matter = heard.matter;
        expected.alien = heard.alien;
        expected.weird = heard.weird;
        expected.resonator = heard.resonator;
        expected.shatter = heard.shatter;
        expected.space = heard.space;
        expected.halo = heard.halo;
        expected.vibrato = heard.vibrato;
        EXPECT_TRUE (processor.controls() == snappedRecord (processor, expected));

        EXPECT_EQ (processor.pitchWheelDisplay.load(), 0.0f);
        EXPECT_EQ (processor.modWheelDisplay.load(), 0.0f);
        EXPECT_TRUE (processor.wheelsResetRequested.load());
    }
}

TEST (Organism, CaptureOnTheLegacyEngineChangesNothing)
{
    TessaronProcessor processor;
    processor.loadFactoryPreset (9, false);
    set (processor, "engine", 0.0f);
    set (processor, "modRoute", 2.0f);
    processor.pitchWheelDisplay = 0.5f;
    processor.modWheelDisplay = 0.7f;
    processor.parametersChanged = false;
    const auto before = snapshot (processor);
    ListeningHost host (processor);

    EXPECT_FALSE (processor.captureSound());

    EXPECT_TRUE (snapshot (processor) == before);
    EXPECT_EQ (processor.pitchWheelDisplay.load(), 0.5f);
    EXPECT_EQ (processor.modWheelDisplay.load(), 0.7f);
    EXPECT_FALSE (processor.wheelsResetRequested.load());
    EXPECT_FALSE (processor.parametersChanged.load());
    EXPECT_EQ (host.listener.programChanges, 0);
    EXPECT_TRUE (host.listener.parameterIndices.empty());
}

TEST (Organism, SoundNameFollowsEngineFactoryAndCapture)
{
    struct Case
    {
        const char* action;
        std::function<void (TessaronProcessor&)> apply;
        juce::String name;
    };

    const Case cases[] {
        { "a new processor", [] (TessaronProcessor&) {}, "First Breath" },
        { "loading the first row", [] (TessaronProcessor& p) { p.loadFactoryPreset (0, false); }, "Born Of Light" },
        { "loading the last row", [] (TessaronProcessor& p) { p.loadFactoryPreset (159, false); }, "Night Shift Siren" },
        { "capturing", [] (TessaronProcessor& p) { EXPECT_TRUE (p.captureSound()); }, "Captured organism" },
        { "loading after a capture", [] (TessaronProcessor& p) { p.loadFactoryPreset (64, false); }, tsr::presets[64].name },
        { "the legacy engine with a factory row", [] (TessaronProcessor& p) { set (p, "engine", 0.0f); }, "Legacy organism" },
        { "the legacy engine without one", [] (TessaronProcessor& p) { set (p, "factory", -1.0f); }, "Legacy organism" },
        { "the current engine without one", [] (TessaronProcessor& p) { set (p, "engine", 1.0f); }, "Captured organism" },
        { "a host setting the factory parameter", [] (TessaronProcessor& p) { set (p, "factory", 150.0f); }, tsr::presets[150].name },
    };

    // One processor through every step: each name depends only on where the
    // parameters stand now.
    TessaronProcessor processor;
    for (const auto& c : cases)
    {
        c.apply (processor);
        EXPECT_EQ (processor.soundName(), c.name) << c.action;
    }
}
} // namespace
