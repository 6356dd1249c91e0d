// Finds values by the hash of their key; the caller keeps the keys and says
// whether a value's key is the one sought. Open addressing with linear
// probing, eight bytes a slot, at most three quarters full: the hash fragment
// in each slot spares most probes a look at the key, and ten million results
// take a table of 128 MB, not 256.
#pragma once

#include <cstdint>
#include <vector>

namespace skiffmark {

class THashIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The value whose key equals (value) says is the one; kNone when none.
    template <typename TEquals>
    std::uint32_t Find(std::uint64_t hash, TEquals equals) const
    {
        const TSlot *slot = FindSlot(hash, equals);
        return slot ? slot->value - 1 : kNone;
    }

    // Adds a value whose key is not there yet.
    void Insert(std::uint64_t hash, std::uint32_t value)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            Grow();
        Place({Fragment(hash), value + 1});
        ++m_count;
    }

    // Gives the key that equals accepts another value; false when it is not there.
    template <typename TEquals>
    bool Replace(std::uint64_t hash, TEquals equals, std::uint32_t value)
    {
        TSlot *slot = const_cast<TSlot *>(FindSlot(hash, equals));
        if (!slot)
            return false;
        slot->value = value + 1;
        return true;
    }

    std::size_t Count() const { return m_count; }
    void Clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_count = 0;
    }
    std::size_t MemoryBytes() const { return m_slots.capacity() * sizeof(TSlot); }

private:
    struct TSlot {
        std::uint32_t hash = 0;   // the high half of the key's hash
        std::uint32_t value = 0;  // 0: empty, else the value + 1
    };

    static std::uint32_t Fragment(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    template <typename TEquals>
    const TSlot *FindSlot(std::uint64_t hash, TEquals equals) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::uint32_t fragment = Fragment(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = fragment & mask;; at = (at + 1) & mask) {
            const TSlot &slot = m_slots[at];
            if (slot.value == 0)
                return nullptr;
            if (slot.hash == fragment && equals(slot.value - 1))
                return &slot;
        }
    }

    void Place(TSlot slot)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].value != 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }

    void Grow()
    {
        std::vector<TSlot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, TSlot{});
        for (const TSlot &slot : old) {
            if (slot.value != 0)
                Place(slot);
        }
    }

    std::vector<TSlot> m_slots;  // a power of two
    std::size_t m_count = 0;
};

}  // namespace skiffmark
