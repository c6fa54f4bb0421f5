#include "DelayLine.h"

#include <algorithm>

namespace tsr
{
void DelayLine::allocate (std::size_t length)
{
    buffer.assign (std::max<std::size_t> (length, 8), 0.0f);
    write = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    write = 0;
}

void DelayLine::push (float value) noexcept
{
    buffer[write] = value;
    if (++write >= buffer.size())
        write = 0;
}

float DelayLine::read (float delay) const noexcept
{
    const auto length = buffer.size();
    const auto longest = static_cast<float> (length - 2);

    // Written so that a NaN delay falls to the shortest read instead of
    // slipping through the comparisons.
    float d = delay >= 1.0f ? delay : 1.0f;
    d = d > longest ? longest : d;

    float r = static_cast<float> (write) - d;
    if (r < 0.0f)
        r += static_cast<float> (length);

    auto i = static_cast<std::size_t> (r);
    const float t = r - static_cast<float> (i);

    // A delay a hair longer than the write position gives a tiny negative r,
    // and adding a long line's length can round it up to the length itself.
    if (i >= length)
        i -= length;

    const auto next = i + 1 < length ? i + 1 : 0;
    return buffer[i] + (buffer[next] - buffer[i]) * t;
}
} // namespace tsr
