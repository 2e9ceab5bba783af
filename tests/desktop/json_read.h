#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rs::testing {

/// A parsed JSON value, enough to read the program's `state` lines in tests.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> array;
    std::map<std::string, Json> object;

    bool has(const std::string& key) const { return object.count(key) != 0; }
    const Json& operator[](const std::string& key) const {
        static const Json kNull;
        const auto it = object.find(key);
        return it == object.end() ? kNull : it->second;
    }
    const Json& operator[](std::size_t i) const {
        static const Json kNull;
        return i < array.size() ? array[i] : kNull;
    }
    bool isNull() const { return type == Type::Null; }

    /// Parses one JSON text; false when it is not exactly one valid value.
    static bool parse(std::string_view text, Json& out) {
        std::size_t i = 0;
        if (!value(text, i, out, 0)) return false;
        skip(text, i);
        return i == text.size();
    }

private:
    static void skip(std::string_view t, std::size_t& i) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
    }
    static bool literal(std::string_view t, std::size_t& i, std::string_view word) {
        if (t.substr(i, word.size()) != word) return false;
        i += word.size();
        return true;
    }
    static bool str(std::string_view t, std::size_t& i, std::string& out) {
        if (i >= t.size() || t[i] != '"') return false;
        ++i;
        out.clear();
        while (i < t.size() && t[i] != '"') {
            char c = t[i++];
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (i >= t.size()) return false;
                const char e = t[i++];
                switch (e) {
                    case '"':
                        c = '"';
                        break;
                    case '\\':
                        c = '\\';
                        break;
                    case '/':
                        c = '/';
                        break;
                    case 'n':
                        c = '\n';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    case 'b':
                        c = '\b';
                        break;
                    case 'f':
                        c = '\f';
                        break;
                    case 'u': {
                        if (i + 4 > t.size()) return false;
                        const long v =
                            std::strtol(std::string(t.substr(i, 4)).c_str(), nullptr, 16);
                        i += 4;
                        if (v >= 0x80) return false;  // the program escapes control bytes only
                        c = static_cast<char>(v);
                        break;
                    }
                    default:
                        return false;
                }
            }
            out += c;
        }
        if (i >= t.size()) return false;
        ++i;
        return true;
    }
    static bool value(std::string_view t, std::size_t& i, Json& out, int depth) {
        if (depth > 64) return false;
        skip(t, i);
        if (i >= t.size()) return false;
        const char c = t[i];
        if (c == '{') {
            out.type = Type::Object;
            ++i;
            skip(t, i);
            if (i < t.size() && t[i] == '}') return ++i, true;
            for (;;) {
                std::string key;
                skip(t, i);
                if (!str(t, i, key)) return false;
                skip(t, i);
                if (i >= t.size() || t[i++] != ':') return false;
                Json v;
                if (!value(t, i, v, depth + 1)) return false;
                if (out.object.count(key) != 0) return false;  // duplicate key
                out.object.emplace(std::move(key), std::move(v));
                skip(t, i);
                if (i < t.size() && t[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < t.size() && t[i] == '}') return ++i, true;
                return false;
            }
        }
        if (c == '[') {
            out.type = Type::Array;
            ++i;
            skip(t, i);
            if (i < t.size() && t[i] == ']') return ++i, true;
            for (;;) {
                Json v;
                if (!value(t, i, v, depth + 1)) return false;
                out.array.push_back(std::move(v));
                skip(t, i);
                if (i < t.size() && t[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < t.size() && t[i] == ']') return ++i, true;
                return false;
            }
        }
        if (c == '"') {
            out.type = Type::String;
            return str(t, i, out.string);
        }
        if (literal(t, i, "true")) {
            out.type = Type::Bool;
            out.boolean = true;
            return true;
        }
        if (literal(t, i, "false")) {
            out.type = Type::Bool;
            return true;
        }
        if (literal(t, i, "null")) return true;
        const std::string rest(t.substr(i, 64));
        char* end = nullptr;
        out.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return false;
        out.type = Type::Number;
        i += static_cast<std::size_t>(end - rest.c_str());
        return true;
    }
};

}  // namespace rs::testing
