/*
 * Draws ready-made quads with bare OpenGL ES calls into a frame buffer of its own and reads the
 * result back. With a context current, open() has to succeed first, since it builds the program,
 * the index buffer, the vertex layout and the frame buffer that draw() uses. texture() gives the
 * ids that runs refer to, draw() may then be repeated with the same lists, and read() returns the
 * last frame. Vertices come in fours and runs count in quads; the fixed index buffer ties the two
 * together. The GL objects belong to the Floor, so the context must still be current when it is
 * destroyed.
 */
#pragma once

// The floor for engine/gl: a plain OpenGL ES 3.0 program, no engine header in it, that draws a
// list of textured quads given as ready vertices and runs of one texture and blend mode. It
// does what any program drawing those quads must do each frame (one vertex upload, one draw
// call per run) and nothing else: no scene, no lookups, no arithmetic per quad.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plaingl {

// Uploaded byte for byte, so the attribute set-up in open() must follow any change of layout.
// Positions are in surface pixels from the bottom left; the colour is the tint, 0 to 255 a
// channel.
struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
};

enum class Blend { Alpha, Additive, Premultiplied };

/// Quads [first, first + count) drawn with one texture and one blend mode.
struct Run {
    GLuint texture;
    Blend blend;
    int first;
    int count;
};

class Floor {
public:
    // open() may have stopped halfway, so ids that are still 0 are passed over.
    ~Floor() {
        for (GLuint t : m_textures) glDeleteTextures(1, &t);
        if (m_program != 0) glDeleteProgram(m_program);
        if (m_vbo != 0) glDeleteBuffers(1, &m_vbo);
        if (m_ibo != 0) glDeleteBuffers(1, &m_ibo);
        if (m_vao != 0) glDeleteVertexArrays(1, &m_vao);
        if (m_fbo != 0) glDeleteFramebuffers(1, &m_fbo);
        if (m_colour != 0) glDeleteRenderbuffers(1, &m_colour);
    }

    // Returns false with a reason in error when the program does not link or the frame buffer is
    // incomplete; what was made by then is left to the destructor. maxQuads may be at most 16384,
    // as the indices have 16 bits.
    bool open(int width, int height, int maxQuads, std::string& error) {
        m_width = width;
        m_height = height;
        // uScale is 2 / size, which maps pixels to clip space: at a width of 1080, x = 0 gives -1,
        // 540 gives 0 and 1080 gives 1. There is no flip in y, so y = 0 is the bottom row.
        const char* vs = R"(#version 300 es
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
})";
        const char* fs = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = texture(uTexture, vUv) * vColour; })";
        m_program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            const GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            glAttachShader(m_program, s);
            // An attached shader is only marked for deletion and lives as long as the program
            // needs it. Its compile status is not asked for: a shader that does not compile makes
            // the link below fail.
            glDeleteShader(s);
        }
        glLinkProgram(m_program);
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            error = "the plain program does not link";
            return false;
        }
        // glUniform1i acts on the program in use, so this comes first. Sampler value 0 matches the
        // texture unit draw() makes active.
        glUseProgram(m_program);
        m_scale = glGetUniformLocation(m_program, "uScale");
        glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);
        std::vector<GLushort> indices;
        for (int q = 0; q < maxQuads; ++q) {
            const auto v = static_cast<GLushort>(q * 4);
            // Two triangles sharing the diagonal from corner 0 to corner 2: quad 1 gets 4 5 6, 4 6
            // 7.
            for (const int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<GLushort>(v + k));
        }
        m_maxQuads = maxQuads;
        glGenVertexArrays(1, &m_vao);
        // Bound before the index buffer and the attributes, because the vertex array records both;
        // draw() then only has to bind the array to get them back.
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        // Records the buffer now bound to GL_ARRAY_BUFFER, so m_vbo has to be bound before this
        // call.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        // GL_TRUE scales the bytes to 0..1 for the shader, so 255 arrives as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
        // Unbound so that index buffers bound later by other code on this context do not replace
        // the one recorded here.
        glBindVertexArray(0);
        glGenRenderbuffers(1, &m_colour);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the plain program has no frame buffer";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    /// A texture of RGBA pixels, rows packed, top row first.
    GLuint texture(const std::uint8_t* rgba, int width, int height) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // The default minifying filter expects mipmaps, and none are made here; without this the
        // texture would be incomplete and not show its picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Keeps linear filtering at a picture's edge from mixing in the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // RGBA rows are always a multiple of 4 bytes (3 pixels are 12), so packed rows meet this
        // alignment at any width.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        m_textures.push_back(t);
        return t;
    }

    /// One frame of the quads, into the program's own frame buffer.
    void draw(const std::vector<Vertex>& vertices, const std::vector<Run>& runs) {
        // Target, viewport, program and blending are set on each call, because other drawing on
        // the same context may have changed them since the last frame.
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glViewport(0, 0, m_width, m_height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(m_program);
        glUniform2f(m_scale, 2.0f / static_cast<float>(m_width),
                    2.0f / static_cast<float>(m_height));
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        // Replaces the whole store each frame, so the driver need not wait for an earlier frame
        // that still reads the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        for (const Run& r : runs) {
            switch (r.blend) {
                case Blend::Alpha:
                    // Colour is source * a + target * (1 - a): 200 at half alpha over 100 gives
                    // 150. Alpha has its own factors, so an opaque target stays opaque.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                    break;
                case Blend::Additive:
                    // Adds the weighted source to the target: 200 at half alpha over 100 gives
                    // 200. The target's alpha is left as it was.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                    break;
                case Blend::Premultiplied:
                    // The source colour already contains its alpha and is not multiplied again:
                    // 100 at half alpha over 100 gives 150.
                    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                    break;
            }
            glBindTexture(GL_TEXTURE_2D, r.texture);
            // With an index buffer bound, the last argument is an offset in bytes: a run from quad
            // 2 starts at 2 * 6 * 2 = 24, and 3 quads take 18 indices.
            glDrawElements(GL_TRIANGLES, r.count * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(r.first) * 6 *
                                                         sizeof(GLushort)));
        }
        glBindVertexArray(0);
    }

    /// The frame as drawn, RGBA, bottom row first.
    void read(std::vector<std::uint8_t>& out) const {
        out.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        // Waits until the drawing is finished, so no glFinish is needed before it.
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }

private:
    int m_width = 0;
    int m_height = 0;
    int m_maxQuads = 0;
    GLuint m_program = 0;
    GLint m_scale = -1;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_ibo = 0;
    GLuint m_fbo = 0;
    GLuint m_colour = 0;
    std::vector<GLuint> m_textures;
};

}  // namespace plaingl
