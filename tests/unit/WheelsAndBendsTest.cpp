// The pitch and mod wheels as the processor keeps them: per-channel bends for
// both engines, routing away from pitch, reset-all-controllers, the on-screen
// wheels acting as channel 1, and the displays.

#include "unit/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kelotest::controller;
using kelotest::noteOn;
using kelotest::pitchWheel;
using kelotest::ProcessorHarness;

// Each run call below sends one block of this size.
constexpr int block = ProcessorHarness::blockSize;

// Maps the 14-bit wheel value to a position: 0 gives -1, 8192 gives 0, 12288 gives 0.5, and 16383
// gives 8191/8192, just short of 1.
float wheelPosition (int value)
{
    return static_cast<float> (value - 8192) / 8192.0f;
}

// Every channel except channelIndex must be neutral: bend ratio 1 in the engine and 0 semitones in
// the legacy engine. Passing -1 checks every channel.
void expectNeutralExcept (const tsr::Engine& engine, int channelIndex)
{
    for (int i = 0; i < tsr::Engine::numChannels; ++i)
    {
        if (i == channelIndex)
            continue;
        EXPECT_EQ (engine.bend[static_cast<std::size_t> (i)], 1.0f) << "channel " << i + 1;
        EXPECT_EQ (engine.legacy.bend[static_cast<std::size_t> (i)], 0.0f) << "channel " << i + 1;
    }
}

TEST (WheelsAndBends, APitchWheelBendsItsOwnChannelInBothEngines)
{
    struct Case
    {
        const char* name;
        int route;
        int range;
        float depth;
        int wheel;
        int channel;
        double ratio;
        float legacySemitones;
    };

    // The ratio is 2 to the power range times depth times position over 12. Full up at range 12 is
    // 8191/8192 of an octave, and range 12 at half depth full down is -6 semitones. Any route
    // other than 0 leaves both engines unbent.
    const Case cases[] {
        { "range 12, full up", 0, 12, 1.0f, 16383, 1, std::exp2 ((12.0 * 8191.0 / 8192.0) / 12.0), 2.0f },
        { "range 24, full down", 0, 24, 1.0f, 0, 1, 0.25, -2.0f },
        { "range 2, full down on channel 16", 0, 2, 1.0f, 0, 16, std::exp2 (-2.0 / 12.0), -2.0f },
        { "range 1, half up", 0, 1, 1.0f, 12288, 5, std::exp2 (0.5 / 12.0), 0.5f },
        { "range 12 at half depth", 0, 12, 0.5f, 0, 2, std::exp2 (-6.0 / 12.0), -2.0f },
        { "routed to Molecule X", 1, 12, 1.0f, 16383, 1, 1.0, 0.0f },
        { "routed to FX Flood", 6, 24, 1.0f, 0, 9, 1.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        h.set ("pitchRoute", static_cast<float> (c.route));
        h.set ("bendRange", static_cast<float> (c.range));
        h.set ("pitchDepth", c.depth);
        // The wheel message sits at sample 10 inside the block.
        h.run (block, { pitchWheel (10, c.wheel, c.channel) });

        const auto i = static_cast<std::size_t> (c.channel - 1);
        // The tolerance scales with the ratio, one part in a million.
        EXPECT_NEAR (h.engine().bend[i], c.ratio, 1.0e-6 * c.ratio);
        EXPECT_EQ (h.engine().legacy.bend[i], c.legacySemitones);
        expectNeutralExcept (h.engine(), c.channel - 1);
        // The display shows the raw wheel position, whatever the route, range or depth.
        EXPECT_EQ (h.processor->pitchWheelDisplay.load(), wheelPosition (c.wheel));
    }
}

TEST (WheelsAndBends, ABentChannelSoundsBentAndItsNeighbourDoesNot)
{
    struct Case
    {
        int noteChannel;
        double frequency;
    };

    // Full up at range 12 is 12 - 12/8192 semitones, so channel 1's A440 an octave up becomes 880
    // times 2^(-1/8192). A note on channel 2 must stay at 440.
    for (const auto& [noteChannel, frequency] : { Case { 1, 880.0 * std::exp2 (-1.0 / 8192.0) }, Case { 2, 440.0 } })
    {
        SCOPED_TRACE (noteChannel);
        ProcessorHarness h;
        h.set ("bendRange", 12.0f);
        h.run (block, { pitchWheel (0, 16383, 1), noteOn (0, 69, noteChannel) });
        h.render (4800);
        const auto tone = h.render (24000);
        EXPECT_NEAR (kelotest::zeroCrossingFrequency (tone, ProcessorHarness::rate) / frequency, 1.0, 2.0e-5);
    }
}

TEST (WheelsAndBends, TheBendsFollowTheRouteFromBlockToBlock)
{
    ProcessorHarness h;
    // With the harness's own bendRange, full down gives 2^(-2/12), two semitones.
    h.run (block, { pitchWheel (0, 0, 1) });
    ASSERT_FLOAT_EQ (h.engine().bend[0], std::exp2 (-2.0f / 12.0f));

    // Route 3 takes the wheel off pitch, so every bend goes neutral. Back on route 0, the stored
    // position brings the bend back in both engines.
    h.set ("pitchRoute", 3.0f);
    h.run (block);
    expectNeutralExcept (h.engine(), -1);

    h.set ("pitchRoute", 0.0f);
    h.run (block);
    EXPECT_FLOAT_EQ (h.engine().bend[0], std::exp2 (-2.0f / 12.0f)) << "the wheel kept its position";
    EXPECT_EQ (h.engine().legacy.bend[0], -2.0f);
}

TEST (WheelsAndBends, ResetAllControllersClearsOneChannelAndLeavesTheDisplaysOnTheLastMoved)
{
    struct Case
    {
        const char* name;
        bool firstChannelMovedLast;
        float pitchDisplay;
        float modDisplay;
    };

    for (const auto& c : { Case { "channel 3 moved last", false, 0.0f, 0.0f },
                           Case { "channel 1 moved last", true, wheelPosition (12000), 40.0f / 127.0f } })
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        // Channel 3 moves its pitch wheel, mod wheel (CC 1) and pedal (CC 64). Channel 1's two
        // moves go before or after them, depending on the case.
        std::vector<kelotest::TimedMessage> moves { pitchWheel (0, 16383, 3), controller (0, 1, 100, 3), controller (0, 64, 127, 3) };
        const std::vector<kelotest::TimedMessage> first { pitchWheel (0, 12000, 1), controller (0, 1, 40, 1) };
        moves.insert (c.firstChannelMovedLast ? moves.end() : moves.begin(), first.begin(), first.end());
        h.run (block, moves);
        ASSERT_GT (h.engine().bend[2], 1.0f);
        ASSERT_TRUE (h.engine().sustain[2]);

        // CC 121 on channel 3 clears only that channel. The displays go to 0 if channel 3 moved
        // last. Otherwise they keep channel 1's values: 12000 gives 0.46484375 and CC 40 gives
        // 40/127.
        h.run (block, { controller (0, 121, 0, 3) });
        EXPECT_EQ (h.engine().bend[2], 1.0f);
        EXPECT_EQ (h.engine().legacy.bend[2], 0.0f);
        EXPECT_FALSE (h.engine().sustain[2]);
        EXPECT_FALSE (h.engine().legacy.sustain[2]);
        EXPECT_FLOAT_EQ (h.engine().bend[0], std::exp2 (2.0f * wheelPosition (12000) / 12.0f)) << "channel 1 keeps its bend";
        EXPECT_EQ (h.processor->pitchWheelDisplay.load(), c.pitchDisplay);
        EXPECT_EQ (h.processor->modWheelDisplay.load(), c.modDisplay);
    }
}

TEST (WheelsAndBends, TheOnScreenWheelAndChannelOneShareOnePositionLastWriterWins)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    const auto bendOf = [] (float position) { return std::exp2 (2.0f * position / 12.0f); };
    // The value is written before the flag, so the block that sees the flag also sees the value.
    const auto screenWheel = [&p] (float value)
    {
        p.uiPitchWheel = value;
        p.uiPitchWheelChanged = true;
    };

    screenWheel (0.5f);
    h.run (block);
    // The block consumes the move and clears the flag.
    EXPECT_FALSE (p.uiPitchWheelChanged.load());
    EXPECT_EQ (p.pitchWheelDisplay.load(), 0.5f);
    EXPECT_FLOAT_EQ (h.engine().bend[0], bendOf (0.5f));

    h.run (block, { pitchWheel (0, 0, 1) });
    EXPECT_EQ (p.pitchWheelDisplay.load(), -1.0f);
    EXPECT_FLOAT_EQ (h.engine().bend[0], bendOf (-1.0f));

    // The on-screen wheel is read at the start of the block, so a hardware
    // move inside the same block comes later and wins.
    screenWheel (0.25f);
    // The on-screen 0.25 is applied at the block's start; the hardware 12288 (0.5) at sample 100
    // then replaces it.
    h.run (block, { pitchWheel (100, 12288, 1) });
    EXPECT_EQ (p.pitchWheelDisplay.load(), 0.5f);
    EXPECT_FLOAT_EQ (h.engine().bend[0], bendOf (0.5f));

    // Moving the on-screen wheel brings the display back to channel 1.
    h.run (block, { pitchWheel (0, 4096, 6) });
    EXPECT_EQ (p.pitchWheelDisplay.load(), -0.5f);
    screenWheel (0.75f);
    h.run (block);
    EXPECT_EQ (p.pitchWheelDisplay.load(), 0.75f);
    EXPECT_FLOAT_EQ (h.engine().bend[0], bendOf (0.75f));
    EXPECT_FLOAT_EQ (h.engine().bend[5], bendOf (-0.5f));
}

TEST (WheelsAndBends, TheModWheelReachesItsDisplayAndTheSound)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    h.set ("modRoute", 2.0f); // "Alien"
    h.set ("modDepth", 1.0f);
    // One block with no MIDI gives the resting alien value to compare against.
    h.render (block);
    const auto restingAlien = h.engine().smoothed.alien;

    h.run (block, { controller (0, 1, 64, 5) });
    EXPECT_EQ (p.modWheelDisplay.load(), 64.0f / 127.0f);

    p.uiModWheel = 1.0f;
    p.uiModWheelChanged = true;
    // Half a second lets the smoothed alien value get within 0.001 of 1.
    h.render (24000);
    EXPECT_FALSE (p.uiModWheelChanged.load());
    EXPECT_EQ (p.modWheelDisplay.load(), 1.0f);
    EXPECT_NEAR (h.engine().smoothed.alien, 1.0f, 1.0e-3) << "the wheel pushes the alien control up";
    EXPECT_LT (restingAlien, 0.5f);
    for (const auto b : h.engine().bend)
        EXPECT_EQ (b, 1.0f) << "the mod wheel bends nothing";
}

TEST (WheelsAndBends, AWheelResetRequestZeroesEveryWheelWithinTheBlock)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    // Channel 2 goes full down with full mod; channel 1 goes full up and moves last.
    h.run (block, { pitchWheel (0, 0, 2), controller (0, 1, 127, 2), pitchWheel (0, 16383, 1) });
    ASSERT_NE (p.pitchWheelDisplay.load(), 0.0f);

    p.uiPitchWheel = 0.3f;
    p.uiPitchWheelChanged = true;
    // A reset raised along with a pending on-screen move: the reset must win, and both flags must
    // be consumed.
    p.wheelsResetRequested = true;
    h.run (block);

    EXPECT_FALSE (p.wheelsResetRequested.load());
    EXPECT_EQ (p.pitchWheelDisplay.load(), 0.0f) << "the reset drops a pending on-screen move too";
    EXPECT_EQ (p.modWheelDisplay.load(), 0.0f);
    expectNeutralExcept (h.engine(), -1);

    // Channel 2's wheels are at rest now: moving channel 2's mod wheel does not
    // bring its old pitch back.
    h.run (block, { controller (0, 1, 10, 2) });
    // After the reset, channel 2's stored pitch position is at rest too, so a mod move cannot
    // bring the old bend back.
    EXPECT_EQ (h.engine().bend[1], 1.0f);
}

TEST (WheelsAndBends, SetPhysicalWritesKnownParametersInTheirOwnRange)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    const auto before = p.controls();

    p.setPhysical ("noSuchParameter", 0.9f, true);
    // The whole Controls compare equal, so an unknown name changes nothing.
    EXPECT_TRUE (p.controls() == before);

    // Each value is given in the parameter's own units, so bendRange takes 17 and tempo takes
    // 98.5, not a 0 to 1 value.
    p.setPhysical ("x", 0.3f, true);
    p.setPhysical ("bendRange", 17.0f, false);
    p.setPhysical ("tempo", 98.5f, false);
    const auto after = p.controls();
    EXPECT_NEAR (after.x, 0.3f, 1.0e-6f);
    EXPECT_EQ (after.bendRange, 17);
    EXPECT_NEAR (after.tempo, 98.5f, 1.0e-4f);
}
} // namespace
