/*
 * Sizes the circular line with an eight-sample floor, zeros it in place without reallocating, and
 * tests whether every stored sample lies within a level.
 */
#include "DelayLine.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
void DelayLine::allocate (std::size_t samples)
{
    buffer.assign (std::max<std::size_t> (samples, 8), 0.0f);
    length = buffer.size();
    write = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    write = 0;
}

bool DelayLine::quieterThan (float level) const noexcept
{
    return std::all_of (buffer.begin(), buffer.end(), [level] (float x) { return std::abs (x) < level; });
}
} // namespace tsr
