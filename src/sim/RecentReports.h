#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// The newest reports a simulated product received, kept for tests to look at: at most kKept, the
// oldest dropped first, with a count of every report taken since the last Clear. A product the
// program simulates for hours (qv742-core with QV742_SIM) holds no more than that, however many
// frames its lights and plug cycles send. Not thread-safe: the owner locks.
class RecentReports {
public:
    // More than any test sends between two looks; about 100 kB of 64-byte reports.
    static constexpr size_t kKept = 1024;

    void Add(std::vector<uint8_t> report)
    {
        if (m_kept.size() == kKept)
            m_kept.pop_front();
        m_kept.push_back(std::move(report));
        ++m_count;
    }
    // Oldest first.
    std::vector<std::vector<uint8_t>> Kept() const { return {m_kept.begin(), m_kept.end()}; }
    const std::vector<uint8_t>* Newest() const { return m_kept.empty() ? nullptr : &m_kept.back(); }
    uint64_t Count() const { return m_count; }
    void Clear()
    {
        // A cleared deque keeps a block of its storage; swap it away so memory is returned too.
        std::deque<std::vector<uint8_t>>().swap(m_kept);
        m_count = 0;
    }

private:
    std::deque<std::vector<uint8_t>> m_kept;
    uint64_t m_count = 0;
};
