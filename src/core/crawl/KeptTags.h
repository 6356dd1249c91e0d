// The tags a scan has kept, and whether a later tag lies inside one of them.
//
// A tag holds one ">", its last byte, so a tag lies inside a kept one exactly
// when it is one of its tails. The kept tags are a tree of their bytes read
// from the end (each edge a stretch of the text, read backwards): a tag is one
// of their tails when its bytes read backwards run along a path from the root.
// A look-up reads each byte of the tag once, and a kept tag adds at most two
// nodes, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace skiffmark {

class TKeptTags {
public:
    // text must outlive the set; places in it are kept in 32 bits.
    explicit TKeptTags(std::string_view text);

    // Keeps the tag [begin, end) of the text unless it is a kept tag or a
    // tail of one; true when kept. Adds the bytes it compared to compared.
    bool Keep(std::size_t begin, std::size_t end, std::uint64_t &compared);

private:
    // The stretch of the text [end - length, end), read from its end.
    struct TNode {
        std::uint32_t end;
        std::uint32_t length;
    };
    static constexpr std::uint32_t kNoChild = UINT32_MAX;

    void AddLeaf(std::uint32_t parent, std::uint32_t end, std::uint32_t length);
    // The children of the nodes, by the first byte of their edge: an open
    // addressing table, half full at most.
    std::uint32_t Child(std::uint32_t parent, unsigned char byte) const;
    void SetChild(std::uint32_t parent, unsigned char byte, std::uint32_t child);
    std::size_t Slot(std::uint64_t key) const;
    void GrowChildTable();

    std::string_view m_text;
    std::vector<TNode> m_nodes;
    std::vector<std::uint64_t> m_childKeys;  // (parent, byte) + 1; 0: a free slot
    std::vector<std::uint32_t> m_children;
    std::size_t m_childMask = 0;
    std::size_t m_childCount = 0;
};

}  // namespace skiffmark
