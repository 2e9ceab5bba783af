/*
 * Keeps the live values in one map and a snapshot of them in another, which flush replaces whole
 * and counts.
 */
#include "engine/settings.h"

namespace rs {

int MemorySettings::getInt(std::string_view key, int fallback) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void MemorySettings::setInt(std::string_view key, int value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
}

bool MemorySettings::flush() {
    m_flushed = m_values;
    ++m_flushCount;
    return true;
}

bool MemorySettings::has(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

// Touches this key alone in both maps, so other pending writes stay pending: after setInt("a", 1),
// seed("b", 2) still leaves dirty() true.
void MemorySettings::seed(std::string_view key, int value) {
    setInt(key, value);
    auto it = m_flushed.find(key);
    if (it == m_flushed.end()) {
        m_flushed.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
}

}  // namespace rs
