/*
 * A pair of left and right float samples, both starting at zero.
 */
#pragma once

namespace tsr
{
struct Stereo
{
    float left = 0.0f;
    float right = 0.0f;
};
} // namespace tsr
