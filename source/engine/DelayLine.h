#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsr
{
// A circular line of floats whose length is fixed when the engine prepares;
// nothing here allocates except allocate().
class DelayLine
{
public:
    // Sizes the line (at least 8 samples) and fills it with zeros.
    void allocate (std::size_t length);

    // Zeros the contents and moves the write position to the start.
    void clear() noexcept;

    [[nodiscard]] std::size_t size() const noexcept { return buffer.size(); }
    [[nodiscard]] std::uint32_t writePosition() const noexcept { return write; }

    // The sample at the write position: the oldest one, a full line back.
    [[nodiscard]] float oldest() const noexcept { return buffer[write]; }

    // Stores at the write position and advances it, wrapping at the end.
    void push (float value) noexcept;

    // Reads d samples back with linear interpolation, d clamped to 1..length-2.
    [[nodiscard]] float read (float delay) const noexcept;

private:
    std::vector<float> buffer;
    std::uint32_t write = 0;
};
} // namespace tsr
