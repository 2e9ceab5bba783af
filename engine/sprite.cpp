/*
 * Turns pictures, text and plain colour areas into draw items for the renderer, and lets menus
 * pick and run items by touch. Content sizes are set when the content changes, from the director's
 * images or fonts, so drawing just copies the stored size along with the world transform and tint.
 * A menu registers one touch listener, whose callbacks share the currently selected item and drive
 * its picture and its action.
 */
#include "engine/sprite.h"

#include "engine/director.h"
#include "engine/events.h"

namespace rs {

namespace {

Color4 tintOf(const Node& node) {
    const Color3 c = node.color();
    return Color4{c.r, c.g, c.b, node.opacity()};
}

}  // namespace

// --- Sprite --------------------------------------------------------------------------------------

Sprite::Sprite(std::string file) {
    setAnchorPoint({0.5f, 0.5f});
    setPicture(file);
}

void Sprite::setPicture(const std::string& file) {
    // The size is looked up for the file chosen at the current scale, which need not be the name
    // passed in.
    m_picture.choose(file, scaleX(), scaleY());
    setContentSize(Director::get().images().imageSize(m_picture.file()));
}

void Sprite::scaleChanged() {
    // A true result is the signal that the size must be read again; otherwise the stored one is
    // kept.
    if (m_picture.rescale(scaleX(), scaleY())) {
        setContentSize(Director::get().images().imageSize(m_picture.file()));
    }
}

void Sprite::draw(Renderer& renderer, const Affine& world) {
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.node = this;
    item.content = m_picture.file();
    item.world = world;
    item.size = contentSize();
    item.tint = tintOf(*this);
    renderer.draw(item);
}

// --- Label ---------------------------------------------------------------------------------------

Label::Label(std::string fontFile, float pointSize, std::string text)
    : m_font(std::move(fontFile)), m_size(pointSize), m_text(std::move(text)) {
    setAnchorPoint({0.5f, 0.5f});
    measure();
}

void Label::setText(const std::string& text) {
    // Equal text returns before the font measurement, so setting the same label repeatedly costs
    // only a comparison.
    if (text == m_text) return;
    m_text = text;
    measure();
}

void Label::measure() {
    setContentSize(Director::get().fonts().textSize(m_font, m_size, m_text));
}

void Label::draw(Renderer& renderer, const Affine& world) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.node = this;
    item.content = m_text;
    item.font = m_font;
    item.fontSize = m_size;
    item.world = world;
    item.size = contentSize();
    item.tint = tintOf(*this);
    renderer.draw(item);
}

// --- ColorLayer ----------------------------------------------------------------------------------

ColorLayer::ColorLayer(Color4 color, Size size) {
    setAnchorPoint({0.0f, 0.0f});
    setContentSize(size);
    setColor(Color3{color.r, color.g, color.b});
    // Alpha is kept as the node's opacity because Color3 has none; tintOf joins the two again at
    // each draw.
    setOpacity(color.a);
}

void ColorLayer::draw(Renderer& renderer, const Affine& world) {
    DrawItem item;
    item.kind = DrawItem::Kind::Solid;
    item.node = this;
    item.world = world;
    item.size = contentSize();
    item.tint = tintOf(*this);
    renderer.draw(item);
}

// --- Menu ----------------------------------------------------------------------------------------

Menu::Menu() = default;

MenuItem* Menu::addItem(std::unique_ptr<MenuItem> item) {
    return addChild(std::move(item));
}

void Menu::onEnter() {
    Layer::onEnter();
    // Entering again must not add a second listener, or one touch would be handled twice.
    if (m_listening) return;
    m_listening = true;
    TouchListener listener;
    listener.swallow = true;
    // The callbacks hold a raw pointer to the menu, so the listener must not outlive it.
    listener.onBegan = [this](const Touch& touch) {
        if (!m_enabled || !isVisible()) return false;
        MenuItem* item = itemAt(touch.location());
        if (item == nullptr) return false;
        m_selected = item;
        item->setSelected(true);
        return true;
    };
    // The selection follows the finger: press A, slide into a gap, then onto B, and lifting
    // activates B. Lifting in the gap activates nothing, since the selection is null there.
    listener.onMoved = [this](const Touch& touch) {
        MenuItem* item = itemAt(touch.location());
        if (item == m_selected) return;
        if (m_selected != nullptr) m_selected->setSelected(false);
        m_selected = item;
        if (item != nullptr) item->setSelected(true);
    };
    listener.onEnded = [this](const Touch& /*touch*/) {
        MenuItem* item = m_selected;
        if (item == nullptr) return;
        // The selection is cleared and the picture restored before activate, because its callback
        // may destroy this menu; nothing here touches members afterwards.
        m_selected = nullptr;
        item->setSelected(false);
        item->activate();
    };
    listener.onCancelled = [this](const Touch& /*touch*/) {
        if (m_selected != nullptr) m_selected->setSelected(false);
        m_selected = nullptr;
    };
    Director::get().events().addTouchListener(this, std::move(listener));
}

// Walks the children backwards, so the last one wins where two overlap. Disabled or hidden items
// and children of other types are skipped and do not block an item beneath them.
MenuItem* Menu::itemAt(Vec2 world) const {
    const Vec2 local = toNodeSpace(world);
    const std::vector<Node*> items = children();
    // Top-most first, like the touch dispatch.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isEnabled() || !item->isVisible()) continue;
        if (item->boundingBox().contains(local)) return item;
    }
    return nullptr;
}

// --- MenuItem ------------------------------------------------------------------------------------

MenuItem::MenuItem(std::string normal, std::string selected, Callback onActivate)
    : Sprite(normal),
      m_normal(std::move(normal)),
      m_selectedPicture(std::move(selected)),
      m_callback(std::move(onActivate)) {}

void MenuItem::setSelected(bool s) {
    if (s == m_selected) return;
    m_selected = s;
    // Without a selected picture the normal one stays. A selected picture of another size also
    // changes the content size, and with it the area itemAt tests.
    setPicture(s && !m_selectedPicture.empty() ? m_selectedPicture : m_normal);
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    // A copy: the callback may replace the scene or otherwise drop this item's function.
    Callback callback = m_callback;
    callback(this);
}

}  // namespace rs
