/*
 * Tests the engine's per-sample tick: when the gene target is refreshed and glided, how engine
 * zero matches the legacy engine, exact silence at zero gain, sample-rate clamping and its
 * coefficients, bounded output at extreme settings, repeatable output, voice allocation and noise
 * seeds. Each engine is built on the heap by makeEngine, which prepares, resets and snaps it to
 * one record, so its genes already equal that record's genome before the first tick. startNotes
 * gives each note both to a voice and to the embedded legacy engine, so either mode has the same
 * notes sounding. Outputs are compared by their bytes, not by value.
 */
#include "unit/EngineTestSupport.h"

#include "engine/Genome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
using kelotest::ScopedFlushDenormals;

// The engine carries delay lines and fourteen voices: keep it off the stack.
std::unique_ptr<tsr::Engine> makeEngine (const tsr::Controls& c, double rate = 48000.0)
{
    auto engine = std::make_unique<tsr::Engine>();
    // Prepare, then reset, then snap: the snap is what lets the first test find the genes already
    // at the record's genome.
    kelotest::prepareEngine (*engine, c, rate);
    return engine;
}

// Only position and seed are set; every other field keeps its default, so the records built here
// differ in x, y and seed alone.
tsr::Controls movedControls (float x, float y, std::int32_t seed)
{
    tsr::Controls c;
    c.x = x;
    c.y = y;
    c.seed = seed;
    return c;
}

void startNotes (tsr::Engine& engine, std::initializer_list<int> notes)
{
    for (const int note : notes)
    {
        // A free voice if there is one, else the oldest; the legacy engine gets the same note so a
        // switch to engine zero finds it held there too.
        const int v = engine.voiceForNewNote();
        engine.startVoice (engine.voices[static_cast<std::size_t> (v)], note, 1, 0.8f);
        engine.legacy.noteOn (note, 1, 0.8f);
    }
}

// Byte comparison, so 0.0 against -0.0 or two different NaNs count as a mismatch where == would
// not.
bool sameBits (tsr::Stereo a, tsr::Stereo b)
{
    return std::memcmp (&a.left, &b.left, sizeof (float)) == 0 && std::memcmp (&a.right, &b.right, sizeof (float)) == 0;
}

TEST (EngineTick, FirstTickAfterSnapOrResetRefreshesTheGenome)
{
    ScopedFlushDenormals flush;
    const auto a = movedControls (0.9f, 0.5f, 3);
    const auto b = movedControls (0.1f, 0.2f, 7);
    const auto c = movedControls (0.5f, 0.95f, 11);
    auto engine = makeEngine (a);

    const auto genomeA = tsr::genome (a);
    const auto genomeB = tsr::genome (b);
    // The snap in makeEngine already set the genes; no tick has run yet.
    ASSERT_EQ (engine->genes, genomeA);

    (void) engine->tick (b);
    // The first tick after a snap takes b's genome as its target at once and moves every gene one
    // glide step towards it.
    EXPECT_EQ (engine->targetGenes, genomeB);
    for (std::size_t j = 0; j < genomeA.size(); ++j)
        EXPECT_EQ (engine->genes[j], genomeA[j] + (genomeB[j] - genomeA[j]) * engine->geneCoef);

    // The next refresh waits for the 33rd tick.
    const auto glided = engine->genes;
    // Ticks 2 to 32 neither take c's genome nor move the genes further from where that first step
    // left them.
    for (int i = 1; i < 32; ++i)
        (void) engine->tick (c);
    EXPECT_EQ (engine->targetGenes, genomeB);
    EXPECT_EQ (engine->genes, glided);
    (void) engine->tick (c);
    EXPECT_EQ (engine->targetGenes, tsr::genome (c));

    for (int i = 0; i < 5; ++i)
        (void) engine->tick (c);
    // Thirty-eight ticks have run, so the next refresh is not due; a reset makes the very next
    // tick refresh anyway, as a snap does below.
    engine->reset();
    (void) engine->tick (a);
    EXPECT_EQ (engine->targetGenes, genomeA);

    engine->snap (c);
    (void) engine->tick (b);
    EXPECT_EQ (engine->targetGenes, genomeB);
}

TEST (EngineTick, EngineZeroIsExactlyTheLegacyEngineAndSwitchingBackResumes)
{
    ScopedFlushDenormals flush;
    auto current = movedControls (0.3f, 0.8f, 5);
    auto legacySelected = current;
    legacySelected.engine = 0;

    auto engine = makeEngine (current);
    // The reference keeps the current engine and is not ticked during the legacy stretch, so it
    // shows what the engine should give on resuming.
    auto reference = makeEngine (current); // never leaves the current engine
    tsrlegacy::Engine legacy;
    legacy.prepare (48000.0);
    legacy.reset();
    legacy.snap (tsrlegacy::Controls::from (current));

    startNotes (*engine, { 48, 55, 64 });
    startNotes (*reference, { 48, 55, 64 });
    legacy.noteOn (48, 1, 0.8f);
    legacy.noteOn (55, 1, 0.8f);
    legacy.noteOn (64, 1, 0.8f);

    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE (sameBits (engine->tick (current), reference->tick (current)));

    const auto voicesBefore = engine->voices;
    // 4800 ticks is 0.1 s at 48 kHz; each must equal, bit for bit, a separate legacy engine fed
    // the same notes and converted controls.
    for (int i = 0; i < 4800; ++i)
        ASSERT_TRUE (sameBits (engine->tick (legacySelected), legacy.tick (tsrlegacy::Controls::from (legacySelected))));
    EXPECT_EQ (engine->mode, 0);
    // The engine's own voices must not advance while engine zero plays: level and phase are
    // exactly as before the switch.
    for (std::size_t v = 0; v < voicesBefore.size(); ++v)
    {
        EXPECT_EQ (engine->voices[v].level, voicesBefore[v].level);
        EXPECT_EQ (engine->voices[v].phase, voicesBefore[v].phase);
    }

    bool heard = false;
    // Back on the current engine the output must match the reference, which never saw the legacy
    // stretch; heard rules out a match of two silences.
    for (int i = 0; i < 4800; ++i)
    {
        const auto out = engine->tick (current);
        ASSERT_TRUE (sameBits (out, reference->tick (current)));
        heard = heard || out.left != 0.0f;
    }
    EXPECT_TRUE (heard);
    EXPECT_EQ (engine->mode, 1);
}

TEST (EngineTick, GainZeroGivesExactSilence)
{
    ScopedFlushDenormals flush;
    auto c = movedControls (0.7f, 0.7f, 2);
    // Zero gain must give exact zeros even with shatter, halo and four notes sounding, so nothing
    // after the gain adds to the output.
    c.gain = 0.0f;
    c.shatter = 1.0f;
    c.halo = 1.0f;
    auto engine = makeEngine (c);
    startNotes (*engine, { 36, 60, 72, 84 });

    for (int i = 0; i < 9600; ++i)
    {
        const auto out = engine->tick (c);
        ASSERT_EQ (out.left, 0.0f);
        ASSERT_EQ (out.right, 0.0f);
    }
}

TEST (EngineTick, SampleRateIsClamped)
{
    struct Case
    {
        double requested;
        double prepared;
    };
    // Requests below 8000 Hz are raised to 8000 and above 192000 lowered to 192000; rates in range
    // pass unchanged.
    const Case cases[] { { 4000.0, 8000.0 }, { 8000.0, 8000.0 }, { 44100.0, 44100.0 }, { 192000.0, 192000.0 }, { 384000.0, 192000.0 } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.requested);
        tsr::Engine engine;
        engine.prepare (k.requested);
        EXPECT_EQ (engine.sampleRate, k.prepared);
        EXPECT_EQ (engine.clockRate, k.prepared);
        EXPECT_EQ (engine.legacy.sampleRate, k.prepared);
        EXPECT_EQ (engine.effects.sampleRate, static_cast<float> (k.prepared));
        // A one-pole coefficient with an 18 ms time constant: at 48 kHz, 1 - exp(-1/864), about
        // 0.00116, computed in double and cast, as the exact match requires.
        EXPECT_EQ (engine.controlCoef, static_cast<float> (1.0 - std::exp (-1.0 / (0.018 * k.prepared))));
        // A per-sample decay with a 13 ms time constant, at 48 kHz exp(-1/624).
        EXPECT_EQ (engine.quickReleaseMul, static_cast<float> (std::exp (-1.0 / (0.013 * k.prepared))));
    }
}

TEST (EngineTick, ExtremeSettingsStayFiniteAndWithinFullScale)
{
    ScopedFlushDenormals flush;
    for (const double rate : { 8000.0, 48000.0 })
        for (const float controlValue : { 0.0f, 1.0f })
            for (const float geneValue : { 0.0f, 1.0f })
            {
                SCOPED_TRACE (::testing::Message() << "rate " << rate << " controls " << controlValue << " genes " << geneValue);
                tsr::Controls c;
                // Every continuous control goes to the same end of its range, with chord and
                // pattern at their highest or lowest choices to match.
                for (float* field : { &c.x, &c.y, &c.matter, &c.alien, &c.motion, &c.bloom, &c.space, &c.gain, &c.depth,
                                      &c.resonator, &c.shatter, &c.halo, &c.weird, &c.acid, &c.stepGate, &c.vibrato })
                    *field = controlValue;
                c.chord = controlValue > 0.5f ? 3 : 0;
                c.pattern = controlValue > 0.5f ? 7 : 0;
                c.core.fill (geneValue);

                auto engine = makeEngine (c, rate);
                engine->bend.fill (controlValue > 0.5f ? 4.0f : 0.25f);
                engine->sustain[0] = true;
                for (int v = 0; v < tsr::Engine::numVoices; ++v)
                {
                    auto& voice = engine->voices[static_cast<std::size_t> (v)];
                    // Notes spread from 0 to 127 over the voices, on channels 1 to 16 at full
                    // velocity; only the sequence voice gets the quick envelope.
                    engine->startVoice (voice, v * 127 / (tsr::Engine::numVoices - 1), 1 + v % 16, 1.0f);
                    voice.quickEnvelope = v == tsr::Engine::sequenceVoice;
                }

                const int samples = static_cast<int> (rate);
                for (int i = 0; i < samples; ++i)
                {
                    // Halfway through, every key is let go while sustain stays down, so the held
                    // and released paths both run.
                    if (i == samples / 2)
                        for (auto& voice : engine->voices)
                            voice.held = false;
                    const auto out = engine->tick (c);
                    ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right)) << "sample " << i;
                    ASSERT_LE (std::fabs (out.left), 1.0f);
                    ASSERT_LE (std::fabs (out.right), 1.0f);
                }
            }
}

TEST (EngineTick, SameInputsGiveBitIdenticalOutput)
{
    ScopedFlushDenormals flush;
    // The engine keeps only a pointer to the pattern, so the copy lives outside the lambda and
    // outlasts both runs.
    tsr::AcidPattern pattern = tsr::defaultAcidPatterns()[2];

    const auto run = [&pattern]
    {
        auto c = movedControls (0.2f, 0.3f, 9);
        c.weird = 0.6f;
        c.acid = 0.7f;
        c.chord = 1;
        c.pattern = 4;
        c.vibrato = 0.4f;
        // Each run builds its engine and controls from scratch, so any state not reset by prepare,
        // reset and snap would show up as a difference.
        auto engine = makeEngine (c);
        engine->tempo = 128.0;
        startNotes (*engine, { 40, 52, 59, 67, 71 });
        engine->sustain[0] = true;

        std::vector<tsr::Stereo> out;
        for (int i = 0; i < 24000; ++i)
        {
            // A release at 6000 and, at 12000, a pattern, a sequence note and a move of x, all at
            // the same samples in both runs.
            if (i == 6000)
                engine->voices[1].held = false;
            if (i == 12000)
            {
                engine->acidPattern = &pattern;
                engine->startVoice (engine->voices[tsr::Engine::sequenceVoice], 36, 1, 0.82f);
                c.x = 0.8f;
            }
            out.push_back (engine->tick (c));
        }
        return out;
    };

    const auto first = run();
    const auto second = run();
    ASSERT_EQ (first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE (sameBits (first[i], second[i])) << "sample " << i;
}

TEST (EngineTick, NewNotesTakeTheFirstFreeVoiceElseTheOldest)
{
    tsr::Engine engine;
    engine.prepare (48000.0);
    engine.reset();

    for (int i = 0; i < tsr::Engine::numPolyVoices; ++i)
    {
        const int v = engine.voiceForNewNote();
        EXPECT_EQ (v, i);
        // Velocity 2 is clamped to 1, and age counts note-ons from 1: voice 11 holds the twelfth.
        // Voice 9 plays note 69, which is 440 Hz.
        engine.startVoice (engine.voices[static_cast<std::size_t> (v)], 60 + i, 1, 2.0f);
    }
    EXPECT_EQ (engine.voices[0].velocity, 1.0f);
    EXPECT_EQ (engine.voices[0].age, 1u);
    EXPECT_EQ (engine.voices[11].age, 12u);
    EXPECT_EQ (engine.voices[9].frequency, 440.0);

    // Full: the oldest note-on is stolen, then the next oldest.
    EXPECT_EQ (engine.voiceForNewNote(), 0);
    // Velocity -1 is clamped to 0; restarting voice 0 makes it the newest, so voice 1 becomes the
    // oldest.
    engine.startVoice (engine.voices[0], 30, 2, -1.0f);
    EXPECT_EQ (engine.voices[0].velocity, 0.0f);
    EXPECT_EQ (engine.voiceForNewNote(), 1);

    // A note of -1 marks the voice free, and a free voice wins over the oldest.
    engine.voices[7].note = -1;
    EXPECT_EQ (engine.voiceForNewNote(), 7);
}

TEST (EngineTick, NoiseSeedIsNeverZeroAndDiffersBetweenNotes)
{
    // Ages on both sides of the 32-bit boundary and the largest value: for each, the 128 notes
    // must give 128 different, repeatable, nonzero seeds.
    for (std::uint64_t age : { 1ull, 2ull, 1000ull, 0xFFFFFFFFull, 0x100000000ull, ~0ull })
    {
        std::set<std::uint32_t> seeds;
        for (int note = 0; note < 128; ++note)
        {
            const auto seed = tsr::Engine::noiseSeed (note, age);
            EXPECT_NE (seed, 0u);
            EXPECT_EQ (seed, tsr::Engine::noiseSeed (note, age));
            seeds.insert (seed);
        }
        EXPECT_EQ (seeds.size(), 128u);
    }
    EXPECT_NE (tsr::Engine::noiseSeed (60, 1), tsr::Engine::noiseSeed (60, 2));
}
} // namespace
