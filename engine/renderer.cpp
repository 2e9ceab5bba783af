/*
 * Collects drawn items into a list that becomes readable only once endFrame completes it.
 */
#include "engine/renderer.h"

namespace rs {

void NullRenderer::beginFrame(Size /*surface*/, const Affine& /*designToSurface*/) {
    m_current.clear();
}

void NullRenderer::draw(const DrawItem& item) {
    // `content` is a view, so the record keeps its own copy.
    m_current.push_back(Recorded{item.kind, item.node, std::string(item.content), item.world,
                                 item.size, item.tint});
}

void NullRenderer::endFrame() {
    m_last = std::move(m_current);
    // A moved-from vector's contents are unspecified.
    m_current.clear();
    ++m_frames;
}

}  // namespace rs
