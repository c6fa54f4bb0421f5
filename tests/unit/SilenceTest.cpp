// Silence that costs nothing: once a tail has died away the engine rests and
// renders exact zeros without running; whatever can sound wakes it, and the
// sound after a rest starts exactly as on a fresh instance.

#include "unit/ProcessorTestSupport.h"

#include <cstring>
#include <functional>
#include <string>

namespace
{
using kelotest::ProcessorHarness;

constexpr double rate = 48000.0;
constexpr float silence = tsr::Engine::silenceLevel;

// The sine voice into a long ringing chain: the halo and the echo at their
// longest feedback.
tsr::Controls ringingControls()
{
    auto c = kelotest::sineControls();
    c.halo = 1.0f;
    c.space = 1.0f;
    c.resonator = 0.6f;
    c.core[21] = 1.0f;
    c.core[22] = 1.0f;
    return c;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Plays one note for a fifth of a second on the processor, releases it and
// runs until the engine rests (at most a minute).
void playUntilResting (ProcessorHarness& h)
{
    h.render (9600, { kelotest::noteOn (0, 60) });
    h.render (512, { kelotest::noteOff (0, 60) });
    for (int b = 0; b < 6000 && ! h.engine().resting; ++b)
        h.run (ProcessorHarness::blockSize);
    ASSERT_TRUE (h.engine().resting);
}

TEST (Silence, TailMatchesTheUnskippedRenderDownToMinus120dB)
{
    const kelotest::ScopedFlushDenormals flush;
    const auto c = ringingControls();
    auto skipping = std::make_unique<tsr::Engine>();
    auto reference = std::make_unique<tsr::Engine>();
    kelotest::prepareEngine (*skipping, c, rate);
    kelotest::prepareEngine (*reference, c, rate);
    reference->restWhenSilent = false;
    for (auto* e : { skipping.get(), reference.get() })
        e->startVoice (e->voices[0], 57, 1, 0.9f);

    const auto released = static_cast<int> (0.3 * rate);
    const auto total = static_cast<int> (30.0 * rate);
    int restedAt = -1;
    int lastAudible = -1;
    for (int i = 0; i < total; ++i)
    {
        if (i == released)
            skipping->voices[0].held = reference->voices[0].held = false;

        const auto a = skipping->tick (c);
        const auto b = reference->tick (c);
        if (std::abs (b.left) >= silence || std::abs (b.right) >= silence)
            lastAudible = i;

        if (restedAt < 0)
        {
            // Up to the sample on which it rests the two renders are the
            // same, bit for bit.
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << i;
            if (skipping->resting)
                restedAt = i;
        }
        else
        {
            ASSERT_EQ (a.left, 0.0f) << "sample " << i;
            ASSERT_EQ (a.right, 0.0f) << "sample " << i;
        }
    }

    // The tail rang for seconds, and the rest came only after it had stayed
    // below -120 dBFS for a second.
    EXPECT_GT (lastAudible, released + static_cast<int> (2.0 * rate));
    ASSERT_GE (restedAt, 0);
    EXPECT_GE (restedAt, lastAudible + static_cast<int> (rate));
}

// The next note after a rest against the same note on a fresh instance: the
// factory sound (noise, vibrato and motion included) and the ringing chain,
// the note at the start of a block and inside one.
TEST (Silence, NextNoteAfterARestStartsExactlyAsOnAFreshInstance)
{
    struct Case
    {
        const char* name;
        bool factorySound;
        int noteAt;
    };
    for (const auto& k : { Case { "factory sound, block start", true, 0 },
                           Case { "factory sound, inside the block", true, 300 },
                           Case { "ringing chain with vibrato, inside the block", false, 77 } })
    {
        SCOPED_TRACE (k.name);
        const auto setUp = [&] (ProcessorHarness& h)
        {
            if (k.factorySound)
                return;
            const auto c = ringingControls();
            for (const auto* id : { "halo", "space", "resonator" })
                h.set (id, std::string (id) == "resonator" ? c.resonator : 1.0f);
            for (const int g : { 21, 22 })
                h.set ("g" + juce::String (g), 1.0f);
            h.set ("vibrato", 0.6f);
            h.prepare();
        };

        ProcessorHarness rested (! k.factorySound);
        setUp (rested);
        playUntilResting (rested);

        ProcessorHarness fresh (! k.factorySound);
        setUp (fresh);

        const std::vector<kelotest::TimedMessage> phrase { kelotest::noteOn (k.noteAt, 64), kelotest::noteOn (k.noteAt + 5000, 67),
                                                           kelotest::noteOff (k.noteAt + 9000, 64) };
        const auto afterRest = rested.render (24000, phrase);
        const auto onFresh = fresh.render (24000, phrase);
        EXPECT_GT (kelotest::peakOf (onFresh), 0.01f) << kelotest::peakOf (afterRest);
        EXPECT_TRUE (sameBits (afterRest, onFresh));
    }
}

TEST (Silence, EngineWokenByAVoiceStartsAsAFreshEngine)
{
    const kelotest::ScopedFlushDenormals flush;
    const auto c = ringingControls();
    auto rested = std::make_unique<tsr::Engine>();
    kelotest::prepareEngine (*rested, c, rate);
    rested->startVoice (rested->voices[3], 50, 1, 0.8f);
    for (int i = 0; i < 2400; ++i)
        (void) rested->tick (c);
    rested->voices[3].held = false;
    for (int i = 0; i < 60 * 48000 && ! rested->resting; ++i)
        (void) rested->tick (c);
    ASSERT_TRUE (rested->resting);

    // Resting ticks neither sound nor move anything on.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (rested->tick (c).left, 0.0f);

    auto fresh = std::make_unique<tsr::Engine>();
    kelotest::prepareEngine (*fresh, c, rate);
    for (auto* e : { rested.get(), fresh.get() })
        e->startVoice (e->voices[static_cast<std::size_t> (e->voiceForNewNote())], 62, 1, 0.7f);
    for (int i = 0; i < 9600; ++i)
    {
        const auto a = rested->tick (c);
        const auto b = fresh->tick (c);
        ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << i;
    }
    EXPECT_FALSE (rested->resting);
}

// What sounds, or runs where the player sees it, without a note.
TEST (Silence, WhatSoundsWithoutANoteWakesTheRestingEngine)
{
    struct Case
    {
        const char* name;
        std::function<void (ProcessorHarness&)> act;
        bool sounds;
    };
    const std::vector<Case> cases {
        { "audition from the editor", [] (ProcessorHarness& h) { h.processor->previewHeld = true; }, true },
        { "acid sequencer on its own clock",
          [] (ProcessorHarness& h)
          {
              h.set ("sync", 0.0f);
              h.processor->setAcidRun (true);
          },
          true },
        { "host transport starting a synced acid run",
          [] (ProcessorHarness& h)
          {
              h.processor->setAcidRun (true);
              h.run (ProcessorHarness::blockSize); // stopped transport: still at rest
              EXPECT_TRUE (h.engine().resting);
              h.playHead.playing = true;
          },
          true },
        { "held-note pattern chosen: its step clock runs", [] (ProcessorHarness& h) { h.set ("pattern", 3.0f); }, false },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        ProcessorHarness h (false);
        playUntilResting (h);

        k.act (h);
        const auto out = h.render (9600);
        EXPECT_FALSE (h.engine().resting);
        if (k.sounds)
            EXPECT_GT (kelotest::peakOf (out), 0.001f);
        else
            EXPECT_GE (h.processor->displayStep.load(), 0);
    }
}

// Parameters alone, pedal and wheels leave the rest alone and the silence
// exact; the events are still handled.
TEST (Silence, ControlsAndEventsAtRestKeepTheSilenceExact)
{
    ProcessorHarness h (false);
    playUntilResting (h);

    for (const auto* id : { "halo", "space", "resonator", "shatter", "gain", "alien", "x" })
        h.set (id, 1.0f);
    const auto out = h.render (48000, { kelotest::controller (10, 64, 127), kelotest::controller (20, 1, 100),
                                        kelotest::pitchWheel (30, 12000) });

    EXPECT_TRUE (h.engine().resting);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f && ! std::signbit (x); }));
    EXPECT_TRUE (h.engine().sustain[0]);
    EXPECT_GT (h.processor->modWheelDisplay.load(), 0.7f);
    EXPECT_EQ (h.processor->outputPeak.load(), 0.0f);
}
} // namespace
