#pragma once

#include <optional>
#include <string_view>
#include <utility>

// Header only: the script parser reads key names without linking the game.
namespace rs::game::keys {

/// A key as the game's keyboard play knows it.
struct Press {
    enum class Key { Char, Enter, Space, Tab, Left, Right, Up, Down, Home, Escape, Backspace, F1 };
    Key key = Key::Char;
    /// For Key::Char: an upper-case letter, a digit or '?'.
    char ch = 0;
    bool shift = false;

    bool operator==(const Press&) const = default;
};

/// "Left", "Shift+Right", "Enter", "H", "?": the names scripts press keys by. nullopt for a
/// name that is no key.
inline std::optional<Press> parsePress(std::string_view name) {
    using Key = Press::Key;
    Press p;
    constexpr std::string_view kShift = "Shift+";
    if (name.substr(0, kShift.size()) == kShift) {
        p.shift = true;
        name.remove_prefix(kShift.size());
    }
    static constexpr std::pair<std::string_view, Key> kNamed[] = {
        {"Enter", Key::Enter},   {"Return", Key::Enter},        {"Space", Key::Space},
        {"Tab", Key::Tab},       {"Left", Key::Left},           {"Right", Key::Right},
        {"Up", Key::Up},         {"Down", Key::Down},           {"Home", Key::Home},
        {"Escape", Key::Escape}, {"Backspace", Key::Backspace}, {"F1", Key::F1},
    };
    for (const auto& [text, key] : kNamed) {
        if (name == text) {
            p.key = key;
            return p;
        }
    }
    if (name.size() != 1) return std::nullopt;
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?')) return std::nullopt;
    p.ch = c;
    return p;
}

}  // namespace rs::game::keys
