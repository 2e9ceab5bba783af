#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace rs::web {

/// Settings in the page's localStorage, one entry a key under the key's own name, the value
/// written as a decimal integer. Values are read at launch and written at every flush.
///
/// A stored value that is not a decimal integer of the int range (damaged, or written by
/// something else) reads as the default, with one warning naming the key; it is replaced once that
/// key is set and flushed. A flush is all or nothing: when the browser refuses a write (storage
/// off, quota full), the keys it wrote before get their old text back, flush() returns false
/// with one warning, and the values stay in memory for the session.
class LocalStorageSettings : public Settings {
public:
    int getInt(std::string_view key, int fallback = 0) const override;
    void setInt(std::string_view key, int value) override;
    bool flush() override;

    /// Parses a stored value; false when it is not a whole decimal int.
    static bool parseValue(std::string_view text, int& out);

private:
    std::map<std::string, int, std::less<>> m_values;
    /// Keys whose stored value was found damaged (each warned about once).
    mutable std::set<std::string, std::less<>> m_damaged;
};

}  // namespace rs::web
