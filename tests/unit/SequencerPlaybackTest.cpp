// What the processor plays rhythmically: the acid sequencer under host sync
// and free-running, its transposition and bank edits, the latched held-note
// loop, and how the host's transport reaches the engine's step clock.

#include "unit/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using kelotest::noteOff;
using kelotest::noteOn;
using kelotest::ProcessorHarness;

constexpr int block = ProcessorHarness::blockSize;

// At 150 BPM a sixteenth lasts exactly 4800 samples.
constexpr float freeTempo = 150.0f;
constexpr int sixteenth = 4800;
constexpr double stepsPerSample = 1.0 / sixteenth;

struct SequencerPlayback : ::testing::Test
{
    ProcessorHarness h;
    TessaronProcessor& p = *h.processor;

    void freeRunAcid()
    {
        h.set ("sync", 0.0f);
        h.set ("tempo", freeTempo);
        p.setAcidRun (true);
        h.run (block);
        ASSERT_TRUE (p.acidActive.load());
    }

    // Runs until the free acid clock stands inside the given step.
    void runToStep (int step)
    {
        const auto target = static_cast<int> (std::ceil ((step + 0.2) / stepsPerSample - h.engine().freeStep / stepsPerSample));
        if (target > 0)
            h.render (target);
        ASSERT_EQ (h.engine().stepIndex, step);
    }

    void editBank (const std::function<void (tsr::AcidBank&)>& edit)
    {
        auto bank = p.getAcidBank();
        edit (bank);
        p.setAcidBank (bank);
    }

    void latchLoop (int pattern = 1)
    {
        h.set ("sync", 0.0f);
        h.set ("pattern", static_cast<float> (pattern));
        p.loopLatch = true;
    }
};

TEST_F (SequencerPlayback, UnderHostSyncAcidFollowsTheTransportAndTheRunSwitch)
{
    struct Case
    {
        bool hostRun;
        bool acidRunning;
        bool playing;
        bool plays;
    };

    for (const auto& c : { Case { true, true, true, true }, Case { true, false, true, true }, Case { true, true, false, false },
                           Case { false, true, true, false }, Case { false, false, true, false } })
    {
        SCOPED_TRACE (testing::Message() << "hostRun " << c.hostRun << " acidRunning " << c.acidRunning << " playing " << c.playing);
        ProcessorHarness run;
        run.processor->hostRun = c.hostRun;
        run.processor->acidRunning = c.acidRunning;
        run.playHead.playing = c.playing;
        run.render (4 * block);

        const auto& voice = run.sequenceVoice();
        EXPECT_EQ (run.processor->acidActive.load(), c.plays);
        EXPECT_TRUE (run.processor->acidHostLocked.load());
        EXPECT_EQ (run.processor->hostLocked.load(), c.playing);
        EXPECT_EQ (voice.held, c.plays);
        EXPECT_EQ (voice.quickEnvelope, c.plays);
        EXPECT_EQ (run.engine().acidPattern != nullptr, c.plays);
        EXPECT_FALSE (run.processor->patternVoiceActive.load());
        EXPECT_EQ (run.processor->displayRoot.load(), 36);
        if (c.plays)
        {
            EXPECT_EQ (voice.note, 36);
            EXPECT_EQ (voice.channel, 1);
            EXPECT_EQ (voice.velocity, 0.82f);
            EXPECT_TRUE (voice.pedalExempt);
        }
    }
}

TEST_F (SequencerPlayback, PlayingAgainAfterAStopRestartsFromTheHostPosition)
{
    p.setAcidRun (true);
    h.playHead.playing = true;
    h.render (8 * block);
    ASSERT_TRUE (h.sequenceVoice().held);
    EXPECT_EQ (p.displayStep.load(), 0);
    const auto firstAge = h.sequenceVoice().age;

    h.playHead.playing = false;
    h.run (block);
    EXPECT_FALSE (p.acidActive.load());
    EXPECT_FALSE (h.sequenceVoice().held);
    EXPECT_EQ (h.sequenceVoice().stage, 3);
    EXPECT_EQ (h.engine().acidPattern, nullptr);

    h.playHead.ppq = 2.25; // the player moved the cursor to the tenth sixteenth
    h.playHead.playing = true;
    h.run (block);
    EXPECT_TRUE (p.acidActive.load());
    EXPECT_TRUE (h.sequenceVoice().held);
    EXPECT_GT (h.sequenceVoice().age, firstAge);
    EXPECT_DOUBLE_EQ (h.engine().hostQuarters, 2.25);
    EXPECT_EQ (h.engine().stepIndex, 9);
    EXPECT_EQ (p.displayStep.load(), 9);
}

TEST_F (SequencerPlayback, FreeRunningAcidStartsAtTheNextBlockFromTheFirstStepAtTheFreeTempo)
{
    h.set ("sync", 0.0f);
    h.set ("tempo", freeTempo);

    // A held-note pattern moves the free clock on first.
    h.set ("pattern", 1.0f);
    h.render (20000);
    ASSERT_GT (h.engine().freeStep, 3.0);
    h.set ("pattern", 0.0f);
    h.run (block);

    p.setAcidRun (true);
    EXPECT_FALSE (h.sequenceVoice().held) << "nothing happens before the next block";

    h.run (64);
    EXPECT_TRUE (p.acidActive.load());
    EXPECT_FALSE (p.acidHostLocked.load());
    EXPECT_TRUE (h.sequenceVoice().held);
    EXPECT_EQ (h.engine().stepIndex, 0);
    EXPECT_NEAR (h.engine().freeStep, 64 * stepsPerSample, 1.0e-12);
    EXPECT_NEAR (h.engine().tempo, freeTempo, 1.0e-4);
    EXPECT_FALSE (h.engine().hostPlaying);
    EXPECT_FALSE (h.engine().hostHasTempo);

    h.render (3 * sixteenth + sixteenth / 2 - 64);
    EXPECT_EQ (h.engine().stepIndex, 3);
    EXPECT_EQ (p.displayStep.load(), 3);

    p.setAcidRun (false);
    h.run (block);
    EXPECT_FALSE (p.acidActive.load());
    EXPECT_FALSE (h.sequenceVoice().held);
    EXPECT_EQ (h.engine().acidPattern, nullptr);
    EXPECT_EQ (p.displayStep.load(), -1);
    h.render (48000);
    EXPECT_EQ (h.sequenceVoice().note, -1) << "the released acid voice dies away";
}

TEST_F (SequencerPlayback, TheClockTakesTheHostTempoClampedOrTheFreeTempo)
{
    struct Case
    {
        bool sync;
        bool hasTempo;
        double bpm;
        bool playing;
        double tempo;
        bool hostHasTempo;
        float display;
        bool locked;
    };

    for (const auto& c : { Case { true, true, 400.0, false, 300.0, true, 400.0f, false },
                           Case { true, true, 10.0, true, 30.0, true, 10.0f, true },
                           Case { true, true, 133.0, true, 133.0, true, 133.0f, true },
                           Case { true, false, 133.0, true, 145.0, false, 145.0f, false },
                           Case { true, true, -5.0, true, 145.0, false, 145.0f, false },
                           Case { false, true, 100.0, true, 145.0, false, 145.0f, false } })
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.sync << " bpm " << c.bpm << " hasTempo " << c.hasTempo);
        ProcessorHarness run;
        run.set ("sync", c.sync ? 1.0f : 0.0f);
        run.playHead.hasTempo = c.hasTempo;
        run.playHead.bpm = c.bpm;
        run.playHead.playing = c.playing;
        run.run (block);

        EXPECT_NEAR (run.engine().tempo, c.tempo, 1.0e-4);
        EXPECT_EQ (run.engine().hostHasTempo, c.hostHasTempo);
        EXPECT_EQ (run.engine().hostPlaying, c.locked);
        EXPECT_FLOAT_EQ (run.processor->tempoDisplay.load(), c.display);
        EXPECT_EQ (run.processor->hostLocked.load(), c.locked);
        EXPECT_EQ (run.processor->hostTempoAvailable.load(), c.hasTempo && c.bpm > 0.0);
    }
}

TEST_F (SequencerPlayback, TheHostClockIsTakenAtEveryBlock)
{
    h.set ("pattern", 1.0f);
    h.playHead.playing = true;
    h.playHead.bpm = 120.0;
    h.playHead.ppq = 7.5;
    h.run (block);

    EXPECT_TRUE (h.engine().hostPlaying);
    EXPECT_DOUBLE_EQ (h.engine().hostQuarters, 7.5);
    EXPECT_EQ (h.engine().blockSample, static_cast<std::uint64_t> (block));
    EXPECT_DOUBLE_EQ (h.engine().nextQuarters, 7.5 + block * 120.0 / (60.0 * ProcessorHarness::rate));
    EXPECT_EQ (h.engine().stepIndex, 14); // 4 * 7.5 = 30, step 30 of a sixteen-step pattern
}

TEST_F (SequencerPlayback, AHostPositionJumpResetsTheLastStep)
{
    struct Case
    {
        double offset;
        bool reset;
    };

    for (const auto& [offset, reset] : { Case { 0.0, false }, Case { 5.0e-7, false }, Case { -5.0e-7, false },
                                         Case { 2.0e-6, true }, Case { -0.5, true }, Case { 4.0, true } })
    {
        SCOPED_TRACE (offset);
        ProcessorHarness run;
        run.set ("pattern", 1.0f);
        run.playHead.playing = true;
        run.playHead.ppq = 1.0;
        run.render (2 * block);
        const auto predicted = run.engine().nextQuarters;
        ASSERT_DOUBLE_EQ (predicted, run.playHead.ppq);
        const auto seen = run.engine().lastStep;
        ASSERT_NE (seen, tsr::Engine::noStep);

        // An empty block shows the decision without a tick overwriting it.
        run.playHead.ppq = predicted + offset;
        run.run (0);
        EXPECT_EQ (run.engine().lastStep, reset ? tsr::Engine::noStep : seen);
    }
}

TEST_F (SequencerPlayback, AHostBeyondTheClockTempoRangeIsNotAJumpAtEveryBlock)
{
    // The clock plays at 30..300 BPM, but the host moves at its own tempo.
    for (const auto bpm : { 20.0, 400.0 })
    {
        SCOPED_TRACE (bpm);
        ProcessorHarness run;
        run.set ("pattern", 1.0f);
        run.playHead.playing = true;
        run.playHead.bpm = bpm;
        run.render (2 * block);

        const auto seen = run.engine().lastStep;
        ASSERT_NE (seen, tsr::Engine::noStep);
        run.run (0);
        EXPECT_EQ (run.engine().lastStep, seen);
    }
}

TEST_F (SequencerPlayback, NotesTransposeTheAcidSequenceWithinItsRange)
{
    struct Case
    {
        int note;
        int root;
    };

    for (const auto& [note, root] : { Case { 20, 24 }, Case { 110, 103 }, Case { 24, 24 }, Case { 103, 103 }, Case { 61, 61 } })
    {
        SCOPED_TRACE (note);
        ProcessorHarness run;
        run.set ("sync", 0.0f);
        run.processor->setAcidRun (true);
        run.run (block);
        const auto age = run.sequenceVoice().age;

        run.run (block, { noteOn (100, note, 7) });
        EXPECT_EQ (run.processor->displayRoot.load(), root);
        EXPECT_EQ (run.sequenceVoice().note, root);
        EXPECT_DOUBLE_EQ (run.sequenceVoice().frequency, tsr::Engine::noteFrequency (root));
        EXPECT_EQ (run.sequenceVoice().age, age) << "retuned, not restarted";
        EXPECT_EQ (run.busyPolyVoices(), 0);
        EXPECT_EQ (run.engine().legacy.busySlots(), 0);

        run.run (block, { noteOff (0, note, 7) });
        EXPECT_TRUE (run.sequenceVoice().held);
        EXPECT_EQ (run.processor->displayRoot.load(), root) << "the transposition holds";
    }
}

TEST_F (SequencerPlayback, ARestartKeepsTheTransposition)
{
    freeRunAcid();
    h.run (block, { noteOn (0, 55) });
    const auto age = h.sequenceVoice().age;

    p.setAcidRun (true);
    h.run (block);
    EXPECT_GT (h.sequenceVoice().age, age);
    EXPECT_EQ (h.sequenceVoice().note, 55);
    EXPECT_EQ (h.engine().stepIndex, 0) << "restarted from the first step";
}

TEST_F (SequencerPlayback, EditingAStepOfThePlayingPatternChangesWhatPlaysWithoutRestart)
{
    freeRunAcid();
    runToStep (1);
    const auto age = h.sequenceVoice().age;
    const auto position = h.engine().freeStep;
    ASSERT_EQ (h.engine().stepNote, 12);

    editBank ([] (tsr::AcidBank& bank) { bank.patterns[0].steps[1].pitch = -5; });
    h.run (64);

    EXPECT_EQ (h.engine().stepIndex, 1);
    EXPECT_EQ (h.engine().stepNote, -5);
    EXPECT_EQ (h.sequenceVoice().age, age);
    EXPECT_NEAR (h.engine().freeStep, position + 64 * stepsPerSample, 1.0e-9);
}

TEST_F (SequencerPlayback, ChoosingAnotherPatternRestartsItAtTheBankRootFromTheFirstStep)
{
    freeRunAcid();
    h.run (block, { noteOn (0, 48) });
    runToStep (3);
    const auto age = h.sequenceVoice().age;

    editBank ([] (tsr::AcidBank& bank) { bank.selected = 1; });
    h.run (64);

    ASSERT_NE (h.engine().acidPattern, nullptr);
    EXPECT_EQ (h.engine().acidPattern->swing, 8) << "the second pattern is the one that swings 8 %";
    EXPECT_GT (h.sequenceVoice().age, age);
    EXPECT_EQ (h.sequenceVoice().note, 36);
    EXPECT_EQ (p.displayRoot.load(), 36);
    EXPECT_EQ (h.engine().stepIndex, 0);
    EXPECT_EQ (h.engine().stepNote, 3) << "the second pattern opens on the melody's fifth value";
    EXPECT_NEAR (h.engine().freeStep, 64 * stepsPerSample, 1.0e-12);
}

TEST_F (SequencerPlayback, ChangingTheBankRootRetunesWithoutRestart)
{
    freeRunAcid();
    h.run (block, { noteOn (0, 60) });
    runToStep (3);
    const auto age = h.sequenceVoice().age;
    const auto position = h.engine().freeStep;

    editBank ([] (tsr::AcidBank& bank) { bank.root = 41; });
    h.run (64);

    EXPECT_EQ (h.sequenceVoice().note, 41) << "the bank root replaces the played transposition";
    EXPECT_DOUBLE_EQ (h.sequenceVoice().frequency, tsr::Engine::noteFrequency (41));
    EXPECT_EQ (h.sequenceVoice().age, age);
    EXPECT_EQ (p.displayRoot.load(), 41);
    EXPECT_NEAR (h.engine().freeStep, position + 64 * stepsPerSample, 1.0e-9);
}

TEST_F (SequencerPlayback, StartingTheAcidSequenceReleasesHeldPedalledAndPreviewedNotes)
{
    h.set ("sync", 0.0f);
    h.run (block, { kelotest::controller (0, 64, 127), noteOn (0, 60), noteOn (0, 64) });
    p.previewHeld = true;
    h.run (block);
    ASSERT_TRUE (h.voice (tsr::Engine::previewVoice).held);

    p.setAcidRun (true);
    EXPECT_FALSE (p.previewHeld.load());
    p.previewHeld = true; // the field is pressed again while the sequence plays
    h.run (block);

    for (int v = 0; v <= tsr::Engine::previewVoice; ++v)
    {
        const auto& voice = h.voice (v);
        if (voice.note == -1)
            continue;
        EXPECT_FALSE (voice.held) << v;
        EXPECT_TRUE (voice.pedalExempt) << v;
        EXPECT_EQ (voice.stage, 3) << v;
    }
    EXPECT_TRUE (h.sequenceVoice().held);
    EXPECT_EQ (p.activeVoiceCount.load(), h.busyPolyVoices() + 1);
}

TEST_F (SequencerPlayback, AnAllNotesOffDuringAcidStartsTheSequenceAgainNextBlock)
{
    freeRunAcid();
    h.run (block, { noteOn (0, 50) });
    h.run (block, { kelotest::controller (100, 123, 0) });
    EXPECT_EQ (h.sequenceVoice().note, -1);

    h.run (block);
    EXPECT_TRUE (h.sequenceVoice().held);
    EXPECT_EQ (h.sequenceVoice().note, 50) << "the transposition outlives the reset";
}

TEST_F (SequencerPlayback, TheFirstNoteOfAPhraseStartsAHeldNotePatternOnItsFirstStep)
{
    h.set ("sync", 0.0f);
    h.set ("tempo", freeTempo);
    h.set ("pattern", 1.0f);
    h.run (block, { noteOn (0, 60) });
    h.render (5 * sixteenth);
    ASSERT_EQ (h.engine().stepIndex, 5);

    // A second key joins the running phrase.
    h.run (block, { noteOn (0, 64) });
    EXPECT_EQ (h.engine().stepIndex, 5);
    EXPECT_EQ (p.displayStep.load(), 5);
    EXPECT_FALSE (h.sequenceVoice().held) << "held-note patterns play on the poly voices";

    // Released keys still fading do not count: the next note starts afresh.
    h.run (block, { noteOff (0, 60), noteOff (0, 64) });
    h.run (block, { noteOn (0, 67) });
    EXPECT_EQ (h.engine().stepIndex, 0);
    EXPECT_NEAR (h.engine().freeStep, block * stepsPerSample, 1.0e-12);
}

TEST_F (SequencerPlayback, OutsideAcidTheRootShownIsTheBanks)
{
    editBank ([] (tsr::AcidBank& bank) { bank.root = 50; });
    h.run (block);
    EXPECT_EQ (p.displayRoot.load(), 50);
    EXPECT_FALSE (p.acidActive.load());
}

TEST_F (SequencerPlayback, TheLegacyEnginePlaysNeitherTheAcidSequenceNorTheLatchedLoop)
{
    enum class Mode
    {
        freeAcid,
        syncedAcid,
        latchedLoop
    };

    for (const auto mode : { Mode::freeAcid, Mode::syncedAcid, Mode::latchedLoop })
    {
        SCOPED_TRACE (static_cast<int> (mode));
        ProcessorHarness run;
        run.set ("engine", 0.0f);
        run.set ("pattern", 2.0f);
        run.prepare();
        run.set ("sync", mode == Mode::syncedAcid ? 1.0f : 0.0f);
        run.playHead.playing = mode == Mode::syncedAcid;
        run.processor->hostRun = mode != Mode::latchedLoop;
        run.processor->acidRunning = mode != Mode::latchedLoop;
        run.processor->loopLatch = true;
        run.run (block);
        run.run (block, { noteOn (0, 60) });
        run.render (4 * block);

        EXPECT_FALSE (run.processor->acidActive.load());
        EXPECT_FALSE (run.processor->patternVoiceActive.load());
        EXPECT_EQ (run.engine().acidPattern, nullptr);
        EXPECT_EQ (run.sequenceVoice().note, -1);
        EXPECT_EQ (run.voice (0).note, 60) << "the note plays normally, in both engines";
        EXPECT_EQ (run.engine().legacy.busySlots(), 1);
        EXPECT_EQ (run.processor->activeVoiceCount.load(), 1);
    }
}

TEST_F (SequencerPlayback, ALatchedLoopKeepsPlayingAfterTheKeyIsReleased)
{
    latchLoop();
    h.run (block);
    EXPECT_EQ (p.displayStep.load(), -1) << "the loop waits for a note";
    EXPECT_FALSE (p.patternVoiceActive.load());

    h.run (block, { noteOn (0, 60, 3, 127) });
    const auto& voice = h.sequenceVoice();
    EXPECT_EQ (voice.note, 60);
    EXPECT_EQ (voice.channel, 3);
    EXPECT_TRUE (voice.held);
    EXPECT_TRUE (voice.pedalExempt);
    EXPECT_FALSE (voice.quickEnvelope);
    EXPECT_EQ (voice.velocity, 1.0f);
    EXPECT_EQ (h.busyPolyVoices(), 0);
    EXPECT_EQ (h.engine().legacy.busySlots(), 0);
    EXPECT_TRUE (p.patternVoiceActive.load());
    EXPECT_EQ (p.displayStep.load(), 0);
    EXPECT_EQ (p.activeVoiceCount.load(), 1);

    h.run (block, { noteOff (0, 60, 3) });
    h.render (48000);
    EXPECT_TRUE (voice.held);
    EXPECT_EQ (voice.note, 60);
    EXPECT_GT (p.displayStep.load(), 0);
    EXPECT_EQ (p.displayStep.load(), h.engine().stepIndex);

    h.run (block, { noteOn (0, 67) });
    EXPECT_EQ (voice.note, 67) << "another note moves the loop";
    EXPECT_TRUE (voice.held);
}

TEST_F (SequencerPlayback, TheLatchedLoopStopsOnStopLatchOffOrAnotherPattern)
{
    enum class Stop
    {
        stopButton,
        latchOff,
        otherPattern,
        patternOff
    };

    for (const auto stop : { Stop::stopButton, Stop::latchOff, Stop::otherPattern, Stop::patternOff })
    {
        SCOPED_TRACE (static_cast<int> (stop));
        ProcessorHarness run;
        run.set ("sync", 0.0f);
        run.set ("pattern", 1.0f);
        run.processor->loopLatch = true;
        run.run (block, { noteOn (0, 60) });
        run.render (4 * block);
        ASSERT_TRUE (run.sequenceVoice().held);

        switch (stop)
        {
            case Stop::stopButton: run.processor->sequenceReset = true; break;
            case Stop::latchOff: run.processor->loopLatch = false; break;
            case Stop::otherPattern: run.set ("pattern", 5.0f); break;
            case Stop::patternOff: run.set ("pattern", 0.0f); break;
        }
        run.run (block);
        EXPECT_FALSE (run.sequenceVoice().held);
        EXPECT_FALSE (run.processor->patternVoiceActive.load());

        // Where the latch is still in force the next note starts the loop
        // again; elsewhere it plays normally.
        const auto latched = stop == Stop::stopButton || stop == Stop::otherPattern;
        run.run (block, { noteOn (0, 62) });
        EXPECT_EQ (run.sequenceVoice().held, latched);
        EXPECT_EQ (run.busyPolyVoices(), latched ? 0 : 1);
    }
}
} // namespace
