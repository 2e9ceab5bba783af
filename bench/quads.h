#pragma once

// The quads a frame of the engine hands to SDL, in the form the plain SDL2 code draws them:
// the running scene is walked exactly as Director::render() walks it, and every item is turned
// into the rectangle, turn, flip and mods that the software renderer receives for it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/programs/plain_sdl.h"
#include "engine/director.h"
#include "engine/renderer.h"

namespace rs::bench {

class QuadCapture : public Renderer {
public:
    void beginFrame(Size surface, const Affine& designToSurface) override {
        m_quads.clear();
        m_triangles = 0;
        Affine flip;
        flip.d = -1.0f;
        flip.ty = surface.height;
        m_toPixels = flip * designToSurface;
    }
    void draw(const DrawItem& item) override {
        if (item.tint.a == 0 || !(item.size.width > 0) || !(item.size.height > 0)) return;
        if (item.kind == DrawItem::Kind::Text && item.content.empty()) return;
        const Affine m = m_toPixels * item.world;
        plain::Quad q;
        q.kind = item.kind == DrawItem::Kind::Image  ? plain::Quad::Kind::Picture
                 : item.kind == DrawItem::Kind::Text ? plain::Quad::Kind::Text
                                                     : plain::Quad::Kind::Solid;
        if (item.kind == DrawItem::Kind::Image) q.picture.assign(item.content);
        if (item.kind == DrawItem::Kind::Text) {
            q.font.assign(item.font);
            q.text.assign(item.content);
            const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
            q.pixelSize = std::clamp(static_cast<int>(std::lround(item.fontSize * scale)), 1, 1024);
        }
        // The rectangle along the item's own axes, in pixels.
        const Vec2 origin = m.apply(Vec2{0, 0});
        const Vec2 ex{m.a * item.size.width, m.b * item.size.width};
        const Vec2 ey{m.c * item.size.height, m.d * item.size.height};
        const float lx = std::hypot(ex.x, ex.y);
        const float ly = std::hypot(ey.x, ey.y);
        if (!(lx > 1e-4f) || !(ly > 1e-4f)) return;
        q.color = SDL_Color{item.tint.r, item.tint.g, item.tint.b, item.tint.a};
        q.blend = item.blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (std::fabs(ex.x * ey.x + ex.y * ey.y) > 1e-3f * lx * ly) {
            triangles(q, m, item.size);  // sheared: not a rectangle on screen
            return;
        }
        const double turn = std::atan2(static_cast<double>(ex.y), static_cast<double>(ex.x));
        double degrees = turn * 180.0 / M_PI;
        if (std::fabs(degrees) < 1e-3) degrees = 0;
        const double downX = -std::sin(turn);
        const double downY = std::cos(turn);
        q.flipV = (-ey.x * downX - ey.y * downY) < 0;
        const Vec2 centre{origin.x + (ex.x + ey.x) / 2, origin.y + (ex.y + ey.y) / 2};
        q.dst = SDL_FRect{centre.x - lx / 2, centre.y - ly / 2, lx, ly};
        q.angle = degrees;
        if (item.kind == DrawItem::Kind::Solid) {
            if (std::fabs(std::remainder(degrees, 90.0)) > 1e-3) {
                triangles(q, m, item.size);
                return;
            }
            if (std::fabs(std::remainder(degrees, 180.0)) > 45.0) {
                q.dst = SDL_FRect{centre.x - ly / 2, centre.y - lx / 2, ly, lx};
            }
            q.angle = 0;
            q.flipV = false;
        }
        m_quads.push_back(std::move(q));
    }
    void endFrame() override {}

    /// The quads of the running scene as it stands now.
    const std::vector<plain::Quad>& capture() {
        Director& d = Director::get();
        beginFrame(d.windowSize(), d.view()->designToSurface());
        if (d.runningScene() != nullptr) d.runningScene()->visit(*this, Affine::identity());
        endFrame();
        return m_quads;
    }
    const std::vector<plain::Quad>& quads() const { return m_quads; }
    /// Items drawn as triangles (sheared on screen).
    int triangleQuads() const { return m_triangles; }

private:
    /// The triangles the software renderer gets for a quad that is not a rectangle: four
    /// around its centre when it is turned (two would make SDL blit it upright), else two.
    void triangles(plain::Quad& q, const Affine& m, Size size) {
        const Vec2 corners[4] = {
            {0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = m.apply(corners[i]);
            q.vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, q.color, uv[i]});
        }
        if (m.b != 0.0f || m.c != 0.0f) {
            const Vec2 centre = m.apply(Vec2{size.width / 2, size.height / 2});
            q.vertices.push_back(SDL_Vertex{SDL_FPoint{centre.x, centre.y}, q.color, {0.5f, 0.5f}});
            q.indices = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
        } else {
            q.indices = {0, 1, 2, 0, 2, 3};
        }
        ++m_triangles;
        m_quads.push_back(std::move(q));
    }

    Affine m_toPixels;
    std::vector<plain::Quad> m_quads;
    int m_triangles = 0;
};

/// Draw calls, and texture changes between consecutive calls, of a list of quads.
struct QuadCounts {
    int draws = 0;
    int textureSwitches = 0;
    int distinctTextures = 0;
};
inline QuadCounts countQuads(const std::vector<plain::Quad>& quads) {
    QuadCounts c;
    std::vector<std::string> seen;
    std::string last = "\x01";
    for (const plain::Quad& q : quads) {
        ++c.draws;
        const std::string id = q.kind == plain::Quad::Kind::Picture ? "P" + q.picture
                               : q.kind == plain::Quad::Kind::Text
                                   ? "T" + q.font + "/" + std::to_string(q.pixelSize) + "/" + q.text
                                   : std::string("S");
        if (c.draws > 1 && id != last) ++c.textureSwitches;
        if (q.kind != plain::Quad::Kind::Solid &&
            std::find(seen.begin(), seen.end(), id) == seen.end()) {
            seen.push_back(id);
        }
        last = id;
    }
    c.distinctTextures = static_cast<int>(seen.size());
    return c;
}

}  // namespace rs::bench
