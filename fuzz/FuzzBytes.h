#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZellFuzz {

// Reads a fuzz input a byte at a time as the choices a target makes; zeros once it is used up,
// so that every input, however short, drives a whole run.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // One of count choices, 0 when there is at most one.
    int Pick(int count) { return count <= 1 ? 0 : Next() % count; }
    template <typename T>
    const T& From(const std::vector<T>& list)
    {
        return list[static_cast<std::size_t>(Pick(static_cast<int>(list.size())))];
    }
    // A number from -range to range.
    std::int64_t Signed(int range) { return static_cast<std::int64_t>(Next() % (2 * range + 1)) - range; }
    // The next count bytes as text, fewer where the input ends.
    std::string Take(std::size_t count)
    {
        const std::size_t taken = std::min(count, m_size - std::min(m_at, m_size));
        std::string text(reinterpret_cast<const char*>(m_data) + m_at, taken);
        m_at += taken;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}
