#pragma once

#include "Controls.h"
#include "DelayLine.h"
#include "Stereo.h"

#include <array>

namespace tsr
{
// The stereo chain behind the current engine's voices: shatter (sample hold
// and bit reduction), resonator (cross-fed comb pair), echo (modulated
// ping-pong delay) and halo (four-line feedback network with two diffusers).
// Each stage's control at 0 removes it from the signal while its lines keep
// running.
struct Effects
{
    DelayLine echoLeft, echoRight;
    DelayLine combLeft, combRight;
    std::array<DelayLine, 4> haloLines;
    DelayLine diffuserLeft, diffuserRight;
    std::array<float, 4> haloDamp {};
    float sampleRate = 48000.0f;
    float echoPhase = 0.0f;
    float crushPhase = 1.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float combDelay = 0.0f;
    float echoDelay = 0.0f;

    // What the shatter derives from its control and gene 20 alone, kept while
    // both stay the same: the hold's step, the word's scale and, when the
    // scale is a power of two, its exact reciprocal (0 otherwise).
    struct Crush
    {
        float shatter = 0.0f;
        float gene = 0.0f;
        bool valid = false;
        float step = 1.0f;
        float scale = 1.0f;
        float inverse = 0.0f;
    };
    Crush crush;

    // Whether the four saturators run as one vector call and the halo's lines
    // in lanes (AVX2 and FMA with SLEEF's fused maths, the same bits as the
    // scalar forms); chosen in prepare, false for the scalar twins.
    bool lanes = false;

    // The processor and the maths family in force allow the lanes.
    [[nodiscard]] static bool lanesAvailable() noexcept;

    // Sizes every line for the (already clamped) rate and resets the chain.
    void prepare (double rate);

    // Zeros every line and the scalar state without reallocating.
    void reset() noexcept;

    // Whether every line and every scalar that carries signal lies strictly
    // within ±level: with no input, nothing the chain holds could still be
    // heard above it, whichever control is turned up.
    [[nodiscard]] bool quieterThan (float level) const noexcept;

    // One stereo sample through the four stages; reads motion, space,
    // resonator, shatter and halo of the smoothed record and genes 8, 9, 19,
    // 20, 21 and 22 of the smoothed genome.
    [[nodiscard]] Stereo process (float inLeft, float inRight, const Controls& smoothed, const Genome& genes) noexcept;

    // The combs' and the echo's writes of one sample: what their saturators
    // take in, and what the echo adds after its saturator. Nothing the chain
    // returns for that sample depends on them, so a caller may shape them in
    // the same vector call as its own saturation.
    struct Writes
    {
        std::array<float, 4> saturators {};
        float echoFeedback = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
    };

    // process() with the writes left in `held`: saturate held.saturators
    // (saturateHeld() or any form with the same bits), then write().
    [[nodiscard]] Stereo processHoldingWrites (float inLeft, float inRight, const Controls& smoothed, const Genome& genes) noexcept;
    void saturateHeld() noexcept;
    void write() noexcept;
    Writes held;

private:
    void refreshCrush (float shatter, float gene) noexcept;

    // tanh of each of four values in place, in one vector call.
    static void saturateInLanes (std::array<float, 4>& values) noexcept;

    // The halo's lines, damping and feedback matrix, then its two diffusers:
    // returns the diffusers' outputs. The lanes form gives the same bits.
    [[nodiscard]] Stereo halo (float bL, float bR, float damping, float feedback) noexcept;
    [[nodiscard]] Stereo haloInLanes (float bL, float bR, float damping, float feedback) noexcept;
    [[nodiscard]] Stereo diffuse (const std::array<float, 4>& d) noexcept;
};
} // namespace tsr
