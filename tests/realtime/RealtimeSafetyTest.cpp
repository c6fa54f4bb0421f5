// The audio thread never allocates, frees or waits for a lock inside
// processBlock, whatever the player, the host and the editor do. One long
// performance walks through every path of the block processing while the
// audio-thread guard counts; the message thread loads sounds, restores
// patches and edits the acid bank between blocks, as the editor and hosts do.

#include "AudioThreadGuard.h"
#include "HostTransport.h"

#include "processor/TessaronProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using kelo::realtime::AudioCallbackScope;
using kelo::realtime::audioThreadCounts;

// A thread of its own for processBlock, handed one block at a time: the
// test's main thread, JUCE's message thread, waits while a block runs and
// acts only between blocks.
class AudioThread
{
public:
    // The thread member is declared last, so the mutex, the condition variable, job and quit are
    // all constructed before loop starts using them.
    AudioThread() : thread ([this] { loop(); }) {}

    // quit is set under the lock, so the loop cannot miss it between testing its predicate and
    // going to sleep. The join then waits for loop to return.
    ~AudioThread()
    {
        {
            const std::lock_guard lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    // The function stays in the caller's frame, so the pointer is only valid while the caller
    // waits. Waiting until loop clears job keeps it valid and runs one block at a time.
    void run (const std::function<void()>& block)
    {
        std::unique_lock lock (mutex);
        job = &block;
        wake.notify_all();
        wake.wait (lock, [this] { return job == nullptr; });
    }

private:
    // The mutex is held while the job runs and is acquired before the job's AudioCallbackScope
    // opens. Because of that, the handoff itself is never counted as a lock taken on the audio
    // thread.
    void loop()
    {
        std::unique_lock lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return quit || job != nullptr; });
            if (quit)
                return;
            (*job)();
            job = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    // Non-null from the moment a block is handed over until it has finished; clearing it to
    // nullptr is the done signal run waits for.
    const std::function<void()>* job = nullptr;
    bool quit = false;
    std::thread thread;
};

// An event placed at a fraction of whatever length the block turns out to have.
struct Event
{
    // A fraction of the block. block() multiplies it by the sample count and clamps the result, so
    // 0.5 in a 37-sample block lands on sample 18, and any event in an empty block lands on sample
    // 0.
    double at;
    juce::MidiMessage message;
};

// Defaults to channel 1 at velocity 100; a later call passes velocity 0 explicitly.
Event on (double at, int note, int channel = 1, std::uint8_t velocity = 100)
{
    return { at, juce::MidiMessage::noteOn (channel, note, velocity) };
}

Event off (double at, int note, int channel = 1) { return { at, juce::MidiMessage::noteOff (channel, note) }; }

Event cc (double at, int number, int value, int channel = 1)
{
    return { at, juce::MidiMessage::controllerEvent (channel, number, value) };
}

Event bend (double at, int value, int channel = 1) { return { at, juce::MidiMessage::pitchWheel (channel, value) }; }

class RealtimeSafety : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    // Matches the largest entry in blockSizes, so no block exceeds what prepareToPlay is told.
    static constexpr int maxBlock = 4096;

    // Every length from 1 to 4096 comes up: powers of two, odd and prime
    // lengths, the extremes, and now and then an empty block.
    static constexpr std::array<int, 24> blockSizes {
        512, 1, 4096, 37, 256, 2, 1000, 3, 2048, 127, 64, 4095, 480, 0, 441, 16, 1024, 997, 128, 2, 3001, 31, 192, 1536
    };

    // The buffer is sized to the maximum once, so later setSize calls with avoidReallocating
    // shrink within that capacity. The counts are reset last, so each test starts from zero.
    RealtimeSafety()
    {
        processor->setPlayHead (&transport);
        processor->setPlayConfigDetails (0, 2, rate, maxBlock);
        processor->prepareToPlay (rate, maxBlock);
        buffer.setSize (2, maxBlock);
        midi.ensureSize (8192); // hosts hand over a MIDI buffer with room to spare
        kelo::realtime::resetAudioThreadCounts();
    }

    // processor is declared before transport, so transport is destroyed first; detaching here
    // keeps the processor from holding a dangling play head.
    ~RealtimeSafety() override { processor->setPlayHead (nullptr); }

    // Labels the following blocks for the first-fault message and for sample failures.
    void phase (std::string name) { currentPhase = std::move (name); }

    // Converts a plain value to the parameter's 0 to 1 range before setting it. An unknown id
    // fails the ASSERT, which returns only from set.
    void set (const juce::String& id, float value)
    {
        auto* p = processor->parameters.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // The size cycles through blockSizes by blockCount. For example, block 0 has 512 samples and
    // block 3 has 37.
    void block (const std::vector<Event>& events = {}, int channels = 2)
    {
        const auto numSamples = blockSizes[static_cast<std::size_t> (blockCount % static_cast<int> (blockSizes.size()))];
        buffer.setSize (channels, numSamples, false, false, true);

        // Stale samples the block has to overwrite.
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), std::numeric_limits<float>::quiet_NaN(), numSamples);

        // std::max keeps the upper clamp at 0 for an empty block, where numSamples - 1 would
        // otherwise be -1.
        for (const auto& e : events)
            midi.addEvent (e.message, juce::jlimit (0, std::max (0, numSamples - 1), static_cast<int> (e.at * numSamples)));

        audio.run (processBlock);

        // The counts are cumulative and never reset here, so only the first block that finds them
        // dirty is recorded, naming the phase where the fault began.
        if (firstFault.empty() && ! audioThreadCounts().clean())
            firstFault = currentPhase + ", block " + std::to_string (blockCount) + " of " + std::to_string (numSamples) + " samples";

        // Because of the NaN fill, any sample the processor leaves unwritten fails here, along
        // with any output beyond ±1.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (const auto s = buffer.getSample (ch, i); ! std::isfinite (s) || std::abs (s) > 1.0f)
                    ADD_FAILURE() << "sample " << s << " in " << currentPhase << ", block " << blockCount << ", sample " << i;

        // The transport moves on by this block's length only after the block, so the next block
        // sees the position that follows it.
        transport.advance (numSamples, rate);
        ++blockCount;
    }

    void blocks (int count)
    {
        for (int b = 0; b < count; ++b)
            block();
    }

    std::unique_ptr<TessaronProcessor> processor = std::make_unique<TessaronProcessor>();
    kelo::realtime::HostTransport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    AudioThread audio;
    int blockCount = 0;
    // Each panic request adds one lock take to the final expectation.
    int panics = 0;
    std::string currentPhase;
    std::string firstFault;

    // The scope is opened on the audio thread inside the job, so only processor->processBlock is
    // counted.
    const std::function<void()> processBlock = [this]
    {
        const AudioCallbackScope inside;
        processor->processBlock (buffer, midi);
    };
};

TEST_F (RealtimeSafety, ProcessBlockNeverAllocatesNorWaitsThroughAWholePerformance)
{
    // Captured before any edit, then restored mid-performance to swap between two different
    // states.
    juce::MemoryBlock firstSound;
    processor->getStateInformation (firstSound);

    phase ("a long SysEx among the notes");
    {
        const std::array<std::uint8_t, 64> dump {};
        block ({ on (0.0, 60), { 0.5, juce::MidiMessage::createSysExMessage (dump.data(), static_cast<int> (dump.size())) },
                 off (0.9, 60) });
    }

    phase ("notes and voice stealing");
    {
        std::vector<Event> sixteen;
        for (int n = 0; n < 16; ++n)
            sixteen.push_back (on (n / 16.0, 48 + n));
        block (sixteen);
        // Sixteen note-ons in one block must leave 12 voices sounding.
        EXPECT_EQ (processor->activeVoiceCount.load(), 12);

        std::vector<Event> everyChannel;
        for (int ch = 1; ch <= 16; ++ch)
            everyChannel.push_back (on (ch / 17.0, 40 + ch, ch, static_cast<std::uint8_t> (ch * 7)));
        block (everyChannel);
        // A repeated note-on on the same key, then a note-off for key 50, which was never played,
        // and a velocity-0 note-on.
        block ({ on (0.0, 60), on (0.0, 60), on (0.5, 60, 2) });
        block ({ off (0.3, 60), off (0.6, 50), on (0.9, 60, 1, 0) });
        blocks (2);
    }

    phase ("sustain pedal");
    // The pedal values sit on either side of 64 and differ by channel; the later block releases on
    // channels 1 and 16 with 0 and on channel 2 with 63.
    block ({ cc (0.0, 64, 127, 1), cc (0.1, 64, 100, 2), cc (0.2, 64, 64, 16), on (0.5, 62, 1), on (0.5, 65, 2) });
    block ({ off (0.2, 62, 1), off (0.2, 65, 2), off (0.5, 56, 16) });
    blocks (2);
    block ({ cc (0.4, 64, 0, 1), cc (0.5, 64, 63, 2), cc (0.6, 64, 0, 16) });

    phase ("pitch and mod wheels");
    // Each route is tried with both wheels, ending back at route 0.
    for (const auto route : { 0.0f, 1.0f, 3.0f, 0.0f })
    {
        set ("pitchRoute", route);
        set ("modRoute", route);
        for (int step = 0; step < 6; ++step)
        {
            // Integer division spreads the six steps over the full wheel range: 0, 3276, 6553,
            // 9829, 13106, 16383.
            const auto wheel = step * 16383 / 5;
            block ({ on (0.0, 55 + step, 1 + step),
                     bend (0.1, wheel, 1), bend (0.3, 16383 - wheel, 7), bend (0.5, wheel, 16),
                     cc (0.2, 1, step * 127 / 5, 1), cc (0.4, 1, 127 - step * 127 / 5, 9), cc (0.6, 1, 64, 16) });
        }
    }
    set ("bendRange", 24.0f);
    set ("pitchDepth", 1.0f);
    block ({ bend (0.0, 0, 3), bend (0.5, 16383, 3) });
    // These wheel values are written from the message thread and announced through the changed
    // flags, which the next block picks up.
    processor->uiPitchWheel = 0.7f;
    processor->uiPitchWheelChanged = true;
    processor->uiModWheel = 0.4f;
    processor->uiModWheelChanged = true;
    blocks (2);
    processor->wheelsResetRequested = true;
    block();

    phase ("controller 121");
    block ({ bend (0.0, 12000, 7), cc (0.1, 1, 90, 7), cc (0.5, 121, 0, 7), cc (0.7, 121, 0, 1), cc (0.9, 121, 0, 16) });

    phase ("all-notes-off and all-sound-off in mid-block");
    block ({ on (0.0, 60), on (0.0, 64), cc (0.5, 123, 0, 1) });
    block ({ on (0.0, 67, 3), cc (0.5, 120, 0, 3), on (0.75, 70, 4) });
    transport.playing = true;
    block ({ on (0.0, 60), cc (0.5, 123, 0, 5) });
    transport.playing = false;

    phase ("panic");
    block ({ on (0.0, 48), on (0.0, 52), cc (0.0, 64, 127) });
    // panicRequested is a flag read by the next block; panics tracks the extra keyboard-state lock
    // the reset takes.
    processor->panicRequested = true;
    ++panics;
    blocks (2);
    block ({ cc (0.0, 64, 0) });

    phase ("preview note");
    processor->previewHeld = true;
    blocks (3);
    EXPECT_TRUE (processor->getEngine().voices[tsr::Engine::previewVoice].held);
    processor->previewHeld = false;
    blocks (2);

    phase ("on-screen keyboard");
    // On-screen keys are pressed between blocks and merged into the next one.
    processor->keyboardState.noteOn (1, 64, 0.8f);
    processor->keyboardState.noteOn (1, 67, 0.6f);
    block();
    processor->keyboardState.noteOff (1, 64, 0.0f);
    processor->keyboardState.noteOff (1, 67, 0.0f);
    block();

    phase ("held-note patterns");
    // Each pattern from 1 to 24 gets a three-note chord, then its release in the next block.
    for (int pattern = 1; pattern <= 24; ++pattern)
    {
        set ("pattern", static_cast<float> (pattern));
        block ({ on (0.0, 48), on (0.1, 55), on (0.2, 60) });
        block ({ off (0.5, 48), off (0.5, 55), off (0.5, 60) });
    }

    phase ("latched loop");
    processor->loopLatch = true;
    set ("pattern", 5.0f);
    block ({ on (0.2, 57) });
    block ({ off (0.0, 57) });
    // With the latch on, the pattern voice stays active after the only held key is released.
    EXPECT_TRUE (processor->patternVoiceActive.load());
    block ({ on (0.5, 62, 3, 40) });
    set ("pattern", 12.0f);
    blocks (2);
    block ({ on (0.0, 45) });
    processor->sequenceReset = true;
    block();
    block ({ on (0.3, 50) });
    processor->loopLatch = false;
    processor->sequenceReset = true;
    blocks (2);
    set ("pattern", 0.0f);

    phase ("acid sequencer, free-running");
    set ("sync", 0.0f);
    processor->setAcidRun (true);
    blocks (3);
    EXPECT_TRUE (processor->acidActive.load());
    block ({ on (0.2, 20), on (0.6, 110) });
    block ({ on (0.5, 48) });
    {
        // The bank is copied, edited on the message thread and handed back while the sequencer
        // runs. The step's five fields are set as an aggregate.
        auto bank = processor->getAcidBank();
        bank.patterns[0].steps[3] = { 12, 100, false, true, true };
        bank.patterns[0].steps[4].rest = true;
        bank.patterns[0].swing = 50;
        processor->setAcidBank (bank);
        blocks (2);
        bank.root = 50;
        processor->setAcidBank (bank);
        blocks (2);
        bank.selected = 2;
        bank.patterns[2].length = 3;
        processor->setAcidBank (bank);
        blocks (3);
    }
    block ({ cc (0.5, 123, 0) });
    blocks (2);

    phase ("acid sequencer, host transport");
    set ("sync", 1.0f);
    transport.bpm = 128.0;
    transport.ppq = 0.0;
    transport.playing = true;
    blocks (4);
    EXPECT_TRUE (processor->acidActive.load());
    EXPECT_TRUE (processor->hostLocked.load());
    block ({ on (0.1, 43), cc (0.6, 123, 0) });
    // A sudden jump in host position while playing.
    transport.ppq = 37.25; // a jump
    blocks (2);
    transport.playing = false;
    blocks (2);
    transport.playing = true;
    transport.bpm = 300.0;
    blocks (3);
    // Degenerate hosts follow in turn: no position, zero tempo, NaN tempo, a play head that gives
    // no answer, and no play head at all. Each must still stay clean and yield finite output.
    transport.hasPosition = false;
    blocks (2);
    transport.hasPosition = true;
    transport.bpm = 0.0;
    blocks (2);
    transport.bpm = std::numeric_limits<double>::quiet_NaN();
    blocks (2);
    transport.answers = false;
    blocks (2);
    transport.answers = true;
    transport.bpm = 120.0;
    processor->setPlayHead (nullptr);
    blocks (2);
    processor->setPlayHead (&transport);
    processor->setAcidRun (false);
    transport.playing = false;
    blocks (2);

    phase ("factory sounds and restores between blocks");
    block ({ on (0.0, 48), on (0.0, 60), on (0.0, 63) });
    for (const auto sound : { 0, 13, 37, 56, 60, 95, 96, 120, 159 })
    {
        processor->loadFactoryPreset (sound, true);
        // Each sound gets a note from 36 to 75: sound 37 plays 73, and sound 159 plays 36 + 39 =
        // 75.
        block ({ on (0.5, 36 + sound % 40) });
    }
    processor->setCurrentProgram (70);
    block();
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // Restores the very first state, then the one just captured, with blocks between the two.
        processor->setStateInformation (firstSound.getData(), static_cast<int> (firstSound.getSize()));
        blocks (2);
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        blocks (2);
        processor->restorePatch (processor->capturePatch(), true);
        block ({ on (0.0, 72) });
    }

    phase ("legacy engine");
    {
        // A patch from before the current engine existed has no "engine".
        juce::ValueTree legacy (TessaronProcessor::stateType);
        // The tree holds a single PARAM child and no engine entry, and restorePatch must still
        // accept it.
        legacy.appendChild (juce::ValueTree ("PARAM", { { "id", "x" }, { "value", 0.3f } }), nullptr);
        ASSERT_TRUE (processor->restorePatch (legacy, false));
    }
    block ({ on (0.0, 48), on (0.2, 55, 2), bend (0.4, 16383, 2), cc (0.5, 64, 127, 2) });
    processor->previewHeld = true;
    processor->setAcidRun (true);
    processor->loopLatch = true;
    block ({ off (0.0, 55, 2), on (0.5, 67, 3) });
    blocks (2);
    block ({ cc (0.0, 64, 0, 2), cc (0.5, 123, 0, 1) });
    processor->previewHeld = false;
    processor->setAcidRun (false);
    processor->loopLatch = false;
    set ("engine", 1.0f);

    phase ("mono output and empty blocks");
    block ({ on (0.0, 52) }, 1);
    blocks (3);
    // The last pass walks all 24 sizes, alternating mono and stereo. Each block releases the
    // previous block's key, so the first releases key 39, which was never played.
    for (int b = 0; b < static_cast<int> (blockSizes.size()); ++b)
        block ({ on (0.5, 40 + b), off (0.9, 40 + b - 1) }, 1 + b % 2);

    const auto counts = audioThreadCounts();
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees and "
                                 << counts.lockWaits << " lock waits inside processBlock, the first in " << firstFault
                                 << " (counted by " << kelo::realtime::allocationCountingMethod() << ")";

    // The only lock the audio thread takes is the framework's keyboard state's:
    // once a block to merge the on-screen keys, once more for the panic's
    // reset. Uncontended here, it is a wait whenever the on-screen keyboard
    // is played at the same moment.
    EXPECT_EQ (counts.locksTaken, static_cast<std::uint64_t> (blockCount + panics));
    // Stored in the test's recorded properties alongside its result.
    RecordProperty ("blocks", blockCount);
    RecordProperty ("locksTaken", static_cast<int> (counts.locksTaken));
}

// The guard sees through processBlock into whatever it calls: a play head
// that allocates, or that waits for a lock the message thread holds, is
// caught and the block it happened in is named.
class MisbehavingTransport final : public juce::AudioPlayHead
{
public:
    // sink is mutable, so this const override can replace it. Each replacement frees the previous
    // array, and the empty lock_guard scope takes and releases the mutex at once.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (allocate)
            sink = std::make_unique<std::array<double, 64>>();
        if (lock != nullptr)
        {
            const std::lock_guard wait (*lock);
        }
        return PositionInfo {};
    }

    bool allocate = false;
    std::mutex* lock = nullptr;
    mutable std::unique_ptr<std::array<double, 64>> sink;
};

TEST_F (RealtimeSafety, AFaultInsideProcessBlockIsCaughtAndPlaced)
{
    MisbehavingTransport misbehaving;
    processor->setPlayHead (&misbehaving);

    phase ("well-behaved");
    // The first three blocks (512, 1 and 4096 samples) must stay clean with this play head.
    blocks (3);
    EXPECT_TRUE (audioThreadCounts().clean());
    EXPECT_TRUE (firstFault.empty());

    phase ("allocating play head");
    misbehaving.allocate = true;
    blocks (2);
    misbehaving.allocate = false;
    // Blocks 3 and 4 each allocate once, but only block 4 frees: its assignment releases block 3's
    // array.
    EXPECT_EQ (audioThreadCounts().allocations, 2u);
    EXPECT_EQ (audioThreadCounts().frees, 1u) << "the second block frees the first block's allocation";
    // Block 3 is 37 samples long, the fourth entry of blockSizes.
    EXPECT_EQ (firstFault, "allocating play head, block 3 of 37 samples");

    kelo::realtime::resetAudioThreadCounts();
    phase ("play head waiting for a lock");
    std::mutex busy;
    misbehaving.lock = &busy;
    std::thread messageThread;
    {
        std::unique_lock holder (busy);
        // block() runs on a separate thread so the main thread can hold the lock and watch for the
        // wait. Leaving the inner scope releases the lock once the wait is counted.
        messageThread = std::thread ([this] { block(); });
        while (audioThreadCounts().lockWaits == 0)
            std::this_thread::yield();
    }
    messageThread.join();
    EXPECT_EQ (audioThreadCounts().lockWaits, 1u);

    // Detached before misbehaving goes out of scope, so the processor never keeps a pointer to it.
    processor->setPlayHead (nullptr);
}
} // namespace
