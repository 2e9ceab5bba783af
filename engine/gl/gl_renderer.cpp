/*
 * Turns draw items into textured, tinted quads on the CPU and sends them to OpenGL ES in batches;
 * it also keeps off-screen frames and reads pixels back. A frame runs beginFrame(), any number of
 * draw() calls, then endFrame(). Each draw() resolves its item to a texture and appends a quad
 * through quad(), while flush() does the actual GL drawing, at the end of the frame or earlier
 * when the vertex list is full. Pictures, texts and solids share one shader program, since a solid
 * is just a tinted white texture. Textures that cannot be made are held as id 0 or as the shared
 * placeholder, and the clean-up code relies on that difference.
 */
#include "engine/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/log.h"
#include "engine/resources.h"

namespace rs {

namespace {

constexpr const char* kTag = "render";
/// Quads one frame gathers before it must draw what it has; 16-bit indices reach 16384.
constexpr int kMaxQuads = 16384;
/// Text pictures not drawn for this many frames are dropped.
constexpr std::uint64_t kTextKeepFrames = 120;

// Positions arrive in surface pixels with y up. beginFrame() sets uScale to 2 / surface size, so 0
// maps to -1 and the full side maps to +1; on a surface 800 wide, uScale.x is 0.0025 and x = 400
// lands on 0, the middle.
const char* const kVertexShader = R"(#version 300 es
uniform vec2 uScale;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition * uScale - 1.0, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour in every blend mode, so premultiplied pictures need
// a tint that is already scaled by its alpha; quad() prepares it.
const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUv) * vColour;
}
)";

// Returns 0 on failure, with the compiler's message logged and the shader object already deleted,
// so the caller frees only ids other than 0.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        RS_LOGE(kTag, "cannot compile a shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Sets only the blend factors; blending itself is switched on in flush().
void setBlend(Blend blend) {
    switch (blend) {
        case Blend::Additive:
            // The colour adds, weighted by its alpha; what is under it keeps its alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case Blend::Premultiplied:
            // The source colour already carries its alpha, so it is added at full weight;
            // weighting it by alpha again would darken soft edges.
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Alpha:
        default:
            // Alpha has its own source factor of one. Half-transparent paint over an opaque target
            // then leaves 0.5 + 0.5 * 1 = 1, still opaque; with the colour's factor it would leave
            // 0.5 * 0.5 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

/// The checkerboard shown for what cannot be shown, as the picture sources show it.
void checkerboard(RgbaImage& out) {
    const int side = static_cast<int>(kPlaceholderImageSize.width);
    out.width = side;
    out.height = side;
    out.pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Squares are 8 pixels wide: (8, 0) sums to 1 and is black, (8, 8) sums to 2 and is
            // magenta again.
            const bool magenta = (x / 8 + y / 8) % 2 == 0;
            std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
}

/// `framebuffer`'s rectangle (RGBA, top row first).
bool readRectangle(unsigned framebuffer, int x, int y, int width, int height, RgbaImage& out) {
    if (width <= 0 || height <= 0) return false;
    // Empties the error queue first, so that the check after the read reports this read and not an
    // earlier call.
    while (glGetError() != GL_NO_ERROR) {
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    out.width = width;
    out.height = height;
    // `out` is resized before the read, so after a failure its former contents are gone.
    out.pixels.resize(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding and the rows
    // fill the buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        RS_LOGE(kTag, "cannot read the frame back: GL error 0x%04x", error);
        return false;
    }
    // GL's rows come bottom first.
    std::vector<std::uint8_t> swap(row);
    // Swaps the rows in pairs from the outside in. With an odd height the middle row stays: for 5
    // rows, 0 and 4 swap, then 1 and 3.
    for (int r = 0; r < height / 2; ++r) {
        std::uint8_t* a = &out.pixels[static_cast<std::size_t>(r) * row];
        std::uint8_t* b = &out.pixels[static_cast<std::size_t>(height - 1 - r) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

}  // namespace

// Both sources are kept by reference, so they must stay alive for as long as the renderer draws.
// No GL call happens here; that is left to setUp(), which can report failure.
GlRenderer::GlRenderer(PictureSource& pictures, TextSource& text)
    : m_pictureSource(pictures), m_textSource(text) {}

// When setUp() fails halfway, destroying `r` frees what was made so far, because the destructor
// skips ids that are still 0.
std::unique_ptr<GlRenderer> GlRenderer::create(PictureSource& pictures, TextSource& text) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(pictures, text));
    if (!r->setUp()) return nullptr;
    return r;
}

bool GlRenderer::setUp() {
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Without a current context GL gives no version string, and `major` keeps its starting 0, so
    // both cases end here before any object is made.
    if (version == nullptr || major < 3) {
        RS_LOGE(kTag, "no OpenGL ES 3 context (%s)", version != nullptr ? version : "none current");
        return false;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_name = renderer != nullptr ? renderer : "OpenGL ES";

    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    // Either shader may have compiled while the other did not; the good one is not in m_program
    // yet, so it must be freed here.
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        if (fs != 0) glDeleteShader(fs);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    // Attached shaders are only marked for deletion; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[512] = {};
        glGetProgramInfoLog(m_program, sizeof log, nullptr, log);
        RS_LOGE(kTag, "cannot link the drawing program: %s", log);
        return false;
    }
    glUseProgram(m_program);
    m_scaleUniform = glGetUniformLocation(m_program, "uScale");
    // The sampler reads texture unit 0, the unit that upload() and flush() make active before
    // binding.
    glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);

    // Every quad is two triangles over its own four vertices: the indices never change.
    std::vector<GLushort> indices(static_cast<std::size_t>(kMaxQuads) * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        // Quad q owns vertices 4q to 4q + 3, in the corner order quad() writes. Quad 2 gets the
        // indices 8, 9, 10 and 8, 10, 11.
        const auto v = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {v, static_cast<GLushort>(v + 1), static_cast<GLushort>(v + 2),
                                  v, static_cast<GLushort>(v + 2), static_cast<GLushort>(v + 3)};
        std::copy(std::begin(quad), std::end(quad), indices.begin() + q * 6);
    }
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_indexBuffer);
    // The index buffer binding is part of the vertex array's state, so it has to be made while
    // m_vao is bound; flush() then needs to bind only the vertex array to get it back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex)) * kMaxQuads * 4, nullptr,
                 GL_STREAM_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Each attribute pointer remembers the buffer bound to GL_ARRAY_BUFFER at this moment. flush()
    // refills that same buffer object, so the pointers stay valid and are set only once. The
    // locations 0 to 2 must match the layout in the vertex shader.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: a channel of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);

    // Must come before the first upload(), which refuses any picture larger than m_maxTexture, and
    // that starts at 0.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    m_white = upload(RgbaView{white, 1, 1, 4}, "white");
    RgbaImage board;
    checkerboard(board);
    m_placeholder = upload(board.view(), "placeholder");
    // This capacity is the limit quad() checks before it appends, so it sets how many quads are
    // gathered before an early flush.
    m_vertices.reserve(static_cast<std::size_t>(kMaxQuads) * 4);
    m_batches.reserve(1024);
    if (m_white == 0 || m_placeholder == 0 || glGetError() != GL_NO_ERROR) {
        RS_LOGE(kTag, "cannot set up OpenGL ES drawing on \"%s\"", m_name.c_str());
        return false;
    }
    return true;
}

GlRenderer::~GlRenderer() {
    for (auto& [key, picture] : m_pictures) {
        if (picture.texture != 0) glDeleteTextures(1, &picture.texture);
    }
    // Text entries marked as placeholder hold m_placeholder's own id, which is deleted once below.
    // Picture entries hold 0 instead, so the loop above needs no such test.
    m_text.forEach([](const TextTexture& t) {
        if (t.texture != 0 && !t.placeholder) glDeleteTextures(1, &t.texture);
    });
    if (m_white != 0) glDeleteTextures(1, &m_white);
    if (m_placeholder != 0) glDeleteTextures(1, &m_placeholder);
    if (m_vertexBuffer != 0) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer != 0) glDeleteBuffers(1, &m_indexBuffer);
    if (m_vao != 0) glDeleteVertexArrays(1, &m_vao);
    if (m_program != 0) glDeleteProgram(m_program);
}

// Only records the target; beginFrame() binds it and sets the viewport, so a change takes effect
// for drawing with the next frame. Negative sides become 0.
void GlRenderer::setTarget(unsigned framebuffer, int x, int y, int width, int height) {
    m_framebuffer = framebuffer;
    m_x = x;
    m_y = y;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

// Clamps to at least 1 and keeps the smaller limit: at 4096, asking for 8192 leaves 4096. Textures
// already made are not touched.
void GlRenderer::limitTextureSize(int pixels) {
    m_maxTexture = std::min(m_maxTexture, std::max(pixels, 1));
}

// Makes a texture that the caller then owns, or logs the reason and returns 0; the caller chooses
// what to show in its place. It changes the binding of texture unit 0.
unsigned GlRenderer::upload(RgbaView pixels, std::string_view what) {
    // Caps the name at 200 bytes in the log, since `what` can be a whole drawn text. The explicit
    // length is also needed because a string_view need not end in a null character.
    const int shown = static_cast<int>(std::min<std::size_t>(what.size(), 200));
    if (pixels.empty()) {
        RS_LOGE(kTag, "cannot make a texture of \"%.*s\": no pixels; showing a placeholder", shown,
                what.data());
        return 0;
    }
    if (pixels.width > m_maxTexture || pixels.height > m_maxTexture) {
        RS_LOGE(kTag,
                "cannot make a texture of \"%.*s\": %d x %d pixels, the largest is %d; showing a "
                "placeholder",
                shown, what.data(), pixels.width, pixels.height, m_maxTexture);
        return 0;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps; none are made here, so without this setting
    // the texture would be incomplete and not show its picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL counts the row length in pixels, so padding can be skipped only when the stride is a
    // whole number of them: a stride of 48 bytes for a picture 10 pixels wide gives a row length
    // of 12.
    const bool packed = pixels.stride % 4 == 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, packed ? 4 : 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, packed ? pixels.stride / 4 : 0);
    if (packed) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.rgba);
    } else {
        // Rows that are not whole pixels apart: one row at a time.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        for (int row = 0; row < pixels.height; ++row) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, pixels.width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.rgba + static_cast<std::ptrdiff_t>(row) * pixels.stride);
        }
    }
    // The row length is context state; left set, it would skew later uploads that expect tightly
    // packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        RS_LOGE(kTag,
                "cannot make a texture of \"%.*s\" (%d x %d): GL error 0x%04x; showing a "
                "placeholder",
                shown, what.data(), pixels.width, pixels.height, error);
        glDeleteTextures(1, &texture);
        return 0;
    }
    ++m_current.uploads;
    return texture;
}

// The source's serial tells whether the kept texture still matches the pixels: the same serial
// reuses it, another one replaces it.
unsigned GlRenderer::pictureTexture(std::string_view key) {
    const std::uint64_t serial = m_pictureSource.serial(key);
    auto it = m_pictures.find(key);
    if (it != m_pictures.end() && it->second.serial == serial) {
        return it->second.texture != 0 ? it->second.texture : m_placeholder;
    }
    if (it == m_pictures.end()) {
        it = m_pictures.emplace(std::string(key), PictureTexture{}).first;
    } else if (it->second.texture != 0) {
        glDeleteTextures(1, &it->second.texture);
    }
    // The serial is stored even when the upload fails, so a bad picture is not tried and logged
    // again on each draw, only once its serial changes.
    it->second.serial = serial;
    it->second.texture = upload(m_pictureSource.pixels(key), key);
    return it->second.texture != 0 ? it->second.texture : m_placeholder;
}

const GlRenderer::TextTexture& GlRenderer::textTexture(const DrawItem& item,
                                                       const Affine& toPixels) {
    // The cache gets the frame serial along with the item, and a function that makes the texture
    // for the font, pixel size and text it asks for.
    return m_text.find(item, toPixels, m_frameSerial,
                       [this](const std::string& font, int pixelSize, const std::string& text) {
                           ++m_rasterisations;
                           TextTexture made;
                           // Three outcomes: a texture; the placeholder, when the upload failed or
                           // the font is missing; or neither, when rasterising failed for another
                           // reason, and then draw() shows nothing. m_textPixels is a scratch
                           // image reused from text to text.
                           if (m_textSource.rasterise(font, pixelSize, text, m_textPixels)) {
                               made.texture = upload(m_textPixels.view(), text);
                               made.placeholder = made.texture == 0;
                           } else {
                               made.placeholder = m_textSource.fontMissing(font);
                           }
                           if (made.placeholder) made.texture = m_placeholder;
                           return made;
                       });
}

void GlRenderer::beginFrame(Size surface, const Affine& designToSurface) {
    m_toSurface = designToSurface;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // A scissor left on by other code would limit the clear below, which is meant to blacken the
    // whole framebuffer, including what lies outside the target rectangle; the viewport does not
    // limit a clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(m_x, m_y, m_width, m_height);
    glUseProgram(m_program);
    // Surface pixels to clip space: the viewport fits the surface into the target.
    const float w = surface.width > 0 ? surface.width : static_cast<float>(m_width);
    const float h = surface.height > 0 ? surface.height : static_cast<float>(m_height);
    glUniform2f(m_scaleUniform, w > 0 ? 2.0f / w : 0.0f, h > 0 ? 2.0f / h : 0.0f);
    m_vertices.clear();
    m_batches.clear();
    // Also drops uploads counted since the last frame, such as those made in setUp().
    m_current = GlFrameStats{};
    ++m_frameSerial;
    m_inFrame = true;
}

void GlRenderer::quad(unsigned texture, const Affine& toPixels, Size size, Color4 tint,
                      Blend blend) {
    // Drawing the gathered quads early keeps painter's order, as they all lie under the new one.
    // It also keeps quad numbers within the fixed index buffer.
    if (m_vertices.size() + 4 > m_vertices.capacity()) flush();
    if (blend == Blend::Premultiplied) {
        // Premultiplied pictures fade by scaling every channel.
        const auto fade = [&](std::uint8_t c) {
            // Adding 127 rounds to the nearest value: a channel of 200 at alpha 128 gives 25727 /
            // 255 = 100.
            return static_cast<std::uint8_t>((c * tint.a + 127) / 255);
        };
        tint = Color4{fade(tint.r), fade(tint.g), fade(tint.b), tint.a};
    }
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    // Node space has y up and the picture's rows come top first: the bottom edge shows the
    // last row.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels.apply(corners[i]);
        m_vertices.push_back(Vertex{p.x, p.y, uv[i][0], uv[i][1], tint.r, tint.g, tint.b, tint.a});
    }
    // Number of the quad just added: with 12 vertices in the list it is 12 / 4 - 1 = 2.
    const int index = static_cast<int>(m_vertices.size() / 4) - 1;
    // Only the last batch may grow. Joining an earlier one would draw this quad beneath those in
    // between, so textures A, B, A make three batches.
    if (!m_batches.empty() && m_batches.back().texture == texture &&
        m_batches.back().blend == blend) {
        ++m_batches.back().quads;
    } else {
        m_batches.push_back(Batch{texture, blend, index, 1});
    }
}

void GlRenderer::draw(const DrawItem& item) {
    // Written as !(size > 0) so that a NaN size is refused as well as zero and negative ones.
    if (!m_inFrame || item.tint.a == 0 || !(item.size.width > 0) || !(item.size.height > 0)) {
        return;
    }
    // The item's own transform applies first, then the one from design units to the surface.
    const Affine toPixels = m_toSurface * item.world;
    switch (item.kind) {
        case DrawItem::Kind::Solid:
            quad(m_white, toPixels, item.size, item.tint, item.blend);
            break;
        case DrawItem::Kind::Image:
            quad(pictureTexture(item.content), toPixels, item.size, item.tint, item.blend);
            break;
        case DrawItem::Kind::Text: {
            if (item.content.empty()) break;
            const TextTexture& t = textTexture(item, toPixels);
            if (t.placeholder) {
                // White tint keeps the checkerboard's own colours whatever the text's colour; only
                // the item's opacity carries over.
                quad(m_placeholder, toPixels, item.size, Color4{255, 255, 255, item.tint.a},
                     Blend::Alpha);
            } else if (t.texture != 0) {
                quad(t.texture, toPixels, item.size, item.tint, item.blend);
            }
            break;
        }
    }
}

// Sends the batches in the order they were gathered and empties both lists. It can run several
// times in one frame, so the statistics add up across calls.
void GlRenderer::flush() {
    if (m_batches.empty()) return;
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // A new store of the size used each time, so the driver never waits for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                 m_vertices.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    // Batches carry real texture ids, never 0, so the first one always binds. That matters because
    // upload() may have left another texture bound.
    unsigned bound = 0;
    // GL's blend factors are unknown at this point, so the first batch sets them even when its
    // mode equals the starting value of `blend`.
    bool blendSet = false;
    Blend blend = Blend::Alpha;
    for (const Batch& b : m_batches) {
        if (!blendSet || b.blend != blend) {
            setBlend(b.blend);
            blend = b.blend;
            blendSet = true;
        }
        if (b.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            bound = b.texture;
            ++m_current.textureBinds;
        }
        // With an index buffer bound the last argument is a byte offset: a batch starting at quad
        // 10 begins at 10 * 6 * 2 = 120.
        glDrawElements(GL_TRIANGLES, b.quads * 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b.firstQuad) * 6 *
                                                     sizeof(GLushort)));
        ++m_current.drawCalls;
        m_current.quads += b.quads;
    }
    glBindVertexArray(0);
    // Clearing keeps the reserved capacity, which quad() relies on as its limit.
    m_vertices.clear();
    m_batches.clear();
}

void GlRenderer::evictText() {
    m_text.evict(m_frameSerial, kTextKeepFrames, [](const TextTexture& t) {
        if (t.texture != 0 && !t.placeholder) glDeleteTextures(1, &t.texture);
    });
}

void GlRenderer::endFrame() {
    if (!m_inFrame) return;
    // Must come before evictText(): gathered batches name textures by id, and eviction deletes
    // textures.
    flush();
    m_inFrame = false;
    ++m_frames;
    // The figures are complete and m_inFrame is already false when the present callback runs, so
    // lastFrame() is up to date there and a draw() from it is ignored.
    m_last = m_current;
    evictText();
    if (m_present) {
        m_present();
    } else {
        // A frame nobody shows still goes to the driver: until it does, the driver holds every
        // vertex store and freed texture of every frame since, and memory grows without end.
        glFlush();
    }
}

bool GlRenderer::readPixels(RgbaImage& out) {
    return readRectangle(m_framebuffer, m_x, m_y, m_width, m_height, out);
}

// --- GlFramebuffer -------------------------------------------------------------------------------

std::unique_ptr<GlFramebuffer> GlFramebuffer::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // From here on the object owns whatever ids it receives, so the failure return below frees
    // them through the destructor.
    std::unique_ptr<GlFramebuffer> f(new GlFramebuffer());
    f->m_width = width;
    f->m_height = height;
    // The colour buffer is a renderbuffer, which shaders cannot sample; the frame leaves it by
    // blitTo() or readPixels().
    glGenRenderbuffers(1, &f->m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, f->m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &f->m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, f->m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f->m_colour);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves framebuffer 0 bound, so to draw into this frame its id() has to be given to
    // GlRenderer::setTarget().
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        RS_LOGE(kTag, "cannot make a %d x %d frame buffer (status 0x%04x)", width, height, status);
        return nullptr;
    }
    return f;
}

GlFramebuffer::~GlFramebuffer() {
    if (m_framebuffer != 0) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colour != 0) glDeleteRenderbuffers(1, &m_colour);
}

// Clears all of the destination, not just the rectangle, so the bars around a scaled frame turn
// black. The scissor is turned off because it would cut both the clear and the copy.
void GlFramebuffer::blitTo(unsigned framebuffer, int x, int y, int width, int height) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The blit takes corners rather than sizes, hence x + width and y + height.
    glBlitFramebuffer(0, 0, m_width, m_height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// For example, a 1280 x 720 frame in a 1000 x 1000 output is exactly 562.5 high, from 218.75 to
// 781.25; it is placed at y = 218 with a height of 564.
GlFramebuffer::Placement GlFramebuffer::placeIn(int outWidth, int outHeight) const {
    return fitCentred(m_width, m_height, outWidth, outHeight);
}

// For an empty output the placement is empty too, so the clear still runs but nothing is copied.
void GlFramebuffer::showIn(unsigned framebuffer, int outWidth, int outHeight) const {
    const Placement p = placeIn(outWidth, outHeight);
    blitTo(framebuffer, p.x, p.y, p.width, p.height);
}

bool GlFramebuffer::readPixels(RgbaImage& out) const {
    return readRectangle(m_framebuffer, 0, 0, m_width, m_height, out);
}

}  // namespace rs
