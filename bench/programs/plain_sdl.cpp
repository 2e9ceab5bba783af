/*
 * Saves a list of quads as tab-separated text, reads it back, and draws it through SDL's software
 * renderer into a surface in memory. A canvas needs its calls in order: open() makes the surface
 * and renderer, load() turns the quads into prepared entries with their textures, and draw()
 * replays those entries for a frame. Quads can share a cached texture, so draw() sets its blend
 * mode and colour before each use. The prepared entries point into the canvas's own copy of the
 * quads, which must stay unchanged between load() and draw().
 */
#include "bench/programs/plain_sdl.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <tuple>

namespace plain {

namespace {

// readQuads() maps these letters back and takes a letter other than P or T as Solid, so a new kind
// needs a change in both places.
char kindLetter(Quad::Kind k) {
    return k == Quad::Kind::Picture ? 'P' : k == Quad::Kind::Text ? 'T' : 'S';
}

// Empty fields are kept, since readQuads() finds values by position: "a\t\tb" gives "a", "" and
// "b". A line with n tabs gives n + 1 fields, and an empty line gives one empty field.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::string path(const std::string& dir, const std::string& file) {
    return dir.empty() || dir.back() == '/' ? dir + file : dir + "/" + file;
}

// Expects a 32-bit ARGB8888 surface, as argb() returns, where alpha is the top byte of each pixel.
// Rows are found through the pitch because a row may be padded beyond its visible width.
bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] >> 24) != 0xFF) return false;
        }
    }
    return true;
}

std::string vertexText(const std::vector<SDL_Vertex>& vertices) {
    std::string out;
    char buffer[160];
    for (const SDL_Vertex& v : vertices) {
        // Nine significant digits are enough to bring a float back exactly. The longest float
        // takes 15 characters, so a vertex needs at most 4 * 15 + 4 * 3 + 8 = 80, well inside the
        // buffer.
        std::snprintf(buffer, sizeof buffer, "%.9g,%.9g,%d,%d,%d,%d,%.9g,%.9g;", v.position.x,
                      v.position.y, v.color.r, v.color.g, v.color.b, v.color.a, v.tex_coord.x,
                      v.tex_coord.y);
        out += buffer;
    }
    return out;
}

std::string indexText(const std::vector<int>& indices) {
    std::string out;
    for (int i : indices) out += std::to_string(i) + ",";
    return out;
}

// Reads what vertexText() writes. Each vertex must end in a semicolon and hold all eight numbers;
// empty text is valid and gives no vertices, which marks a plain rectangle. On failure the
// vertices parsed so far stay in `out`.
bool parseVertices(const std::string& text, std::vector<SDL_Vertex>& out) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(';', start);
        if (end == std::string::npos) return false;
        SDL_Vertex v;
        int r = 0, g = 0, b = 0, a = 0;
        if (std::sscanf(text.substr(start, end - start).c_str(), "%f,%f,%d,%d,%d,%d,%f,%f",
                        &v.position.x, &v.position.y, &r, &g, &b, &a, &v.tex_coord.x,
                        &v.tex_coord.y) != 8) {
            return false;
        }
        v.color = SDL_Color{Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
        out.push_back(v);
        start = end + 1;
    }
    return true;
}

// The closing comma is required after the last index too: "0,1,2," gives three indices, while
// "0,1,2" fails once 0 and 1 have been added.
bool parseIndices(const std::string& text, std::vector<int>& out) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(',', start);
        if (end == std::string::npos) return false;
        out.push_back(std::atoi(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return true;
}

/// Pictures are kept in the canvas's own format, so drawing them converts nothing.
SDL_Surface* argb(SDL_Surface* decoded) {
    // Takes ownership of the decoded surface and frees it whether or not the conversion works.
    // Null passes straight through, so a caller can wrap a decoding call and check the result
    // once.
    if (decoded == nullptr) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return converted;
}

}  // namespace

bool writeQuads(const std::string& file, const std::vector<Quad>& quads) {
    std::ofstream out(file);
    if (!out) return false;
    out.precision(9);
    for (const Quad& q : quads) {
        // The order of these 18 fields is the file format: readQuads() picks them by index. Colour
        // channels are cast to int because a stream would print a Uint8 as a character.
        out << kindLetter(q.kind) << '\t' << q.picture << '\t' << q.font << '\t' << q.pixelSize
            << '\t' << q.text << '\t' << q.dst.x << '\t' << q.dst.y << '\t' << q.dst.w << '\t'
            << q.dst.h << '\t' << q.angle << '\t' << (q.flipV ? 1 : 0) << '\t' << int(q.color.r)
            << '\t' << int(q.color.g) << '\t' << int(q.color.b) << '\t' << int(q.color.a) << '\t'
            << int(q.blend) << '\t' << vertexText(q.vertices) << '\t' << indexText(q.indices)
            << '\n';
    }
    return static_cast<bool>(out);
}

bool readQuads(const std::string& file, std::vector<Quad>& quads, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    // The caller's list is emptied once the file is open, and after a bad line it holds the quads
    // read before that line.
    quads.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> f = split(line);
        if (f.size() != 18 || f[0].size() != 1) {
            error = file + " line " + std::to_string(number) + ": 18 tab-separated fields expected";
            return false;
        }
        Quad q;
        q.kind = f[0] == "P"   ? Quad::Kind::Picture
                 : f[0] == "T" ? Quad::Kind::Text
                               : Quad::Kind::Solid;
        q.picture = f[1];
        q.font = f[2];
        q.text = f[4];
        // std::stoi, std::stof and std::stod throw both on text that is no number and on values
        // out of range; the one handler below turns either into an error naming the line.
        try {
            q.pixelSize = std::stoi(f[3]);
            q.dst = SDL_FRect{std::stof(f[5]), std::stof(f[6]), std::stof(f[7]), std::stof(f[8])};
            q.angle = std::stod(f[9]);
            q.flipV = f[10] == "1";
            q.color = SDL_Color{
                static_cast<Uint8>(std::stoi(f[11])), static_cast<Uint8>(std::stoi(f[12])),
                static_cast<Uint8>(std::stoi(f[13])), static_cast<Uint8>(std::stoi(f[14]))};
            q.blend = static_cast<SDL_BlendMode>(std::stoi(f[15]));
            if (!parseVertices(f[16], q.vertices) || !parseIndices(f[17], q.indices)) {
                error = file + " line " + std::to_string(number) + ": bad triangles";
                return false;
            }
        } catch (const std::exception&) {
            error = file + " line " + std::to_string(number) + ": a number does not parse";
            return false;
        }
        quads.push_back(std::move(q));
    }
    return true;
}

// Textures go before the renderer, because destroying a renderer also frees its textures, and the
// renderer goes before the surface it draws into. Fonts are closed here, so the canvas must be
// gone before TTF_Quit().
Canvas::~Canvas() {
    for (auto& [name, p] : m_pictures) {
        SDL_DestroyTexture(p.texture);
        SDL_FreeSurface(p.surface);
    }
    for (auto& [key, t] : m_scaled) SDL_DestroyTexture(t);
    for (SDL_Texture* t : m_texts) SDL_DestroyTexture(t);
    for (auto& [key, f] : m_fonts) TTF_CloseFont(static_cast<TTF_Font*>(f));
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    if (m_surface != nullptr) SDL_FreeSurface(m_surface);
}

bool Canvas::open(int width, int height, std::string& error) {
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (m_surface != nullptr) m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    // The renderer is still null if the surface could not be made, so this one check covers both
    // failures.
    if (m_renderer == nullptr) {
        error = std::string("no software renderer: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool Canvas::load(const std::string& assetDir, const std::vector<Quad>& quads, std::string& error,
                  bool prescale) {
    // Finds texts already rasterised during this call; m_texts is what owns the textures. The
    // colour is not part of the key, because draw() tints the texture.
    std::map<std::tuple<std::string, int, std::string>, SDL_Texture*> texts;
    m_source = quads;
    m_quads.clear();
    // Walks the canvas's copy and not the parameter, since each prepared entry keeps the address
    // of its quad.
    for (const Quad& q : m_source) {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = q.blend;
        if (q.kind == Quad::Kind::Picture) {
            auto it = m_pictures.find(q.picture);
            if (it == m_pictures.end()) {
                SDL_Surface* s = argb(IMG_Load(path(assetDir, q.picture).c_str()));
                if (s == nullptr) {
                    error = "cannot load " + q.picture + ": " + IMG_GetError();
                    return false;
                }
                ++m_decoded;
                const bool opaque = allOpaque(s);
                SDL_Texture* t = SDL_CreateTextureFromSurface(m_renderer, s);
                if (t == nullptr) {
                    // The surface is not yet in m_pictures, so the destructor would not free it.
                    SDL_FreeSurface(s);
                    error = "cannot make a texture of " + q.picture;
                    return false;
                }
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                it = m_pictures.emplace(q.picture, Picture{t, s, opaque}).first;
            }
            texture = it->second.texture;
            // SDL truncates the destination to whole pixels; off the canvas it draws nothing.
            const int w = static_cast<int>(q.dst.w);
            const int h = static_cast<int>(q.dst.h);
            const SDL_Surface* source = it->second.surface;
            // Tests the unturned rectangle, and touching an edge does not count: x = -50 with
            // width 50 ends at 0 and is off the canvas. A quad that fails is still prepared, with
            // the full-size texture.
            const bool onCanvas = q.dst.x < static_cast<float>(m_surface->w) &&
                                  q.dst.y < static_cast<float>(m_surface->h) &&
                                  q.dst.x + q.dst.w > 0 && q.dst.y + q.dst.h > 0;
            if (prescale && q.vertices.empty() && onCanvas && w > 0 && h > 0 &&
                (w != source->w || h != source->h)) {
                // The key holds truncated sizes, so widths of 100.2 and 100.9 at the same height
                // share one copy 100 pixels wide.
                const auto key = std::make_tuple(q.picture, w, h);
                auto scaled = m_scaled.find(key);
                if (scaled == m_scaled.end()) {
                    SDL_Surface* copy =
                        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
                    SDL_Texture* t = nullptr;
                    // The linear stretch needs both surfaces in the same 32-bit format, which
                    // argb() and the creation above ensure.
                    if (copy != nullptr &&
                        SDL_SoftStretchLinear(it->second.surface, nullptr, copy, nullptr) == 0) {
                        t = SDL_CreateTextureFromSurface(m_renderer, copy);
                    }
                    // The texture has its own pixels by now, and freeing null does nothing. If the
                    // copy, the stretch or the texture failed, `t` is still null and the check
                    // below reports it.
                    SDL_FreeSurface(copy);
                    if (t == nullptr) {
                        error = "cannot scale " + q.picture;
                        return false;
                    }
                    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                    scaled = m_scaled.emplace(key, t).first;
                }
                texture = scaled->second;
            }
            // An opaque upright picture at full opacity covers what is under it: no blending.
            if (it->second.opaque && q.vertices.empty() && q.angle == 0 && q.color.a == 255 &&
                q.blend == SDL_BLENDMODE_BLEND) {
                // With alpha at 1, blending gives source * 1 + destination * 0, which is the
                // source, so a plain copy leaves the same pixels.
                blend = SDL_BLENDMODE_NONE;
            }
        } else if (q.kind == Quad::Kind::Text) {
            const auto key = std::make_tuple(q.font, q.pixelSize, q.text);
            auto it = texts.find(key);
            if (it == texts.end()) {
                // A font is opened at a fixed pixel size, so the same file at two sizes takes two
                // entries.
                auto f = m_fonts.find({q.font, q.pixelSize});
                if (f == m_fonts.end()) {
                    TTF_Font* font = TTF_OpenFont(path(assetDir, q.font).c_str(), q.pixelSize);
                    if (font == nullptr) {
                        error = "cannot open " + q.font + ": " + TTF_GetError();
                        return false;
                    }
                    f = m_fonts.emplace(std::make_pair(q.font, q.pixelSize), font).first;
                }
                // Drawn in white so that the colour mod in draw() gives the wanted colour: 255 *
                // 200 / 255 is 200. One texture then serves the same text in several colours.
                SDL_Surface* s =
                    argb(TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(f->second), q.text.c_str(),
                                                SDL_Color{255, 255, 255, 255}));
                if (s == nullptr) {
                    error = "cannot draw the text " + q.text;
                    return false;
                }
                ++m_decoded;
                SDL_Texture* t = SDL_CreateTextureFromSurface(m_renderer, s);
                SDL_FreeSurface(s);
                if (t == nullptr) {
                    error = "cannot make a texture of the text " + q.text;
                    return false;
                }
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                m_texts.push_back(t);
                it = texts.emplace(key, t).first;
            }
            texture = it->second;
        }
        // A solid passes both branches above and keeps a null texture, which draw() takes as the
        // sign to fill.
        m_quads.push_back(Prepared{texture, q.dst, q.angle,
                                   q.flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE, q.color, blend,
                                   &q});
    }
    return true;
}

void Canvas::draw() {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    // The last solid of the previous frame leaves its colour in the renderer, and the clear would
    // use it.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    for (const Prepared& q : m_quads) {
        // Triangles are checked first, whatever the kind. Their colours come from the vertices, so
        // the quad's own colour, rectangle, angle and flip play no part.
        if (!q.quad->vertices.empty()) {
            const auto count = static_cast<int>(q.quad->vertices.size());
            const auto indexCount = static_cast<int>(q.quad->indices.size());
            if (q.texture != nullptr) {
                SDL_SetTextureBlendMode(q.texture, q.blend);
                SDL_SetTextureColorMod(q.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(q.texture, 255);
            } else {
                SDL_SetRenderDrawBlendMode(m_renderer, q.blend);
            }
            SDL_RenderGeometry(m_renderer, q.texture, q.quad->vertices.data(), count,
                               q.quad->indices.data(), indexCount);
            continue;
        }
        if (q.texture == nullptr) {
            SDL_SetRenderDrawBlendMode(m_renderer, q.blend);
            SDL_SetRenderDrawColor(m_renderer, q.color.r, q.color.g, q.color.b, q.color.a);
            SDL_RenderFillRectF(m_renderer, &q.dst);
            continue;
        }
        // An earlier quad may have left other values on a shared texture, for instance alpha 128
        // before a quad that wants 255.
        SDL_SetTextureBlendMode(q.texture, q.blend);
        SDL_SetTextureColorMod(q.texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(q.texture, q.color.a);
        // The null source takes the whole texture, and the null centre turns it about the middle
        // of the destination.
        SDL_RenderCopyExF(m_renderer, q.texture, nullptr, &q.dst, q.angle, nullptr, q.flip);
    }
    // SDL may queue drawing commands; flushing runs them, so the surface holds the finished frame
    // on return.
    SDL_RenderFlush(m_renderer);
}

}  // namespace plain
