// Texts kept for as long as the arena lives, packed in large blocks: a text
// costs its bytes and nothing more, and the views handed out never move.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace skiffmark {

class TTextArena {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    std::string_view Keep(std::string_view text)
    {
        if (text.empty())
            return {};
        if (text.size() > kBlockBytes / 4) {
            // A long text gets a block of its own, so that blocks stay full.
            m_large.push_back(std::make_unique<char[]>(text.size()));
            std::memcpy(m_large.back().get(), text.data(), text.size());
            m_largeBytes += text.size();
            return {m_large.back().get(), text.size()};
        }
        if (m_blocks.empty() || kBlockBytes - m_used < text.size()) {
            m_blocks.push_back(std::make_unique<char[]>(kBlockBytes));
            m_used = 0;
        }
        char *at = m_blocks.back().get() + m_used;
        std::memcpy(at, text.data(), text.size());
        m_used += text.size();
        return {at, text.size()};
    }

    void Clear()
    {
        m_blocks.clear();
        m_large.clear();
        m_used = 0;
        m_largeBytes = 0;
    }

    std::size_t MemoryBytes() const { return m_blocks.size() * kBlockBytes + m_largeBytes; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_large;
    std::size_t m_used = 0;  // of the last block
    std::size_t m_largeBytes = 0;
};

}  // namespace skiffmark
