/*
 * Turns the host's position or a free-running count into a fractional step on each call, then
 * decides which step sounds, whether its gate is open and whether it has just begun. A set acid
 * pattern takes precedence over the rhythm patterns the "pattern" control chooses; with neither,
 * only the sample count advances. An open, newly begun step restarts the gated voices.
 */
#include "Engine.h"

#include "Patterns.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
// Keeps step arithmetic inside the 64-bit range whatever the host reports; a
// NaN position lands on the lower bound.
[[nodiscard]] double limitedPosition (double pos) noexcept
{
    return pos > 1.0e12 ? 1.0e12 : (pos >= -1.0e12 ? pos : -1.0e12);
}

// A NaN tempo fails both tests and becomes 30 bpm.
[[nodiscard]] double limitedTempo (double bpm) noexcept
{
    return bpm > 300.0 ? 300.0 : (bpm >= 30.0 ? bpm : 30.0);
}

// The % keeps the sign of step, so adding length maps negatives into range: step −1 with length 16
// gives −1, then 15. length must be positive.
[[nodiscard]] std::size_t wrappedIndex (std::int64_t step, std::int64_t length) noexcept
{
    return static_cast<std::size_t> (((step % length) + length) % length);
}
} // namespace

void Engine::runPatternClock (const Controls& controls) noexcept
{
    if (acidPattern != nullptr)
    {
        const auto& pattern = *acidPattern;
        // At least one step, so wrappedIndex never divides by zero.
        const std::int64_t length = std::clamp (pattern.length, 1, acidSteps);
        const double swing = static_cast<double> (std::clamp (pattern.swing, 0, 50));

        // Steps per call, counted in sixteenths: at 120 bpm and a clockRate of 48000, k is 480 /
        // 2880000 = 1/6000.
        const double k = tempo * 4.0 / (60.0 * clockRate);
        double pos;
        if (hostPlaying)
        {
            pos = 4.0 * hostQuarters + k * static_cast<double> (blockSample);
        }
        else
        {
            pos = freeStep;
            freeStep += k;
        }
        ++blockSample;
        pos = limitedPosition (pos);

        // Swing works on pairs of absolute steps: the first of each pair is
        // stretched, the second shortened by the same amount.
        const double h = std::floor ((pos + 1e-9) * 0.5);
        const double ph = pos - 2.0 * h;
        // w is the first step's share of its pair. Swing 50 gives 1.5, so ph 1.2 is the even step
        // at f 0.8, and ph 1.75 is the odd step at f = 0.25 / 0.5 = 0.5.
        const double w = 1.0 + swing * 0.01;
        std::int64_t step;
        double f;
        if (ph >= w - 1e-9)
        {
            step = static_cast<std::int64_t> (h) * 2 + 1;
            f = (ph - w) / (2.0 - w);
        }
        else
        {
            step = static_cast<std::int64_t> (h) * 2;
            f = ph / w;
        }

        const auto i = wrappedIndex (step, length);
        const auto& current = pattern.steps[i];

        const bool newStep = step != lastStep;
        if (newStep)
        {
            // A slide carries only into the very next step; a jump in the host's position drops
            // it.
            if (lastStep != noStep && step == lastStep + 1)
                slideActive = tiePending && ! current.rest;
            else
                slideActive = false;
        }

        // The gate is a fraction of the step, capped at 0.98 so an untied note closes before its
        // step ends; the max absorbs the tiny negative f the floor's epsilon allows.
        const auto openByLength = [&]
        { return std::min (static_cast<double> (current.gate) * 0.01, 0.98) - 1e-9 > std::max (f, 0.0); };

        bool open;
        if (newStep)
        {
            lastStep = step;
            if (current.rest)
            {
                tiePending = false;
                open = false;
            }
            else if (current.slide)
            {
                // A slide step ties into the next one unless that one is a rest, and holds the
                // gate open meanwhile.
                tiePending = ! pattern.steps[wrappedIndex (step + 1, length)].rest;
                open = tiePending || openByLength();
            }
            else
            {
                tiePending = false;
                open = openByLength();
            }
        }
        else
        {
            open = ! current.rest && (tiePending || openByLength());
        }

        stepIndex = static_cast<std::int32_t> (i);
        stepNote = current.pitch;
        stepGain = current.accent ? 1.15f : 0.7f;
        sequenceActive = true;
        gateOpen = open;
        stepTriggered = newStep;
        stepSlide = slideActive;
        acidStep = true;
    }
    else
    {
        const auto r = controls.pattern;
        // Pattern 0 or a value out of range means off; clearing priorRhythm makes the next valid
        // choice count as a change and trigger.
        if (r < 1 || r > numRhythmPatterns)
        {
            ++blockSample;
            priorRhythm = 0;
            publishIdleStep();
            return;
        }

        // A newly chosen pattern starts from its first step unless the host
        // dictates the position.
        if (r != priorRhythm && ! hostPlaying)
            freeStep = 0.0;

        const auto& entry = patterns[static_cast<std::size_t> (r - 1)];
        const double n = static_cast<double> (entry.stepsPerBeat);
        const double bpm = hostHasTempo ? tempo : limitedTempo (static_cast<double> (controls.tempo));
        const double k = bpm * n / (60.0 * clockRate);

        double pos;
        if (hostPlaying)
        {
            pos = n * hostQuarters + k * static_cast<double> (blockSample);
        }
        else
        {
            pos = freeStep;
            freeStep += k;
        }
        ++blockSample;
        pos = limitedPosition (pos);

        const auto s = static_cast<std::int64_t> (std::floor (pos + 1e-9));
        // Each pattern has sixteen steps; the mask also wraps negative positions, since −1 & 15 is
        // 15.
        const auto i = static_cast<std::size_t> (s & 15);
        const bool legato = ((entry.legatoMask >> i) & 1u) != 0;
        const bool accent = ((entry.accentMask >> i) & 1u) != 0;
        const double gateLength = legato ? 0.985 : static_cast<double> (controls.stepGate * 0.75f + 0.2f);

        stepTriggered = s != lastStep || r != priorRhythm;
        lastStep = s;
        priorRhythm = r;

        const auto offset = entry.steps[i];
        if (offset == rhythmRest)
        {
            gateOpen = false;
            stepNote = 0;
        }
        else
        {
            gateOpen = gateLength - 1e-9 > std::max (pos - static_cast<double> (s), 0.0);
            stepNote = offset;
        }

        stepIndex = static_cast<std::int32_t> (i);
        stepGain = accent ? 1.0f : 0.67f;
        sequenceActive = true;
        stepSlide = legato;
        acidStep = false;
    }

    // Voices restart only on the first call of an open step.
    if (! (sequenceActive && stepTriggered && gateOpen))
        return;

    for (auto& voice : voices)
    {
        if (voice.note < 0 || ! isGated (voice))
            continue;

        // A legato step keeps the voice's level and moves only stage 3 back to 0; an acid step
        // restarts at a fifth of the level, and a rhythm step restarts from silence.
        if (stepSlide)
        {
            if (voice.stage == 3)
                voice.stage = 0;
        }
        else if (acidStep)
        {
            voice.stage = 0;
            voice.level *= 0.2f;
        }
        else
        {
            voice.stage = 0;
            voice.level = 0.0f;
        }
    }
}
} // namespace tsr
