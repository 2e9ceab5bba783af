#pragma once

// The floor the engine is measured against: plain SDL2 code with no engine in it. It loads
// pictures and text the way any SDL2 program would (SDL2_image, SDL2_ttf) and draws a fixed list
// of textured quads, in order, through SDL's software renderer into an off-screen surface.
// Nothing here includes an engine header.

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace plain {

/// One textured (or solid) rectangle as SDL draws it: a destination rectangle in canvas pixels,
/// turned by `angle` degrees about its centre, optionally flipped, with colour and alpha mods;
/// or, for a quad that is no rectangle on screen (sheared), its triangles.
struct Quad {
    enum class Kind { Picture, Text, Solid };
    Kind kind = Kind::Picture;
    std::string picture;  // Picture: file in the asset folder
    std::string font;     // Text: font file in the asset folder, pixel size and the text
    int pixelSize = 0;
    std::string text;
    SDL_FRect dst{0, 0, 0, 0};
    double angle = 0;
    bool flipV = false;
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;  // non-empty: drawn as these triangles
    std::vector<int> indices;
};

/// One quad a line, tab-separated (file names have spaces). False when the file cannot be
/// written or read, or a line is malformed.
bool writeQuads(const std::string& path, const std::vector<Quad>& quads);
bool readQuads(const std::string& path, std::vector<Quad>& quads, std::string& error);

/// An off-screen software canvas with the textures of one list of quads.
class Canvas {
public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// Makes the surface and the software renderer.
    bool open(int width, int height, std::string& error);
    /// Decodes every picture the quads name (once each) and rasterises every text, into
    /// textures. IMG_Init and TTF_Init must have run. With `prescale`, a picture drawn on the
    /// canvas at another size than its own is scaled once, here, to that size (SDL's own linear
    /// scaling, so the pixels are the same), and drawn from that copy.
    bool load(const std::string& assetDir, const std::vector<Quad>& quads, std::string& error,
              bool prescale = false);
    /// Clears the canvas and draws the quads in order.
    void draw();
    SDL_Surface* surface() const { return m_surface; }
    /// Pictures decoded and texts rasterised by load().
    int decoded() const { return m_decoded; }

private:
    struct Prepared {
        SDL_Texture* texture;  // nullptr: a solid
        SDL_FRect dst;
        double angle;
        SDL_RendererFlip flip;
        SDL_Color color;
        SDL_BlendMode blend;
        const Quad* quad;  // for its triangles
    };
    std::vector<Quad> m_source;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    struct Picture {
        SDL_Texture* texture;
        SDL_Surface* surface;  // the decoded pixels, for scaled copies
        bool opaque;           // every pixel fully opaque
    };
    std::map<std::string, Picture> m_pictures;
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> m_scaled;
    std::map<std::pair<std::string, int>, void*> m_fonts;  // TTF_Font*
    std::vector<SDL_Texture*> m_texts;
    std::vector<Prepared> m_quads;
    int m_decoded = 0;
};

}  // namespace plain
