#include "engine/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/log.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"

namespace rs {

namespace {

constexpr const char* kTag = "render";
/// Text pictures not drawn for this many frames are dropped.
constexpr std::uint64_t kTextKeepFrames = 120;
/// Scaled copies of pictures not drawn at their size for this many frames are dropped: a copy
/// serves a picture while it shows, not after.
constexpr std::uint64_t kScaledKeepFrames = 2;
/// The scaled copies kept at once take at most this much memory (a full 1080 x 1920 picture
/// is 8 MiB); a picture beyond it is scaled by SDL on every copy, as without copies.
constexpr std::size_t kScaledBudgetBytes = std::size_t{48} << 20;

// SDL's software renderer truncates a rectangle's corner and size to whole pixels, so an edge
// that the float transform puts a hair short of a pixel boundary loses that pixel's row or
// column: such edges go onto the boundary.
SDL_FRect onWholePixels(SDL_FRect r) {
    const auto snap = [](float v) {
        const float whole = std::round(v);
        return std::fabs(v - whole) < 1.0f / 256 ? whole : v;
    };
    const float left = snap(r.x);
    const float top = snap(r.y);
    return SDL_FRect{left, top, snap(r.x + r.w) - left, snap(r.y + r.h) - top};
}

}  // namespace

void SdlSurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

SdlRenderer::SdlRenderer(SdlImageCache& images, SdlFontCache& fonts)
    : m_images(images), m_fonts(fonts) {}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height,
                                                          SdlImageCache& images,
                                                          SdlFontCache& fonts) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(images, fonts));
    r->m_width = width;
    r->m_height = height;
    r->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (r->m_surface != nullptr) r->m_renderer = SDL_CreateSoftwareRenderer(r->m_surface);
    if (r->m_renderer == nullptr) {
        RS_LOGE(kTag, "cannot make a %dx%d off-screen renderer: %s", width, height, SDL_GetError());
        return nullptr;
    }
    r->m_name = "software (off-screen)";
    r->m_software = true;
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, int width, int height,
                                                          bool accelerated, SdlImageCache& images,
                                                          SdlFontCache& fonts) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(images, fonts));
    r->m_window = window;
    r->m_width = width;
    r->m_height = height;
    if (accelerated) {
        r->m_renderer = SDL_CreateRenderer(
            window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (r->m_renderer != nullptr && !r->makeCanvasTexture()) {
            SDL_DestroyRenderer(r->m_renderer);
            r->m_renderer = nullptr;
        }
        if (r->m_renderer == nullptr) {
            RS_LOGW(kTag, "no GPU renderer (%s): drawing in software", SDL_GetError());
        }
    }
    if (r->m_renderer == nullptr) {
        r->m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (r->m_renderer != nullptr && !r->makeCanvasTexture()) {
            SDL_DestroyRenderer(r->m_renderer);
            r->m_renderer = nullptr;
        }
    }
    if (r->m_renderer == nullptr) {
        RS_LOGE(kTag, "cannot draw into the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->m_renderer, &info) == 0) {
        r->m_name = info.name;
        r->m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    } else {
        r->m_name = "unknown";
    }
    return r;
}

bool SdlRenderer::makeCanvasTexture() {
    m_canvas = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 m_width, m_height);
    if (m_canvas == nullptr) return false;
    SDL_SetTextureScaleMode(m_canvas, SDL_ScaleModeLinear);
    return true;
}

SdlRenderer::~SdlRenderer() {
    // The caches may already be gone here: only this renderer's own objects are touched.
    for (auto& [serial, texture] : m_textures) SDL_DestroyTexture(texture);
    for (auto& [key, entry] : m_scaled) {
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    }
    m_text.forEach([](const TextPicture& picture) {
        if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    });
    if (m_overlay != nullptr) SDL_DestroyTexture(m_overlay);
    if (m_canvas != nullptr) SDL_DestroyTexture(m_canvas);
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    if (m_surface != nullptr) SDL_FreeSurface(m_surface);
}

void SdlRenderer::beginFrame(Size surface, const Affine& designToSurface) {
    (void)surface;  // the canvas has the surface's size; a different size is drawn to scale
    // Flip y: the engine's pixels count from the bottom, SDL's from the top.
    Affine flip;
    flip.d = -1.0f;
    flip.ty = static_cast<float>(m_height);
    if (surface.width > 0 && surface.height > 0 &&
        (surface.width != static_cast<float>(m_width) ||
         surface.height != static_cast<float>(m_height))) {
        Affine fit;
        fit.a = static_cast<float>(m_width) / surface.width;
        fit.d = static_cast<float>(m_height) / surface.height;
        m_toPixels = flip * fit * designToSurface;
    } else {
        m_toPixels = flip * designToSurface;
    }
    m_direct = m_window != nullptr && !m_captureNext;
    if (m_direct) {
        // Straight into the window at its drawable size (sharp on a dense screen, and no
        // full-size canvas to fill and scale down): the surface's frame, scaled to the largest
        // size that fits and centred, the bars black. Nothing is drawn over the bars.
        SDL_SetRenderTarget(m_renderer, nullptr);
        m_shown = shownArea();
        Affine place;
        place.a = static_cast<float>(m_shown.width) / static_cast<float>(m_width);
        place.d = static_cast<float>(m_shown.height) / static_cast<float>(m_height);
        place.tx = static_cast<float>(m_shown.x);
        place.ty = static_cast<float>(m_shown.y);
        m_toPixels = place * m_toPixels;
        SDL_RenderSetClipRect(m_renderer, nullptr);
    } else if (m_canvas != nullptr) {
        SDL_SetRenderTarget(m_renderer, m_canvas);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_direct) {
        const SDL_Rect clip{m_shown.x, m_shown.y, m_shown.width, m_shown.height};
        SDL_RenderSetClipRect(m_renderer, &clip);
    }
    ++m_frameSerial;
    m_inFrame = true;
}

PixelRect SdlRenderer::shownArea() const {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    return fitCentred(m_width, m_height, outW, outH);
}

int SdlRenderer::blendMode(Blend blend) {
    switch (blend) {
        case Blend::Additive:
            return SDL_BLENDMODE_ADD;
        case Blend::Premultiplied:
            if (m_premultipliedMode == 0) {
                m_premultipliedMode = SDL_ComposeCustomBlendMode(
                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
            }
            return m_premultipliedSupported ? m_premultipliedMode : SDL_BLENDMODE_BLEND;
        case Blend::Alpha:
        default:
            return SDL_BLENDMODE_BLEND;
    }
}

SDL_Texture* SdlRenderer::placeholderTexture() {
    const SdlImageCache::Picture& p = m_images.placeholder();
    const auto it = m_textures.find(p.serial);
    if (it != m_textures.end()) return it->second;
    SDL_Texture* t =
        p.surface != nullptr ? SDL_CreateTextureFromSurface(m_renderer, p.surface) : nullptr;
    m_textures.emplace(p.serial, t);
    return t;
}

SDL_Texture* SdlRenderer::pictureTexture(const std::string& key, bool& opaque) {
    const SdlImageCache::Picture& p = m_images.picture(key);
    opaque = p.opaque;
    m_picture = &p;
    const auto it = m_textures.find(p.serial);
    if (it != m_textures.end()) return it->second;
    SDL_Texture* t =
        p.surface != nullptr ? SDL_CreateTextureFromSurface(m_renderer, p.surface) : nullptr;
    if (t == nullptr) {
        RS_LOGE(kTag, "cannot make a texture of \"%s\": %s", key.c_str(), SDL_GetError());
    } else {
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    m_textures.emplace(p.serial, t);
    return t;
}

SDL_Texture* SdlRenderer::textTexture(const DrawItem& item, const Affine& toPixels, bool& refused) {
    const TextPicture& picture =
        m_text.find(item, toPixels, m_frameSerial,
                    [this](const std::string& font, int pixelSize, const std::string& text) {
                        ++m_rasterisations;
                        TextPicture made;
                        SurfacePtr s(m_fonts.renderText(font, pixelSize, text, &made.refused));
                        if (s != nullptr) {
                            made.texture = SDL_CreateTextureFromSurface(m_renderer, s.get());
                            if (made.texture != nullptr) {
                                SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
                            }
                        }
                        return made;
                    });
    refused = picture.refused;
    return picture.texture;
}

bool SdlRenderer::rectangle(SDL_Texture* texture, const Affine& toPixels, Size size, Color4 tint,
                            Blend blend) {
    // The edges of the item in pixels: along its own x and y axes.
    const Vec2 origin = toPixels.apply(Vec2{0, 0});
    const Vec2 ex{toPixels.a * size.width, toPixels.b * size.width};
    const Vec2 ey{toPixels.c * size.height, toPixels.d * size.height};
    const float lx = std::hypot(ex.x, ex.y);
    const float ly = std::hypot(ey.x, ey.y);
    if (!(lx > 1e-4f) || !(ly > 1e-4f)) return true;                           // nothing to cover
    if (std::fabs(ex.x * ey.x + ex.y * ey.y) > 1e-3f * lx * ly) return false;  // sheared
    const double turn = std::atan2(static_cast<double>(ex.y), static_cast<double>(ex.x));
    double degrees = turn * 180.0 / M_PI;
    if (std::fabs(degrees) < 1e-3) degrees = 0;
    // The picture's top row lies at the item's top edge (local y = height): flip when, once
    // turned, "down" in the rectangle points the other way.
    const double downX = -std::sin(turn);
    const double downY = std::cos(turn);
    const bool flipV = (-ey.x * downX - ey.y * downY) < 0;
    const Vec2 centre{origin.x + (ex.x + ey.x) / 2, origin.y + (ex.y + ey.y) / 2};
    const SDL_FRect dst = onWholePixels({centre.x - lx / 2, centre.y - ly / 2, lx, ly});
    const auto mode = static_cast<SDL_BlendMode>(blendMode(blend));
    if (texture == nullptr) {
        // A solid box: only upright ones are plain rectangles.
        const double quarter = std::fabs(std::remainder(degrees, 90.0));
        if (quarter > 1e-3) return false;
        SDL_FRect box = dst;
        if (std::fabs(std::remainder(degrees, 180.0)) > 45.0) {
            box = onWholePixels({centre.x - ly / 2, centre.y - lx / 2, ly, lx});
        }
        if (SDL_SetRenderDrawBlendMode(m_renderer, mode) != 0) {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
        SDL_SetRenderDrawColor(m_renderer, tint.r, tint.g, tint.b, tint.a);
        SDL_RenderFillRectF(m_renderer, &box);
        return true;
    }
    if (m_picture != nullptr) texture = scaledPicture(texture, dst);
    // An opaque upright picture replaces what is under it: no blending needed (much faster).
    if (m_opaque && degrees == 0) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    } else {
        setTextureBlend(texture, blend, mode);
    }
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    if (SDL_RenderCopyExF(m_renderer, texture, nullptr, &dst, degrees, nullptr,
                          flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE) != 0) {
        RS_LOGD(kTag, "SDL_RenderCopyExF: %s", SDL_GetError());
    }
    return true;
}

void SdlRenderer::setTextureBlend(SDL_Texture* texture, Blend blend, int mode) {
    if (SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(mode)) != 0 &&
        blend == Blend::Premultiplied) {
        m_premultipliedSupported = false;
        if (!m_premultipliedWarned) {
            m_premultipliedWarned = true;
            RS_LOGW(kTag, "the %s renderer has no premultiplied blending: using alpha",
                    m_name.c_str());
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
}

void SdlRenderer::quad(SDL_Texture* texture, const Affine& toPixels, Size size, Color4 tint,
                       Blend blend) {
    // SDL's software triangles misplace the picture in large triangles, so wherever the item
    // is a (turned) rectangle the software renderer draws it as one.
    if (m_software && rectangle(texture, toPixels, size, tint, blend)) return;
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    // Node space has y up: its bottom edge shows the bottom row of the picture.
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Vertex v[5];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels.apply(corners[i]);
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = SDL_Color{tint.r, tint.g, tint.b, tint.a};
        v[i].tex_coord = uv[i];
    }
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    static const int kFan[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
    // SDL's software renderer turns two triangles that make an upright rectangle into a plain
    // blit, and so loses a quarter turn of the picture. Four triangles around the centre keep
    // it on the triangle path.
    const bool turned = m_software && (toPixels.b != 0.0f || toPixels.c != 0.0f);
    const int* indices = kQuad;
    int count = 6;
    int vertices = 4;
    if (turned) {
        const Vec2 centre = toPixels.apply(Vec2{size.width / 2, size.height / 2});
        v[4].position = SDL_FPoint{centre.x, centre.y};
        v[4].color = v[0].color;
        v[4].tex_coord = SDL_FPoint{0.5f, 0.5f};
        indices = kFan;
        count = 12;
        vertices = 5;
    }
    const auto mode = static_cast<SDL_BlendMode>(blendMode(blend));
    int rc;
    if (texture != nullptr) {
        setTextureBlend(texture, blend, mode);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        rc = SDL_RenderGeometry(m_renderer, texture, v, vertices, indices, count);
    } else {
        if (SDL_SetRenderDrawBlendMode(m_renderer, mode) != 0) {
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
        rc = SDL_RenderGeometry(m_renderer, nullptr, v, vertices, indices, count);
    }
    if (rc != 0) RS_LOGD(kTag, "SDL_RenderGeometry: %s", SDL_GetError());
}

void SdlRenderer::draw(const DrawItem& item) {
    if (!m_inFrame || item.tint.a == 0 || !(item.size.width > 0) || !(item.size.height > 0)) {
        return;
    }
    const Affine toPixels = m_toPixels * item.world;
    switch (item.kind) {
        case DrawItem::Kind::Solid:
            quad(nullptr, toPixels, item.size, item.tint, item.blend);
            break;
        case DrawItem::Kind::Image: {
            bool opaque = false;
            SDL_Texture* t = pictureTexture(std::string(item.content), opaque);
            if (t != nullptr) {
                m_opaque = opaque && item.tint.a == 255 && item.blend == Blend::Alpha;
                quad(t, toPixels, item.size, item.tint, item.blend);
                m_opaque = false;
            }
            m_picture = nullptr;
            break;
        }
        case DrawItem::Kind::Text: {
            if (item.content.empty()) break;
            bool refused = false;
            SDL_Texture* t = textTexture(item, toPixels, refused);
            if (t != nullptr) {
                quad(t, toPixels, item.size, item.tint, item.blend);
            } else if (refused || m_fonts.isMissing(std::string(item.font))) {
                quad(placeholderTexture(), toPixels, item.size, Color4{255, 255, 255, item.tint.a},
                     Blend::Alpha);
            }
            break;
        }
    }
}

SDL_Texture* SdlRenderer::scaledPicture(SDL_Texture* texture, const SDL_FRect& dst) {
    // SDL's software renderer scales a picture to the destination's whole pixels on every
    // copy (with blending, through a temporary picture of that size): for a picture that keeps
    // its size on screen, a copy made once at that size gives the same pixels far cheaper.
    const SDL_Surface* source = m_picture->surface;
    // The software renderer truncates the destination to whole pixels.
    const int w = static_cast<int>(dst.w);
    const int h = static_cast<int>(dst.h);
    if (source == nullptr || w <= 0 || h <= 0 || (w == source->w && h == source->h)) return texture;
    if (source->format->format != SDL_PIXELFORMAT_ARGB8888) return texture;
    // Off the canvas SDL draws nothing: no copy is worth making.
    if (dst.x >= static_cast<float>(m_width) || dst.y >= static_cast<float>(m_height) ||
        dst.x + dst.w <= 0 || dst.y + dst.h <= 0) {
        return texture;
    }
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    if (SDL_GetTextureScaleMode(texture, &scaleMode) != 0 || scaleMode != SDL_ScaleModeLinear) {
        return texture;
    }
    ScaledEntry& e = m_scaled[ScaledKey{m_picture->serial, w, h}];
    const bool shownLastFrame = e.lastFrame != 0 && e.lastFrame + 1 == m_frameSerial;
    e.lastFrame = m_frameSerial;
    if (e.texture != nullptr) return e.texture;
    // A size seen only this frame may be a step of a scale animation.
    if (!shownLastFrame) return texture;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (m_scaledBytes + bytes > kScaledBudgetBytes) return texture;
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (scaled == nullptr || SDL_SoftStretchLinear(const_cast<SDL_Surface*>(source), nullptr,
                                                   scaled.get(), nullptr) != 0) {
        return texture;
    }
    e.texture = SDL_CreateTextureFromSurface(m_renderer, scaled.get());
    if (e.texture == nullptr) return texture;
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    e.bytes = bytes;
    m_scaledBytes += bytes;
    ++m_scaledMade;
    return e.texture;
}

void SdlRenderer::evictScaled() {
    for (auto it = m_scaled.begin(); it != m_scaled.end();) {
        if (m_frameSerial - it->second.lastFrame > kScaledKeepFrames) {
            if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
            m_scaledBytes -= it->second.bytes;
            it = m_scaled.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::evictText() {
    m_text.evict(m_frameSerial, kTextKeepFrames, [](const TextPicture& p) {
        if (p.texture != nullptr) SDL_DestroyTexture(p.texture);
    });
}

void SdlRenderer::endFrame() {
    if (!m_inFrame) return;
    m_inFrame = false;
    ++m_frames;
    evictText();
    evictScaled();
    if (m_window == nullptr) {
        SDL_RenderFlush(m_renderer);
        return;
    }
    if (m_direct) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        drawOverlay();
        SDL_RenderPresent(m_renderer);
        return;
    }
    // A frame drawn for a capture: show the canvas in the window at the largest size that fits,
    // centred.
    m_captureNext = false;
    SDL_SetRenderTarget(m_renderer, nullptr);
    const PixelRect shown = shownArea();
    const SDL_Rect dst{shown.x, shown.y, shown.width, shown.height};
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_SetTextureBlendMode(m_canvas, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_canvas, nullptr, &dst);
    drawOverlay();
    SDL_RenderPresent(m_renderer);
}

void SdlRenderer::setOverlayText(const std::string& font, const std::string& text) {
    if (font == m_overlayFont && text == m_overlayText) return;
    m_overlayFont = font;
    m_overlayText = text;
    if (m_overlay != nullptr) SDL_DestroyTexture(m_overlay);
    m_overlay = nullptr;
}

void SdlRenderer::drawOverlay() {
    if (m_overlayText.empty()) return;
    // A small figure in the top left corner of the picture, a fortieth of its height.
    const PixelRect shown = shownArea();
    const int pixels = std::max(10, shown.height / 40);
    if (m_overlay == nullptr || m_overlayPixels != pixels) {
        if (m_overlay != nullptr) SDL_DestroyTexture(m_overlay);
        m_overlay = nullptr;
        SurfacePtr text(m_fonts.renderText(m_overlayFont, pixels, m_overlayText));
        if (text == nullptr) return;
        m_overlay = SDL_CreateTextureFromSurface(m_renderer, text.get());
        m_overlayPixels = pixels;
        if (m_overlay == nullptr) return;
        SDL_QueryTexture(m_overlay, nullptr, nullptr, &m_overlayW, &m_overlayH);
    }
    const float pad = static_cast<float>(pixels) / 3;
    const float left = static_cast<float>(shown.x);
    const float top = static_cast<float>(shown.y);
    const SDL_FRect back{left, top, static_cast<float>(m_overlayW) + 2 * pad,
                         static_cast<float>(m_overlayH) + pad};
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 160);
    SDL_RenderFillRectF(m_renderer, &back);
    const SDL_FRect at{left + pad, top + pad / 2, static_cast<float>(m_overlayW),
                       static_cast<float>(m_overlayH)};
    SDL_SetTextureBlendMode(m_overlay, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(m_overlay, 255, 255, 120);
    SDL_RenderCopyF(m_renderer, m_overlay, nullptr, &at);
}

SurfacePtr SdlRenderer::captureFrame() {
    if (m_window == nullptr) {
        SDL_RenderFlush(m_renderer);
        return SurfacePtr(SDL_ConvertSurfaceFormat(m_surface, SDL_PIXELFORMAT_ARGB8888, 0));
    }
    SurfacePtr out(
        SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (out == nullptr) return nullptr;
    SDL_SetRenderTarget(m_renderer, m_canvas);
    const int rc = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels,
                                        out->pitch);
    SDL_SetRenderTarget(m_renderer, nullptr);
    if (rc != 0) {
        RS_LOGE(kTag, "cannot read the frame back: %s", SDL_GetError());
        return nullptr;
    }
    return out;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    SurfacePtr frame = captureFrame();
    if (frame == nullptr) return false;
    if (IMG_SavePNG(frame.get(), path.c_str()) != 0) {
        RS_LOGE(kTag, "cannot write screenshot \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::pixel(int x, int y, Color4& out) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    SurfacePtr frame = captureFrame();
    if (frame == nullptr) return false;
    const auto* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    SDL_GetRGBA(value, frame->format, &out.r, &out.g, &out.b, &out.a);
    return true;
}

}  // namespace rs
