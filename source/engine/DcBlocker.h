#pragma once

#include "Maths.h"
#include "Stereo.h"

#include <cmath>

namespace tsr
{
// A high-pass on each channel with its corner at 5 Hz, between the effects
// and the output saturation. The asymmetric pulses and the waveshaping leave
// an offset that follows each note's envelope; it eats the saturation's
// headroom and thumps when notes start and stop. Taken out before the
// saturation, the output stays within -1..1 as before.
//
// Second order (Butterworth), so that an offset rising with a slow attack or
// falling with a decay is taken out too, not only one that stands still: a
// first-order filter lets a drifting offset through scaled by its 32 ms time
// constant, which left the slow pads' offsets above 0.001. Above 30 Hz the
// gain moves by less than 0.01 dB.
//
// A state-variable filter (trapezoidal integrators) rather than a biquad:
// at 192 kHz a 5 Hz corner puts a biquad's poles within float rounding of 1.
struct DcBlocker
{
    static constexpr double cornerHz = 5.0;

    // Integrator states of one channel: band-pass and low-pass memories.
    struct State
    {
        float band = 0.0f;
        float low = 0.0f;
    };

    float k = 0.0f;  // 1 / Q: √2 for Butterworth
    float a1 = 1.0f; // 1 / (1 + g·(g + k)), g = tan(π·corner / rate)
    float a2 = 0.0f; // g·a1
    float a3 = 0.0f; // g·a2
    State left, right;

    // Sets the corner for the (already clamped) rate and comes to rest. A
    // corner of 0 Hz passes everything unchanged.
    void prepare (double rate, double corner = cornerHz) noexcept
    {
        const auto tanG = maths::tan (3.141592653589793 * corner / rate);
        const auto damping = std::sqrt (2.0);
        const auto first = 1.0 / (1.0 + tanG * (tanG + damping));
        k = static_cast<float> (damping);
        a1 = static_cast<float> (first);
        a2 = static_cast<float> (tanG * first);
        a3 = static_cast<float> (tanG * tanG * first);
        reset();
    }

    // Back to rest: with the engine silenced at the same time, the output is
    // silent at once instead of swinging back through the offset it removed.
    void reset() noexcept
    {
        left = {};
        right = {};
    }

    // Whether both channels' memories lie strictly within ±level.
    [[nodiscard]] bool quieterThan (float level) const noexcept
    {
        const auto quiet = [level] (float x) { return std::abs (x) < level; };
        return quiet (left.band) && quiet (left.low) && quiet (right.band) && quiet (right.low);
    }

    [[nodiscard]] Stereo process (Stereo in) noexcept
    {
        return { step (in.left, left), step (in.right, right) };
    }

    // One sample of one channel: the high-pass output.
    [[nodiscard]] float step (float in, State& state) const noexcept
    {
        const auto v3 = in - state.low;
        const auto band = a1 * state.band + a2 * v3;
        const auto low = state.low + a2 * state.band + a3 * v3;
        state.band = 2.0f * band - state.band;
        state.low = 2.0f * low - state.low;
        return in - k * band - low;
    }
};
} // namespace tsr
