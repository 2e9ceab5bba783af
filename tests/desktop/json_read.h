#pragma once

// The program's `state` lines read back with a JSON library of its own (nlohmann), so that the
// check does not share the program's idea of JSON.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rs::testing {

/// A parsed JSON value, as the tests read it.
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
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return false;
        out = from(parsed);
        return true;
    }

private:
    static Json from(const nlohmann::json& j) {
        Json out;
        if (j.is_boolean()) {
            out.type = Type::Bool;
            out.boolean = j.get<bool>();
        } else if (j.is_number()) {
            out.type = Type::Number;
            out.number = j.get<double>();
        } else if (j.is_string()) {
            out.type = Type::String;
            out.string = j.get<std::string>();
        } else if (j.is_array()) {
            out.type = Type::Array;
            for (const nlohmann::json& e : j) out.array.push_back(from(e));
        } else if (j.is_object()) {
            out.type = Type::Object;
            for (const auto& [key, value] : j.items()) out.object.emplace(key, from(value));
        }
        return out;
    }
};

}  // namespace rs::testing
