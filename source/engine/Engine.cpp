/*
 * Runs the current engine one sample at a time. prepare clamps the rate and derives the fixed
 * coefficients, and snap jumps the smoothed record and genome straight to a control record. Each
 * tick smooths the controls and, every 32 ticks, moves the genome and refreshes the voice
 * coefficients. It then advances the LFO, the pattern clock and the vibrato, renders the busy
 * voices in scalar or lane form, pans and sums them, and passes the sum through the effects, the
 * DC blocker, the gain and the saturation. Engine 0 hands the whole tick to the legacy engine.
 * Slots are claimed by voiceForNewNote and startVoice and are freed in startSample once a release
 * fades out.
 */
#include "Engine.h"

#include "Hash.h"
#include "Maths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tsr
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float pi = 3.14159265f;
// Below this a released voice is inaudible and gives its slot back.
constexpr float freeThreshold = 0.000025f;

// 1 - e^(-1 / (T·sr)) and e^(-1 / (T·sr)) for a time constant of T seconds,
// the exponential in double precision so long constants at high rates keep
// their last bits.
[[nodiscard]] float smoothingCoefficient (double seconds, double sampleRate) noexcept
{
    // At 48 kHz a constant of 0.018 s spans 864 samples, so the coefficient is about 1 -
    // e^(-1/864) ≈ 0.00116: each sample closes 0.12% of the gap.
    return static_cast<float> (1.0 - maths::exp (-1.0 / (seconds * sampleRate)));
}

[[nodiscard]] float decayMultiplier (double seconds, double sampleRate) noexcept
{
    // Multiplying by this every sample shrinks a level to 1/e of itself after T seconds.
    return static_cast<float> (maths::exp (-1.0 / (seconds * sampleRate)));
}

// The state-variable filters run at twice the sample rate, hence 2·sr in the
// prewarp.
[[nodiscard]] std::array<float, 4> stateVariableCoefficients (float cutoff, float k, double sampleRate) noexcept
{
    const float g = maths::tan (cutoff * pi / static_cast<float> (2.0 * sampleRate));
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    return { a1, a2, a3, k };
}

[[nodiscard]] float boundedCutoff (float cutoff, double sampleRate) noexcept
{
    // The cutoff is kept between 30 Hz and 0.4·sr (19200 Hz at 48 kHz). A NaN cutoff fails the
    // comparison inside max and comes out as 30 Hz.
    return std::min (static_cast<float> (0.4 * sampleRate), std::max (30.0f, cutoff));
}

void smoothTowards (float& value, float target, float coefficient) noexcept
{
    value = value + (target - value) * coefficient;
}
} // namespace

void Engine::prepare (double rate)
{
    // NaN lands on the lowest rate rather than poisoning every coefficient.
    const double sr = rate > 192000.0 ? 192000.0 : (rate >= 8000.0 ? rate : 8000.0);

    sampleRate = sr;
    clockRate = sr;

    controlCoef = smoothingCoefficient (0.018, sr);
    // The genome moves only once every 32 ticks, so each step covers 32 samples of a 22 ms
    // constant. At 48 kHz, 32/1056 gives a coefficient of about 0.030.
    geneCoef = static_cast<float> (1.0 - maths::exp (-32.0 / (0.022 * sr)));
    glideCoef = smoothingCoefficient (0.036, sr);
    quickAttackCoef = smoothingCoefficient (0.003, sr);
    quickReleaseMul = decayMultiplier (0.013, sr);

    // The voice path is chosen here, so the lanes switch and the maths family are read when the
    // engine prepares.
    voicePath = bestVoicePath();

    legacy.prepare (sr);
    effects.prepare (sr);
    dcBlocker.prepare (sr);
}

void Engine::reset() noexcept
{
    legacy.reset();
    // reset does everything clearSound does, and also drops the pedals, the bends, the host
    // transport state and the rest state.
    clearSound();

    sustain.fill (false);
    bend.fill (1.0f);
    hostPlaying = false;
    wasPlaying = false;
    hostHasTempo = false;
    resting = false;
    quietSamples = 0;
}

void Engine::clearSound() noexcept
{
    for (auto& voice : voices)
        voice = Voice {};

    effects.reset();
    dcBlocker.reset();

    freeStep = 0.0;
    blockSample = 0;
    priorRhythm = 0;
    lastStep = noStep;
    // With the idle step the gate reads as open and no sequence is active, so no voice stays held
    // by a pattern.
    publishIdleStep();

    vibratoPhase = 0.0;
    lfoPhase = 0.0;
    noteCounter = 0;
    tickCount = 0;
}

void Engine::snap (const Controls& controls) noexcept
{
    smoothed = controls;
    mode = controls.engine;
    targetGenes = genome (controls);
    genes = targetGenes;
    // A tick count of 0 makes the very next tick refresh the genome and the coefficients, because
    // 0 % 32 == 0.
    tickCount = 0;
    refreshCoefficients();
    // The legacy engine is snapped to the same record, so switching engines starts from these
    // settings.
    legacy.snap (tsrlegacy::Controls::from (controls));
}

void Engine::refreshCoefficients() noexcept
{
    const auto& g = genes;
    const float alien = smoothed.alien;
    const float matter = smoothed.matter;
    const float motion = smoothed.motion;
    const float bloom = smoothed.bloom;

    // For example, g[4] = 0.5 gives a ratio of 2^1.5 ≈ 2.83.
    modRatio = maths::exp2 (5.0f * g[4] - 1.0f);
    fmIndex = (19.0f * alien + 4.0f) * (g[5] * g[5]);
    foldGain = (7.0f * alien + 1.0f) * g[6] + 1.0f;
    detuneRatio = maths::exp2 ((0.25f * g[15] + 0.1f * motion) / 12.0f);

    // For example, bloom 0.45 and g[11] = 0.5 give (0.6075 + 0.008)·0.125 + 0.001 ≈ 0.078 s of
    // attack.
    const float attackTime = (3.0f * (bloom * bloom) + 0.008f) * maths::pow (g[11], 3.0f) + 0.001f;
    const float decayTime = 0.025f + 1.6f * (g[12] * g[12]);
    const float releaseTime = (3.4f * bloom + 0.12f) * (g[14] * g[14]) + 0.022f;
    attackCoef = smoothingCoefficient (static_cast<double> (attackTime), sampleRate);
    decayCoef = smoothingCoefficient (static_cast<double> (decayTime), sampleRate);
    releaseMul = decayMultiplier (static_cast<double> (releaseTime), sampleRate);

    tremoloDepth = (0.7f * motion + 0.3f) * g[17];

    // g[8] = 0 with matter at 0.45 gives 65 Hz, and g[8] = 1 gives 65·240 = 15600 Hz. Each unit of
    // matter shifts the cutoff by 3.2 octaves.
    const float toneCutoff = 65.0f * maths::pow (240.0f, g[8]) * maths::exp2 (3.2f * (matter - 0.45f));
    // The damping k runs from 2 down to 0.16 as the clamped g[9] rises from 0 to 1, so the
    // resonance grows.
    toneFilter = stateVariableCoefficients (boundedCutoff (toneCutoff, sampleRate), 2.0f - 1.84f * clamp01 (g[9]), sampleRate);
    formantLow = stateVariableCoefficients (boundedCutoff (1100.0f * g[10] + 220.0f, sampleRate), 0.5648f, sampleRate);
    formantHigh = stateVariableCoefficients (boundedCutoff (2600.0f * g[10] + 850.0f, sampleRate), 0.67519987f, sampleRate);
}

Stereo Engine::tick (const Controls& controls) noexcept
{
    mode = controls.engine;
    // The legacy engine returns before any of the current engine's smoothing, clock or effects
    // runs, so that state stays frozen.
    if (mode == 0)
        return legacy.tick (tsrlegacy::Controls::from (controls));

    if (resting)
    {
        // While at rest, a tick whose controls keep the engine at rest returns silence and touches
        // no state.
        if (staysAtRest (controls))
            return {};
        wake (controls);
    }

    smoothTowards (smoothed.matter, controls.matter, controlCoef);
    smoothTowards (smoothed.alien, controls.alien, controlCoef);
    smoothTowards (smoothed.motion, controls.motion, controlCoef);
    smoothTowards (smoothed.bloom, controls.bloom, controlCoef);
    smoothTowards (smoothed.space, controls.space, controlCoef);
    smoothTowards (smoothed.gain, controls.gain, controlCoef);
    smoothTowards (smoothed.resonator, controls.resonator, controlCoef);
    smoothTowards (smoothed.shatter, controls.shatter, controlCoef);
    smoothTowards (smoothed.halo, controls.halo, controlCoef);
    smoothTowards (smoothed.weird, controls.weird, controlCoef);
    smoothTowards (smoothed.acid, controls.acid, controlCoef);
    smoothTowards (smoothed.vibrato, controls.vibrato, controlCoef);
    // The chord is an integer choice, so it is copied rather than smoothed.
    smoothed.chord = controls.chord;

    // 2^31 is a multiple of 32, so wrapping to 0 keeps the refresh cadence.
    const auto n = tickCount;
    tickCount = n == std::numeric_limits<std::int32_t>::max() ? 0 : n + 1;
    if (n % 32 == 0)
    {
        // Between refreshes the genes and the coefficients hold still. Each refresh moves every
        // gene by geneCoef of its gap to the target.
        targetGenes = genome (controls);
        for (std::size_t j = 0; j < genes.size(); ++j)
            smoothTowards (genes[j], targetGenes[j], geneCoef);
        refreshCoefficients();
    }

    const float g18Squared = genes[18] * genes[18];
    // The LFO rate is 7.5·g18² + 0.08 Hz, from 0.08 Hz at g18 = 0 up to 7.58 Hz at g18 = 1. A
    // single subtraction wraps it, since each step is far below 2π.
    lfoPhase += twoPi * (7.5 * static_cast<double> (g18Squared) + 0.08) / sampleRate;
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    // The clock runs before the voices, so the step flags that startSample reads (sequence, gate,
    // slide, acid) belong to this sample.
    runPatternClock (controls);

    vibratoPhase += 36.4424747816416 / sampleRate;
    if (vibratoPhase > twoPi)
        vibratoPhase -= twoPi;

    float left = 0.0f;
    float right = 0.0f;
    const bool anyBusy = std::any_of (voices.begin(), voices.end(), [] (const Voice& v) { return v.note >= 0; });
    // With no voice busy, rendering is skipped, but the effects below still run so their tails
    // continue.
    if (anyBusy)
    {
        const auto terms = voiceTerms();
        std::array<float, numVoices> outputs {};
        renderVoices (terms, outputs);

        for (std::size_t i = 0; i < voices.size(); ++i)
        {
            if (voices[i].note < 0)
                continue;
            const auto& pan = panOf (i);
            left += pan.left * outputs[i];
            right += pan.right * outputs[i];
        }
    }

    const auto wet = dcBlocker.process (effects.processHoldingWrites (left, right, smoothed, genes));
    const float gain = smoothed.gain;
    float outLeft = wet.left * gain * 1.25f;
    float outRight = wet.right * gain * 1.25f;
    Stereo out;
    // Both branches shape the held saturators before write(), because write() pushes those values
    // into the comb and echo lines.
    if (voicePath == VoicePath::lanes)
    {
        // The output's saturation and the effects' four saturators are
        // independent of each other: one vector call shapes all six.
        tanhOfSix (outLeft, outRight, effects.held.saturators.data());
        out = { outLeft, outRight };
    }
    else
    {
        effects.saturateHeld();
        out = { maths::tanh (outLeft), maths::tanh (outRight) };
    }
    effects.write();
    // The check sees both the chain's output before gain and the final saturated output.
    if (restWhenSilent)
        listenForSilence (wet, out);
    return out;
}

Engine::VoicePath Engine::bestVoicePath() noexcept
{
    // All three conditions are needed: the switch, processor support and the fused maths family.
    return lanesAllowed.load (std::memory_order_relaxed) && voiceLanesSupported() && maths::family() == maths::Family::fused
             ? VoicePath::lanes
             : VoicePath::scalar;
}

// Beside the voice loops, so that both paths fold it in.
bool Engine::startSample (Voice& voice, const VoiceTerms& terms) noexcept
{
    const auto& g = genes;

    // Gate: a closed pattern gate silences a held voice for this sample but
    // keeps it alive for the next step.
    bool gated = isGated (voice);
    bool patternHeld = false;
    // A held voice under a closed pattern gate takes the release path, and patternHeld stops it
    // from being freed.
    if (gated && sequenceActive && ! gateOpen)
    {
        gated = false;
        patternHeld = true;
    }

    // A quick envelope takes the smaller multiplier of the two, which is the faster release.
    const float releaseFactor = voice.quickEnvelope ? std::min (quickReleaseMul, releaseMul) : releaseMul;
    if (gated)
    {
        switch (voice.stage)
        {
            case 0:
            {
                // The attack likewise takes the larger coefficient. The exponential never reaches
                // 1, so the stage ends at 0.992.
                const float c = voice.quickEnvelope ? std::max (quickAttackCoef, attackCoef) : attackCoef;
                voice.level = voice.level + (1.0f - voice.level) * c;
                if (voice.level > 0.992f)
                    voice.stage = 1;
                break;
            }
            case 1:
                voice.level = voice.level + (g[13] - voice.level) * decayCoef;
                // Once the decay is within 0.0001 of the sustain gene, stage 2 follows g[13] at
                // 0.003 per sample, so a moving gene glides instead of jumping.
                if (std::fabs (voice.level - g[13]) < 0.0001f)
                    voice.stage = 2;
                break;
            case 2:
                voice.level = voice.level + (g[13] - voice.level) * 0.003f;
                break;
            default:
                // Any stage past 2 keeps decaying by the release factor, even while gated.
                voice.level = voice.level * releaseFactor;
                break;
        }
    }
    else
    {
        voice.stage = 3;
        voice.level = voice.level * releaseFactor;
        // A voice is freed below 0.000025 (about -92 dB) unless the pattern is holding it.
        if (! patternHeld && voice.level < freeThreshold)
        {
            voice.note = -1;
            return false;
        }
    }

    // Glide moves only on open steps of an active sequence. Sliding acid steps use the 36 ms
    // coefficient, other slides use 0.003 per sample, and steps without a slide jump straight to
    // the target.
    if (sequenceActive && gated && gateOpen)
    {
        if (stepSlide)
            voice.glide = voice.glide + (terms.glideTarget - voice.glide) * (acidStep ? glideCoef : 0.003f);
        else
            voice.glide = terms.glideTarget;
    }
    return true;
}

void Engine::renderVoices (const VoiceTerms& terms, std::array<float, numVoices>& outputs) noexcept
{
    if (voicePath == VoicePath::lanes)
    {
        renderVoicesInLanes (terms, outputs);
        return;
    }

    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = voices[i];
        // startSample may free the voice, in which case its output keeps the caller's zero.
        if (voice.note < 0 || ! startSample (voice, terms))
            continue;
        outputs[i] = finishSample (voice, renderCore (voice, bentFrequency (voice), terms), terms);
    }
}

void Engine::renderVoicesInLanes (const VoiceTerms& terms, std::array<float, numVoices>& outputs) noexcept
{
    std::array<std::size_t, numVoices> voiceOfLane {};
    int count = 0;
    auto& l = lanes;
    // Every block starts as known. A block is marked unknown when a voice's ladder no longer
    // matches the stages recorded with its cached tanh values.
    for (auto& known : l.ladderTanhKnown)
        known = true;
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        auto& v = voices[i];
        if (v.note < 0 || ! startSample (v, terms))
            continue;

        // Lanes are packed densely in voice order, and voiceOfLane maps each lane back to its
        // voice.
        const auto k = static_cast<std::size_t> (count++);
        voiceOfLane[k] = i;
        l.bentHz[k] = bentFrequency (v);
        l.note[k] = static_cast<double> (v.note);
        l.glide[k] = static_cast<double> (v.glide);
        l.phase[k] = v.phase;
        l.detunePhase[k] = v.detunePhase;
        l.modPhase[k] = v.modPhase;
        l.subPhase[k] = v.subPhase;
        l.ringPhase[k] = v.ringPhase;
        l.level[k] = v.level;
        // What the core leaves alone in this sample (chord, ladder) or only
        // writes (the FM feedback without weirdness) need not travel.
        if (terms.chord)
            for (std::size_t c = 0; c < 3; ++c)
                l.chordPhase[c][k] = v.chordPhase[c];
        if (terms.weird)
            l.feedback[k] = v.feedback;
        if (terms.acid)
        {
            const auto& memo = ladderMemo[i];
            for (std::size_t s = 0; s < 4; ++s)
            {
                l.ladder[s][k] = v.ladder[s];
                l.ladderTanh[s][k] = memo.tanh[s];
            }
            // memcmp compares bits, so +0 against -0, or a different NaN, also counts as a change.
            if (std::memcmp (memo.stages.data(), v.ladder.data(), sizeof memo.stages) != 0)
                l.ladderTanhKnown[k / VoiceLanes::width] = false;
        }
        l.filter[0][k] = v.filterState[0];
        l.filter[1][k] = v.filterState[1];
        for (std::size_t s = 0; s < 4; ++s)
            l.formant[s][k] = v.formantState[s];
        l.noise[k] = v.noiseState;
    }

    renderVoiceLanes (l, terms, count);

    for (std::size_t k = 0; k < static_cast<std::size_t> (count); ++k)
    {
        auto& v = voices[voiceOfLane[k]];
        v.phase = l.phase[k];
        v.detunePhase = l.detunePhase[k];
        v.modPhase = l.modPhase[k];
        v.subPhase = l.subPhase[k];
        v.ringPhase = l.ringPhase[k];
        if (terms.chord)
            for (std::size_t c = 0; c < 3; ++c)
                v.chordPhase[c] = l.chordPhase[c][k];
        // Feedback is copied back even without weirdness, because the core still writes it.
        v.feedback = l.feedback[k];
        if (terms.acid)
        {
            auto& memo = ladderMemo[voiceOfLane[k]];
            for (std::size_t s = 0; s < 4; ++s)
            {
                v.ladder[s] = l.ladder[s][k];
                memo.stages[s] = v.ladder[s];
                memo.tanh[s] = l.ladderTanh[s][k];
            }
        }
        v.filterState[0] = l.filter[0][k];
        v.filterState[1] = l.filter[1][k];
        for (std::size_t s = 0; s < 4; ++s)
            v.formantState[s] = l.formant[s][k];
        v.noiseState = l.noise[k];
        outputs[voiceOfLane[k]] = finishSample (v, l.sum[k], terms);
    }
}

void Engine::refreshPan (std::size_t index) noexcept
{
    const auto note = voices[index].note;
    // p stays within 0.17..0.83. The square roots keep left² + right² = 1, and the note and gene
    // 15 are stored beside the gains.
    const float p = maths::sin (static_cast<float> (note) * 1.73f + genes[15] * 5.3f) * 0.33f + 0.5f;
    pans[index] = { note, genes[15], std::sqrt (1.0f - p), std::sqrt (p) };
}

void Engine::startVoice (Voice& voice, int note, int channel, float velocity) noexcept
{
    // Starting from Voice {} clears every phase and filter state, so a stolen slot starts clean.
    voice = Voice {};
    voice.note = note;
    voice.channel = channel;
    voice.held = true;
    voice.glide = 1.0f;
    voice.velocity = velocity < 0.0f ? 0.0f : (velocity > 1.0f ? 1.0f : velocity);
    voice.frequency = noteFrequency (note);
    // Ages come from a pre-incremented counter, so the first note gets 1. voiceForNewNote steals
    // the smallest age.
    voice.age = ++noteCounter;
    voice.noiseState = noiseSeed (note, voice.age);
}

int Engine::voiceForNewNote() const noexcept
{
    int oldest = 0;
    // Only the first numPolyVoices slots are searched. The first free slot wins; otherwise the
    // oldest is taken, with ties going to the lower index.
    for (int i = 0; i < numPolyVoices; ++i)
    {
        const auto& voice = voices[static_cast<std::size_t> (i)];
        if (voice.note == -1)
            return i;
        if (voice.age < voices[static_cast<std::size_t> (oldest)].age)
            oldest = i;
    }
    return oldest;
}

bool Engine::isGated (const Voice& voice) const noexcept
{
    if (voice.held)
        return true;
    // A released voice stays gated while its channel's sustain pedal is down, unless the voice is
    // pedal-exempt or its channel lies outside 1..numChannels.
    return ! voice.pedalExempt && voice.channel >= 1 && voice.channel <= numChannels
        && sustain[static_cast<std::size_t> (voice.channel - 1)];
}

bool Engine::anyVoiceSounding() const noexcept
{
    // Releasing tails do not count here; only gated voices do.
    return std::any_of (voices.begin(), voices.end(), [this] (const Voice& voice)
                        { return voice.note != -1 && isGated (voice); });
}

void Engine::publishIdleStep() noexcept
{
    stepIndex = -1;
    stepNote = 0;
    stepGain = 1.0f;
    sequenceActive = false;
    gateOpen = true;
    stepTriggered = false;
    stepSlide = false;
    acidStep = false;
}

void Engine::resetPatternClock() noexcept
{
    freeStep = 0.0;
    lastStep = noStep;
    slideActive = false;
    tiePending = false;
}

double Engine::noteFrequency (int note) noexcept
{
    // For example, note 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * maths::exp2 (static_cast<double> (note - 69) / 12.0);
}

std::uint32_t Engine::noiseSeed (int note, std::uint64_t age) noexcept
{
    // Odd multipliers keep the mix one-to-one in the note for a given stamp
    // and pcgMix is a permutation, so two notes started together never share
    // a noise stream.
    const auto mixed = static_cast<std::uint32_t> (note) * 2654435761u
                     + static_cast<std::uint32_t> (age) * 747796405u
                     + static_cast<std::uint32_t> (age >> 32u) * 2891336453u;
    const auto seed = pcgMix (mixed);
    // A mix of 0 is replaced by a fixed nonzero seed, so the stored state is never 0.
    return seed != 0u ? seed : 0x9E3779B9u;
}
} // namespace tsr
