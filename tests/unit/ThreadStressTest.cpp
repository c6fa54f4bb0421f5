// Every thread a host and the editor bring, at once: the audio thread plays
// while a host thread automates parameters and the message thread loads
// sounds, saves and restores state, edits the acid bank and raises every
// request. Under ThreadSanitizer (./kelo test --tsan) this is the data-race
// check; in every build it checks the sound stays finite and bounded.

#include "processor/TessaronProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
// Wall-clock length of the message thread's loop. The other two threads run until it ends, so the
// block count checked at the end depends on this and on how fast the machine is.
constexpr auto stressSeconds = 2.0;

TEST (ThreadStress, AudioKeepsPlayingWhileEveryOtherThreadChangesTheInstrument)
{
    TessaronProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // running is the only stop signal: both worker threads poll it on every pass, and the main
    // thread clears it after its timed loop. blocks counts finished processBlock calls. badSample
    // latches true on the first bad sample and is never reset.
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> badSample { false };

    std::thread audio ([&]
    {
        // Each thread has its own fixed seed (1, 2, 3), so each thread's sequence of choices
        // repeats from run to run, though the interleaving of the threads does not.
        std::mt19937 random (1);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        while (running)
        {
            // Block lengths run from 1 to 256 samples, so never 0 and never more than the 256
            // given to prepareToPlay; random() % 256 == 255 gives 256.
            const auto numSamples = 1 + static_cast<int> (random() % 256);
            // The buffer was allocated at 256 samples and avoidReallocating is true, so resizing
            // within that size on the audio thread reuses the same memory.
            buffer.setSize (2, numSamples, false, false, true);
            midi.clear();

            // Channels 1 to 16 and notes 36 to 83. Cases 6 and 7 send nothing, so about a quarter
            // of the blocks carry no MIDI. Case 5 sends all-notes-off only on one in sixteen of
            // its picks.
            const auto channel = 1 + static_cast<int> (random() % 16);
            const auto note = 36 + static_cast<int> (random() % 48);
            switch (random() % 8)
            {
                case 0: midi.addEvent (juce::MidiMessage::noteOn (channel, note, 0.9f), 0); break;
                // The note-off goes on the block's last sample, which is always a valid position,
                // including for a one-sample block.
                case 1: midi.addEvent (juce::MidiMessage::noteOff (channel, note), numSamples - 1); break;
                case 2: midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, static_cast<int> (random() % 128)), 0); break;
                case 3: midi.addEvent (juce::MidiMessage::pitchWheel (channel, static_cast<int> (random() % 16384)), 0); break;
                case 4: midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, static_cast<int> (random() % 128)), 0); break;
                case 5: if (random() % 16 == 0) midi.addEvent (juce::MidiMessage::allNotesOff (channel), numSamples / 2); break;
                default: break;
            }

            processor.processBlock (buffer, midi);

            // A sample that is NaN or infinite, or whose magnitude is above 1.0, in either channel
            // marks the whole run bad.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < numSamples; ++i)
                    if (const auto s = buffer.getSample (c, i); ! std::isfinite (s) || std::abs (s) > 1.0f)
                        badSample = true;
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        std::mt19937 random (2);
        const auto& parameters = processor.getParameters();
        while (running)
        {
            // Picks any parameter and gives it a normalised value from 0 to 1 in steps of 0.001,
            // wrapped in a change gesture the way a host would send it.
            auto* parameter = parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (static_cast<float> (random() % 1001) / 1000.0f);
            parameter->endChangeGesture();
            // Yielding keeps this tight loop from hogging a core that the audio and message
            // threads also need.
            std::this_thread::yield();
        }
    });

    // This thread is the message thread of the test program.
    std::mt19937 random (3);
    // The deadline is in milliseconds; the two-second default gives a deadline 2000 ms after now.
    const auto end = juce::Time::getMillisecondCounterHiRes() + stressSeconds * 1000.0;
    int round = 0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // round cycles through ten kinds of work, so each kind gets about a tenth of the rounds
        // whatever the loop's speed.
        switch (round++ % 10)
        {
            case 0: processor.loadFactoryPreset (static_cast<int> (random() % 160), true); break;
            case 1:
            {
                juce::MemoryBlock state;
                // A full state round trip on the same bytes while the audio thread plays.
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                break;
            }
            case 2:
            {
                // auto deduces a value type, so the bank is edited as a copy and only handed back
                // through setAcidBank. It gets selected 0 to 3 and root 24 to 84, and one step of
                // one of four patterns of sixteen steps gets a pitch from -24 to 24.
                auto bank = processor.getAcidBank();
                bank.selected = static_cast<int> (random() % 4);
                bank.root = 24 + static_cast<int> (random() % 61);
                bank.patterns[random() % 4].steps[random() % 16].pitch = static_cast<int> (random() % 49) - 24;
                processor.setAcidBank (bank);
                break;
            }
            case 3: processor.setAcidRun (random() % 2 == 0); break;
            // These requests are only raised here, as the editor would raise them; nothing waits
            // for the audio thread to act on them.
            case 4: processor.panicRequested = true; break;
            case 5: processor.previewHeld = random() % 2 == 0; break;
            case 6:
                // Pitch wheel from -1.0 to 1.0 and mod wheel from 0 to 1, in steps of 0.01.
                processor.uiPitchWheel = static_cast<float> (random() % 201) / 100.0f - 1.0f;
                processor.uiPitchWheelChanged = true;
                processor.uiModWheel = static_cast<float> (random() % 101) / 100.0f;
                processor.uiModWheelChanged = true;
                break;
            case 7:
                processor.wheelsResetRequested = true;
                processor.loopLatch = random() % 2 == 0;
                processor.sequenceReset = true;
                break;
            // A captured patch is fed straight back in while the audio and automation threads keep
            // changing the same state.
            case 8: processor.restorePatch (processor.capturePatch(), true); break;
            default:
                processor.newBranches();
                processor.captureSound();
                break;
        }

        // What the editor's timers read.
        juce::ignoreUnused (processor.outputPeak.load(), processor.displayStep.load(), processor.activeVoiceCount.load(),
                            processor.scope[static_cast<std::size_t> (random() % 128)].load(), processor.soundName());
    }

    // Both workers are stopped and joined before the checks, so the checks read final values. The
    // processor is declared first and outlives both threads.
    running = false;
    audio.join();
    automation.join();

    // More than 100 blocks in two seconds shows the audio thread kept running despite the other
    // threads' work.
    EXPECT_GT (blocks.load(), 100);
    EXPECT_FALSE (badSample.load());
}
} // namespace
