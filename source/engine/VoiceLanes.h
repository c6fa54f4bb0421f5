#pragma once

#include "VoiceTerms.h"

#include <cstdint>

namespace tsr
{
// The sounding voices' audio state as a structure of arrays, one lane per
// voice, for the oversampled core run over eight voices at a time: eight
// float lanes, and the doubles (phases, frequencies, the sines of phases) as
// two groups of four. The engine gathers the live voices into the first
// lanes before the core and scatters them back after it.
//
// Plain records and one function only: VoiceLanes.cpp is built for AVX2 and
// FMA and must not lend any code of its own to the rest of the program.
struct VoiceLanes
{
    static constexpr int width = 8;
    static constexpr int capacity = 16;

    alignas (64) double bentHz[capacity];
    alignas (64) double note[capacity];
    alignas (64) double glide[capacity];
    alignas (64) double phase[capacity];
    alignas (64) double detunePhase[capacity];
    alignas (64) double modPhase[capacity];
    alignas (64) double subPhase[capacity];
    alignas (64) double ringPhase[capacity];
    alignas (64) double chordPhase[3][capacity];
    alignas (64) float level[capacity];
    alignas (64) float feedback[capacity];
    alignas (64) float ladder[4][capacity];
    alignas (64) float ladderTanh[4][capacity]; // tanh of each stage, kept from the last sample
    bool ladderTanhKnown[capacity / width];     // per group: every lane's ladderTanh is current
    alignas (64) float filter[2][capacity];
    alignas (64) float formant[4][capacity];
    alignas (64) std::uint32_t noise[capacity];
    alignas (64) float sum[capacity];
};

// Whether this processor can run the lanes (AVX2 and FMA).
[[nodiscard]] bool voiceLanesSupported() noexcept;

// Runs the core of the first `count` lanes for one output sample, exactly as
// Engine::renderCore does for one voice, and leaves each lane's sum of the
// two passes in `sum`. Only where voiceLanesSupported().
void renderVoiceLanes (VoiceLanes& lanes, const VoiceTerms& terms, int count) noexcept;

// tanh of a stereo pair and of four more values at once, in place, on
// SLEEF's eight-lane AVX2 form (the same bits as the scalar FMA form, at the
// cost of one call). Only where voiceLanesSupported().
void tanhOfSix (float& left, float& right, float* four) noexcept;
} // namespace tsr
