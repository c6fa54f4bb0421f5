#include "Performer.h"

#include <array>
#include <limits>

namespace kelo::soak
{
namespace
{
constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

constexpr std::array<double, 9> sampleRates { 44100.0, 48000.0, 48000.0, 88200.0, 96000.0, 22050.0, 8000.0, 192000.0, 11025.0 };
constexpr std::array<int, 13> hostBlockSizes { 16, 32, 64, 128, 256, 441, 480, 512, 512, 1000, 1024, 2048, 4096 };
constexpr std::array<double, 7> oddTempos { 1.0, 10.0, 29.9, 300.1, 999.0, 20000.0, 1.0e-9 };
constexpr std::array<double, 5> brokenTempos { 0.0, -120.0, nan, infinity, -infinity };
constexpr std::array<int, 12> otherControllers { 0, 7, 10, 11, 32, 71, 74, 91, 93, 124, 126, 127 };
} // namespace

Performer::Performer (TessaronProcessor& p, realtime::HostTransport& t, std::uint64_t seed)
    : processor (p), transport (t), dice (seed)
{
    processor.setPlayHead (&transport);
}

BlockPlan Performer::next (juce::MidiBuffer& midi)
{
    if (blocks++ == 0 || dice.chance (0.0002))
        prepare();

    moveTransport();
    automate();
    actAsHost();
    actAsEditor();

    plan.numSamples = blockLength();
    play (midi, plan.numSamples);
    return plan;
}

void Performer::finish (const BlockPlan& block) noexcept
{
    transport.advance (block.numSamples, block.sampleRate);
}

void Performer::prepare()
{
    plan.sampleRate = dice.pick (sampleRates);
    plan.channels = dice.chance (0.85) ? 2 : 1;
    hostBlock = dice.pick (hostBlockSizes);

    processor.setPlayConfigDetails (0, plan.channels, plan.sampleRate, maxBlock);
    processor.prepareToPlay (plan.sampleRate, maxBlock);
    heldNotes.clear();
    ++actions;
}

int Performer::blockLength()
{
    // Mostly the host's own size; then the pieces a host cuts it into at
    // automation points, any length at all, tiny blocks and empty ones.
    const auto kind = dice.below (100);
    if (kind < 45)
        return hostBlock;
    if (kind < 65)
        return dice.between (1, hostBlock);
    if (kind < 85)
        return dice.between (1, maxBlock);
    if (kind < 97)
        return dice.between (1, 8);
    return 0;
}

bool Performer::act (double probability)
{
    if (! dice.chance (probability))
        return false;
    ++actions;
    return true;
}

void Performer::moveTransport()
{
    if (act (0.004))
        transport.playing = ! transport.playing;
    if (act (0.002))
        transport.ppq = dice.between (-4, 2000) + dice.unit(); // a jump, pre-roll included
    if (act (0.0003))
        transport.ppq = dice.chance (0.5) ? nan : infinity;
    if (act (0.003))
    {
        const auto kind = dice.below (10);
        transport.bpm = kind < 8 ? 40.0 + 200.0 * dice.unit() : kind < 9 ? dice.pick (oddTempos) : dice.pick (brokenTempos);
    }
    if (act (0.001))
        transport.hasTempo = ! transport.hasTempo;
    if (act (0.001))
        transport.hasPosition = ! transport.hasPosition;
    if (act (0.001))
        transport.answers = ! transport.answers;
    if (act (0.001))
    {
        transportAttached = ! transportAttached;
        processor.setPlayHead (transportAttached ? &transport : nullptr);
    }
}

float Performer::normalisedValue()
{
    const auto kind = dice.below (20);
    if (kind < 3)
        return 0.0f;
    if (kind < 6)
        return 1.0f;
    return static_cast<float> (dice.unit());
}

void Performer::setParameter (int index, float normalised)
{
    auto* parameter = processor.getParameters()[index];
    const auto gesture = dice.chance (0.1);
    if (gesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    if (gesture)
        parameter->endChangeGesture();
    ++actions;
}

void Performer::automate()
{
    const auto count = processor.getParameters().size();

    // Every parameter in turn, through 0, 1 and values between.
    if (blocks % 4 == 0)
    {
        const auto index = static_cast<int> (sweep % static_cast<std::uint64_t> (count));
        const auto round = (sweep / static_cast<std::uint64_t> (count)) % 4;
        setParameter (index, round == 0 ? 0.0f : round == 1 ? 1.0f : static_cast<float> (dice.unit()));
        ++sweep;
    }

    if (dice.chance (0.25))
        for (auto n = dice.between (1, 3); n > 0; --n)
            setParameter (static_cast<int> (dice.below (static_cast<std::uint64_t> (count))), normalisedValue());
}

void Performer::actAsHost()
{
    if (dice.chance (0.0015))
    {
        // Out-of-range indices too: a host's program list may be stale.
        processor.setCurrentProgram (dice.between (-3, TessaronProcessor::numFactorySounds + 2));
        ++actions;
    }

    if (dice.chance (0.001))
    {
        juce::MemoryBlock session;
        processor.getStateInformation (session);
        if (sessions.size() < 8)
            sessions.push_back (std::move (session));
        else
            sessions[static_cast<std::size_t> (dice.below (sessions.size()))] = std::move (session);
        ++actions;
    }

    if (! sessions.empty() && dice.chance (0.001))
    {
        const auto& session = dice.pick (sessions);
        auto size = static_cast<int> (session.getSize());

        // Now and then a session cut short, as a crashed host leaves it.
        if (dice.chance (0.1))
            size = dice.between (0, size);

        processor.setStateInformation (session.getData(), size);
        ++actions;
    }
}

void Performer::editAcidBank()
{
    auto bank = processor.getAcidBank();
    auto& pattern = bank.patterns[static_cast<std::size_t> (dice.below (bank.patterns.size()))];
    auto& step = pattern.steps[static_cast<std::size_t> (dice.below (pattern.steps.size()))];

    // Out-of-range values included: the bank limits them.
    switch (dice.below (8))
    {
        case 0: bank.selected = dice.between (-1, 4); break;
        case 1: bank.root = dice.between (10, 110); break;
        case 2: step.pitch = dice.between (-30, 30); break;
        case 3: step.gate = dice.between (0, 120); break;
        case 4: step.rest = dice.chance (0.3), step.accent = dice.chance (0.3), step.slide = dice.chance (0.3); break;
        case 5: pattern.length = dice.between (0, 17); break;
        case 6: pattern.swing = dice.between (-5, 60); break;
        default: bank = tsr::AcidBank {}; break;
    }

    processor.setAcidBank (bank);
}

void Performer::actAsEditor()
{
    if (act (0.0005))
        processor.panicRequested = true;
    if (act (0.003))
        processor.previewHeld = ! processor.previewHeld.load();
    if (act (0.004))
    {
        processor.uiPitchWheel = static_cast<float> (2.0 * dice.unit() - 1.0);
        processor.uiPitchWheelChanged = true;
    }
    if (act (0.004))
    {
        processor.uiModWheel = static_cast<float> (dice.unit());
        processor.uiModWheelChanged = true;
    }
    if (act (0.001))
        processor.wheelsResetRequested = true;
    if (act (0.002))
    {
        const auto latch = ! processor.loopLatch.load();
        processor.loopLatch = latch;
        if (! latch)
            processor.sequenceReset = true;
    }
    if (act (0.001))
        processor.sequenceReset = true;
    if (act (0.003))
        processor.setAcidRun (dice.chance (0.6));
    if (dice.chance (0.002))
        setParameter (processor.parameters.getParameter ("pattern")->getParameterIndex(), static_cast<float> (dice.unit()));
    if (act (0.003))
        editAcidBank();
    if (act (0.0005))
        processor.restorePatch (processor.capturePatch(), true);
    if (act (0.0003))
        processor.captureSound();

    if (act (0.002))
    {
        const auto note = dice.between (36, 96);
        processor.keyboardState.noteOn (1, note, static_cast<float> (dice.unit()));
        onScreenNotes.push_back (note);
    }
    if (! onScreenNotes.empty() && act (0.002))
    {
        processor.keyboardState.noteOff (1, onScreenNotes.back(), 0.0f);
        onScreenNotes.pop_back();
    }
}

juce::MidiMessage Performer::nextMessage()
{
    const auto channel = dice.chance (0.5) ? 1 : dice.between (1, 16);
    const auto kind = dice.below (1000);

    if (kind < 330)
    {
        const auto note = dice.chance (0.9) ? dice.between (24, 100) : dice.between (0, 127);
        const auto velocity = dice.chance (0.1) ? (dice.chance (0.5) ? 1 : 127) : dice.between (1, 127);
        if (heldNotes.size() < 256)
            heldNotes.emplace_back (channel, note);
        return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity));
    }

    if (kind < 600)
    {
        auto [offChannel, note] = std::pair { channel, dice.between (0, 127) };
        if (! heldNotes.empty() && dice.chance (0.9))
        {
            const auto i = static_cast<std::size_t> (dice.below (heldNotes.size()));
            std::tie (offChannel, note) = heldNotes[i];
            heldNotes[i] = heldNotes.back();
            heldNotes.pop_back();
        }
        return dice.chance (0.2) ? juce::MidiMessage::noteOn (offChannel, note, static_cast<juce::uint8> (0))
                                 : juce::MidiMessage::noteOff (offChannel, note, static_cast<juce::uint8> (dice.between (0, 127)));
    }

    if (kind < 680)
        return juce::MidiMessage::controllerEvent (channel, 64, dice.chance (0.8) ? (dice.chance (0.5) ? 0 : 127) : dice.between (0, 127));
    if (kind < 760)
        return juce::MidiMessage::controllerEvent (channel, 1, dice.between (0, 127));
    if (kind < 860)
        return juce::MidiMessage::pitchWheel (channel, dice.chance (0.15) ? dice.pick (std::array { 0, 8192, 16383 }) : dice.between (0, 16383));
    if (kind < 880)
        return juce::MidiMessage::controllerEvent (channel, 121, 0);
    if (kind < 890)
        return juce::MidiMessage::allNotesOff (channel);
    if (kind < 895)
        return juce::MidiMessage::allSoundOff (channel);
    if (kind < 950)
        return juce::MidiMessage::controllerEvent (channel, dice.pick (otherControllers), dice.between (0, 127));
    if (kind < 965)
        return juce::MidiMessage::channelPressureChange (channel, dice.between (0, 127));
    if (kind < 980)
        return juce::MidiMessage::aftertouchChange (channel, dice.between (0, 127), dice.between (0, 127));
    if (kind < 990)
        return juce::MidiMessage::programChange (channel, dice.between (0, 127));

    // System messages carry no channel at all.
    switch (dice.below (4))
    {
        case 0: return juce::MidiMessage::midiClock();
        case 1: return juce::MidiMessage::midiStart();
        case 2: return juce::MidiMessage::midiStop();
        default: return juce::MidiMessage::songPositionPointer (dice.between (0, 16383));
    }
}

void Performer::play (juce::MidiBuffer& midi, int numSamples)
{
    // About six events per 1024 samples, at least a chance of one in any
    // block; empty blocks get some too, which they must drop.
    const auto expected = 6.0 * numSamples / 1024.0;
    auto count = static_cast<int> (dice.below (static_cast<std::uint64_t> (2.0 * expected) + 2));

    const auto at = [&] { return numSamples > 0 ? static_cast<int> (dice.below (static_cast<std::uint64_t> (numSamples))) : 0; };

    for (; count > 0; --count)
    {
        midi.addEvent (nextMessage(), at());
        ++midiEvents;
    }

    // A chord thrown at the keyboard: more notes than voices, all at once.
    if (dice.chance (0.004))
    {
        const auto sample = at();
        const auto channel = dice.between (1, 16);
        for (auto n = dice.between (12, 40); n > 0; --n)
        {
            const auto note = dice.between (30, 100);
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (dice.between (1, 127))), sample);
            if (heldNotes.size() < 256)
                heldNotes.emplace_back (channel, note);
            ++midiEvents;
        }
    }
}
} // namespace kelo::soak
