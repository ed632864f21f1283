#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace osconf {

// The latest samples of one channel, addressed by their number since the start, so readers
// can look back by position (also between two samples) without moving anything.
class SampleHistory {
public:
    // Keeps at least capacity samples (rounded up to a power of two).
    explicit SampleHistory(size_t capacity)
    {
        size_t size = 1;
        while (size < capacity)
            size *= 2;
        m_samples.assign(size, 0.0f);
        m_mask = size - 1;
    }

    void Push(const float* samples, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_samples[(m_written + i) & m_mask] = samples[i];
        m_written += count;
    }

    // The number the next sample pushed will have.
    int64_t Written() const { return static_cast<int64_t>(m_written); }
    size_t Capacity() const { return m_samples.size(); }
    float At(int64_t index) const { return m_samples[static_cast<size_t>(index) & m_mask]; }

    // Straight-line interpolation between the two samples around position.
    float At(double position) const
    {
        const double whole = std::floor(position);
        const auto index = static_cast<int64_t>(whole);
        const auto fraction = static_cast<float>(position - whole);
        const float before = At(index);
        return before + fraction * (At(index + 1) - before);
    }

    void Clear()
    {
        std::fill(m_samples.begin(), m_samples.end(), 0.0f);
        m_written = 0;
    }

private:
    std::vector<float> m_samples;
    size_t m_mask = 0;
    uint64_t m_written = 0;
};

} // namespace osconf
