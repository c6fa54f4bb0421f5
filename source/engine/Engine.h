#pragma once

#include "AcidBank.h"
#include "Controls.h"
#include "DcBlocker.h"
#include "Effects.h"
#include "Genome.h"
#include "LegacyEngine.h"
#include "Stereo.h"
#include "VoiceLanes.h"
#include "VoiceTerms.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace tsr
{
// The sound engine: 14 voices rendered at twice the sample rate, the pattern
// clock, the effects chain and the embedded legacy engine. One tick per output
// sample; nothing allocates outside prepare().
class Engine
{
public:
    static constexpr int numVoices = 14;
    static constexpr int numPolyVoices = 12; // 0..11 play MIDI notes
    static constexpr int previewVoice = 12;  // the editor's audition note
    static constexpr int sequenceVoice = 13; // the latched loop and the acid sequence
    static constexpr int numChannels = 16;
    static constexpr std::int64_t noStep = std::numeric_limits<std::int64_t>::min();

    struct Voice
    {
        std::int32_t note = -1; // -1 marks a free voice
        std::int32_t channel = 1;
        std::int32_t stage = 0; // 0 attack, 1 decay, 2 sustain, 3 release
        bool held = false;
        bool pedalExempt = false;
        bool quickEnvelope = false;
        double frequency = 440.0;
        double phase = 0.0;
        double detunePhase = 0.0;
        double modPhase = 0.0;
        double subPhase = 0.0;
        double ringPhase = 0.0;
        float level = 0.0f;
        float velocity = 0.0f;
        float feedback = 0.0f;
        float glide = 1.0f;
        std::array<float, 4> ladder {};
        std::array<double, 3> chordPhase {};
        std::uint32_t noiseState = 1;
        std::uint64_t age = 0;
        std::array<float, 2> filterState {};
        std::array<float, 4> formantState {};
    };

    tsrlegacy::Engine legacy;
    std::array<Voice, numVoices> voices {};
    std::array<bool, numChannels> sustain {};
    std::array<float, numChannels> bend {};
    Effects effects;

    // Between the effects and the output saturation: takes out the offset
    // the voices leave, so that it neither eats the saturation's headroom nor
    // pushes the output past it.
    DcBlocker dcBlocker;

    // Pattern clock: fed by the block processing, run inside the tick.
    double clockRate = 48000.0;
    double freeStep = 0.0;
    double hostQuarters = 0.0;
    double tempo = 145.0;
    double nextQuarters = 0.0;
    std::uint64_t blockSample = 0;
    std::int32_t priorRhythm = 0;
    std::int64_t lastStep = noStep;
    bool hostPlaying = false;
    bool wasPlaying = false;
    bool hostHasTempo = false;
    const AcidPattern* acidPattern = nullptr;
    bool slideActive = false;
    bool tiePending = false;

    // Step state the voices read.
    std::int32_t stepIndex = -1;
    std::int32_t stepNote = 0;
    float stepGain = 1.0f;
    bool sequenceActive = false;
    bool gateOpen = true;
    bool stepTriggered = false;
    bool stepSlide = false;
    bool acidStep = false;

    double vibratoPhase = 0.0;
    Controls smoothed;
    Genome genes {};
    Genome targetGenes {};
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;

    float controlCoef = 0.0f;
    float geneCoef = 0.0f;
    float glideCoef = 0.0f;
    float quickAttackCoef = 0.0f;
    float quickReleaseMul = 0.0f;

    // Derived voice coefficients, refreshed with the genome.
    float modRatio = 1.0f;
    float fmIndex = 0.0f;
    float foldGain = 1.0f;
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float releaseMul = 0.0f;
    float tremoloDepth = 0.0f;
    float detuneRatio = 1.0f;
    std::array<float, 4> toneFilter {}; // a1, a2, a3, k
    std::array<float, 4> formantLow {};
    std::array<float, 4> formantHigh {};

    std::uint64_t noteCounter = 0;
    std::int32_t tickCount = 0;
    std::int32_t mode = 1; // 0 hands every tick to the legacy engine

    // How the tick runs the voices: eight at a time in AVX2 lanes, or one by
    // one through render's own core. Both give the same bits; prepare picks
    // the lanes wherever the processor and the maths allow them. Tests may
    // set it after prepare.
    enum class VoicePath
    {
        lanes,
        scalar,
    };
    VoicePath voicePath = VoicePath::scalar;

    // Lanes where the processor has AVX2 and FMA and the maths are SLEEF's
    // FMA forms (the lanes' functions give their bits, not the portable ones'),
    // unless lanesAllowed was cleared.
    [[nodiscard]] static VoicePath bestVoicePath() noexcept;

    // Cleared, every engine prepared afterwards runs its voices one by one:
    // for measuring the scalar path (kelo-bench --scalar-voices).
    static inline std::atomic<bool> lanesAllowed { true };

    // Silence costs nothing: once every voice has been free and the output and
    // every effect state have stayed below silenceLevel for a second, the
    // engine clears its sound to exact zero and rests, returning exact zeros
    // without running, until a voice or a step clock is there to sound. It
    // then wakes exactly as a freshly prepared engine would start.
    static constexpr float silenceLevel = 1.0e-6f; // -120 dBFS
    bool restWhenSilent = true; // false: runs on through silence, as reference renders do
    bool resting = false;
    std::int64_t quietSamples = 0; // samples the silence has lasted so far

    // Clamps the rate to 8000..192000 Hz, computes the fixed coefficients and
    // sizes every delay line. The only place the engine allocates.
    void prepare (double rate);

    // Silences every voice, slot, line and the step clock without allocating.
    void reset() noexcept;

    // Jumps the smoothed state, genome and coefficients to a record at once.
    void snap (const Controls& controls) noexcept;

    // One stereo output sample.
    [[nodiscard]] Stereo tick (const Controls& controls) noexcept;

    // Advances one voice by one output sample and returns its mono signal; may
    // free the voice (note -1) and then returns 0. Precondition: note >= 0.
    [[nodiscard]] float render (Voice& voice) noexcept;

    // Clears a voice and starts a note on it: held, glide 1, the note's
    // frequency, a fresh note-on stamp and a noise seed of its own.
    void startVoice (Voice& voice, int note, int channel, float velocity) noexcept;

    // The poly voice a new note takes: the first free one, else the one with
    // the oldest note-on (the lower index on a tie).
    [[nodiscard]] int voiceForNewNote() const noexcept;

    // Key held, or pedal held on its channel 1..16 while not pedal-exempt.
    [[nodiscard]] bool isGated (const Voice& voice) const noexcept;

    // Whether any of the 14 voices is sounding (note set and gated).
    [[nodiscard]] bool anyVoiceSounding() const noexcept;

    // Back to the first step: free position 0, no last step, no slide or tie.
    void resetPatternClock() noexcept;

    // While resting: whether nothing in this record or the voices can sound,
    // so that the engine may go on resting (the current engine is selected,
    // every voice is free and no step clock runs).
    [[nodiscard]] bool staysAtRest (const Controls& controls) const noexcept;

    // Ends a rest: the smoothed state, genome and coefficients jump to the
    // record, as when the engine was prepared.
    void wake (const Controls& controls) noexcept;

    [[nodiscard]] static double noteFrequency (int note) noexcept;

    // What every voice shares in the coming sample, formed once per tick.
    [[nodiscard]] VoiceTerms voiceTerms() const noexcept;

    // The per-voice steps around the oscillators: gate, envelope and glide
    // (false when the voice has died away and was freed), the channel's bend
    // applied to the note's frequency, and the output level of the core's sum.
    [[nodiscard]] bool startSample (Voice& voice, const VoiceTerms& terms) noexcept;
    [[nodiscard]] double bentFrequency (const Voice& voice) const noexcept;
    [[nodiscard]] float finishSample (const Voice& voice, float sum, const VoiceTerms& terms) const noexcept;

    // The oversampled core of one voice: pitch, oscillators, filters, ladder,
    // both passes; returns the sum of the two passes.
    [[nodiscard]] static float renderCore (Voice& voice, double bentHz, const VoiceTerms& terms) noexcept;

    // The xorshift seed a note-on gives a voice: never zero, the same for the
    // same note and stamp, different from one note-on to the next.
    [[nodiscard]] static std::uint32_t noiseSeed (int note, std::uint64_t age) noexcept;

private:
    // Each voice's place in the stereo field, kept until its note or g15
    // changes.
    struct Pan
    {
        std::int32_t note = -1;
        float g15 = -1.0f;
        float left = 0.0f;
        float right = 0.0f;
    };
    std::array<Pan, numVoices> pans {};

    VoiceLanes lanes {};

    // Each voice's ladder stages as the lanes last left them, with their
    // tanh, so the next sample need not recompute them. tanh (0) is 0.
    struct LadderMemo
    {
        std::array<float, 4> stages {};
        std::array<float, 4> tanh {};
    };
    std::array<LadderMemo, numVoices> ladderMemo {};

    void refreshCoefficients() noexcept;
    [[nodiscard]] const Pan& panOf (std::size_t index) noexcept
    {
        if (pans[index].note != voices[index].note || pans[index].g15 != genes[15])
            refreshPan (index);
        return pans[index];
    }
    void refreshPan (std::size_t index) noexcept;

    // Renders the voices that live through this sample into outputs, by voice
    // path.
    void renderVoices (const VoiceTerms& terms, std::array<float, numVoices>& outputs) noexcept;
    void renderVoicesInLanes (const VoiceTerms& terms, std::array<float, numVoices>& outputs) noexcept;

    // No pattern runs: the step state every voice reads when the clock is idle.
    void publishIdleStep() noexcept;
    void runPatternClock (const Controls& controls) noexcept;

    // Counts the quiet samples after a tick and rests when the second is full
    // and the effects hold nothing audible any more.
    void listenForSilence (Stereo wet, Stereo out) noexcept;

    // Clears the sound and rests until something can sound again.
    void rest() noexcept;

    // What prepare and reset leave behind for the sound: free voices, cleared
    // lines and filters, the clocks and phases at their start. Host transport,
    // pedal and bends are not sound and stay.
    void clearSound() noexcept;
};

// Small enough to be folded into the voice loops of both paths.
inline double Engine::bentFrequency (const Voice& voice) const noexcept
{
    const double bendRatio = voice.channel >= 1 && voice.channel <= numChannels
                               ? static_cast<double> (bend[static_cast<std::size_t> (voice.channel - 1)])
                               : 1.0;
    return bendRatio * voice.frequency;
}

inline float Engine::finishSample (const Voice& voice, float sum, const VoiceTerms& terms) const noexcept
{
    float result = terms.tremoloGain * (sum * voice.level * voice.velocity) * 0.15f;
    if (sequenceActive)
        result *= stepGain;
    return result;
}
} // namespace tsr
