#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/node.h"
#include "engine/renderer.h"

namespace rs {

struct Touch;

/// A picture by file name, placed by its centre (anchor 0.5, 0.5). Content size = the size in
/// pixels of the file it shows: the picture's class variant while its scale squeezes it as the
/// screen's class does, else the picture itself (see PictureChoice).
class Sprite : public Node {
public:
    explicit Sprite(std::string file);
    static std::unique_ptr<Sprite> create(const std::string& file) {
        return std::make_unique<Sprite>(file);
    }
    /// Replaces the picture; the content size follows it.
    void setPicture(const std::string& file);
    /// The picture's name, as given.
    const std::string& picture() const { return m_picture.name(); }
    /// The file shown for it, relative to the asset root.
    const std::string& pictureFile() const { return m_picture.file(); }
    void draw(Renderer& renderer, const Affine& world) override;

protected:
    void scaleChanged() override;

private:
    PictureChoice m_picture;
};

/// A line of TTF text, placed by its centre. Content size comes from the font metrics.
class Label : public Node {
public:
    Label(std::string fontFile, float pointSize, std::string text);
    void setText(const std::string& text);
    const std::string& text() const { return m_text; }
    const std::string& font() const { return m_font; }
    float pointSize() const { return m_size; }
    void draw(Renderer& renderer, const Affine& world) override;

private:
    void measure();
    std::string m_font;
    float m_size;
    std::string m_text;
};

/// A solid colour rectangle of a given size (anchor 0, 0).
class ColorLayer : public Node {
public:
    ColorLayer(Color4 color, Size size);
    void draw(Renderer& renderer, const Affine& world) override;
};

class MenuItem;

/// Holds picture items and runs them from touches: it claims and swallows a touch that begins
/// on an enabled item, shows the item selected while the finger stays on it, and activates the
/// item when the touch is released inside it.
class Menu : public Layer {
public:
    Menu();
    static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }
    MenuItem* addItem(std::unique_ptr<MenuItem> item);
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    void onEnter() override;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool m_enabled = true;
    MenuItem* m_selected = nullptr;
    bool m_listening = false;
};

/// A menu item that shows one picture normally and another while pressed.
class MenuItem : public Sprite {
public:
    using Callback = std::function<void(MenuItem*)>;
    MenuItem(std::string normal, std::string selected, Callback onActivate);
    static std::unique_ptr<MenuItem> create(const std::string& normal, const std::string& selected,
                                            Callback onActivate) {
        return std::make_unique<MenuItem>(normal, selected, std::move(onActivate));
    }
    void setSelected(bool s);
    bool isSelected() const { return m_selected; }
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    void activate();

private:
    std::string m_normal;
    std::string m_selectedPicture;
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

}  // namespace rs
