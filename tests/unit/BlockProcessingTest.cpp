// The audio thread's side of the processor: output channels, voice
// allocation and release, the sustain pedal, all-notes-off, empty blocks,
// preparation, the preview note and the panic.

#include "unit/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using kelotest::controller;
using kelotest::noteOff;
using kelotest::noteOn;
using kelotest::ProcessorHarness;

// Every test processes blocks of the harness's fixed size unless it asks for another.
constexpr int block = ProcessorHarness::blockSize;

// Compares exactly against 0, so any non-zero sample, however quiet, counts as sound.
bool anyNonZero (const juce::AudioBuffer<float>& buffer, int channel, int from = 0)
{
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return true;
    return false;
}

bool allZero (const juce::AudioBuffer<float>& buffer, int channel, int from = 0)
{
    return ! anyNonZero (buffer, channel, from);
}

// Builds count note-ons at the same sample on consecutive notes, firstNote upward, which fill
// voices in order.
std::vector<kelotest::TimedMessage> chord (int count, int firstNote = 48, int sample = 0)
{
    std::vector<kelotest::TimedMessage> events;
    for (int n = 0; n < count; ++n)
        events.push_back (noteOn (sample, firstNote + n));
    return events;
}

TEST (BlockProcessing, OneChannelCarriesTheMonoSumAndChannelsBeyondTwoStaySilent)
{
    ProcessorHarness stereo, mono, quad;
    // Three harnesses get identical events, differing only in the number of output channels.
    const std::vector events { noteOn (10, 60), noteOn (10, 67), noteOn (300, 72) };

    for (int b = 0; b < 4; ++b)
    {
        // The events go into the first block only; later blocks carry just the sound they left.
        const auto s = stereo.run (block, b == 0 ? events : std::vector<kelotest::TimedMessage> {}, 2);
        const auto m = mono.run (block, b == 0 ? events : std::vector<kelotest::TimedMessage> {}, 1);
        const auto q = quad.run (block, b == 0 ? events : std::vector<kelotest::TimedMessage> {}, 4);

        bool stereoDiffers = false;
        for (int i = 0; i < block; ++i)
        {
            const auto left = s.getSample (0, i);
            const auto right = s.getSample (1, i);
            stereoDiffers = stereoDiffers || left != right;
            // Exact equality: the one-channel output is the average of left and right, bit for
            // bit.
            ASSERT_EQ (m.getSample (0, i), (left + right) * 0.5f) << "block " << b << " sample " << i;
            ASSERT_EQ (q.getSample (0, i), left);
            ASSERT_EQ (q.getSample (1, i), right);
        }
        EXPECT_TRUE (allZero (q, 2));
        EXPECT_TRUE (allZero (q, 3));
        // The check that left and right differ starts at block 1.
        if (b > 0)
        {
            EXPECT_TRUE (stereoDiffers) << "notes are panned apart, so the sum is a real mix";
            EXPECT_TRUE (anyNonZero (s, 0));
        }
    }
}

TEST (BlockProcessing, ThePeakAndTheScopeTakeTheBlocksOwnSamples)
{
    ProcessorHarness stereo, mono;
    const std::vector events { noteOn (0, 57), noteOn (0, 76) };
    stereo.run (block, events, 2);
    mono.run (block, events, 1);

    // Each block's peak and scope are compared against that block's own samples.
    for (int b = 0; b < 9; ++b)
    {
        const auto s = stereo.run (block, {}, 2);
        mono.run (block, {}, 1);

        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                peak = std::max (peak, std::abs (s.getSample (ch, i)));
        EXPECT_EQ (stereo.processor->outputPeak.load(), peak);
        // The mono harness reports the stereo peak, because the peak is taken before the channels
        // are summed.
        EXPECT_EQ (mono.processor->outputPeak.load(), peak) << "the peak is taken before the channels are summed";

        // One scope sample in 32, written on from where the last block stopped.
        const auto end = stereo.processor->scopePosition.load();
        // Each block writes block / 32 scope samples into a 128-slot ring; the warm-up block plus
        // b + 1 checked blocks give (b + 2) * (block / 32), wrapped at 128.
        EXPECT_EQ (end, ((b + 2) * (block / 32)) % 128);
        for (int k = 0; k < block / 32; ++k)
        {
            // Walks back from the end position to this block's k-th write; the added 128 keeps the
            // remainder non-negative after a wrap.
            const auto slot = static_cast<std::size_t> ((end - block / 32 + k + 128) % 128);
            const auto i = 32 * k;
            // Slot k holds the average of both channels at sample 32k.
            EXPECT_EQ (stereo.processor->scope[slot].load(), (s.getSample (0, i) + s.getSample (1, i)) * 0.5f) << k;
        }
    }
}

TEST (BlockProcessing, AnEventActsOnItsOwnSampleAndEventsPastTheBlockAreDropped)
{
    ProcessorHarness h;
    constexpr int at = 300;
    // The second note-on lies past the block's end; it is dropped, not carried into the next
    // block.
    const auto out = h.run (block, { noteOn (at, 60), noteOn (block + 10, 72) });
    EXPECT_TRUE (anyNonZero (out, 0));
    for (int i = 0; i < at; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.0f) << i;
    EXPECT_NE (out.getSample (0, at), 0.0f);
    EXPECT_EQ (h.busyPolyVoices(), 1);

    h.run (block);
    EXPECT_EQ (h.busyPolyVoices(), 1) << "the late event went with the block";
}

TEST (BlockProcessing, NotesTakeTheirVelocityAndReachTheKeyboardDisplay)
{
    ProcessorHarness h;
    auto& keyboard = h.processor->keyboardState;
    h.run (block, { noteOn (0, 60, 2, 64) });
    // Velocity is scaled from 0 to 127 into 0 to 1, and the frequency is 440 * 2^((60 - 69) / 12),
    // about 261.6 Hz.
    EXPECT_EQ (h.voice (0).velocity, 64.0f / 127.0f);
    EXPECT_EQ (h.voice (0).channel, 2);
    EXPECT_DOUBLE_EQ (h.voice (0).frequency, 440.0 * std::exp2 (-9.0 / 12.0));
    EXPECT_TRUE (keyboard.isNoteOn (2, 60));

    // A key of the on-screen keyboard plays from the next block.
    keyboard.noteOn (1, 65, 1.0f);
    // Keys pressed on the on-screen keyboard state are picked up when the next block is processed.
    h.run (block);
    EXPECT_EQ (h.voice (1).note, 65);
    EXPECT_EQ (h.voice (1).velocity, 1.0f);
    keyboard.noteOff (1, 65, 0.0f);
    h.run (block);
    EXPECT_FALSE (h.voice (1).held);
}

TEST (BlockProcessing, ASnapRequestJumpsTheEngineToTheRecord)
{
    ProcessorHarness h;
    h.set ("gain", 0.1f);
    h.run (block);
    // Without a snap the smoothed gain lags behind the target after one block.
    EXPECT_NE (h.engine().smoothed.gain, h.processor->controls().gain) << "without a snap the level glides";

    h.set ("gain", 0.9f);
    // The processor lowers the request once it has used it, and the smoothed gain then equals the
    // target.
    h.processor->snapRequested = true;
    h.run (block);
    EXPECT_FALSE (h.processor->snapRequested.load());
    EXPECT_EQ (h.engine().smoothed.gain, h.processor->controls().gain);
}

TEST (BlockProcessing, EveryBlockLeavesTheMidiBufferEmpty)
{
    ProcessorHarness h;
    // Note, controller, pitch-wheel and note-off events are all consumed; the output MIDI buffer
    // comes back empty.
    h.run (block, { noteOn (0, 60), controller (5, 64, 127), kelotest::pitchWheel (9, 9000), noteOff (700, 60) });
    EXPECT_TRUE (h.midi.isEmpty());
    EXPECT_EQ (h.voice (0).note, 60);
}

TEST (BlockProcessing, TheThirteenthAndFourteenthNotesStealTheOldestVoices)
{
    ProcessorHarness h;
    h.run (block, chord (12));
    // The twelve notes fill the poly voices in order, and the legacy slots mirror the same
    // assignment.
    for (int v = 0; v < tsr::Engine::numPolyVoices; ++v)
    {
        EXPECT_EQ (h.voice (v).note, 48 + v);
        EXPECT_EQ (h.engine().legacy.slots[static_cast<std::size_t> (v)].note, 48 + v);
    }

    // The next two notes steal voices 0 and 1, the oldest; the rest keep their notes.
    h.run (block, { noteOn (0, 80), noteOn (100, 81) });
    EXPECT_EQ (h.voice (0).note, 80);
    EXPECT_EQ (h.voice (1).note, 81);
    EXPECT_EQ (h.engine().legacy.slots[0].note, 80);
    EXPECT_EQ (h.engine().legacy.slots[1].note, 81);
    for (int v = 2; v < tsr::Engine::numPolyVoices; ++v)
        EXPECT_EQ (h.voice (v).note, 48 + v);

    EXPECT_TRUE (h.voice (0).held);
    // The preview and sequence voices are never taken by played notes.
    EXPECT_EQ (h.voice (tsr::Engine::previewVoice).note, -1);
    EXPECT_EQ (h.voice (tsr::Engine::sequenceVoice).note, -1);
    EXPECT_EQ (h.processor->activeVoiceCount.load(), 12);
}

TEST (BlockProcessing, AFreedVoiceIsTakenBeforeAnyIsStolen)
{
    ProcessorHarness h;
    h.run (block, chord (12));
    // Releasing note 53 frees voice 5 (48 + 5) once its sound has died away, which the 3 * 48000
    // samples of rendering allow.
    h.run (block, { noteOff (0, 53) }); // voice 5
    h.render (3 * 48000);
    ASSERT_EQ (h.voice (5).note, -1) << "the released voice has died away";
    EXPECT_EQ (h.processor->activeVoiceCount.load(), 11);

    // The free voice 5 takes the new note, so the oldest voice, 0, keeps 48.
    h.run (block, { noteOn (0, 90) });
    EXPECT_EQ (h.voice (5).note, 90);
    EXPECT_EQ (h.voice (0).note, 48);
}

TEST (BlockProcessing, NoteOffReleasesEveryVoiceOfItsNoteOnItsChannelOnly)
{
    struct Case
    {
        int offChannel;
        bool released;
    };

    // A note-off on the note's own channel releases both voices; one on channel 2 releases
    // neither.
    for (const auto& [offChannel, released] : { Case { 1, true }, Case { 2, false } })
    {
        SCOPED_TRACE (offChannel);
        ProcessorHarness h;
        h.run (block, { noteOn (0, 60), noteOn (20, 60) });
        ASSERT_EQ (h.voice (0).note, 60);
        ASSERT_EQ (h.voice (1).note, 60) << "a repeated note takes another voice";

        h.run (block, { noteOff (0, 60, offChannel) });
        EXPECT_EQ (h.voice (0).held, ! released);
        EXPECT_EQ (h.voice (1).held, ! released);
        EXPECT_EQ (h.engine().legacy.slots[0].held, ! released);
        EXPECT_EQ (h.engine().legacy.slots[1].held, ! released);
    }
}

TEST (BlockProcessing, NoteOnWithVelocityZeroIsANoteOff)
{
    ProcessorHarness h;
    h.run (block, { noteOn (0, 64) });
    // A velocity of 0 releases voice 0 and must not start voice 1.
    h.run (block, { { 0, juce::MidiMessage::noteOn (1, 64, static_cast<std::uint8_t> (0)) } });
    EXPECT_FALSE (h.voice (0).held);
    EXPECT_EQ (h.voice (1).note, -1);
}

TEST (BlockProcessing, SustainHoldsReleasedVoicesOfItsChannelUntilThePedalRises)
{
    ProcessorHarness h;
    // A sustain controller value of 127 on channel 1 sets only that channel's pedal, in both the
    // engine and the legacy slots.
    h.run (block, { controller (0, 64, 127, 1), noteOn (0, 60, 1), noteOn (0, 64, 2) });
    EXPECT_TRUE (h.engine().sustain[0]);
    EXPECT_TRUE (h.engine().legacy.sustain[0]);
    EXPECT_FALSE (h.engine().sustain[1]);

    h.render (4800);
    h.run (block, { noteOff (0, 60, 1), noteOff (0, 64, 2) });
    h.render (3 * 48000);

    const auto& pedalled = h.voice (0);
    EXPECT_FALSE (pedalled.held);
    EXPECT_EQ (pedalled.note, 60) << "the pedal holds it";
    // Stage 3 is the stage a release moves a voice into; held by the pedal, this voice has not
    // reached it and its level stays above 0.5.
    EXPECT_LT (pedalled.stage, 3);
    EXPECT_GT (pedalled.level, 0.5f);
    EXPECT_EQ (h.voice (1).note, -1) << "channel 2 has no pedal down: its voice died away";

    // Lifting the pedal moves the held voice into stage 3, after which its level falls until the
    // voice is freed.
    h.run (block, { controller (0, 64, 0, 1) });
    EXPECT_FALSE (h.engine().sustain[0]);
    EXPECT_FALSE (h.engine().legacy.sustain[0]);
    EXPECT_EQ (pedalled.stage, 3);
    const auto levelAtRelease = pedalled.level;
    h.render (4800);
    EXPECT_LT (pedalled.level, levelAtRelease);
    h.render (3 * 48000);
    EXPECT_EQ (pedalled.note, -1);
}

TEST (BlockProcessing, AllNotesOffSilencesFromItsSampleOnTailsIncluded)
{
    // Controllers 123 and 120 are both run through the same checks.
    for (const auto number : { 123, 120 })
    {
        SCOPED_TRACE (number);
        ProcessorHarness h;
        // Long effect tails, which the reset must cut as well.
        h.set ("space", 1.0f);
        h.set ("resonator", 1.0f);
        h.set ("halo", 1.0f);
        h.run (block, chord (3, 60));
        // A wheel value of 12288 is (12288 - 8192) / 8192 = 0.5 of full bend on channel 2, which
        // is bend[1].
        h.run (block, { kelotest::pitchWheel (0, 12288, 2) });
        const auto wheel = 0.5f;
        h.render (4 * block);
        h.processor->previewHeld = true;
        h.processor->hostRun = true;

        constexpr int at = 200;
        // The message arrives at sample 200 on channel 5; everything before it sounds and
        // everything from it on is silent.
        const auto cut = h.run (block, { controller (at, number, 0, 5) });
        bool soundBefore = false;
        for (int i = 0; i < at; ++i)
            soundBefore = soundBefore || cut.getSample (0, i) != 0.0f;
        EXPECT_TRUE (soundBefore);
        EXPECT_TRUE (allZero (cut, 0, at));
        EXPECT_TRUE (allZero (cut, 1, at));
        EXPECT_EQ (h.busyPolyVoices(), 0);
        EXPECT_FALSE (h.processor->previewHeld.load());
        EXPECT_TRUE (h.processor->hostRun.load()) << "the run switch is the player's, not the MIDI's";
        EXPECT_EQ (h.processor->pitchWheelDisplay.load(), wheel);
        // The bend factor follows from a two-semitone range: 2^(2 * 0.5 / 12).
        EXPECT_FLOAT_EQ (h.engine().bend[1], std::exp2 (2.0f * wheel / 12.0f)) << "the wheels keep their positions";
        EXPECT_TRUE (h.processor->keyboardState.isNoteOn (1, 60));

        const auto after = h.run (block);
        EXPECT_TRUE (allZero (after, 0));
        EXPECT_TRUE (allZero (after, 1));
    }
}

TEST (BlockProcessing, AllNotesOffKeepsTheHostClockAlignedWithItsPosition)
{
    ProcessorHarness h;
    h.set ("pattern", 1.0f);
    h.playHead.playing = true;
    h.playHead.bpm = 120.0;
    h.playHead.ppq = 3.0;
    h.run (block);

    const auto start = h.playHead.ppq;
    constexpr int at = 200;
    h.run (block, { controller (at, 123, 0) });

    const auto& e = h.engine();
    // Quarter notes per sample: at 120 BPM that is 2 quarters per second divided by the sample
    // rate.
    const double perSample = 120.0 / (60.0 * ProcessorHarness::rate);
    EXPECT_TRUE (e.hostPlaying);
    EXPECT_DOUBLE_EQ (e.hostQuarters, start + at * perSample);
    // The clock restarts at the message's sample with block - at samples still to run in this
    // block.
    EXPECT_EQ (e.blockSample, static_cast<std::uint64_t> (block - at));
    EXPECT_NEAR (e.nextQuarters, start + block * perSample, 1.0e-12);
    EXPECT_NEAR (e.nextQuarters, h.playHead.ppq, 1.0e-12) << "where the host stands at the next block";

    // An empty block at the host's next position shows the clock was not
    // taken for a jump: the step seen last is kept.
    h.run (0);
    EXPECT_NE (h.engine().lastStep, tsr::Engine::noStep);
    EXPECT_EQ (h.engine().lastStep, static_cast<std::int64_t> (std::floor (4.0 * h.playHead.ppq)));
}

TEST (BlockProcessing, AnAllNotesOffWhoseHostPositionOverflowsLeavesTheClockFreeRunning)
{
    ProcessorHarness h;
    h.set ("pattern", 1.0f);
    h.playHead.playing = true;
    // A huge tempo with ppq at the largest double: the block start is still finite, but the
    // position after the message is not.
    h.playHead.bpm = 1.0e300;
    h.playHead.ppq = std::numeric_limits<double>::max();
    h.run (block);
    ASSERT_TRUE (h.engine().hostPlaying) << "the block start itself is a finite position";

    h.playHead.ppq = std::numeric_limits<double>::max();
    h.run (block, { controller (500, 123, 0) });
    const auto& e = h.engine();
    // With no finite host position, the clock runs free with its tempo held at 300 and a step
    // index between 0 and 15.
    EXPECT_FALSE (e.hostPlaying);
    EXPECT_TRUE (e.hostHasTempo);
    EXPECT_DOUBLE_EQ (e.tempo, 300.0);
    EXPECT_GE (e.stepIndex, 0);
    EXPECT_LT (e.stepIndex, 16);
}

TEST (BlockProcessing, AZeroSampleBlockHandlesNoMidiAndPublishesNoPeak)
{
    ProcessorHarness h;
    h.run (block, { noteOn (0, 60) });
    h.render (block);
    ASSERT_GT (h.processor->outputPeak.load(), 0.0f);

    // A zero-sample block drops every event: the note, sustain, wheel and all-notes-off all have
    // no effect, and the peak reads 0.
    const auto buffer = h.run (0, { noteOn (0, 67), controller (0, 64, 127), kelotest::pitchWheel (0, 16383), controller (0, 123, 0) });
    EXPECT_EQ (buffer.getNumSamples(), 0);
    EXPECT_TRUE (h.midi.isEmpty());
    EXPECT_EQ (h.processor->outputPeak.load(), 0.0f);
    EXPECT_EQ (h.voice (0).note, 60) << "the all-notes-off was not handled either";
    EXPECT_EQ (h.voice (1).note, -1);
    EXPECT_FALSE (h.engine().sustain[0]);
    EXPECT_EQ (h.processor->pitchWheelDisplay.load(), 0.0f);
    EXPECT_EQ (h.engine().bend[0], 1.0f);

    // The dropped events stay dropped.
    h.run (block);
    EXPECT_EQ (h.voice (1).note, -1);
}

TEST (BlockProcessing, PrepareToPlayClearsEverythingThatSounded)
{
    ProcessorHarness h;
    h.set ("space", 1.0f);
    h.set ("halo", 1.0f);
    h.set ("pattern", 3.0f);
    h.run (block, { controller (0, 64, 127), noteOn (0, 50), noteOn (0, 62), kelotest::pitchWheel (0, 12000, 4), controller (0, 1, 90, 6) });
    // With host sync and a stopped transport the run switch is on but nothing plays, which lets
    // the test check that preparation keeps it.
    h.processor->setAcidRun (true); // host sync with a stopped transport: nothing plays
    h.processor->previewHeld = true;
    h.render (8 * block);
    h.processor->loopLatch = true;

    auto* p = h.processor.get();
    ASSERT_NE (p->displayStep.load(), -1);
    ASSERT_NE (p->scopePosition.load(), 0);
    ASSERT_GT (p->outputPeak.load(), 0.0f);

    // Preparation clears the scope, displays, voices, pedals, wheels and acid pattern, and keeps
    // the run switches.
    h.prepare();

    for (const auto& s : p->scope)
        EXPECT_EQ (s.load(), 0.0f);
    EXPECT_EQ (p->scopePosition.load(), 0);
    EXPECT_EQ (p->displayStep.load(), -1);
    EXPECT_EQ (p->outputPeak.load(), 0.0f);
    EXPECT_EQ (p->activeVoiceCount.load(), 0);
    EXPECT_EQ (p->pitchWheelDisplay.load(), 0.0f);
    EXPECT_EQ (p->modWheelDisplay.load(), 0.0f);
    EXPECT_FALSE (p->previewHeld.load());
    EXPECT_FALSE (p->loopLatch.load());
    EXPECT_FALSE (h.engine().anyVoiceSounding());
    for (const auto& v : h.engine().voices)
        EXPECT_EQ (v.note, -1);
    EXPECT_EQ (h.engine().legacy.busySlots(), 0);
    EXPECT_FALSE (h.engine().sustain[0]);
    EXPECT_EQ (h.engine().acidPattern, nullptr);
    EXPECT_TRUE (p->hostRun.load()) << "the run switch survives preparation";
    EXPECT_TRUE (p->acidRunning.load());

    const auto after = h.run (block);
    EXPECT_TRUE (allZero (after, 0));
    EXPECT_TRUE (allZero (after, 1));
    EXPECT_EQ (h.engine().bend[3], 1.0f) << "the wheel of channel 4 was zeroed";
}

TEST (BlockProcessing, ThePreviewNotePlaysOnlyWithTheCurrentEngine)
{
    struct Case
    {
        int engine;
        bool plays;
    };

    // The preview sounds only with engine 1; the request stays raised in both cases.
    for (const auto& [engineChoice, plays] : { Case { 1, true }, Case { 0, false } })
    {
        SCOPED_TRACE (engineChoice);
        ProcessorHarness h;
        h.set ("engine", static_cast<float> (engineChoice));
        h.prepare();
        h.processor->previewHeld = true;
        h.run (block);

        const auto& preview = h.voice (tsr::Engine::previewVoice);
        EXPECT_TRUE (h.processor->previewHeld.load()) << "the request is the editor's to lower";
        EXPECT_EQ (h.busyPolyVoices(), 0);
        EXPECT_EQ (h.engine().legacy.busySlots(), 0);
        if (! plays)
        {
            EXPECT_EQ (preview.note, -1);
            continue;
        }

        EXPECT_EQ (preview.note, 60);
        // The preview plays note 60 on channel 17, outside the sixteen MIDI channels, at velocity
        // 0.75 and 440 * 2^(-9 / 12) Hz.
        EXPECT_EQ (preview.channel, 17);
        EXPECT_TRUE (preview.held);
        EXPECT_EQ (preview.velocity, 0.75f);
        EXPECT_DOUBLE_EQ (preview.frequency, 261.6255653005986);
        const auto age = preview.age;

        h.run (block);
        // While the request stays raised, the voice's age carries on rather than restarting.
        EXPECT_EQ (preview.age, age) << "a held preview is not restarted";

        h.processor->previewHeld = false;
        h.run (block);
        EXPECT_FALSE (preview.held);
        EXPECT_EQ (preview.stage, 3);
    }
}

TEST (BlockProcessing, APreviewIgnoresTheSustainPedal)
{
    ProcessorHarness h;
    // The pedal is down on channel 1, but lowering the request still moves the preview into
    // release stage 3.
    h.run (block, { controller (0, 64, 127, 1) });
    h.processor->previewHeld = true;
    h.run (block);
    h.processor->previewHeld = false;
    h.run (block);
    EXPECT_EQ (h.voice (tsr::Engine::previewVoice).stage, 3);
}

TEST (BlockProcessing, PanicSilencesEverythingAndStopsTheSequencer)
{
    ProcessorHarness h;
    h.set ("space", 1.0f);
    h.set ("halo", 1.0f);
    h.set ("sync", 0.0f);
    h.run (block, { noteOn (0, 60), controller (0, 64, 127), kelotest::pitchWheel (0, 16383, 2), controller (0, 1, 127, 2) });
    h.processor->keyboardState.noteOn (1, 72, 0.8f);
    h.render (2 * block);
    h.processor->setAcidRun (true);
    h.render (4 * block);
    h.processor->previewHeld = true;
    h.processor->uiPitchWheel = 0.5f;
    h.processor->uiPitchWheelChanged = true;

    auto* p = h.processor.get();
    ASSERT_TRUE (p->acidActive.load());
    ASSERT_TRUE (p->keyboardState.isNoteOn (1, 72));

    // Panic silences the next block and resets voices, wheels, pedals, the sequencer, the preview,
    // the keyboard state and the pending wheel from the editor.
    p->panicRequested = true;
    const auto out = h.run (block);

    EXPECT_TRUE (allZero (out, 0));
    EXPECT_TRUE (allZero (out, 1));
    EXPECT_FALSE (p->panicRequested.load());
    EXPECT_FALSE (p->hostRun.load());
    EXPECT_FALSE (p->acidRunning.load());
    EXPECT_FALSE (p->acidActive.load());
    EXPECT_FALSE (p->previewHeld.load());
    EXPECT_FALSE (p->keyboardState.isNoteOn (1, 72));
    EXPECT_EQ (p->pitchWheelDisplay.load(), 0.0f);
    EXPECT_EQ (p->modWheelDisplay.load(), 0.0f);
    EXPECT_FALSE (p->uiPitchWheelChanged.load());
    for (const auto& v : h.engine().voices)
        EXPECT_EQ (v.note, -1);
    for (const auto b : h.engine().bend)
        EXPECT_EQ (b, 1.0f);
    EXPECT_FALSE (h.engine().sustain[0]);
    EXPECT_EQ (h.engine().acidPattern, nullptr);
    EXPECT_EQ (p->activeVoiceCount.load(), 0);
}

TEST (BlockProcessing, EventsBeyondTheMidiRangeStartNoPolyVoice)
{
    ProcessorHarness h;
    // JUCE keeps a channel nibble, so only the note can be out of range.
    const juce::uint8 raw[] { 0x90, 0x80, 0x64 };
    // A note-on whose note number lies outside the MIDI range starts no poly voice.
    h.run (block, { { 0, juce::MidiMessage (raw, 3) } });
    EXPECT_EQ (h.busyPolyVoices(), 0);
}

TEST (BlockProcessing, TheVoiceCountFollowsTheSelectedEngine)
{
    ProcessorHarness h;
    h.set ("engine", 0.0f);
    h.run (block, chord (3));
    h.render (block);
    // The legacy engine counts its slots, including the released one that is still fading.
    h.run (block, { noteOff (0, 48) });
    EXPECT_EQ (h.processor->activeVoiceCount.load(), 3) << "the released slot is still fading";
    EXPECT_EQ (h.engine().legacy.busySlots(), 3);

    h.set ("engine", 1.0f);
    // After switching to engine 1 the count follows the poly voices; voices 0 to 2 still hold the
    // chord, so note 70 takes voice 3.
    h.run (block, { noteOn (0, 70) });
    EXPECT_EQ (h.processor->activeVoiceCount.load(), h.busyPolyVoices());
    EXPECT_EQ (h.voice (3).note, 70);
}
} // namespace
