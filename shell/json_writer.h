/*
 * Appends JSON to a single string as the calls come in, placing commas with two flags instead of a
 * stack of open containers. Keys, values and opening brackets go through separate() first, which
 * decides whether a comma is due; closing brackets skip it. Nesting is not checked, so the caller
 * must pair begin with end and follow each key with one value.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace rs::shell {

/// Builds one line of JSON. Keys and strings are escaped; floats are written in their
/// shortest exact form (null when not finite).
class JsonWriter {
public:
    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }

    JsonWriter& key(std::string_view k) {
        separate();
        string(k);
        m_out += ':';
        // Tells the next separate() that a value follows the colon, so it writes no comma.
        m_afterKey = true;
        return *this;
    }
    JsonWriter& value(std::string_view s) {
        separate();
        string(s);
        return *this;
    }
    // Without this overload a string literal would pick value(bool), since pointer to bool is a
    // built-in conversion and string_view is not. `s` must not be null.
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(bool b) {
        separate();
        m_out += b ? "true" : "false";
        return *this;
    }
    JsonWriter& value(int v) { return integer(v); }
    JsonWriter& value(std::int64_t v) { return integer(v); }
    JsonWriter& value(std::uint64_t v) {
        separate();
        m_out += std::to_string(v);
        return *this;
    }
    JsonWriter& value(float v) {
        separate();
        if (!std::isfinite(v)) {
            m_out += "null";
            return *this;
        }
        char buffer[32];
#if defined(__cpp_lib_to_chars)
        // to_chars writes no terminating zero, so the append below stops at r.ptr.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        m_out.append(buffer, r.ptr);
#else
        // Libraries without floating-point to_chars (the WebAssembly build's): the fewest
        // digits that read back as the same float.
        for (int digits = 1; digits <= 9; ++digits) {
            // Nine significant digits are enough for any finite float, so the last round always
            // reads back equal; 0.1f already stops at one digit.
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
            if (std::strtof(buffer, nullptr) == v) break;
        }
        m_out += buffer;
#endif
        return *this;
    }
    JsonWriter& null() {
        separate();
        m_out += "null";
        return *this;
    }

    // The reference follows later writes and lives only as long as the writer.
    const std::string& str() const {
        return m_out;
    }

    /// `s` as a JSON string literal.
    static std::string quote(std::string_view s) {
        JsonWriter w;
        w.string(s);
        return w.m_out;
    }

private:
    JsonWriter& open(char c) {
        separate();
        m_out += c;
        // The first item inside the new container takes no comma.
        m_first = true;
        return *this;
    }
    JsonWriter& close(char c) {
        m_out += c;
        // The closed container is now an item of its parent, even when empty, so a following
        // sibling gets a comma: [[],1].
        m_first = false;
        return *this;
    }
    template <class T>
    JsonWriter& integer(T v) {
        separate();
        m_out += std::to_string(v);
        return *this;
    }
    // For {"a":1,"b":2}: "a" finds m_first set and adds nothing, 1 finds m_afterKey set, and "b"
    // finds both clear and adds the comma.
    void separate() {
        if (m_afterKey) {
            m_afterKey = false;
            m_first = false;
            return;
        }
        if (!m_first && !m_out.empty()) m_out += ',';
        m_first = false;
    }
    void string(std::string_view s) {
        m_out += '"';
        for (const char ch : s) {
            // Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test
            // below.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"':
                    m_out += "\\\"";
                    break;
                case '\\':
                    m_out += "\\\\";
                    break;
                case '\n':
                    m_out += "\\n";
                    break;
                case '\r':
                    m_out += "\\r";
                    break;
                case '\t':
                    m_out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        static constexpr char kHex[] = "0123456789abcdef";
                        m_out += "\\u00";
                        m_out += kHex[c >> 4];
                        m_out += kHex[c & 15];
                    } else {
                        m_out += ch;
                    }
            }
        }
        m_out += '"';
    }

    std::string m_out;
    // True until something is written in the current container.
    bool m_first = true;
    bool m_afterKey = false;
};

}  // namespace rs::shell
