#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/renderer.h"

namespace rs {

/// A renderer's text pictures by what they show (font, font size, text): labels with the same
/// ones share them. Each keeps one `Entry` per pixel size it was rasterised at, so a label
/// that grows or shrinks gets sharp pictures without one per frame of a scale action.
template <class Entry>
class TextCache {
public:
    /// A text picture serves while the size the text shows at stays within this ratio of it.
    static constexpr float kScaleSlack = 0.15f;

    /// The entry for `item` drawn through `toPixels`, used in `frame`; `make(font, pixelSize,
    /// text)` (the strings are `const std::string&`) returns a new one when no kept picture is
    /// close enough. The reference holds until the next call.
    template <class Make>
    Entry& find(const DrawItem& item, const Affine& toPixels, std::uint64_t frame, Make&& make) {
        // Pixels per unit of the label's own space, so the text is rasterised at the size it
        // shows.
        const float scale = std::sqrt(std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
        const int wanted =
            std::clamp(static_cast<int>(std::lround(item.fontSize * scale)), 1, 1024);
        auto it = m_text.find(View{item.font, item.fontSize, item.content});
        if (it == m_text.end()) {
            it = m_text
                     .emplace(Key{std::string(item.font), item.fontSize, std::string(item.content)},
                              std::vector<Sized>{})
                     .first;
        }
        std::vector<Sized>& sizes = it->second;
        Sized* best = nullptr;
        float bestOff = kScaleSlack;
        for (Sized& s : sizes) {
            const float off =
                std::fabs(static_cast<float>(wanted) / static_cast<float>(s.pixelSize) - 1.0f);
            if (off <= bestOff) {
                best = &s;
                bestOff = off;
            }
        }
        if (best != nullptr) {
            best->lastFrame = frame;
            return best->entry;
        }
        const Key& key = it->first;
        sizes.push_back(Sized{wanted, frame, make(key.font, wanted, key.text)});
        return sizes.back().entry;
    }

    /// Drops the entries last used more than `keepFrames` before `frame`, each through
    /// `drop(entry)` first.
    template <class Drop>
    void evict(std::uint64_t frame, std::uint64_t keepFrames, Drop&& drop) {
        for (auto it = m_text.begin(); it != m_text.end();) {
            std::erase_if(it->second, [&](Sized& s) {
                if (frame - s.lastFrame <= keepFrames) return false;
                drop(s.entry);
                return true;
            });
            it = it->second.empty() ? m_text.erase(it) : std::next(it);
        }
    }

    template <class Visit>
    void forEach(Visit&& visit) {
        for (auto& [key, sizes] : m_text) {
            for (Sized& s : sizes) visit(s.entry);
        }
    }

private:
    struct Key {
        std::string font;
        float fontSize = 0;
        std::string text;
    };
    struct View {
        std::string_view font;
        float fontSize;
        std::string_view text;
    };
    struct Less {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.fontSize != b.fontSize) return a.fontSize < b.fontSize;
            const int text = std::string_view(a.text).compare(b.text);
            if (text != 0) return text < 0;
            return std::string_view(a.font) < std::string_view(b.font);
        }
    };
    struct Sized {
        int pixelSize = 0;
        std::uint64_t lastFrame = 0;
        Entry entry;
    };

    std::map<Key, std::vector<Sized>, Less> m_text;
};

}  // namespace rs
