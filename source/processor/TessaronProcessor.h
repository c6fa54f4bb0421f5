#pragma once

#include "engine/AcidBank.h"
#include "engine/Controls.h"
#include "engine/Engine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

// The one audio processor of the instrument, created by every wrapper through
// createPluginFilter(). It owns the parameters, the acid banks, the wheel
// positions, the on-screen keyboard, the atomics the editor reads and writes,
// and the sound engine.
class TessaronProcessor final : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numFactorySounds = 160;
    static constexpr int scopeSize = 128;
    static constexpr int numChannels = 16;
    static constexpr int numParameters = 52;
    static constexpr int maximumBlockMidiBytes = 65536;

    TessaronProcessor();
    ~TessaronProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The parameters' current values as a control record; any thread, no locks.
    // A parameter a host holds at NaN or an infinity reads as its last finite
    // value (see lastFiniteValue).
    [[nodiscard]] tsr::Controls controls() const noexcept;

    // The value controls() last read for a parameter while it was finite (its
    // default before that); 0 for an ID that names no parameter.
    [[nodiscard]] float lastFiniteValue (const juce::String& id) const noexcept;

    // The live acid bank, read and written under the bank lock (message thread).
    [[nodiscard]] tsr::AcidBank getAcidBank() const;
    void setAcidBank (tsr::AcidBank bank);

    // Starts or stops the acid sequencer's run switch.
    void setAcidRun (bool run);

    // Sets a parameter from a value in its own range; unknown IDs do nothing.
    // Without a gesture the caller has opened one (as a drag does).
    void setPhysical (const juce::String& id, float value, bool gesture);

    // Wheels and bends (audio thread).
    void applyBends (const tsr::Controls& c) noexcept;
    void resetControllers() noexcept;

    // Factory sounds, patches, sound files, seeds and capture (message thread).
    void loadFactoryPreset (int index, bool notifyHost);
    [[nodiscard]] juce::ValueTree capturePatch();
    bool restorePatch (const juce::ValueTree& tree, bool notifyHost);
    bool savePatchFile (const juce::File& file);
    bool loadPatchFile (const juce::File& file);

    // As loadPatchFile, saying why a file was refused: not found, a folder,
    // over the size limit, not UTF-8 XML, another root, a value that is not a
    // finite number.
    [[nodiscard]] juce::Result tryLoadPatchFile (const juce::File& file);

    // Whether restorePatch would apply a tree, and if not, why.
    [[nodiscard]] juce::Result checkPatch (const juce::ValueTree& tree) const;
    void newBranches();
    bool captureSound();
    [[nodiscard]] juce::String soundName() const;

    [[nodiscard]] const tsr::Engine& getEngine() const noexcept { return engine; }

    // The parameter state type and the root of every patch tree.
    static inline const juce::Identifier stateType { "TESSARON_V1" };

private:
    // What the host's play head said at the start of the block.
    struct HostPosition
    {
        double bpm = 145.0;
        double ppq = 0.0;
        bool isPlaying = false;
        bool tempoValid = false;
        bool ppqValid = false;
    };

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    [[nodiscard]] HostPosition readHostPosition() const;
    void handleMidiEvent (const juce::MidiMessage& message, int sampleIndex, int numSamples,
                          const tsr::Controls& c, const tsr::Controls& w, const HostPosition& host) noexcept;
    void startNote (int note, int channel, float velocity) noexcept;
    void releaseNote (int note, int channel) noexcept;
    void updateBend (int channelIndex, const tsr::Controls& c) noexcept;
    void publishWheels() noexcept;
    void silenceBlock (juce::AudioBuffer<float>& buffer, const tsr::Controls& c) noexcept;

    // The sequencer and the clock, once per block (and again at an all-notes-off).
    void runSequencer (const tsr::Controls& c, bool restart, const HostPosition& host);
    void setEngineClock (const tsr::Controls& w, const HostPosition& host, int numSamples) noexcept;
    void updatePreviewVoice() noexcept;
    void acidOff() noexcept;
    void followAcidPattern (int slot) noexcept;
    void startAcid (int slot, int root) noexcept;
    void keepAcid (int slot, int root) noexcept;
    void startSequenceVoice (int note) noexcept;
    void restartLoopVoice (int note, int channel, float velocity) noexcept;
    void resetClockIfSilent() noexcept;

    // Whether the resting engine stays at rest through this block: no note-on
    // in it and nothing else to sound. When something is, the engine wakes
    // here, so that the whole block runs as a freshly prepared one would.
    [[nodiscard]] bool restsThroughBlock (const tsr::Controls& w) noexcept;

    // A block at rest: the buffer stays the silence it was cleared to, the
    // events are handled in order and the scope takes its zeros.
    void passBlockAtRest (int numSamples, const tsr::Controls& c, tsr::Controls& w, const HostPosition& host,
                          std::int32_t& scopeIndex) noexcept;

    juce::ValueTree defaultState;
    std::array<std::atomic<float>*, tsr::numGenes> geneValues {};
    std::array<std::atomic<float>*, 28> controlValues {};

    // Each parameter's last finite value as controls() read it, starting at
    // the defaults: what the sound hears while a host holds a parameter at NaN.
    mutable std::array<std::atomic<float>, tsr::numGenes> lastFiniteGenes {};
    mutable std::array<std::atomic<float>, 28> lastFiniteControls {};
    std::array<float, numChannels> pitchWheel {};
    std::array<float, numChannels> modWheel {};
    std::int32_t pitchChannel = 0;
    std::int32_t modChannel = 0;
    std::int32_t lastPatternChoice = 0;
    mutable juce::SpinLock bankLock;
    tsr::AcidBank acidBank;
    tsr::AcidBank playBank;
    std::int32_t sequenceRoot = 36;
    std::int32_t lastBankRoot = -1;
    std::int32_t lastAcidSlot = -1;

    // The block's channel messages, in a buffer sized once: a long SysEx from
    // the host never reaches code that would copy it onto the heap.
    juce::MidiBuffer blockMidi;

    // The sequencer's decision for the block being processed (audio thread).
    bool acidThisBlock = false;
    bool loopThisBlock = false;

    // The factory sound a host's state restore named (-1 none), kept until
    // the next restore or factory-sound load; see setCurrentProgram.
    std::atomic<std::int32_t> restoredProgram { -1 };

public:
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;

    // Requests from the editor, consumed by the audio thread with exchange(false).
    std::atomic<bool> panicRequested { false };
    std::atomic<bool> previewHeld { false };
    std::atomic<bool> parametersChanged { false };
    std::atomic<bool> snapRequested { false };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> pitchWheelDisplay { 0.0f };
    std::atomic<float> modWheelDisplay { 0.0f };
    std::atomic<float> tempoDisplay { 145.0f };
    std::atomic<float> uiPitchWheel { 0.0f };
    std::atomic<float> uiModWheel { 0.0f };
    std::atomic<bool> uiPitchWheelChanged { false };
    std::atomic<bool> uiModWheelChanged { false };
    std::atomic<bool> wheelsResetRequested { false };
    std::atomic<bool> hostLocked { false };
    std::atomic<bool> hostTempoAvailable { false };
    std::atomic<std::int32_t> displayStep { -1 };
    std::atomic<bool> loopLatch { false };
    std::atomic<bool> patternVoiceActive { false };
    std::atomic<bool> sequenceReset { false };
    std::atomic<bool> hostRun { false };
    std::atomic<bool> acidRunning { false };
    std::atomic<bool> acidActive { false };
    std::atomic<bool> acidHostLocked { false };
    std::atomic<std::int32_t> displayRoot { 36 };
    std::atomic<std::int32_t> activeVoiceCount { 0 };
    std::atomic<std::int32_t> scopePosition { 0 };

    // Blocks written as silence because the engine produced a non-finite
    // sample, each followed by a reset of the engine (audio thread writes).
    std::atomic<std::uint32_t> nonFiniteBlocks { 0 };

    // Ring of output samples for the editor, one in 32.
    std::array<std::atomic<float>, scopeSize> scope {};

private:
    tsr::Engine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaronProcessor)
};
