/*
 * Drives the engine's step clock one sample at a time and checks where steps fire and how the
 * gate, slide and voice envelope respond. The fixture prepares a fresh engine at 120 BPM and can
 * point it at an acid pattern kept in the fixture. run() then ticks the engine and snapshots its
 * step state after each tick, so a vector index equals the sample offset from the start.
 * triggerTimes and durations turn those snapshots into step onsets and gaps, which the tests
 * compare with sample counts derived from the tempo. Cases cover swing, wrapping, gate length,
 * ties, host jumps, rests, step length, pattern changes, choices outside the table and host sync.
 */
#include "unit/EngineTestSupport.h"

#include "engine/Patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Every sample count in these tests assumes this rate together with bpm: 48000 * 60 / 120 / 4
// gives the 6000-sample sixteenth.
constexpr double rate = 48000.0;

// At 120 BPM a sixteenth lasts 6000 samples and a sixteenth triplet 4000.
constexpr double bpm = 120.0;
constexpr int sixteenth = 6000;
constexpr int triplet = 4000;

// Engine step state read right after one tick; triggered is true only on the sample where a step
// begins.
struct Sample
{
    int index;
    bool triggered;
    bool open;
    bool slide;
    int note;
};

class PatternClockTest : public ::testing::Test
{
protected:
    // Tests that loop over cases call this again for each case, so every case starts from a new
    // engine. controls.tempo is set before prepareEngine, which takes the controls.
    void SetUp() override
    {
        controls.tempo = static_cast<float> (bpm);
        engine = std::make_unique<tsr::Engine>();
        kelotest::prepareEngine (*engine, controls, rate);
        engine->tempo = bpm;
    }

    // The pattern is copied into the fixture so that the engine's raw pointer stays valid for the
    // fixture's lifetime. Resetting the clock makes the first tick fire step 0 at sample 0, which
    // the swing test asserts.
    void useAcid (const tsr::AcidPattern& p)
    {
        pattern = p;
        engine->acidPattern = &pattern;
        engine->resetPatternClock();
    }

    Sample tickOnce()
    {
        (void) engine->tick (controls);
        return { engine->stepIndex, engine->stepTriggered, engine->gateOpen, engine->stepSlide, engine->stepNote };
    }

    std::vector<Sample> run (int samples)
    {
        std::vector<Sample> out;
        out.reserve (static_cast<std::size_t> (samples));
        for (int i = 0; i < samples; ++i)
            out.push_back (tickOnce());
        return out;
    }

    // Because run() starts at sample 0, each returned index is a step onset measured in samples
    // from that start.
    static std::vector<int> triggerTimes (const std::vector<Sample>& samples)
    {
        std::vector<int> times;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (samples[i].triggered)
                times.push_back (static_cast<int> (i));
        return times;
    }

    // n onsets give n - 1 gaps, and fewer than two give an empty vector.
    static std::vector<int> durations (const std::vector<int>& times)
    {
        std::vector<int> d;
        for (std::size_t i = 1; i < times.size(); ++i)
            d.push_back (times[i] - times[i - 1]);
        return d;
    }

    // Takes the sequence voice's slot so that tests can watch its level and glide. The two flags
    // are set after startVoice.
    tsr::Engine::Voice& holdSequenceVoice (int note = 48)
    {
        auto& voice = engine->voices[tsr::Engine::sequenceVoice];
        engine->startVoice (voice, note, 1, 0.82f);
        voice.pedalExempt = true;
        voice.quickEnvelope = true;
        return voice;
    }

    // This member lives for the whole fixture, so every tick in every test runs inside its scope.
    kelotest::ScopedFlushDenormals flush;
    tsr::Controls controls = kelotest::sineControls();
    tsr::AcidPattern pattern;
    std::unique_ptr<tsr::Engine> engine;
};

// Swing lengthens the even step of each 12000-sample pair and shortens the odd one. Swing 50 gives
// 6000 * 1.5 = 9000 and 3000, and swing 24 gives 6000 * 1.24 = 7440 and 4560.
TEST_F (PatternClockTest, SwingStretchesTheFirstStepOfEachPair)
{
    struct Case
    {
        int swing;
        int first;
        int second;
    };
    for (const Case k : { Case { 0, sixteenth, sixteenth }, Case { 50, 9000, 3000 }, Case { 24, 7440, 4560 } })
    {
        SCOPED_TRACE (k.swing);
        SetUp();
        tsr::AcidPattern p;
        p.swing = k.swing;
        useAcid (p);

        const auto times = triggerTimes (run (12 * sixteenth));
        ASSERT_GE (times.size(), 9u);
        EXPECT_EQ (times[0], 0);
        const auto d = durations (times);
        // The bound keeps i below d.size(). Even gaps are the first step of a pair.
        for (std::size_t i = 0; i + 1 < times.size(); ++i)
            EXPECT_NEAR (d[i], i % 2 == 0 ? k.first : k.second, 1) << "step " << i;
    }
}

// The index wraps 0, 1, 2, but swing pairs count absolute steps. Because the length 3 is odd, each
// index alternates between long and short: step 0 is 9000 long, while step 3, which is index 0
// again, is 3000.
TEST_F (PatternClockTest, ShortPatternWrapsWhileSwingPairsAbsoluteSteps)
{
    tsr::AcidPattern p;
    p.length = 3;
    p.swing = 50;
    useAcid (p);

    const auto samples = run (16 * sixteenth);
    const auto times = triggerTimes (samples);
    ASSERT_GE (times.size(), 13u);
    const auto d = durations (times);
    for (std::size_t s = 0; s < 12; ++s)
    {
        EXPECT_EQ (samples[static_cast<std::size_t> (times[s])].index, static_cast<int> (s % 3)) << "step " << s;
        EXPECT_NEAR (d[s], s % 2 == 0 ? 9000 : 3000, 1) << "step " << s;
    }
}

TEST_F (PatternClockTest, GateClosesAtNinetyEightPercentUnlessTiedIntoANote)
{
    struct Case
    {
        bool slide;
        bool nextRest;
        int openSamples;
    };
    // 0.98 * 6000 = 5880 samples of open gate.
    const int closesAt = static_cast<int> (0.98 * sixteenth);
    // A plain step closes at 5880. A slide into a note holds the gate for the whole step. A slide
    // into a rest closes at 5880 as a plain step does.
    for (const Case k : { Case { false, false, closesAt }, Case { true, false, sixteenth }, Case { true, true, closesAt } })
    {
        SCOPED_TRACE (::testing::Message() << "slide " << k.slide << " next rest " << k.nextRest);
        SetUp();
        tsr::AcidPattern p;
        for (auto& step : p.steps)
            step.gate = 100;
        p.steps[0].slide = k.slide;
        p.steps[1].rest = k.nextRest;
        useAcid (p);

        int open = 0;
        for (const auto& s : run (sixteenth - 1))
            open += s.open ? 1 : 0;
        // Only 5999 samples are ticked, so the whole-step case is capped at 5999. A tolerance of 1
        // absorbs the truncation of 5880.
        EXPECT_NEAR (open, std::min (k.openSamples, sixteenth - 1), 1);
    }
}

TEST_F (PatternClockTest, TiedStepsGlideWithoutRestartingTheEnvelope)
{
    tsr::AcidPattern p;
    for (auto& step : p.steps)
        step.gate = 100;
    p.steps[0].slide = true;
    // Step 1, at pitch 12, ties into step 2, and step 2 does not tie, so step 3 starts untied.
    p.steps[1] = { 12, 100, false, false, true };
    p.steps[2] = { 7, 100, false, false, false };
    useAcid (p);
    auto& voice = holdSequenceVoice();

    // Without swing, step n begins at n * 6000.
    const auto stepStart = [&] (int step) { return step * sixteenth; };
    const auto samples = [&]
    {
        std::vector<std::pair<float, float>> levelAndGlide;
        for (int i = 0; i < 4 * sixteenth; ++i)
        {
            (void) tickOnce();
            levelAndGlide.emplace_back (voice.level, voice.glide);
        }
        return levelAndGlide;
    }();

    for (const int step : { 1, 2 })
    {
        SCOPED_TRACE (step);
        const auto before = samples[static_cast<std::size_t> (stepStart (step) - 1)];
        const auto first = samples[static_cast<std::size_t> (stepStart (step))];
        // The envelope carries across the tie: the first sample of the step keeps at least 99% of
        // the previous level.
        EXPECT_GE (first.first, before.first * 0.99f); // no restart
        // On its first sample the glide has not yet reached the step's target. For step 1 that
        // target is exp2(12 / 12) = 2.
        EXPECT_NE (first.second, std::exp2 (static_cast<float> (p.steps[static_cast<std::size_t> (step)].pitch) / 12.0f));
    }
    // The slide nears the tied step's octave within the step.
    EXPECT_NEAR (samples[static_cast<std::size_t> (stepStart (2) - 1)].second, 2.0f, 0.05f);

    // An untied step restarts softly and jumps to its pitch.
    const auto before = samples[static_cast<std::size_t> (stepStart (3) - 1)];
    const auto first = samples[static_cast<std::size_t> (stepStart (3))];
    // A restart drops the level below 30% of where it was.
    EXPECT_LT (first.first, before.first * 0.3f);
    EXPECT_EQ (first.second, 1.0f);
}

TEST_F (PatternClockTest, HostPositionJumpCancelsTheSlide)
{
    tsr::AcidPattern p;
    for (auto& step : p.steps)
        step.slide = true;
    useAcid (p);
    auto& voice = holdSequenceVoice();

    // From here the engine follows the host position, starting at quarter 0.
    engine->hostPlaying = true;
    engine->hostHasTempo = true;
    engine->hostQuarters = 0.0;
    engine->blockSample = 0;

    // 6010 samples; sample 6000 starts step 1, which slides because every step slides.
    const auto first = run (sixteenth + 10);
    EXPECT_TRUE (first[sixteenth].triggered);
    EXPECT_TRUE (first[sixteenth].slide);
    EXPECT_EQ (first[sixteenth].index, 1);

    // Forward by more than one step: no slide, and a soft restart.
    const float level = voice.level;
    // Quarter 1.0 is four sixteenths, so step 4, which is three steps past step 1.
    engine->hostQuarters = 1.0;
    engine->blockSample = 0;
    const auto jumped = tickOnce();
    EXPECT_TRUE (jumped.triggered);
    EXPECT_FALSE (jumped.slide);
    EXPECT_EQ (jumped.index, 4);
    EXPECT_LT (voice.level, level * 0.3f);
}

TEST_F (PatternClockTest, RhythmRestReleasesHeldNotesAndTheNextStepRestartsHard)
{
    // controls.pattern counts from 1, so 14 reads patterns[13].
    controls.pattern = 14; // "Insect Language": 0 12 rest 7 ...
    ASSERT_EQ (tsr::patterns[13].steps[2], tsr::rhythmRest);
    auto& voice = engine->voices[0];
    engine->startVoice (voice, 60, 1, 1.0f);

    // 18000 samples cover steps 0 and 1 and the rest on step 2.
    const auto samples = run (3 * sixteenth);
    EXPECT_EQ (samples[2 * sixteenth - 1].note, 12);
    for (int i = 2 * sixteenth; i < 3 * sixteenth; ++i)
    {
        ASSERT_EQ (samples[static_cast<std::size_t> (i)].index, 2);
        ASSERT_FALSE (samples[static_cast<std::size_t> (i)].open);
        ASSERT_EQ (samples[static_cast<std::size_t> (i)].note, 0);
    }
    EXPECT_EQ (voice.stage, 3);
    const float released = voice.level;

    // Sample 18000 starts step 3, the first step after the rest.
    const auto next = tickOnce();
    EXPECT_EQ (next.index, 3);
    EXPECT_TRUE (next.triggered);
    EXPECT_TRUE (next.open);
    EXPECT_EQ (next.note, 7);
    EXPECT_EQ (voice.note, 60); // held through the rest, never freed
    EXPECT_GT (released, 0.0f);
    EXPECT_EQ (voice.stage, 0);
    EXPECT_EQ (voice.level, engine->attackCoef); // one attack step from zero
}

TEST_F (PatternClockTest, RhythmStepLengthsFollowStepsPerBeat)
{
    struct Case
    {
        int pattern;
        int length;
    };
    // 120000 samples give 20 onsets at 6000 or 30 at 4000. The assert needs 17 onsets, so the
    // index has wrapped at least once.
    for (const Case k : { Case { 1, sixteenth }, Case { 7, triplet }, Case { 13, triplet }, Case { 23, triplet }, Case { 24, sixteenth } })
    {
        SCOPED_TRACE (k.pattern);
        SetUp();
        controls.pattern = k.pattern;
        const auto samples = run (20 * sixteenth);
        const auto times = triggerTimes (samples);
        ASSERT_GE (times.size(), 17u);
        for (const int d : durations (times))
            EXPECT_NEAR (d, k.length, 1);
        // The index wraps every 16 steps whatever the step length.
        for (std::size_t s = 0; s < times.size(); ++s)
            EXPECT_EQ (samples[static_cast<std::size_t> (times[s])].index, static_cast<int> (s % 16));
    }
}

TEST_F (PatternClockTest, NewRhythmChoiceRestartsAtStepOneAndTriggers)
{
    // 12100 samples leave the clock 100 samples into step 2.
    controls.pattern = 1;
    (void) run (2 * sixteenth + 100);
    EXPECT_EQ (engine->stepIndex, 2);

    // A new pattern choice fires step 0 on the next tick instead of waiting for the next boundary.
    controls.pattern = 3;
    const auto s = tickOnce();
    EXPECT_EQ (s.index, 0);
    EXPECT_TRUE (s.triggered);

    // Inside the same absolute step, too.
    (void) run (50);
    controls.pattern = 4;
    const auto again = tickOnce();
    EXPECT_EQ (again.index, 0);
    EXPECT_TRUE (again.triggered);
    // The restart fires once and does not repeat on the following sample.
    EXPECT_FALSE (tickOnce().triggered);
}

TEST_F (PatternClockTest, PatternOutsideTheTableIsOff)
{
    // Patterns run from 1 to 24, so these four choices all fall outside the table.
    for (const int choice : { 0, 25, -1, 1000 })
    {
        SCOPED_TRACE (choice);
        SetUp();
        controls.pattern = 5;
        (void) run (3 * sixteenth + 7);
        // Counters saved after running pattern 5 must stay frozen while the choice is outside the
        // table, even though blockSample keeps counting each tick.
        const auto freeStep = engine->freeStep;
        const auto lastStep = engine->lastStep;
        const auto blockSample = engine->blockSample;

        controls.pattern = choice;
        engine->startVoice (engine->voices[0], 60, 1, 1.0f);
        (void) run (100);
        EXPECT_FALSE (engine->sequenceActive);
        EXPECT_TRUE (engine->gateOpen);
        EXPECT_EQ (engine->stepIndex, -1);
        EXPECT_EQ (engine->stepNote, 0);
        EXPECT_EQ (engine->stepGain, 1.0f);
        EXPECT_EQ (engine->priorRhythm, 0);
        EXPECT_EQ (engine->freeStep, freeStep);
        EXPECT_EQ (engine->lastStep, lastStep);
        EXPECT_EQ (engine->blockSample, blockSample + 100);
        EXPECT_EQ (engine->voices[0].stage, 0); // nothing chops the note
    }
}

TEST_F (PatternClockTest, HostDrivenPositionsAgreeWithFreeRunning)
{
    struct Case
    {
        int rhythm;
        int swing; // -1 plays the rhythm pattern
    };
    // Swing -1 leaves acidPattern null, so rhythms 1 and 7 play alone. Rhythm 0 runs the 5-step
    // acid pattern, unswung and at swing 40.
    for (const Case k : { Case { 1, -1 }, Case { 7, -1 }, Case { 0, 0 }, Case { 0, 40 } })
    {
        SCOPED_TRACE (::testing::Message() << "rhythm " << k.rhythm << " swing " << k.swing);
        constexpr double tempo = 133.0;
        constexpr int blockSize = 480;
        // 600 blocks of 480 samples make 288000 samples.
        constexpr int total = 600 * blockSize;

        tsr::AcidPattern p;
        p.length = 5;
        p.swing = k.swing;

        auto c = controls;
        c.pattern = k.rhythm;
        c.tempo = static_cast<float> (tempo);

        // Each call builds its own engine, so the free-running and host-driven runs share no
        // state.
        const auto record = [&] (bool host)
        {
            tsr::Engine e;
            kelotest::prepareEngine (e, c, rate);
            e.tempo = tempo;
            if (k.swing >= 0)
                e.acidPattern = &p;
            std::vector<int> indices;
            double nextQuarters = 0.0;
            for (int block = 0; block < total / blockSize; ++block)
            {
                if (host)
                {
                    // As the block processing feeds a playing host.
                    e.hostPlaying = true;
                    e.hostHasTempo = true;
                    e.hostQuarters = nextQuarters;
                    e.blockSample = 0;
                    // The next block's host position is this block's start plus the quarters
                    // spanned by 480 samples at e.tempo and e.clockRate.
                    nextQuarters = blockSize * e.tempo / (60.0 * e.clockRate) + e.hostQuarters;
                }
                for (int i = 0; i < blockSize; ++i)
                {
                    (void) e.tick (c);
                    // -1 marks samples on which no step fired.
                    indices.push_back (e.stepTriggered ? e.stepIndex : -1);
                }
            }
            return indices;
        };

        const auto free = record (false);
        const auto host = record (true);

        std::vector<std::pair<int, int>> freeSteps, hostSteps;
        for (int i = 0; i < total; ++i)
        {
            if (free[static_cast<std::size_t> (i)] >= 0)
                freeSteps.emplace_back (i, free[static_cast<std::size_t> (i)]);
            if (host[static_cast<std::size_t> (i)] >= 0)
                hostSteps.emplace_back (i, host[static_cast<std::size_t> (i)]);
        }
        ASSERT_GT (freeSteps.size(), 30u);
        // Both runs must fire the same number of steps with the same indices, and each onset may
        // differ by at most one sample.
        ASSERT_EQ (freeSteps.size(), hostSteps.size());
        for (std::size_t s = 0; s < freeSteps.size(); ++s)
        {
            EXPECT_EQ (freeSteps[s].second, hostSteps[s].second) << "step " << s;
            EXPECT_LE (std::abs (freeSteps[s].first - hostSteps[s].first), 1) << "step " << s;
        }
    }
}
} // namespace
