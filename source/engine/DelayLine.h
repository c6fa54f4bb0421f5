#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsr
{
// A circular line of floats whose length is fixed when the engine prepares;
// nothing here allocates except allocate(). Reads and writes are inline: the
// effects touch ten lines every sample.
class DelayLine
{
public:
    // Sizes the line (at least 8 samples) and fills it with zeros.
    void allocate (std::size_t samples);

    // Zeros the contents and moves the write position to the start.
    void clear() noexcept;

    [[nodiscard]] std::size_t size() const noexcept { return length; }
    [[nodiscard]] std::uint32_t writePosition() const noexcept { return write; }

    // The sample at the write position: the oldest one, a full line back.
    [[nodiscard]] float oldest() const noexcept { return buffer[write]; }

    // Whether every stored sample lies strictly within ±level (NaN does not).
    [[nodiscard]] bool quieterThan (float level) const noexcept;

    // Stores at the write position and advances it, wrapping at the end.
    void push (float value) noexcept
    {
        buffer[write] = value;
        if (++write >= length)
            write = 0;
    }

    // Reads d samples back with linear interpolation, d clamped to 1..length-2.
    [[nodiscard]] float read (float delay) const noexcept
    {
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

        // A delay a hair longer than the write position gives a tiny negative
        // r, and adding a long line's length can round it up to the length.
        if (i >= length)
            i -= length;

        const auto next = i + 1 < length ? i + 1 : 0;
        return buffer[i] + (buffer[next] - buffer[i]) * t;
    }

private:
    std::vector<float> buffer;
    std::size_t length = 0; // buffer's size, kept beside it for the inline reads
    std::uint32_t write = 0;
};
} // namespace tsr
