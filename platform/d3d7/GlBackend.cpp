// OpenGL contexts (one per calling thread, all sharing objects), surface GL objects,
// pixel transfers, blits and the gamma present pass.
#include "platform/d3d7/GlBackend.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/sdl/SdlWindow.h"

namespace d3d7::gl {
namespace {

// Contexts are made up front on the first thread, all sharing with the first: a context
// can only share with one current on the creating thread, so later threads take a
// ready one. Each has its own hidden window because a surface may be current on one
// thread only.
constexpr int kContexts = 6;

struct Slot {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool taken = false;
    ContextState state;
};

Slot g_slots[kContexts];
bool g_initDone = false;
bool g_initFailed = false;
int g_taken = 0;

struct ThreadSlot {
    int index = -1;
    ~ThreadSlot() {
        if (index < 0) return;
        std::lock_guard<std::recursive_mutex> lock(LayerMutex());
        glFinish();
        SDL_GL_MakeCurrent(g_slots[index].window, nullptr);
        g_slots[index].taken = false;
        --g_taken;
        index = -1;
    }
};
thread_local ThreadSlot t_slot;

bool InitPool() {
    if (g_initDone) return !g_initFailed;
    g_initDone = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "d3d7: SDL video unavailable: %s\n", SDL_GetError());
        g_initFailed = true;
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    for (int i = 0; i < kContexts; ++i) {
        Slot& s = g_slots[i];
        s.window = SDL_CreateWindow("d3d7", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!s.window) break;
        if (i == 0) {
            SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        } else {
            SDL_GL_MakeCurrent(g_slots[0].window, g_slots[0].context);
            SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        }
        s.context = SDL_GL_CreateContext(s.window);
        if (!s.context) {
            SDL_DestroyWindow(s.window);
            s.window = nullptr;
            break;
        }
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!g_slots[0].context) {
        std::fprintf(stderr, "d3d7: no OpenGL context: %s\n", SDL_GetError());
        g_initFailed = true;
        return false;
    }
    SDL_GL_MakeCurrent(g_slots[0].window, nullptr);
    return true;
}

}  // namespace

bool EnsureContext() {
    if (t_slot.index >= 0) return true;
    if (!InitPool()) return false;
    for (int i = 0; i < kContexts; ++i) {
        Slot& s = g_slots[i];
        if (s.context && !s.taken) {
            if (SDL_GL_MakeCurrent(s.window, s.context) != 0) continue;
            s.taken = true;
            ++g_taken;
            t_slot.index = i;
            SDL_GL_SetSwapInterval(0);
            if (!s.state.drawFbo) {
                glGenFramebuffers(1, &s.state.drawFbo);
                glGenFramebuffers(1, &s.state.readFbo);
                glGenBuffers(1, &s.state.streamVbo);
                glGenBuffers(1, &s.state.streamIbo);
                glGenBuffers(1, &s.state.quadVbo);
                s.state.drawColor = s.state.drawDepth = ~0ull;
            }
            glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
            glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            return true;
        }
    }
    std::fprintf(stderr, "d3d7: no free OpenGL context for this thread\n");
    return false;
}

// Counts deletions of GL objects: a deleted name may come back for a new object, which a
// context's draw shadow would then take for the old one.
std::uint64_t g_objectGeneration = 0;

void EndWork(bool always) {
    Current().shadow.valid = false;
    if (always || g_taken > 1) glFlush();
}

void EndDrawWork() {
    if (g_taken > 1) glFlush();
}

ContextState& Current() { return g_slots[t_slot.index].state; }

DrawShadow& Shadow() {
    DrawShadow& shadow = Current().shadow;
    if (shadow.generation != g_objectGeneration) {
        shadow.valid = false;
        shadow.generation = g_objectGeneration;
    }
    return shadow;
}

void CreateObjects(Surface& s) {
    GlSurfaceObjects& o = *s.Gl();
    const GLsizei w = static_cast<GLsizei>(s.Width()), h = static_cast<GLsizei>(s.Height());
    switch (s.GetKind()) {
    case Surface::Kind::Primary:
    case Surface::Kind::RenderTarget: {
        glGenTextures(1, &o.colorTex);
        glBindTexture(GL_TEXTURE_2D, o.colorTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        o.levels = 1;
        // New render targets start black.
        FillColor(s, RECT{0, 0, w, h}, 0);
        break;
    }
    case Surface::Kind::ZBuffer: {
        glGenRenderbuffers(1, &o.depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, o.depthRb);
        const DDPIXELFORMAT pf = s.Desc().ddpfPixelFormat;
        GLenum fmt = GL_DEPTH_COMPONENT16;
        if (pf.dwFlags & DDPF_STENCILBUFFER)
            fmt = GL_DEPTH24_STENCIL8;
        else if (pf.dwZBufferBitDepth > 16)
            fmt = GL_DEPTH_COMPONENT24;
        glRenderbufferStorage(GL_RENDERBUFFER, fmt, w, h);
        break;
    }
    case Surface::Kind::Texture:
        glGenTextures(1, &o.colorTex);
        break;
    case Surface::Kind::Plain:
        break;
    }
    EndWork(true);
}

void DestroyObjects(GlSurfaceObjects& o) {
    ++g_objectGeneration;
    if (o.colorTex) glDeleteTextures(1, &o.colorTex);
    if (o.keyMaskTex) glDeleteTextures(1, &o.keyMaskTex);
    if (o.depthRb) glDeleteRenderbuffers(1, &o.depthRb);
    o = GlSurfaceObjects{};
    // Attachments of other contexts' framebuffers are replaced on their next bind (they
    // are keyed by surface id, never reused).
}

static void AttachDepth(GLenum target, Surface* depth) {
    GLuint rb = depth ? depth->Gl()->depthRb : 0;
    bool stencil = depth && (depth->Desc().ddpfPixelFormat.dwFlags & DDPF_STENCILBUFFER);
    glFramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (rb)
        glFramebufferRenderbuffer(target, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, rb);
}

void BindTarget(Surface& color, Surface* depth) {
    ContextState& cs = Current();
    DrawShadow& shadow = Shadow();
    if (!shadow.valid || !shadow.framebufferBound) glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    shadow.framebufferBound = true;
    if (cs.drawColor != color.Id()) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               color.Gl()->colorTex, 0);
        cs.drawColor = color.Id();
    }
    const std::uint64_t depthId = depth ? depth->Id() : 0;
    if (cs.drawDepth != depthId) {
        AttachDepth(GL_FRAMEBUFFER, depth);
        cs.drawDepth = depthId;
    }
}

void UploadTexture(Surface& root) {
    if (!root.m_cpuDirty || !root.Gl()) return;
    std::vector<Surface*> chain = root.MipChain();
    GlSurfaceObjects& o = *root.Gl();
    glBindTexture(GL_TEXTURE_2D, o.colorTex);
    std::vector<std::uint8_t> rgba;
    const PALETTEENTRY* pal = root.GetPaletteObject() ? root.GetPaletteObject()->Entries() : nullptr;
    for (size_t level = 0; level < chain.size(); ++level) {
        Surface* s = chain[level];
        rgba.resize(size_t(s->Width()) * s->Height() * 4);
        ToRGBA8(s->Layout(), s->Memory().data(), s->Pitch(), s->Width(), s->Height(), pal,
                rgba.data());
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(s->Width()),
                     GLsizei(s->Height()), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        s->m_cpuDirty = false;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(chain.size()) - 1);
    o.levels = int(chain.size());
    o.keyMaskValid = false;
    root.m_cpuDirty = false;
    EndWork(true);
}

void UploadKeyMask(Surface& root, std::uint32_t keyRgb) {
    if (!root.Gl()) return;
    GlSurfaceObjects& o = *root.Gl();
    keyRgb &= 0xFFFFFFu;
    if (o.keyMaskValid && o.keyMaskRgb == keyRgb) return;
    if (!o.keyMaskTex) glGenTextures(1, &o.keyMaskTex);
    glBindTexture(GL_TEXTURE_2D, o.keyMaskTex);
    const std::vector<Surface*> chain = root.MipChain();
    const PALETTEENTRY* pal = root.GetPaletteObject() ? root.GetPaletteObject()->Entries() : nullptr;
    std::vector<std::uint8_t> rgba, mask;
    for (size_t level = 0; level < chain.size(); ++level) {
        Surface* s = chain[level];
        const size_t texels = size_t(s->Width()) * s->Height();
        rgba.resize(texels * 4);
        mask.resize(texels);
        ToRGBA8(s->Layout(), s->Memory().data(), s->Pitch(), s->Width(), s->Height(), pal,
                rgba.data());
        for (size_t i = 0; i < texels; ++i) {
            const std::uint32_t rgb =
                std::uint32_t(rgba[i * 4]) << 16 | std::uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
            mask[i] = rgb == keyRgb ? 255 : 0;
        }
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_R8, GLsizei(s->Width()), GLsizei(s->Height()),
                     0, GL_RED, GL_UNSIGNED_BYTE, mask.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(chain.size()) - 1);
    o.keyMaskValid = true;
    o.keyMaskRgb = keyRgb;
    EndWork(true);
}

static void BindReadColor(Surface& s) {
    ContextState& cs = Current();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           s.Gl()->colorTex, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void ReadColor(Surface& s, int x, int y, int w, int h, std::uint8_t* rgba) {
    BindReadColor(s);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void WriteColor(Surface& s, int x, int y, int w, int h, const std::uint8_t* rgba) {
    glBindTexture(GL_TEXTURE_2D, s.Gl()->colorTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EndWork(true);
}

void ReadDepth(Surface& z) {
    ContextState& cs = Current();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    AttachDepth(GL_READ_FRAMEBUFFER, &z);
    glReadBuffer(GL_NONE);
    const DDPIXELFORMAT pf = z.Desc().ddpfPixelFormat;
    const int w = int(z.Width()), h = int(z.Height());
    std::vector<std::uint32_t> values(size_t(w) * h);
    const bool stencil = (pf.dwFlags & DDPF_STENCILBUFFER) != 0;
    if (stencil)
        glReadPixels(0, 0, w, h, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, values.data());
    else
        glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, values.data());
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const DWORD bytes = (pf.dwZBufferBitDepth + 7) / 8;
    std::uint8_t* mem = z.Memory().data();
    for (int row = 0; row < h; ++row) {
        std::uint8_t* dst = mem + size_t(row) * z.Pitch();
        for (int col = 0; col < w; ++col) {
            const std::uint32_t v = values[size_t(row) * w + col];
            std::uint32_t d3d;
            if (stencil)
                d3d = ((v & 0xFFu) << 24) | (v >> 8);
            else if (pf.dwZBufferBitDepth <= 16)
                d3d = v >> 16;
            else
                d3d = v >> 8;
            std::memcpy(dst + size_t(col) * bytes, &d3d, bytes);  // little-endian
        }
    }
}

void FillColor(Surface& s, const RECT& r, std::uint32_t argb) {
    ContextState& cs = Current();
    glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.Gl()->colorTex, 0);
    cs.drawColor = s.Id();
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                 (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EndWork(true);
}

namespace {

const char* kQuadVs = R"(#version 130
in vec2 aPos;
out vec2 vUv;
void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kQuadFs = R"(#version 130
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2D uRamp;
uniform vec4 uSrc;      // x, y, w, h of the source in texture coordinates
uniform int uUseKey;
uniform vec3 uKey;
uniform int uUseGamma;
void main() {
    vec4 c = texture(uTex, uSrc.xy + vUv * uSrc.zw);
    if (uUseKey != 0 && all(lessThan(abs(c.rgb - uKey), vec3(0.5 / 255.0)))) discard;
    if (uUseGamma != 0) {
        c.r = texture(uRamp, vec2((c.r * 255.0 + 0.5) / 256.0, 0.5)).r;
        c.g = texture(uRamp, vec2((c.g * 255.0 + 0.5) / 256.0, 0.5)).g;
        c.b = texture(uRamp, vec2((c.b * 255.0 + 0.5) / 256.0, 0.5)).b;
    }
    oColor = c;
}
)";

GLuint g_quadProgram = 0;
GLuint g_rampTex = 0;
GLuint g_tempTex = 0;
GLuint g_screenTex = 0;
int g_screenW = 0, g_screenH = 0;

void DrawQuad(GLuint tex, const RECT& dst, float sx, float sy, float sw, float sh, bool useKey,
              std::uint32_t key, bool gamma) {
    if (!g_quadProgram) {
        g_quadProgram = BuildProgram(kQuadVs, kQuadFs);
        if (!g_quadProgram) return;
    }
    ContextState& cs = Current();
    glUseProgram(g_quadProgram);
    glUniform1i(glGetUniformLocation(g_quadProgram, "uTex"), 0);
    glUniform1i(glGetUniformLocation(g_quadProgram, "uRamp"), 1);
    glUniform4f(glGetUniformLocation(g_quadProgram, "uSrc"), sx, sy, sw, sh);
    glUniform1i(glGetUniformLocation(g_quadProgram, "uUseKey"), useKey ? 1 : 0);
    glUniform3f(glGetUniformLocation(g_quadProgram, "uKey"), ((key >> 16) & 0xFF) / 255.0f,
                ((key >> 8) & 0xFF) / 255.0f, (key & 0xFF) / 255.0f);
    glUniform1i(glGetUniformLocation(g_quadProgram, "uUseGamma"), gamma ? 1 : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g_rampTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
    static const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, cs.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    CountBufferBytes(sizeof quad);
    for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

void EnsureTex(GLuint& tex) {
    if (tex) return;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

}  // namespace

GLuint BuildProgram(const char* vs, const char* fs) {
    auto compile = [](GLenum type, const char* src) -> GLuint {
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[4096];
            glGetShaderInfoLog(sh, sizeof log, nullptr, log);
            std::fprintf(stderr, "d3d7: shader compile failed:\n%s\n%s\n", log, src);
            glDeleteShader(sh);
            return 0;
        }
        return sh;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "aPos");
    glBindFragDataLocation(p, 0, "oColor");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d7: program link failed:\n%s\n", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void DrawRGBA(Surface& dst, const RECT& dr, const std::uint8_t* rgba, int w, int h, bool useKey,
              std::uint32_t keyRgb) {
    EnsureTex(g_tempTex);
    glBindTexture(GL_TEXTURE_2D, g_tempTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ContextState& cs = Current();
    glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst.Gl()->colorTex, 0);
    cs.drawColor = dst.Id();
    DrawQuad(g_tempTex, dr, 0, 0, 1, 1, useKey, keyRgb, false);
    EndWork(true);
}

void CopyColor(Surface& dst, const RECT& dr, Surface& src, const RECT& sr) {
    ContextState& cs = Current();
    BindReadColor(src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           dst.Gl()->colorTex, 0);
    cs.drawColor = dst.Id();
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EndWork(true);
}

void Present(Surface& primary, HWND window) {
    auto display = primary.Display();
    const int w = int(primary.Width()), h = int(primary.Height());
    // The gamma ramp, as a 256 x 1 look-up texture.
    EnsureTex(g_rampTex);
    glBindTexture(GL_TEXTURE_2D, g_rampTex);
    std::vector<std::uint16_t> ramp(256 * 3);
    for (int i = 0; i < 256; ++i) {
        ramp[i * 3 + 0] = display->gamma.red[i];
        ramp[i * 3 + 1] = display->gamma.green[i];
        ramp[i * 3 + 2] = display->gamma.blue[i];
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, ramp.data());
    // The presented picture.
    EnsureTex(g_screenTex);
    if (g_screenW != w || g_screenH != h) {
        glBindTexture(GL_TEXTURE_2D, g_screenTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        g_screenW = w;
        g_screenH = h;
    }
    ContextState& cs = Current();
    glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_screenTex, 0);
    cs.drawColor = 0;
    DrawQuad(primary.Gl()->colorTex, RECT{0, 0, w, h}, 0, 0, 1, 1, false, 0, true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    SDL_Window* sdlWindow = window ? SdlWindowFromHwnd(window) : nullptr;
    if (sdlWindow && SDL_GL_MakeCurrent(sdlWindow, g_slots[t_slot.index].context) != 0) {
        static bool reported = false;
        if (!reported) std::fprintf(stderr, "d3d7: cannot present to the window: %s\n", SDL_GetError());
        reported = true;
        SDL_GL_MakeCurrent(g_slots[t_slot.index].window, g_slots[t_slot.index].context);
        sdlWindow = nullptr;
    }
    if (sdlWindow) {
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(sdlWindow, &ww, &wh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_screenTex, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glDisable(GL_SCISSOR_TEST);
        // The window's rows run bottom-up; the picture's top-down.
        glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(sdlWindow);
        SDL_GL_MakeCurrent(g_slots[t_slot.index].window, g_slots[t_slot.index].context);
    }
    EndWork(true);
}

namespace {
LayerStatistics g_statistics;
bool g_presentTiming = false;
}  // namespace

void CountBufferBytes(std::size_t bytes) { g_statistics.bufferBytes += bytes; }

PresentStopwatch::PresentStopwatch(bool presenting) : m_timing(g_presentTiming) {
    if (presenting) ++g_statistics.presents;
    if (!m_timing) return;
    glFinish();
    m_start = std::chrono::steady_clock::now();
}

PresentStopwatch::~PresentStopwatch() {
    if (!m_timing) return;
    glFinish();
    g_statistics.presentSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

bool ReadPresented(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (!g_screenTex) return false;
    ContextState& cs = Current();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_screenTex, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    std::vector<std::uint8_t> rgba(size_t(g_screenW) * g_screenH * 4);
    glReadPixels(0, 0, g_screenW, g_screenH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    width = g_screenW;
    height = g_screenH;
    pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (std::uint32_t(rgba[i * 4 + 3]) << 24) | (std::uint32_t(rgba[i * 4]) << 16) |
                    (std::uint32_t(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
    return true;
}

}  // namespace d3d7::gl

namespace d3d7 {

LayerStatistics GetLayerStatistics() {
    D3D7_LOCK;
    return gl::g_statistics;
}

void ResetLayerStatistics() {
    D3D7_LOCK;
    gl::g_statistics = LayerStatistics{};
}

void SetPresentTiming(bool on) {
    D3D7_LOCK;
    gl::g_presentTiming = on;
}

}  // namespace d3d7
