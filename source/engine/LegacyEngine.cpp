/*
 * Runs the first engine so that sounds made with it still play. A tick eases eight control values
 * toward the record and glides six molecule values toward the position every 32 ticks. It then
 * runs each held or sustained slot through two-operator FM, a sine fold and a one-pole low-pass,
 * pans the result equal-power and feeds it through a cross-fed stereo delay. prepare must size the
 * lines before tick gives any echo; without that, tick returns the dry signal only.
 */
#include "LegacyEngine.h"

#include "Controls.h"
#include "Hash.h"
#include "Maths.h"

#include <algorithm>
#include <cmath>

namespace tsrlegacy
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

[[nodiscard]] bool isChannel (int channel) noexcept
{
    return channel >= 1 && channel <= Engine::numChannels;
}
} // namespace

Controls Controls::from (const tsr::Controls& current) noexcept
{
    Controls c;
    c.x = current.x;
    c.y = current.y;
    c.matter = current.matter;
    c.alien = current.alien;
    c.motion = current.motion;
    c.bloom = current.bloom;
    c.space = current.space;
    c.gain = current.gain;
    c.seed = current.seed;
    return c;
}

void Engine::prepare (double rate)
{
    // At 48 kHz the line length is 35041 samples. This is longer than the longer delay (18672), so
    // the read index never goes below zero.
    sampleRate = std::clamp (rate, 8000.0, 192000.0);
    const auto length = static_cast<std::size_t> (0.73 * sampleRate) + 1;
    lineLeft.assign (length, 0.0f);
    lineRight.assign (length, 0.0f);
    write = 0;
}

void Engine::reset() noexcept
{
    slots.fill (Slot {});
    sustain.fill (false);
    bend.fill (0.0f);
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    write = 0;
    lfoPhase = 0.0;
    tickCount = 0;
}

void Engine::snap (const Controls& controls) noexcept
{
    // snap does not touch slots, lines or phases, only the smoothed values, the molecule and the
    // refresh count.
    smoothed = { controls.x, controls.y, controls.matter, controls.alien,
                 controls.motion, controls.bloom, controls.space, controls.gain };
    molecule = moleculeOf (controls.x, controls.y, controls.seed);
    tickCount = 0;
}

std::array<float, 6> Engine::moleculeOf (float x, float y, std::int32_t seed) noexcept
{
    std::array<float, 8> weights {};
    for (int j = 0; j < 8; ++j)
    {
        // The eight ring points lie at radius 0.39 around (0.5, 0.5), the first one straight up.
        const double theta = static_cast<double> (j) * twoPi / 8.0 - pi / 2.0;
        const auto px = static_cast<float> (tsr::maths::cos (theta) * 0.39 + 0.5);
        const auto py = static_cast<float> (tsr::maths::sin (theta) * 0.39 + 0.5);
        // The 0.018 floor keeps d above zero on a ring point, so the weight stays finite.
        const float d = (x - px) * (x - px) + 0.018f + (y - py) * (y - py);
        // The weight falls with the fourth power of the distance, so the nearest ring point
        // dominates.
        weights[static_cast<std::size_t> (j)] = 1.0f / tsr::maths::pow (d, 2.0f);
    }

    float total = 0.0f;
    for (const float w : weights)
        total += w;

    std::array<float, 6> values {};
    for (int k = 1; k <= 6; ++k)
    {
        float sum = 0.0f;
        for (int j = 0; j < 8; ++j)
            sum += weights[static_cast<std::size_t> (j)] * tsr::unitDraw (seed, j + 1, k);
        // This is a weighted mean of draws in 0..1, so every molecule value stays in 0..1.
        values[static_cast<std::size_t> (k - 1)] = sum / total;
    }
    return values;
}

tsr::Stereo Engine::tick (const Controls& c) noexcept
{
    const double sr = sampleRate;

    // This gives a one-pole smoothing with a time constant of about 25 ms at any rate.
    const auto follow = static_cast<float> (1.0 - tsr::maths::exp (-1.0 / (0.025 * sr)));
    const std::array<float, 8> targets { c.x, c.y, c.matter, c.alien, c.motion, c.bloom, c.space, c.gain };
    for (std::size_t i = 0; i < smoothed.size(); ++i)
        smoothed[i] += (targets[i] - smoothed[i]) * follow;

    const float matter = smoothed[2];
    const float alien = smoothed[3];
    const float motion = smoothed[4];
    const float bloom = smoothed[5];
    const float space = smoothed[6];
    const float gain = smoothed[7];

    // Counted in unsigned so that hours of running wrap instead of overflowing;
    // 2^32 is a multiple of 32, so the refresh cadence survives the wrap.
    const std::int32_t n = tickCount;
    tickCount = static_cast<std::int32_t> (static_cast<std::uint32_t> (n) + 1u);
    if (n % 32 == 0)
    {
        const auto target = moleculeOf (c.x, c.y, c.seed);
        for (std::size_t i = 0; i < molecule.size(); ++i)
            molecule[i] += (target[i] - molecule[i]) * 0.025f;
    }

    // The LFO runs at 0.06 Hz with motion at 0 and up to 4.06 Hz with motion at 1.
    lfoPhase += (static_cast<double> (4.0f * motion) + 0.06) * twoPi / sr;
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    // The attack time constant is 1.6·bloom² + 0.003 s, which is about 0.33 s at bloom 0.45. The
    // release constant is 2.8·bloom + 0.035 s.
    const auto attackCoef = 1.0 - tsr::maths::exp (-1.0 / (static_cast<double> (1.6f * (bloom * bloom) + 0.003f) * sr));
    const auto releaseMul = static_cast<float> (tsr::maths::exp (-1.0 / (static_cast<double> (2.8f * bloom + 0.035f) * sr)));
    // The cutoff runs from 250 Hz to 15250 Hz and is capped at 0.2 of the rate. At matter 0.45 it
    // is about 3288 Hz.
    const float cutoff = std::min (15000.0f * (matter * matter) + 250.0f, static_cast<float> (0.2 * sr));
    const auto toneCoef = static_cast<float> (1.0 - tsr::maths::exp (-twoPi * static_cast<double> (cutoff) / sr));
    // The modulator ratio is a whole number from 1 to 6, set by molecule[0], plus a detune of up
    // to 2.7 scaled by alien.
    const double ratio = static_cast<double> (molecule[1] * alien) * 2.7
                       + (static_cast<double> (std::round (5.0f * molecule[0])) + 1.0);
    const auto fmDepth = static_cast<double> ((4.0f * molecule[2] + 0.12f) * matter * (0.35f + alien));
    const double maxFrequency = 0.22 * sr;
    const float blend = molecule[4] * matter;
    const float foldDrive = 5.0f * alien + 1.0f;

    float left = 0.0f;
    float right = 0.0f;

    for (auto& slot : slots)
    {
        if (slot.note < 0)
            continue;

        const bool channelOk = isChannel (slot.channel);
        const auto channelIndex = static_cast<std::size_t> (channelOk ? slot.channel - 1 : 0);
        const bool gated = slot.held || (channelOk && sustain[channelIndex]);

        if (gated)
        {
            slot.level += static_cast<float> (static_cast<double> (1.0f - slot.level) * attackCoef);
        }
        else
        {
            slot.level = releaseMul * slot.level;
            // Below this level a released slot is freed and skipped for the rest of the sample.
            if (slot.level < 0.00003f)
            {
                slot.note = -1;
                continue;
            }
        }

        // Bend is added in semitones. A slot on an out-of-range channel ignores both bend and
        // pedal.
        const float semitones = static_cast<float> (slot.note - 69) + (channelOk ? bend[channelIndex] : 0.0f);
        const double frequency = tsr::maths::pow (2.0, static_cast<double> (semitones) / 12.0) * 440.0
                               * (1.0 + 0.004 * static_cast<double> (motion) * tsr::maths::sin (static_cast<double> (slot.note) + lfoPhase));

        // Each increment stays below 0.22·2π, so one subtraction is enough to wrap the phase.
        slot.phase += std::min (maxFrequency, frequency) * twoPi / sr;
        if (slot.phase > twoPi)
            slot.phase -= twoPi;
        slot.modPhase += std::min (maxFrequency, ratio * frequency) * twoPi / sr;
        if (slot.modPhase > twoPi)
            slot.modPhase -= twoPi;

        const double opC = tsr::maths::sin (slot.modPhase);
        const double opD = tsr::maths::sin (opC * fmDepth + slot.phase);
        const double opE = tsr::maths::sin (0.5 * slot.modPhase);
        const double opF = tsr::maths::sin (static_cast<double> (molecule[3]) * opE + 2.0 * slot.phase);

        const float g = (1.0f - blend) * static_cast<float> (opD) + static_cast<float> (opF) * molecule[4] * matter;
        const float h = tsr::maths::sin (foldDrive * g);
        // The one-pole filter chases a mix of the plain signal and its fold, weighted toward the
        // fold as alien rises.
        slot.tone += (h * alien * 0.7f + g * (1.0f - 0.7f * alien) - slot.tone) * toneCoef;

        // The pan position stays within 0.14..0.86 and is fixed per note by the note and
        // molecule[5].
        const float p = 0.5f + tsr::maths::sin (static_cast<float> (slot.note) * 1.7f + 6.0f * molecule[5]) * 0.36f;
        const float v = slot.level * slot.tone * slot.velocity * 0.095f;
        left += std::sqrt (1.0f - p) * v;
        right += std::sqrt (p) * v;
    }

    float a = 0.0f;
    float b = 0.0f;
    if (! lineLeft.empty() && ! lineRight.empty())
    {
        const auto nL = lineLeft.size();
        const auto nR = lineRight.size();
        const auto delayLeft = static_cast<std::size_t> (0.271 * sr);
        const auto delayRight = static_cast<std::size_t> (0.389 * sr);
        // Both lines are read before either is written, so each side hears the other's echo at
        // 0.52.
        a = lineLeft[(nL - delayLeft + write) % nL];
        b = lineRight[(nR - delayRight + write) % nR];
        lineLeft[write] = 0.52f * b + left;
        lineRight[write] = 0.52f * a + right;
        // One write index serves both lines, which works because prepare gives them the same
        // length.
        write = static_cast<std::uint32_t> ((write + 1) % nL);
    }

    return { tsr::maths::tanh ((a * space * 0.8f + left * (1.0f - 0.25f * space)) * gain),
             tsr::maths::tanh ((b * space * 0.8f + right * (1.0f - 0.25f * space)) * gain) };
}

void Engine::noteOn (int note, int channel, float velocity) noexcept
{
    std::size_t chosen = 0;
    bool found = false;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i].note < 0)
        {
            chosen = i;
            found = true;
            break;
        }
    }
    // Strict < keeps the lower slot when two note-on stamps tie.
    if (! found)
    {
        for (std::size_t i = 1; i < slots.size(); ++i)
            if (slots[i].age < slots[chosen].age)
                chosen = i;
    }

    auto& slot = slots[chosen];
    // The stolen slot starts from silence with fresh phases, so the old note does not fade out.
    slot = Slot {};
    slot.note = note;
    slot.channel = channel;
    slot.velocity = std::clamp (velocity, 0.0f, 1.0f);
    slot.held = true;
    slot.age = ++noteCounter;
}

void Engine::noteOff (int note, int channel) noexcept
{
    // Releasing only clears held. The slot sounds on through its release, or while the channel's
    // pedal is down.
    for (auto& slot : slots)
        if (slot.note == note && slot.channel == channel)
            slot.held = false;
}

int Engine::busySlots() const noexcept
{
    return static_cast<int> (std::count_if (slots.begin(), slots.end(), [] (const Slot& s) { return s.note >= 0; }));
}
} // namespace tsrlegacy
