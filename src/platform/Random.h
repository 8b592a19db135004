#pragma once

#include <cstdint>

// Small deterministic pseudo-random generator (Park-Miller), owned by whoever needs one.
class CRandom {
public:
    explicit CRandom(std::uint32_t seed = 1) : m_state(seed % 2147483647u == 0 ? 1 : seed % 2147483647u) {}
    // A value from 0 to max inclusive.
    int Next(int max)
    {
        m_state = static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_state) * 48271u) % 2147483647u);
        return max <= 0 ? 0 : static_cast<int>(m_state % static_cast<std::uint32_t>(max + 1));
    }

private:
    std::uint32_t m_state;
};
