// A vector that grows a chunk at a time: what it holds is never copied or
// moved when it grows, and the memory of a huge one is never needed twice.
// For plain values only.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace skiffmark {

template <typename T, std::size_t kChunkBits = 12>
class TChunkedVector {
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");

public:
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T &operator[](std::size_t index) { return m_chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    const T &operator[](std::size_t index) const { return m_chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }
    T &back() { return (*this)[m_size - 1]; }

    void push_back(const T &value)
    {
        if ((m_size >> kChunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique<T[]>(kChunkSize));
        (*this)[m_size++] = value;
    }

    void clear()
    {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_size = 0;
    }

    std::size_t MemoryBytes() const
    {
        return m_chunks.size() * kChunkSize * sizeof(T) + m_chunks.capacity() * sizeof(std::unique_ptr<T[]>);
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace skiffmark
