#pragma once

#include "Dice.h"
#include "HostTransport.h"

#include "processor/TessaronProcessor.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kelo::soak
{
// The block about to be processed.
struct BlockPlan
{
    int numSamples = 0;
    int channels = 2;
    double sampleRate = 48000.0;
};

// A seeded performance: a player on all 16 channels, a host that automates
// every parameter, changes programs, saves and restores its session, moves
// its transport and picks its block sizes, and an editor that raises every
// request. It all happens between blocks on the calling thread, so a seed
// always sends the same performance, and the same sound comes back but for
// the on-screen keys, which the framework places by its millisecond clock.
// (Reseeding is left out: it draws from the system's random numbers.)
class Performer
{
public:
    static constexpr int maxBlock = 4096;

    Performer (TessaronProcessor& processor, realtime::HostTransport& transport, std::uint64_t seed);

    // Acts before the next block and fills its MIDI; may prepare the
    // processor anew, as hosts do when their sample rate changes.
    [[nodiscard]] BlockPlan next (juce::MidiBuffer& midi);

    // After the block: the host's position moves on.
    void finish (const BlockPlan& block) noexcept;

    [[nodiscard]] std::uint64_t midiEventsSent() const noexcept { return midiEvents; }
    [[nodiscard]] std::uint64_t actionsTaken() const noexcept { return actions; }

private:
    void prepare();
    [[nodiscard]] int blockLength();
    void moveTransport();
    void automate();
    void actAsHost();
    void actAsEditor();
    void editAcidBank();
    void play (juce::MidiBuffer& midi, int numSamples);
    [[nodiscard]] juce::MidiMessage nextMessage();
    [[nodiscard]] float normalisedValue();
    void setParameter (int index, float normalised);

    // True with the given probability, counting the action it decides.
    [[nodiscard]] bool act (double probability);

    TessaronProcessor& processor;
    realtime::HostTransport& transport;
    Dice dice;
    BlockPlan plan;
    int hostBlock = 512;
    bool transportAttached = true;
    std::uint64_t blocks = 0;
    std::uint64_t sweep = 0;
    std::uint64_t midiEvents = 0;
    std::uint64_t actions = 0;
    std::vector<std::pair<int, int>> heldNotes;     // channel, note
    std::vector<int> onScreenNotes;                 // the editor's keyboard, channel 1
    std::vector<juce::MemoryBlock> sessions;        // what the host saved
};
} // namespace kelo::soak
