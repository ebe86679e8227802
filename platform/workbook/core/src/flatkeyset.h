// Small open-addressing containers keyed by packed cell keys, for the dependency tracker's
// hot paths: no allocation per element, and clear() is O(1).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace wb::detail {

/// Scrambles a packed cell key so that its low bits depend on all of it (splitmix64's
/// finaliser): neighbouring cells must not crowd into neighbouring slots.
inline std::uint64_t mixKey(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/// A set of 64-bit keys (all but ~0) with linear probing and backward-shift deletion.
class FlatKeySet {
public:
    static constexpr std::uint64_t kEmpty = ~0ULL;

    bool insert(std::uint64_t key) {
        if ((m_size + 1) * 2 > m_slots.size()) { // at most half full: short probe runs
            grow();
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = mixKey(key) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == key)
                return false;
            if (m_slots[i] == kEmpty) {
                m_slots[i] = key;
                ++m_size;
                return true;
            }
        }
    }

    bool contains(std::uint64_t key) const {
        if (m_size == 0)
            return false;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = mixKey(key) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == key)
                return true;
            if (m_slots[i] == kEmpty)
                return false;
        }
    }

    bool erase(std::uint64_t key) {
        if (m_size == 0)
            return false;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = mixKey(key) & mask;
        while (m_slots[i] != key) {
            if (m_slots[i] == kEmpty)
                return false;
            i = (i + 1) & mask;
        }
        // Shift later members of the probe run back so no hole breaks a run.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask; m_slots[j] != kEmpty; j = (j + 1) & mask) {
            const std::size_t home = mixKey(m_slots[j]) & mask;
            const bool movable =
                hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = kEmpty;
        --m_size;
        return true;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    /// Makes room for `count` keys in all, so that inserting them never regrows the table.
    void reserve(std::size_t count) {
        std::size_t slots = m_slots.empty() ? 8 : m_slots.size();
        while (count * 2 > slots)
            slots *= 2;
        if (slots > m_slots.size())
            rehash(slots);
    }

    template <class F> void forEach(F&& f) const {
        if (m_size == 0)
            return;
        for (std::uint64_t k : m_slots) {
            if (k != kEmpty)
                f(k);
        }
    }

private:
    void grow() { rehash(m_slots.empty() ? 8 : m_slots.size() * 2); }

    void rehash(std::size_t slots) {
        std::vector<std::uint64_t> old;
        old.swap(m_slots);
        m_slots.assign(slots, kEmpty);
        m_size = 0;
        for (std::uint64_t k : old) {
            if (k != kEmpty)
                insert(k);
        }
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_size = 0;
};

/// A map from 64-bit keys to small integers (indices), without erase, cleared in O(1) by a
/// generation stamp: per-recalculation bookkeeping, which is small most of the time, does not
/// pay for the largest recalculation ever run, and lasting indexes never call clear().
class KeyIndexMap {
public:
    void clear() {
        ++m_generation;
        m_size = 0;
        if (m_generation == 0) { // wrapped: forget every stamp for real
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_generation = 1;
        }
    }

    /// The value of key, or nullptr.
    const std::uint32_t* find(std::uint64_t key) const {
        if (m_slots.empty())
            return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = mixKey(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.generation != m_generation)
                return nullptr;
            if (s.key == key)
                return &s.value;
        }
    }

    /// Makes room for `count` keys in all, so that inserting them never regrows the table.
    void reserve(std::size_t count) {
        std::size_t slots = m_slots.empty() ? 16 : m_slots.size();
        while (count * 2 > slots)
            slots *= 2;
        if (slots > m_slots.size())
            rehash(slots);
    }

    /// Inserts key with value unless present; returns the stored value and whether it was new.
    std::pair<std::uint32_t, bool> insert(std::uint64_t key, std::uint32_t value) {
        if ((m_size + 1) * 2 > m_slots.size()) {
            grow();
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = mixKey(key) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.generation != m_generation) {
                s = {key, value, m_generation};
                ++m_size;
                return {value, true};
            }
            if (s.key == key)
                return {s.value, false};
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0;
        std::uint32_t generation = 0;
    };

    void grow() { rehash(m_slots.empty() ? 16 : m_slots.size() * 2); }

    void rehash(std::size_t slots) {
        std::vector<Slot> old;
        old.swap(m_slots);
        const std::uint32_t oldGeneration = m_generation;
        m_slots.assign(slots, Slot{});
        m_generation = 1;
        m_size = 0;
        for (const Slot& s : old) {
            if (s.generation == oldGeneration)
                insert(s.key, s.value);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    std::uint32_t m_generation = 1;
};

} // namespace wb::detail
