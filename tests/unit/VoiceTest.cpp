/*
 * Checks single voices of tsr::Engine one sample at a time through render(): pitch from the note
 * and the per-channel bend, the envelope's stages down to freeing the voice, the quick envelope,
 * the sustain pedal, the mix levels, chord intervals, the acid ladder and the cap on the phase
 * increment. The fixture prepares the engine with sineControls at 48 kHz before each test. Each
 * test plays voice 0 through start() and reads its public fields (stage, level, phase, ladder,
 * note) directly. Tests that change the sound pass new controls through snap, or write the
 * engine's smoothed values themselves.
 */
#include "unit/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using kelotest::sineControls;

constexpr double rate = 48000.0;

class VoiceTest : public ::testing::Test
{
protected:
    // Runs before each test, so every test starts from a freshly prepared engine with sine
    // controls.
    void SetUp() override { kelotest::prepareEngine (engine, sineControls(), rate); }

    // Voice 0 starts a note; channel 1 unless told otherwise.
    tsr::Engine::Voice& start (int note, int channel = 1)
    {
        // Always voice 0: a second start in the same test restarts the same voice, and earlier
        // references then name the restarted voice.
        auto& voice = engine.voices[0];
        engine.startVoice (voice, note, channel, 1.0f);
        return voice;
    }

    std::vector<float> renderSamples (tsr::Engine::Voice& voice, int count)
    {
        std::vector<float> out;
        out.reserve (static_cast<std::size_t> (count));
        for (int i = 0; i < count; ++i)
            out.push_back (engine.render (voice));
        return out;
    }

    void useCore (const tsr::Genome& core)
    {
        auto c = sineControls();
        c.core = core;
        engine.snap (c);
    }

    kelotest::ScopedFlushDenormals flush;
    tsr::Engine engine;
};

TEST_F (VoiceTest, PitchFollowsNoteAndChannelBend)
{
    struct Case
    {
        int channel;
        float bendRatio;
        double expectedHz;
    };
    // A whole tone, about 1.1225. The expected pitch uses the float-rounded ratio because the
    // engine's bend array holds floats.
    const double tone = std::exp2 (2.0 / 12.0);
    const Case cases[] {
        { 1, 1.0f, 440.0 },
        { 1, static_cast<float> (tone), 440.0 * static_cast<double> (static_cast<float> (tone)) },
        { 16, 0.5f, 220.0 },
        { 17, 2.0f, 440.0 }, // beyond the MIDI channels: no bend
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.channel);
        engine.bend.fill (k.bendRatio);
        auto& voice = start (69, k.channel);
        // 4800 samples are 0.1 s. The following second is measured to within 0.01 Hz, and the note
        // must be over 50 times stronger than the tone an octave below.
        renderSamples (voice, 4800); // past the attack and the filter's settling
        const auto signal = renderSamples (voice, 48000);

        EXPECT_NEAR (kelotest::zeroCrossingFrequency (signal, rate), k.expectedHz, 0.01);
        // No sub octave and no stray energy below the note.
        EXPECT_GT (kelotest::toneMagnitude (signal, k.expectedHz, rate),
                   50.0 * kelotest::toneMagnitude (signal, k.expectedHz * 0.5, rate));
    }
}

TEST_F (VoiceTest, EnvelopeRunsAttackDecaySustainReleaseAndFreesOnTheExactSample)
{
    auto& voice = start (60);
    // genes[13] is the level the decay settles to, as the checks below require.
    const float sustainLevel = engine.genes[13];

    // Attack until the level passes 0.992, and on that very sample.
    int samples = 0;
    // Every attack sample must raise the level, and the stage must turn to 1 on exactly the sample
    // where the level first exceeds 0.992. The attack may take at most 4800 samples.
    while (voice.stage == 0)
    {
        const float before = voice.level;
        (void) engine.render (voice);
        EXPECT_GT (voice.level, before);
        EXPECT_EQ (voice.stage == 1, voice.level > 0.992f);
        ASSERT_LT (++samples, 4800);
    }

    // Decay until within 0.0001 of the sustain gene.
    while (voice.stage == 1)
    {
        (void) engine.render (voice);
        // The decay may take at most four seconds. It must end on the first sample within 0.0001
        // of the sustain gene.
        EXPECT_EQ (voice.stage == 2, std::fabs (voice.level - sustainLevel) < 0.0001f);
        ASSERT_LT (++samples, 48000 * 4);
    }
    ASSERT_EQ (voice.stage, 2);

    renderSamples (voice, 4800);
    EXPECT_EQ (voice.stage, 2);
    EXPECT_NEAR (voice.level, sustainLevel, 0.0001f);

    // Release: the level falls by the release multiplier each sample and the
    // voice is freed on the first sample below the threshold.
    voice.held = false;
    // expected repeats the release as one float multiply per sample. The exact EXPECT_EQ holds
    // only if the engine computes the level the same way.
    float expected = voice.level;
    for (;;)
    {
        expected *= engine.releaseMul;
        const float out = engine.render (voice);
        // On the first sample where the level would fall below 0.000025, the voice must already be
        // freed (note -1) and output exactly 0.
        if (expected < 0.000025f)
        {
            EXPECT_EQ (voice.note, -1);
            EXPECT_EQ (out, 0.0f);
            break;
        }
        ASSERT_EQ (voice.note, 60);
        EXPECT_EQ (voice.stage, 3);
        EXPECT_EQ (voice.level, expected);
        ASSERT_LT (++samples, 48000 * 10);
    }
}

TEST_F (VoiceTest, QuickEnvelopeReachesTheTopWithinMilliseconds)
{
    auto slow = sineControls();
    slow.bloom = 1.0f;
    slow.core[11] = 1.0f; // a three-second genome attack
    engine.snap (slow);

    // 960 samples at 48 kHz.
    const int twentyMilliseconds = static_cast<int> (0.02 * rate);

    auto& quick = start (60);
    quick.quickEnvelope = true;
    renderSamples (quick, twentyMilliseconds);
    EXPECT_NE (quick.stage, 0);
    EXPECT_GT (quick.level, 0.5f);

    // quick and plain are both voices[0]. plain can only still be in the attack if restarting the
    // voice also clears quickEnvelope.
    auto& plain = start (60);
    renderSamples (plain, twentyMilliseconds);
    EXPECT_EQ (plain.stage, 0);
    EXPECT_LT (plain.level, 0.05f);
}

TEST_F (VoiceTest, SustainPedalHoldsUnlessExemptOrBeyondTheMidiChannels)
{
    struct Case
    {
        int channel;
        bool pedalExempt;
        bool sustains;
    };
    // Channels 1 and 16 sustain; an exempt voice and channel 17 release.
    const Case cases[] { { 1, false, true }, { 1, true, false }, { 16, false, true }, { 17, false, false } };

    engine.sustain.fill (true);
    for (const auto& k : cases)
    {
        SCOPED_TRACE (::testing::Message() << "channel " << k.channel << " exempt " << k.pedalExempt);
        auto& voice = start (64, k.channel);
        voice.pedalExempt = k.pedalExempt;
        // 0.2 s held, then 0.2 s with the key up. A sustained voice stays out of stage 3 and
        // within 0.001 of its level; a released one loses more than half.
        renderSamples (voice, 9600);
        const float before = voice.level;

        voice.held = false;
        renderSamples (voice, 9600);
        if (k.sustains)
        {
            EXPECT_NE (voice.stage, 3);
            EXPECT_NEAR (voice.level, before, 0.001f);
        }
        else
        {
            EXPECT_EQ (voice.stage, 3);
            EXPECT_LT (voice.level, before * 0.5f);
        }
    }
}

TEST_F (VoiceTest, AllMixLevelsZeroLeavesOnlySubAndChord)
{
    auto silent = sineControls();
    // With core genes 0 to 3 at 0, the voice must be exactly silent. Zeroing core[23] as well
    // makes it sound again.
    silent.core[0] = silent.core[1] = silent.core[2] = silent.core[3] = 0.0f;
    engine.snap (silent);

    auto& voice = start (57);
    for (const float v : renderSamples (voice, 4800))
        ASSERT_EQ (v, 0.0f);

    auto withSub = silent;
    withSub.core[23] = 0.0f;
    engine.snap (withSub);
    auto& subVoice = start (57);
    const auto sub = renderSamples (subVoice, 4800);
    EXPECT_GT (*std::max_element (sub.begin(), sub.end()), 1.0e-3f);
}

TEST_F (VoiceTest, ChordValuesChooseTheirIntervals)
{
    struct Case
    {
        int chord;
        std::vector<int> intervals; // semitones above the note; empty: no chord
    };
    const Case cases[] {
        { 0, {} },
        { -3, {} },
        { 1, { 3, 7, 12 } },
        { 2, { 5, 7, 12 } },
        { 3, { 4, 7, 10 } },
        { 4, { 4, 7, 10 } },
        { 11, { 4, 7, 10 } },
    };
    // Each case measures the magnitude at 440 times 2^(interval/12) for all six of these
    // intervals.
    const int candidates[] { 3, 4, 5, 7, 10, 12 };

    // Only the chord sounds: no oscillator in the mix, no sub.
    auto c = sineControls();
    c.core[0] = 0.0f;
    engine.snap (c);

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.chord);
        // Written to smoothed directly, so the chord is in force from the first sample. Values of
        // 0 or below give no chord, and 4 and 11 must give the same intervals as 3.
        engine.smoothed.chord = k.chord;
        auto& voice = start (69);
        renderSamples (voice, 4800);
        const auto signal = renderSamples (voice, 48000);

        if (k.intervals.empty())
        {
            EXPECT_TRUE (std::all_of (signal.begin(), signal.end(), [] (float v) { return v == 0.0f; }));
            // With no chord, the chord oscillators' phases must not move at all.
            EXPECT_EQ (voice.chordPhase, (std::array<double, 3> {}));
            continue;
        }

        double weakestPresent = 1.0e9;
        double strongestAbsent = 0.0;
        for (const int interval : candidates)
        {
            const double m = kelotest::toneMagnitude (signal, 440.0 * std::exp2 (interval / 12.0), rate);
            if (std::find (k.intervals.begin(), k.intervals.end(), interval) != k.intervals.end())
                weakestPresent = std::min (weakestPresent, m);
            else
                strongestAbsent = std::max (strongestAbsent, m);
        }
        // The weakest expected interval must be over ten times stronger than the strongest
        // unexpected one.
        EXPECT_GT (weakestPresent, 10.0 * strongestAbsent);
    }
}

TEST_F (VoiceTest, AcidZeroLeavesTheLadderUntouched)
{
    const std::array<float, 4> stages { 0.1f, -0.2f, 0.3f, -0.4f };

    auto& voice = start (45);
    // The ladder starts from these non-zero values. With acid at 0 it must keep them exactly for
    // 2000 samples, and at 0.5 it must change within 10.
    voice.ladder = stages;
    engine.smoothed.acid = 0.0f;
    renderSamples (voice, 2000);
    EXPECT_EQ (voice.ladder, stages);

    engine.smoothed.acid = 0.5f;
    renderSamples (voice, 10);
    EXPECT_NE (voice.ladder, stages);
}

TEST_F (VoiceTest, FrequencyAboveTheCapRunsAtTheIncrementCap)
{
    // These are 21121 Hz, 28800 Hz and 1e9 Hz, all above 0.44 times the rate, which is 21120 Hz.
    for (const double hz : { 0.44 * rate + 1.0, 0.6 * rate, 1.0e9 })
    {
        SCOPED_TRACE (hz);
        auto& voice = start (69);
        voice.frequency = hz;

        double expected = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const float out = engine.render (voice);
            ASSERT_TRUE (std::isfinite (out));
            ASSERT_LE (std::fabs (out), 0.15f);
            // The model adds 0.22 twice per sample and wraps to [0, 1): 0.44 cycles per sample,
            // which is 21120 Hz at 48 kHz. The phase must match it exactly, sample after sample.
            for (int pass = 0; pass < 2; ++pass)
            {
                expected += 0.22;
                expected -= std::floor (expected);
            }
            ASSERT_EQ (voice.phase, expected);
        }
    }
}
} // namespace
