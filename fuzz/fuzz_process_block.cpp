// A host session of any shape through processBlock: raw MIDI at any sample
// position, automation of any parameter, program changes, odd transports,
// sample rates and block sizes (zero included), and the editor's requests.
// Every output sample must be finite and within -1..1, channels past the
// second silent, and the values the editor reads within their ranges.

#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
constexpr int maxBlockSize = 4096;
// Four channels let a block carry two past the stereo pair, which processBlock must leave silent.
constexpr int maxChannels = 4;

// Enough audio per input to run through several sequencer steps while one
// input stays far below the timeout even at the slowest sample rate.
constexpr int maxSamplesPerInput = 1 << 15;

// Both feed the play head's tempo and position and the sample rates below.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A play head that answers what the input chose: no position, or a position
// with or without tempo and quarter-note position, playing or not.
class FuzzedPlayHead final : public juce::AudioPlayHead
{
public:
    // When this is false, getPosition returns no position at all, whatever the other fields hold.
    bool hasPosition = true;
    std::optional<double> bpm;
    std::optional<double> ppq;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        if (ppq.has_value())
            info.setPpqPosition (*ppq);
        info.setIsPlaying (playing);
        return info;
    }

    // A running transport moves on by the block, as a host's does.
    void advance (int numSamples, double sampleRate)
    {
        // Only a playing head with both tempo and position moves. For example, 512 samples at 120
        // bpm and 48000 Hz add 512 * 120 / 2880000, about 0.0213 quarter notes.
        if (playing && ppq.has_value() && bpm.has_value())
            *ppq += numSamples * *bpm / (60.0 * sampleRate);
    }
};

struct Session
{
    TessaronProcessor processor;
    FuzzedPlayHead playHead;
    juce::MemoryBlock defaultState;
    // Sized once for the largest block and channel count, so later setSize calls with
    // avoidReallocating shrink it in place.
    juce::AudioBuffer<float> buffer { maxChannels, maxBlockSize };
    juce::MidiBuffer midi;
};

Session* session = nullptr;

double anyDouble (FuzzedDataProvider& input)
{
    if (input.ConsumeBool())
        return input.ConsumeFloatingPoint<double>();

    // Half the time the value comes from a fixed list of extremes: zeros of both signs, common
    // tempi, the smallest and largest doubles, NaN and both infinities.
    return input.PickValueInArray ({ 0.0, -0.0, 1.0, -1.0, 30.0, 120.0, 145.0, 300.0, 1.0e-300, 1.0e300,
                                     std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::lowest(), nan, inf, -inf });
}

double anySampleRate (FuzzedDataProvider& input)
{
    if (input.ConsumeBool())
        return input.ConsumeFloatingPointInRange (1.0, 400000.0);

    // Alongside common rates, the list holds 1, 0, a negative rate, NaN and infinity.
    return input.PickValueInArray ({ 44100.0, 48000.0, 96000.0, 192000.0, 8000.0, 22050.0, 384000.0, 1.0, 0.0, -48000.0, nan, inf });
}

int anySamplePosition (FuzzedDataProvider& input)
{
    // Mostly inside a block, sometimes anywhere an int reaches.
    if (input.ConsumeIntegralInRange (0, 7) != 0)
        return input.ConsumeIntegralInRange (0, maxBlockSize);

    // ConsumeIntegral<int> reaches negative values too, so an event may lie before the block's
    // start.
    return input.ConsumeIntegral<int>();
}

void prepare (Session& s, double sampleRate)
{
    // Rate and size are set on the processor before prepareToPlay. processBlock later reads the
    // rate back through getSampleRate to move the play head.
    s.processor.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    s.processor.prepareToPlay (sampleRate, maxBlockSize);
}

void addMidi (Session& s, FuzzedDataProvider& input)
{
    const auto position = anySamplePosition (input);
    // A coin toss sets the length bound to 3 or 24 bytes. ConsumeBytes returns fewer bytes when
    // the input runs short, and none at the very end.
    const auto length = input.ConsumeIntegralInRange<std::size_t> (1, input.ConsumeBool() ? 3 : 24);
    const auto bytes = input.ConsumeBytes<std::uint8_t> (length);
    if (! bytes.empty())
        s.midi.addEvent (bytes.data(), static_cast<int> (bytes.size()), position);
}

void setParameter (Session& s, FuzzedDataProvider& input)
{
    const auto& parameters = s.processor.getParameters();
    auto* parameter = parameters[input.ConsumeIntegralInRange (0, parameters.size() - 1)];
    // The value is either any probability in 0..1 or exactly one of the two ends.
    const auto value = input.ConsumeBool() ? input.ConsumeProbability<float>() : (input.ConsumeBool() ? 1.0f : 0.0f);
    parameter->setValueNotifyingHost (value);
}

tsr::AcidBank anyBank (FuzzedDataProvider& input)
{
    tsr::AcidBank bank;
    // Every field takes any value of its type, so selected, root, length, swing, pitch and gate
    // can all lie outside their limits.
    bank.selected = input.ConsumeIntegral<std::int32_t>();
    bank.root = input.ConsumeIntegral<std::int32_t>();

    for (auto& pattern : bank.patterns)
    {
        pattern.length = input.ConsumeIntegral<std::int32_t>();
        pattern.swing = input.ConsumeIntegral<std::int32_t>();
        for (auto& step : pattern.steps)
        {
            step.pitch = input.ConsumeIntegral<std::int8_t>();
            step.gate = input.ConsumeIntegral<std::uint8_t>();
            step.rest = input.ConsumeBool();
            step.accent = input.ConsumeBool();
            step.slide = input.ConsumeBool();
        }
    }

    return bank;
}

// What the editor and the on-screen keyboard ask of the audio thread.
void request (Session& s, FuzzedDataProvider& input)
{
    auto& p = s.processor;

    // The eleven cases are picked evenly. They set flags and wheel values directly on the
    // processor, press or release a key on its keyboard state, or replace the whole acid bank.
    switch (input.ConsumeIntegralInRange (0, 10))
    {
        case 0: p.panicRequested = true; break;
        case 1: p.previewHeld = input.ConsumeBool(); break;
        case 2: p.setAcidRun (input.ConsumeBool()); break;
        case 3: p.loopLatch = input.ConsumeBool(); break;
        case 4: p.sequenceReset = true; break;
        case 5: p.wheelsResetRequested = true; break;
        case 6: p.snapRequested = true; break;
        case 7:
            p.uiPitchWheel = input.ConsumeFloatingPointInRange (-1.0f, 1.0f);
            p.uiPitchWheelChanged = true;
            break;
        case 8:
            p.uiModWheel = input.ConsumeProbability<float>();
            p.uiModWheelChanged = true;
            break;
        case 9:
        {
            const auto channel = input.ConsumeIntegralInRange (1, 16);
            const auto note = input.ConsumeIntegralInRange (0, 127);
            const auto velocity = input.ConsumeProbability<float>();
            // ConsumeProbability can return exactly 0, and that case releases the key rather than
            // pressing it with zero velocity.
            if (velocity > 0.0f)
                p.keyboardState.noteOn (channel, note, velocity);
            else
                p.keyboardState.noteOff (channel, note, 0.0f);
            break;
        }
        default: p.setAcidBank (anyBank (input)); break;
    }
}

void changeTransport (Session& s, FuzzedDataProvider& input)
{
    auto& head = s.playHead;

    switch (input.ConsumeIntegralInRange (0, 2))
    {
        // Returns before the last line, so the processor is left with no play head at all.
        case 0: s.processor.setPlayHead (nullptr); return;
        case 1: head.hasPosition = false; break;
        default:
            head.hasPosition = true;
            // Tempo and position are each present or absent on their own, and either may be NaN,
            // infinite or negative.
            head.bpm = input.ConsumeBool() ? std::optional<double> (anyDouble (input)) : std::nullopt;
            head.ppq = input.ConsumeBool() ? std::optional<double> (anyDouble (input)) : std::nullopt;
            head.playing = input.ConsumeBool();
            break;
    }

    s.processor.setPlayHead (&head);
}

void requirePublishedValuesInRange (const TessaronProcessor& p)
{
    const auto peak = p.outputPeak.load();
    kelofuzz::require (std::isfinite (peak) && peak >= 0.0f && peak <= 1.0f, "the output peak left 0..1");

    const auto voices = p.activeVoiceCount.load();
    // The count may reach one more than numPolyVoices.
    kelofuzz::require (voices >= 0 && voices <= tsr::Engine::numPolyVoices + 1, "the active voice count left its range");

    const auto step = p.displayStep.load();
    // -1 is allowed besides the steps 0..acidSteps - 1.
    kelofuzz::require (step >= -1 && step < tsr::acidSteps, "the displayed step left -1..15");

    const auto scope = p.scopePosition.load();
    kelofuzz::require (scope >= 0 && scope < TessaronProcessor::scopeSize, "the scope position left its ring");

    for (const auto& sample : p.scope)
    {
        const auto value = sample.load();
        kelofuzz::require (std::isfinite (value) && std::abs (value) <= 1.0f, "a scope sample left -1..1");
    }

    // The host's tempo is shown as it is, so one beyond single precision
    // shows as 0 or infinity; never as NaN or below 0.
    const auto tempo = p.tempoDisplay.load();
    // NaN fails every comparison, so this one test rejects NaN and negative tempi alike.
    kelofuzz::require (tempo >= 0.0f, "the displayed tempo is NaN or negative");
}

void processBlock (Session& s, int numChannels, int numSamples)
{
    // Channels and samples may both be zero. With avoidReallocating, the buffer reuses the storage
    // allocated in Session.
    s.buffer.setSize (numChannels, numSamples, false, false, true);

    // A host hands over whatever its buffer held before.
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (s.buffer.getWritePointer (channel), 123.0f, numSamples);

    // The buffer was filled with 123, so any sample the processor leaves unwritten fails the
    // checks below: it lies outside -1..1 and, past the second channel, is not zero.
    s.processor.processBlock (s.buffer, s.midi);
    // s.midi is reused, so events left here would be handed to the processor again with the next
    // block's events.
    kelofuzz::require (s.midi.isEmpty(), "processBlock left MIDI in the buffer");

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = s.buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            if (channel < 2)
                kelofuzz::require (std::isfinite (samples[i]) && std::abs (samples[i]) <= 1.0f, "an output sample left -1..1");
            else
                kelofuzz::require (samples[i] == 0.0f, "an output channel past the second was not silent");
        }
    }

    requirePublishedValuesInRange (s.processor);
    // Advanced after the block, so the next block's getPosition reports where this one ended.
    s.playHead.advance (numSamples, s.processor.getSampleRate());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kelofuzz::initialiseJuce();
    session = new Session();
    // Taken before any input runs, so it holds the sound a fresh processor starts with.
    session->processor.getStateInformation (session->defaultState);
    // Reserves room for the raw MIDI events an input adds between blocks.
    session->midi.ensureSize (4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input (data, size);
    auto& s = *session;

    // Every input starts from the same sound, transport and cleared requests.
    s.processor.setStateInformation (s.defaultState.getData(), static_cast<int> (s.defaultState.getSize()));
    s.processor.panicRequested = false;
    // Each input starts with no play head attached; changeTransport attaches s.playHead again.
    s.processor.setPlayHead (nullptr);
    s.playHead.hasPosition = true;
    s.playHead.bpm.reset();
    s.playHead.ppq.reset();
    s.playHead.playing = false;
    s.midi.clear();

    // Chosen once, the channel count holds for every block of this input.
    const auto numChannels = input.ConsumeIntegralInRange (0, maxChannels);
    prepare (s, anySampleRate (input));

    int samplesLeft = maxSamplesPerInput;
    // The loop stops when the input bytes run out or when blocks have used up the 32768-sample
    // budget.
    while (input.remaining_bytes() > 0 && samplesLeft > 0)
    {
        switch (input.ConsumeIntegralInRange (0, 7))
        {
            case 0:
            case 1: addMidi (s, input); break;
            case 2: setParameter (s, input); break;
            case 3: request (s, input); break;
            case 4: changeTransport (s, input); break;
            // The index is drawn from the processor's own program count, so it always names an
            // existing program.
            case 5: s.processor.setCurrentProgram (input.ConsumeIntegralInRange (0, s.processor.getNumPrograms() - 1)); break;
            case 6: prepare (s, anySampleRate (input)); break;
            default:
            {
                // Clamped to the budget: with 1000 samples left and 4096 drawn, the block is 1000
                // samples and the loop ends. A zero-sample block costs no budget but still
                // consumes input.
                const auto numSamples = std::min (samplesLeft, input.ConsumeIntegralInRange (0, maxBlockSize));
                processBlock (s, numChannels, numSamples);
                samplesLeft -= numSamples;
                break;
            }
        }
    }

    // Whatever is still pending plays out in one last block.
    processBlock (s, numChannels, 256);
    return 0;
}
