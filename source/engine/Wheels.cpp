#include "Wheels.h"

#include "Hash.h"
#include "Maths.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float ringRadius = 0.39f;

// Floods every effect at once: the crunchy pair harder than the washes.
void flood (Controls& c, float amount) noexcept
{
    c.resonator = clamp01 (c.resonator + 0.6f * amount);
    c.shatter = clamp01 (c.shatter + 0.6f * amount);
    c.space = clamp01 (c.space + 0.5f * amount);
    c.halo = clamp01 (c.halo + 0.5f * amount);
}

// At the centre the molecule has no direction of its own, so the seed lends it one.
[[nodiscard]] float seededDirection (std::int32_t seed) noexcept
{
    const std::uint32_t n = static_cast<std::uint32_t> (seed) * 747796405u + 3717471965u;
    return static_cast<float> (pcgMix (n) & 0xFFFFFFu) / 16777215.0f * twoPi;
}

void placeOnRing (Controls& c, float direction, float radius) noexcept
{
    c.x = maths::cos (direction) * radius * ringRadius + 0.5f;
    c.y = maths::sin (direction) * radius * ringRadius + 0.5f;
}

void routePitch (Controls& c, float p) noexcept
{
    switch (c.pitchRoute)
    {
        case 1: c.x = clamp01 (c.x + 0.5f * p); break;
        case 2: c.y = clamp01 (c.y + 0.5f * p); break;
        case 3: c.alien = clamp01 (c.alien + 0.65f * p); break;
        case 4: c.matter = clamp01 (c.matter + 0.65f * p); break;
        case 5: c.weird = clamp01 (c.weird + 0.75f * p); break;
        case 6: flood (c, p); break;
        default: break; // 0 bends the pitch in the processor instead
    }
}

void routeMod (Controls& c, float m) noexcept
{
    const float dx = c.x - 0.5f;
    const float dy = c.y - 0.5f;
    const float r = std::min (1.0f, maths::hypot (dx, dy) / ringRadius);

    switch (c.modRoute)
    {
        case 0:
        {
            const float direction = r < 0.01f ? seededDirection (c.seed) : maths::atan2 (dy, dx);
            placeOnRing (c, direction, r + (1.0f - r) * m);
            break;
        }
        case 1:
            placeOnRing (c, maths::atan2 (dy, dx) + m * twoPi, std::max (0.15f, r));
            break;
        case 2: c.alien = clamp01 (c.alien + 0.8f * m); break;
        case 3: c.matter = clamp01 (c.matter + 0.8f * m); break;
        case 4: c.weird = clamp01 (c.weird + m); break;
        case 5: flood (c, m); break;
        case 6: c.vibrato = clamp01 (c.vibrato + m); break;
        default: break;
    }
}
} // namespace

Controls applyWheels (Controls controls, float pitchWheel, float modWheel) noexcept
{
    const float pitch = pitchWheel < -1.0f ? -1.0f : (pitchWheel > 1.0f ? 1.0f : pitchWheel);
    const float mod = modWheel < 0.0f ? 0.0f : (modWheel > 1.0f ? 1.0f : modWheel);
    const float p = pitch * controls.pitchDepth;
    const float m = mod * controls.modDepth;

    routePitch (controls, p);

    // A resting mod wheel must leave the molecule alone: the sweep would
    // otherwise push one near the centre out to its minimum radius.
    if (m != 0.0f)
        routeMod (controls, m);

    return controls;
}
} // namespace tsr
