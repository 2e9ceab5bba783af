#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/solver/position.h"

// The solver's tables of positions, by key: KeyTable for the shortening pass's searches (whole
// keys, few states), KeyMap and KeySet for the beam and the exact search (64-bit fingerprints,
// millions of states, small slots to stay in cache).

namespace rs::game::solver {

/// Positions by their whole key (a key() or a shiftFreeKey()), to ints; open addressing.
class KeyTable {
public:
    KeyTable() { m_slots.resize(64); }

    /// The value stored for `key`, or nullptr; valid until the next set().
    int* find(const PositionKey& key) {
        for (std::size_t at = hash(key) & (m_slots.size() - 1);;
             at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    const int* find(const PositionKey& key) const { return const_cast<KeyTable*>(this)->find(key); }
    /// Stores `value` for `key`, in place of what was there.
    void set(const PositionKey& key, int value) {
        if (int* old = find(key)) {
            *old = value;
            return;
        }
        if (2 * (m_size + 1) > m_slots.size()) grow();
        place(key, value);
    }

private:
    struct Slot {
        PositionKey key;
        int value = 0;
        bool used = false;
    };
    static std::size_t hash(const PositionKey& k) {
        std::uint64_t x = k.lo ^ (k.hi * 0x9E3779B97F4A7C15ULL);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>(x ^ (x >> 31));
    }
    void place(const PositionKey& key, int value) {
        std::size_t at = hash(key) & (m_slots.size() - 1);
        while (m_slots[at].used) at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = Slot{key, value, true};
        ++m_size;
    }
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_size = 0;
        for (const Slot& slot : old) {
            if (slot.used) place(slot.key, slot.value);
        }
    }
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

/// splitmix64's finaliser: every bit of the input reaches every bit of the output.
constexpr std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

struct KeyHash {
    std::uint64_t operator()(const PositionKey& k) const { return mix(k.lo ^ mix(k.hi)); }
};

/// A 64-bit fingerprint of a key, never 0. Two positions sharing one would only cost a search a
/// candidate, never a wrong move.
inline std::uint64_t fingerprint(const PositionKey& key) {
    const std::uint64_t h = KeyHash{}(key);
    return h == 0 ? 1 : h;
}

/// Positions by their fingerprint, to ints; open addressing, with small slots to keep the table
/// in cache.
class KeyMap {
public:
    KeyMap() { m_slots.resize(1024); }

    void clear() {
        if (m_size == 0) return;
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_size = 0;
    }
    /// The value stored for `key`, or nullptr.
    int* find(const PositionKey& key) { return find(fingerprint(key)); }
    int* find(std::uint64_t print) {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.print == 0) return nullptr;
            if (slot.print == print) return &slot.value;
        }
    }
    /// Adds `key` with `value` unless it is there already.
    void insert(const PositionKey& key, int value) { insert(fingerprint(key), value); }
    void insert(std::uint64_t print, int value) {
        if (2 * (m_size + 1) > m_slots.size()) grow();
        place(print, value);
    }
    /// Asks the processor for the slot a find() would look at first, so that several lookups'
    /// memory traffic overlaps.
    void prefetch(std::uint64_t print) const {
        __builtin_prefetch(&m_slots[print & (m_slots.size() - 1)]);
    }

private:
    struct Slot {
        std::uint64_t print = 0;  // 0: free
        int value = 0;
    };
    void place(std::uint64_t print, int value) {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.print == 0) {
                slot = Slot{print, value};
                ++m_size;
                return;
            }
            if (slot.print == print) return;
        }
    }
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_size = 0;
        for (const Slot& slot : old) {
            if (slot.print != 0) place(slot.print, slot.value);
        }
    }
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

/// Fingerprints alone, for a set that grows large: half the memory of a KeyMap.
class KeySet {
public:
    KeySet() { m_slots.resize(1024); }

    bool contains(std::uint64_t print) const {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == 0) return false;
            if (m_slots[at] == print) return true;
        }
    }
    void insert(std::uint64_t print) {
        if (2 * (m_size + 1) > m_slots.size()) grow();
        place(print);
    }
    void prefetch(std::uint64_t print) const {
        __builtin_prefetch(&m_slots[print & (m_slots.size() - 1)]);
    }

private:
    void place(std::uint64_t print) {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == 0) {
                m_slots[at] = print;
                ++m_size;
                return;
            }
            if (m_slots[at] == print) return;
        }
    }
    void grow() {
        std::vector<std::uint64_t> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_size = 0;
        for (const std::uint64_t print : old) {
            if (print != 0) place(print);
        }
    }
    std::vector<std::uint64_t> m_slots;  // 0: free
    std::size_t m_size = 0;
};

}  // namespace rs::game::solver
