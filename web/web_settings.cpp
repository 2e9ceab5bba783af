#include "web/web_settings.h"

#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_settings.h"
#include "engine/log.h"

// clang-format off
// The stored text of `key` (to be freed), or null when there is none or storage cannot be read.
EM_JS(char*, rs_storage_get, (const char* key), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        const size = lengthBytesUTF8(value) + 1;
        const out = _malloc(size);
        stringToUTF8(value, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});

// 0 when stored; otherwise the browser's reason (to be freed).
EM_JS(char*, rs_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        const text = String(e && e.name ? e.name + ": " + e.message : e);
        const size = lengthBytesUTF8(text) + 1;
        const out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    }
});

EM_JS(void, rs_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

namespace rs::web {

namespace {

constexpr const char* kTag = "settings";

std::optional<std::string> storedText(const std::string& key) {
    char* stored = rs_storage_get(key.c_str());
    if (stored == nullptr) return std::nullopt;
    std::string text = stored;
    std::free(stored);
    return text;
}

}  // namespace

bool LocalStorageSettings::parseValue(std::string_view text, int& out) {
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    out = number;
    return true;
}

int LocalStorageSettings::getInt(std::string_view key, int fallback) const {
    const auto it = m_values.find(key);
    if (it != m_values.end()) return it->second;
    const std::string name(key);
    const std::optional<std::string> text = storedText(name);
    if (!text) return fallback;
    int value = 0;
    if (parseValue(*text, value)) return value;
    if (m_damaged.insert(name).second) {
        RS_LOGW(kTag, "localStorage \"%s\" holds \"%.40s\", not an integer: using %d", name.c_str(),
                text->c_str(), fallback);
    }
    return fallback;
}

void LocalStorageSettings::setInt(std::string_view key, int value) {
    if (!FileSettings::isValidKey(key)) {
        RS_LOGW(kTag, "refusing the settings key \"%.*s\"", static_cast<int>(key.size()),
                key.data());
        return;
    }
    m_values.insert_or_assign(std::string(key), value);
}

bool LocalStorageSettings::flush() {
    // Everything set is written every time: another tab of the game may have written since.
    // All or nothing: a best value stored without the LOOP_HS beside it is a pair no game
    // makes, so a refused write puts back what the writes before it replaced.
    // The keys written so far, each with the text it held before (none: it was not there).
    std::vector<std::pair<std::string, std::optional<std::string>>> written;
    for (const auto& [key, value] : m_values) {
        std::optional<std::string> before = storedText(key);
        const std::string text = std::to_string(value);
        char* failure = rs_storage_set(key.c_str(), text.c_str());
        if (failure == nullptr) {
            written.emplace_back(key, std::move(before));
            continue;
        }
        RS_LOGW(kTag,
                "localStorage refused \"%s\" (%s): nothing of this flush is stored, the "
                "values are kept for this session only",
                key.c_str(), failure);
        std::free(failure);
        // Newest first, so each key gets the text it had when the flush began.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            const auto& [writtenKey, old] = *it;
            if (!old) {
                rs_storage_remove(writtenKey.c_str());
                continue;
            }
            // This text fitted when the flush began, and the flush has only given room back.
            std::free(rs_storage_set(writtenKey.c_str(), old->c_str()));
        }
        return false;
    }
    return true;
}

}  // namespace rs::web
