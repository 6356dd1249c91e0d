/*
 * Stores kept tags as a compacted tree of reversed tails over one shared text. Each node names a
 * stretch of that text by its end and length, so nodes never copy bytes. Keep walks down from the
 * root, matching the tag's bytes backwards edge by edge, and splits an edge where the tag parts
 * from it. Children are not held in the nodes: one open-addressing table maps a (parent, first
 * byte) pair to the child, with linear probing.
 */
#include "core/crawl/KeptTags.h"

#include "core/text/TextHash.h"

namespace skiffmark {

namespace {

// The +1 keeps every key non-zero, because 0 marks a free slot. Parent 2 with byte 0x3E gives
// (0x200 | 0x3E) + 1 = 0x23F. A 32-bit parent and a byte fit in 40 bits.
std::uint64_t ChildKey(std::uint32_t parent, unsigned char byte)
{
    return ((static_cast<std::uint64_t>(parent) << 8) | byte) + 1;
}

}  // namespace

TKeptTags::TKeptTags(std::string_view text) : m_text(text)
{
    // Node 0 is the root that every walk starts from; its zero-length edge is never compared.
    m_nodes.push_back({0, 0});  // the root
}

bool TKeptTags::Keep(std::size_t begin, std::size_t end, std::uint64_t &compared)
{
    // Bytes are consumed from the tag's end: at stays one past the next byte to match, and left
    // counts the bytes not yet matched.
    auto at = static_cast<std::uint32_t>(end);  // the bytes still to match end here
    auto left = static_cast<std::uint32_t>(end - begin);
    std::uint32_t node = 0;
    while (left > 0) {
        const auto byte = static_cast<unsigned char>(m_text[at - 1]);
        const std::uint32_t child = Child(node, byte);
        ++compared;
        if (child == kNoChild) {
            AddLeaf(node, at, left);
            return true;
        }
        const TNode edge = m_nodes[child];
        std::uint32_t same = 1;  // the first byte chose the edge
        // Compares backwards along the edge and the tag together, stopping at the edge's end, the
        // tag's end or the first differing byte.
        while (same < edge.length && same < left && m_text[edge.end - 1 - same] == m_text[at - 1 - same])
            ++same;
        compared += same;
        if (same == edge.length) {
            at -= same;
            left -= same;
            node = child;
            continue;
        }
        // A tag used up inside an edge matches the end of some kept tag, so nothing is added.
        if (same == left)
            return false;  // the tag ends inside the edge: a tail of what lies below
        // The tag parts from the edge: a node where they part, then its own leaf.
        const auto middle = static_cast<std::uint32_t>(m_nodes.size());
        // Say an edge of length 5 shares 2 bytes with the tag. The new middle node takes those 2
        // bytes and ends where the edge ends. The old child keeps the 3 bytes below them, with its
        // end moved down by 2, and is hung under the middle node by its new first byte.
        m_nodes.push_back({edge.end, same});
        SetChild(node, byte, middle);
        m_nodes[child] = {edge.end - same, edge.length - same};
        SetChild(middle, static_cast<unsigned char>(m_text[edge.end - 1 - same]), child);
        AddLeaf(middle, at - same, left - same);
        return true;
    }
    // Reached when the tag runs out exactly at a node, or is empty: it equals a path from the
    // root, so it is already covered.
    return false;
}

void TKeptTags::AddLeaf(std::uint32_t parent, std::uint32_t end, std::uint32_t length)
{
    const auto leaf = static_cast<std::uint32_t>(m_nodes.size());
    m_nodes.push_back({end, length});
    SetChild(parent, static_cast<unsigned char>(m_text[end - 1]), leaf);
}

std::size_t TKeptTags::Slot(std::uint64_t key) const
{
    // Masking is valid because the table size is always a power of two. The process seed is mixed
    // into the key before the bits are.
    return static_cast<std::size_t>(MixBits(key ^ ProcessHashSeed())) & m_childMask;
}

std::uint32_t TKeptTags::Child(std::uint32_t parent, unsigned char byte) const
{
    if (m_childKeys.empty())
        return kNoChild;
    const std::uint64_t key = ChildKey(parent, byte);
    // The probe always meets a free slot because SetChild keeps the table at most half full.
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & m_childMask) {
        if (m_childKeys[slot] == 0)
            return kNoChild;
        if (m_childKeys[slot] == key)
            return m_children[slot];
    }
}

void TKeptTags::SetChild(std::uint32_t parent, unsigned char byte, std::uint32_t child)
{
    // Grows before inserting, so the count stays at or under half the table and probes always end.
    // A key already present is overwritten in place without counting it again, which is how a
    // split re-points a parent's child.
    if ((m_childCount + 1) * 2 > m_childKeys.size())
        GrowChildTable();
    const std::uint64_t key = ChildKey(parent, byte);
    std::size_t slot = Slot(key);
    while (m_childKeys[slot] != 0 && m_childKeys[slot] != key)
        slot = (slot + 1) & m_childMask;
    if (m_childKeys[slot] == 0)
        ++m_childCount;
    m_childKeys[slot] = key;
    m_children[slot] = child;
}

void TKeptTags::GrowChildTable()
{
    std::vector<std::uint64_t> keys = std::move(m_childKeys);
    std::vector<std::uint32_t> children = std::move(m_children);
    // Starts at 64 slots and doubles, keeping the size a power of two for the mask. Every key must
    // be placed again, because its slot depends on the mask.
    const std::size_t size = keys.empty() ? 64 : keys.size() * 2;
    m_childKeys.assign(size, 0);
    m_children.assign(size, 0);
    m_childMask = size - 1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0)
            continue;
        std::size_t slot = Slot(keys[i]);
        while (m_childKeys[slot] != 0)
            slot = (slot + 1) & m_childMask;
        m_childKeys[slot] = keys[i];
        m_children[slot] = children[i];
    }
}

}  // namespace skiffmark
