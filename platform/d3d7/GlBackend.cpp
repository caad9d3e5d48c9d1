// OpenGL contexts (one per calling thread, all sharing objects), surface GL objects,
// pixel transfers, blits and the gamma present pass.
#include "platform/d3d7/GlBackend.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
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
        std::lock_guard<LayerLock> lock(LayerMutex());
        glFinish();
        SDL_GL_MakeCurrent(g_slots[index].window, nullptr);
        g_slots[index].taken = false;
        --g_taken;
        index = -1;
    }
};
thread_local ThreadSlot t_slot;

// A software rasteriser takes its per-frame bins and state records from the heap in blocks
// of tens of kilobytes and gives them all back when the frame has been drawn. With the
// allocator's default thresholds the freed top of the heap goes back to the kernel at once
// (and blocks above the moving mmap threshold are mapped and unmapped), so every frame
// faulted the same pages in again: a third of the main thread in the HUD's frame. The heap
// keeps up to 64 MB of free top and takes blocks below 4 MB from the heap. Settings the
// user gives in the environment are left alone.
void KeepFrameMemoryForSoftwareRasteriser() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || (std::strncmp(renderer, "llvmpipe", 8) != 0 && std::strncmp(renderer, "softpipe", 8) != 0))
        return;
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 64 << 20);
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

// A window's surface can be current on one thread only, and a context stays current on the
// window it presented to. A thread that finds the window held by another (the loading
// screen's thread while the main thread loads, or the other way round) raises this flag and
// skips its present; the holder lets go of the window at its next call into the layer.
std::atomic<bool> g_windowWanted{false};
std::atomic<int> g_presentsFailedInARow{0};

void LetGoOfGoingWindow(SDL_Window* window);

bool InitPool() {
    if (g_initDone) return !g_initFailed;
    g_initDone = true;
    SetSdlWindowGoingHook(LetGoOfGoingWindow);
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
    if (GetSpeedOptions().keepFrameMemory && SDL_GL_MakeCurrent(g_slots[0].window, g_slots[0].context) == 0)
        KeepFrameMemoryForSoftwareRasteriser();
    SDL_GL_MakeCurrent(g_slots[0].window, nullptr);
    return true;
}

// The per-context objects and settings of a slot whose context was just made current.
void SetUpCurrentSlot(Slot& s) {
    SDL_GL_SetSwapInterval(0);
    if (!s.state.drawFbo) {
        glGenFramebuffers(1, &s.state.drawFbo);
        glGenFramebuffers(1, &s.state.readFbo);
        glGenBuffers(1, &s.state.quadVbo);
        glGenBuffers(1, &s.state.replaceVbo);
        s.state.drawColor = s.state.drawDepth = ~0ull;
    }
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

}  // namespace

bool EnsureContext() {
    if (t_slot.index >= 0) {
        // Destroying the window a context was current on leaves the thread without one.
        const Slot& s = g_slots[t_slot.index];
        if (SDL_GL_GetCurrentContext() != s.context) {
            SDL_GL_MakeCurrent(s.window, s.context);
        } else if (g_windowWanted.load(std::memory_order_relaxed) && SDL_GL_GetCurrentWindow() != s.window) {
            SDL_GL_MakeCurrent(s.window, s.context);
            g_windowWanted.store(false, std::memory_order_relaxed);
        }
        return true;
    }
    if (!InitPool()) return false;
    for (int i = 0; i < kContexts; ++i) {
        Slot& s = g_slots[i];
        if (s.context && !s.taken) {
            if (SDL_GL_MakeCurrent(s.window, s.context) != 0) continue;
            s.taken = true;
            ++g_taken;
            t_slot.index = i;
            SetUpCurrentSlot(s);
            return true;
        }
    }
    std::fprintf(stderr, "d3d7: no free OpenGL context for this thread\n");
    return false;
}

std::string RendererString() {
    if (!EnsureContext()) return std::string();
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : std::string();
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

namespace {
std::uint64_t g_ringGenerations = 0;
constexpr std::size_t kRingStartBytes = std::size_t(1) << 20;
}  // namespace

StreamSpan StreamVertices(const void* data, std::size_t bytes, std::size_t unit) {
    ContextState& cs = Current();
    // Spans start on 16-byte boundaries (any vertex layout reads aligned floats there), or
    // on multiples of the unit asked for.
    const std::size_t span = (bytes + 15) & ~std::size_t(15);
    if (unit > 0 && cs.ringVbo) cs.ringUsed = (cs.ringUsed + unit - 1) / unit * unit;
    if (!cs.ringVbo || cs.ringUsed + span > cs.ringSize) {
        // A new buffer: queued draws keep the storage of the old one until they are done.
        if (cs.ringVbo) {
            glDeleteBuffers(1, &cs.ringVbo);
            ++g_objectGeneration;
            // The new buffer may get the old name: no pointer may be taken as set.
            cs.shadow.attribsSet = false;
        }
        while (cs.ringSize < kRingStartBytes || cs.ringSize < span) cs.ringSize = cs.ringSize ? cs.ringSize * 2 : kRingStartBytes;
        glGenBuffers(1, &cs.ringVbo);
        glBindBuffer(GL_ARRAY_BUFFER, cs.ringVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cs.ringSize), nullptr, GL_STREAM_DRAW);
        cs.ringUsed = 0;
        cs.ringGeneration = ++g_ringGenerations;
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, cs.ringVbo);
    }
    StreamSpan out{cs.ringVbo, cs.ringUsed, cs.ringGeneration};
    if (bytes) {
        void* p = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(out.offset), GLsizeiptr(bytes),
                                   GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (p) {
            std::memcpy(p, data, bytes);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(out.offset), GLsizeiptr(bytes), data);
        }
        CountBufferBytes(bytes);
    }
    cs.ringUsed += span;
    return out;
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

// Allocates the bound texture as a picture of w x h. Pictures are stored blue first, the
// byte order of window framebuffers: a software rasterizer then presents them with a plain
// row copy instead of a converting draw (the values are the same 8 bits per channel either
// way). An implementation that would give that storage fewer bits gets RGBA8.
static void AllocatePicture(GLsizei w, GLsizei h) {
    static int blueFirst = -1;  // unknown until the first picture
    if (blueFirst != 0) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        if (blueFirst < 0) {
            GLint bits[4] = {};
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &bits[0]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &bits[1]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &bits[2]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &bits[3]);
            blueFirst = bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8 ? 1 : 0;
        }
        if (blueFirst) return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Makes a new texture, bound, holding a picture of w x h drawn as it is (nearest, one
// level); its object id goes to *id.
static GLuint NewPictureTexture(GLsizei w, GLsizei h, std::uint64_t* id) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    *id = NextObjectId();
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    AllocatePicture(w, h);
    return tex;
}

void CreateObjects(Surface& s) {
    GlSurfaceObjects& o = *s.Gl();
    const GLsizei w = static_cast<GLsizei>(s.Width()), h = static_cast<GLsizei>(s.Height());
    switch (s.GetKind()) {
    case Surface::Kind::Primary:
    case Surface::Kind::RenderTarget: {
        o.colorTex = NewPictureTexture(w, h, &o.colorTexId);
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
        o.colorTexId = NextObjectId();
        break;
    case Surface::Kind::Plain:
        break;
    }
    EndWork(true);
}

void DestroyObjects(GlSurfaceObjects& o) {
    WaitUntilPresentRead(o.colorTexId);
    ++g_objectGeneration;
    if (o.colorTex) glDeleteTextures(1, &o.colorTex);
    if (o.keyMaskTex) glDeleteTextures(1, &o.keyMaskTex);
    if (o.depthRb) glDeleteRenderbuffers(1, &o.depthRb);
    ReleaseAtlasCell(o);
    o = GlSurfaceObjects{};
    // Attachments of other contexts' framebuffers are replaced on their next bind (they
    // are keyed by texture id, never reused).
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
    WaitUntilPresentRead(color.Gl()->colorTexId);
    ContextState& cs = Current();
    DrawShadow& shadow = Shadow();
    if (!shadow.valid || !shadow.framebufferBound) glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    shadow.framebufferBound = true;
    if (cs.drawColor != color.Gl()->colorTexId) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               color.Gl()->colorTex, 0);
        cs.drawColor = color.Gl()->colorTexId;
    }
    const std::uint64_t depthId = depth ? depth->Id() : 0;
    if (cs.drawDepth != depthId) {
        AttachDepth(GL_FRAMEBUFFER, depth);
        cs.drawDepth = depthId;
    }
}

bool DepthAttached(const Surface& z) { return Current().drawDepth == z.Id(); }

void HoldDepthClear(Surface& z, GLbitfield bits, double depth, GLint stencil) {
    GlSurfaceObjects& o = *z.Gl();
    o.heldClear |= bits;
    if (bits & GL_DEPTH_BUFFER_BIT) o.heldDepth = depth;
    if (bits & GL_STENCIL_BUFFER_BIT) o.heldStencil = stencil;
}

// Clears the bound draw framebuffer's z-buffer with the held values (whole buffer).
static void ClearHeld(GlSurfaceObjects& o) {
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepth(o.heldDepth);
    glClearStencil(o.heldStencil);
    glClear(o.heldClear);
    o.heldClear = 0;
    EndWork();
}

void SendHeldClear(Surface& color, Surface& z) {
    if (!z.Gl()->heldClear) return;
    BindTarget(color, &z);
    ClearHeld(*z.Gl());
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
        if (GetSpeedOptions().eightBitShading) {
            // Blue first, as pictures are (see AllocatePicture).
            for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, GLsizei(s->Width()), GLsizei(s->Height()), 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, rgba.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(s->Width()), GLsizei(s->Height()), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        s->m_cpuDirty = false;
        if (level == 0) {
            // The box of the texels that are not wholly transparent (see DoDraw's scissor).
            const int w = int(s->Width()), h = int(s->Height());
            int x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* row = rgba.data() + size_t(y) * size_t(w) * 4;
                for (int x = 0; x < w; ++x) {
                    if (!row[x * 4 + 3]) continue;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y + 1);
                }
            }
            o.alphaBox[0] = x0;
            o.alphaBox[1] = y0;
            o.alphaBox[2] = x1;
            o.alphaBox[3] = y1;
            o.alphaBoxValid = true;
            o.alphaBoxGeneration = root.GlGeneration();
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(chain.size()) - 1);
    o.levels = int(chain.size());
    o.keyMaskValid = false;
    root.m_cpuDirty = false;
    // rgba holds level 0 when there is no other.
    if (chain.size() == 1 && GetSpeedOptions().smallTextureAtlas)
        PlaceInAtlas(root, rgba.data(), GetSpeedOptions().eightBitShading);
    else
        ReleaseAtlasCell(o);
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
    WaitUntilPresentRead(s.Gl()->colorTexId);
    glBindTexture(GL_TEXTURE_2D, s.Gl()->colorTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EndWork(true);
}

void ReadDepth(Surface& z, const RECT& r) {
    ContextState& cs = Current();
    if (z.Gl()->heldClear) {
        // The held clear goes through a framebuffer of the z-buffer alone, which covers
        // all of it whatever target it serves.
        glBindFramebuffer(GL_FRAMEBUFFER, cs.readFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        AttachDepth(GL_FRAMEBUFFER, &z);
        glDrawBuffer(GL_NONE);
        ClearHeld(*z.Gl());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    AttachDepth(GL_READ_FRAMEBUFFER, &z);
    glReadBuffer(GL_NONE);
    const DDPIXELFORMAT pf = z.Desc().ddpfPixelFormat;
    // Rows run top-down in our targets, so the rectangle's rows are GL's rows as they are.
    const int x0 = int(r.left), y0 = int(r.top), w = int(r.right - r.left), h = int(r.bottom - r.top);
    std::vector<std::uint32_t> values(size_t(w) * h);
    const bool stencil = (pf.dwFlags & DDPF_STENCILBUFFER) != 0;
    if (stencil)
        glReadPixels(x0, y0, w, h, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, values.data());
    else
        glReadPixels(x0, y0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, values.data());
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const DWORD bytes = (pf.dwZBufferBitDepth + 7) / 8;
    std::uint8_t* mem = z.Memory().data();
    for (int row = 0; row < h; ++row) {
        std::uint8_t* dst = mem + size_t(y0 + row) * z.Pitch() + size_t(x0) * bytes;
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
    WaitUntilPresentRead(s.Gl()->colorTexId);
    ContextState& cs = Current();
    glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.Gl()->colorTex, 0);
    cs.drawColor = s.Gl()->colorTexId;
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
uniform vec4 uSrc;      // x, y, w, h of the source in texture coordinates
uniform int uUseKey;
uniform vec3 uKey;
void main() {
    vec4 c = texture(uTex, uSrc.xy + vUv * uSrc.zw);
    if (uUseKey != 0 && all(lessThan(abs(c.rgb - uKey), vec3(0.5 / 255.0)))) discard;
    oColor = c;
}
)";

GLuint g_quadProgram = 0;
GLuint g_rampTex = 0;
GLuint g_tempTex = 0;
GLuint g_screenTex = 0;
int g_screenW = 0, g_screenH = 0;

void DrawQuad(GLuint tex, const RECT& dst, float sx, float sy, float sw, float sh, bool useKey,
              std::uint32_t key) {
    if (!g_quadProgram) {
        g_quadProgram = BuildProgram(kQuadVs, kQuadFs);
        if (!g_quadProgram) return;
    }
    ContextState& cs = Current();
    glUseProgram(g_quadProgram);
    glUniform1i(glGetUniformLocation(g_quadProgram, "uTex"), 0);
    glUniform4f(glGetUniformLocation(g_quadProgram, "uSrc"), sx, sy, sw, sh);
    glUniform1i(glGetUniformLocation(g_quadProgram, "uUseKey"), useKey ? 1 : 0);
    glUniform3f(glGetUniformLocation(g_quadProgram, "uKey"), ((key >> 16) & 0xFF) / 255.0f,
                ((key >> 8) & 0xFF) / 255.0f, (key & 0xFF) / 255.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindSampler(0, 0);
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
    WaitUntilPresentRead(dst.Gl()->colorTexId);
    EnsureTex(g_tempTex);
    glBindTexture(GL_TEXTURE_2D, g_tempTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ContextState& cs = Current();
    glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst.Gl()->colorTex, 0);
    cs.drawColor = dst.Gl()->colorTexId;
    DrawQuad(g_tempTex, dr, 0, 0, 1, 1, useKey, keyRgb);
    EndWork(true);
}

void CopyColor(Surface& dst, const RECT& dr, Surface& src, const RECT& sr) {
    WaitUntilPresentRead(dst.Gl()->colorTexId);
    ContextState& cs = Current();
    BindReadColor(src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           dst.Gl()->colorTex, 0);
    cs.drawColor = dst.Gl()->colorTexId;
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EndWork(true);
}

namespace {
LayerStatistics g_statistics;
bool g_presentTiming = false;
}  // namespace

void CountBufferBytes(std::size_t bytes) { g_statistics.bufferBytes += bytes; }
void CountAtlasDraw() { ++g_statistics.atlasDraws; }

namespace {

struct IndexKey {
    const WORD* indices;
    DWORD count;
    bool operator==(const IndexKey& o) const { return indices == o.indices && count == o.count; }
};
struct IndexKeyHash {
    std::size_t operator()(const IndexKey& k) const {
        return std::hash<const void*>()(k.indices) ^ (std::size_t(k.count) * 0x9E3779B97F4A7C15ull);
    }
};
struct IndexCopy {
    GLuint buffer = 0;
    std::vector<WORD> indices;
    std::uint64_t lastUse = 0;  // present count at the last draw
};
std::unordered_map<IndexKey, IndexCopy, IndexKeyHash> g_indexCopies;
std::uint64_t g_presentCount = 0;
// Lists not drawn for this many presents are let go (looked for every so many presents).
constexpr std::uint64_t kIndexCopyLifetime = 240;
constexpr std::uint64_t kIndexSweepInterval = 60;

void SweepIndexCopies() {
    for (auto it = g_indexCopies.begin(); it != g_indexCopies.end();) {
        if (it->second.lastUse + kIndexCopyLifetime < g_presentCount) {
            glDeleteBuffers(1, &it->second.buffer);
            ++g_objectGeneration;
            it = g_indexCopies.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

GLuint IndexBufferFor(const WORD* indices, DWORD count) {
    IndexCopy& copy = g_indexCopies[IndexKey{indices, count}];
    copy.lastUse = g_presentCount;
    const std::size_t bytes = std::size_t(count) * sizeof(WORD);
    if (copy.buffer && std::memcmp(copy.indices.data(), indices, bytes) == 0) return copy.buffer;
    if (!copy.buffer) glGenBuffers(1, &copy.buffer);
    copy.indices.assign(indices, indices + count);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy.buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), indices, GL_STATIC_DRAW);
    CountBufferBytes(bytes);
    return copy.buffer;
}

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

void SwapColor(Surface& a, Surface& b) {
    std::swap(a.Gl()->colorTex, b.Gl()->colorTex);
    std::swap(a.Gl()->colorTexId, b.Gl()->colorTexId);
    TakeSpareWhileRead(b);
}

namespace {

// The present pass: the picture's texels, one per pixel (rows mirrored for a window,
// whose rows run bottom-up), through the gamma ramp when it changes anything.
const char* kPresentVs = R"(#version 130
in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kPresentFs = R"(#version 130
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2D uRamp;
uniform int uUseGamma;
uniform int uMirrorHeight;  // 0: rows as they are; else the height, rows mirrored
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (uMirrorHeight != 0) p.y = uMirrorHeight - 1 - p.y;
    vec4 c = texelFetch(uTex, p, 0);
    if (uUseGamma != 0) {
        c.r = texelFetch(uRamp, ivec2(int(c.r * 255.0 + 0.5), 0), 0).r;
        c.g = texelFetch(uRamp, ivec2(int(c.g * 255.0 + 0.5), 0), 0).g;
        c.b = texelFetch(uRamp, ivec2(int(c.b * 255.0 + 0.5), 0), 0).b;
    }
    oColor = c;
}
)";

GLuint g_presentProgram = 0;
GLint g_presentUseGamma = -1, g_presentMirror = -1;

// The ramp the look-up texture holds (uploaded when a present needs another).
bool g_rampValid = false;
std::uint16_t g_ramp[256 * 3];

// The last present: the primary's texture it showed and the ramp it showed it through.
// The presented picture (g_screenTex) is made from them when it is asked for, or when
// that texture is about to change.
struct PresentedState {
    bool any = false;           // something was presented
    bool screenCurrent = false; // g_screenTex holds the presented picture
    GLuint sourceTex = 0;
    std::uint64_t sourceTexId = 0;
    int width = 0, height = 0;
    bool gamma = false;  // the ramp changes some value
    std::uint16_t ramp[256 * 3];
};
PresentedState g_presented;



// An entry of the ramp as the 8-bit value a pixel gets: the 16-bit entry rounded to the
// nearest of 256 levels.
std::uint8_t RampLevel(std::uint16_t entry) { return std::uint8_t((std::uint32_t(entry) * 255 + 32767) / 65535); }

// True when the ramp maps every 8-bit value to itself.
bool IsIdentityRamp(const std::uint16_t* ramp) {
    for (int i = 0; i < 256 * 3; ++i)
        if (RampLevel(ramp[i]) != i % 256) return false;
    return true;
}

void BindRamp(const std::uint16_t* ramp) {
    EnsureTex(g_rampTex);
    glBindTexture(GL_TEXTURE_2D, g_rampTex);
    if (g_rampValid && std::memcmp(g_ramp, ramp, sizeof g_ramp) == 0) return;
    // 256 texels of the red, green and blue entries at their 8-bit levels: the pass looks
    // up the final values, which an 8-bit picture stores exactly.
    std::uint8_t texels[256 * 4];
    for (int i = 0; i < 256; ++i) {
        texels[i * 4 + 0] = RampLevel(ramp[i]);
        texels[i * 4 + 1] = RampLevel(ramp[256 + i]);
        texels[i * 4 + 2] = RampLevel(ramp[512 + i]);
        texels[i * 4 + 3] = 255;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    std::memcpy(g_ramp, ramp, sizeof g_ramp);
    g_rampValid = true;
}

// Draws the picture of a texture into the bound draw framebuffer at (0, 0, w, h).
void DrawPresentPass(GLuint tex, int w, int h, bool gamma, const std::uint16_t* ramp, bool mirror) {
    if (!g_presentProgram) {
        g_presentProgram = BuildProgram(kPresentVs, kPresentFs);
        if (!g_presentProgram) return;
        glUseProgram(g_presentProgram);
        glUniform1i(glGetUniformLocation(g_presentProgram, "uTex"), 0);
        glUniform1i(glGetUniformLocation(g_presentProgram, "uRamp"), 1);
        g_presentUseGamma = glGetUniformLocation(g_presentProgram, "uUseGamma");
        g_presentMirror = glGetUniformLocation(g_presentProgram, "uMirrorHeight");
    }
    ContextState& cs = Current();
    if (gamma) {
        glActiveTexture(GL_TEXTURE1);
        BindRamp(ramp);
        glBindSampler(1, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindSampler(0, 0);
    glUseProgram(g_presentProgram);
    glUniform1i(g_presentUseGamma, gamma ? 1 : 0);
    glUniform1i(g_presentMirror, mirror ? h : 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, w, h);
    // One triangle over the whole viewport.
    static const float triangle[6] = {-1, -1, 3, -1, -1, 3};
    glBindBuffer(GL_ARRAY_BUFFER, cs.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STREAM_DRAW);
    CountBufferBytes(sizeof triangle);
    for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

// Makes g_screenTex hold the presented picture (through the ramp; a copy when the ramp
// changes nothing).
void MakePresentedPicture() {
    PresentedState& p = g_presented;
    if (!p.any || p.screenCurrent) return;
    EnsureTex(g_screenTex);
    if (g_screenW != p.width || g_screenH != p.height) {
        glBindTexture(GL_TEXTURE_2D, g_screenTex);
        AllocatePicture(p.width, p.height);
        g_screenW = p.width;
        g_screenH = p.height;
    }
    ContextState& cs = Current();
    glBindFramebuffer(GL_FRAMEBUFFER, cs.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_screenTex, 0);
    cs.drawColor = 0;
    if (p.gamma) {
        DrawPresentPass(p.sourceTex, p.width, p.height, true, p.ramp, false);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.sourceTex, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, p.width, p.height, 0, 0, p.width, p.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    p.screenCurrent = true;
    EndWork(true);
}

// What a present shows in a window: the picture's texture, its size, the window's and the
// ramp it goes through.
struct WindowShow {
    SDL_Window* window = nullptr;
    std::uint32_t windowId = 0;  // SDL's window id: never given to another window
    GLuint sourceTex = 0;
    std::uint64_t sourceTexId = 0;
    int width = 0, height = 0;              // the picture
    int windowWidth = 0, windowHeight = 0;  // the window's drawable
    bool gamma = false;
    std::uint16_t ramp[256 * 3];
    GLsync drawn = nullptr;  // signalled when the picture's drawing is done (another context)
};

// Draws a picture into the back buffer of the window current on this thread's context:
// one pass through the ramp, or a blit (scaled when the sizes differ; through the presented
// picture when the ramp changes something).
void DrawInWindow(const WindowShow& show) {
    ContextState& cs = Current();
    const int w = show.width, h = show.height, ww = show.windowWidth, wh = show.windowHeight;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    if (ww == w && wh == h && show.gamma) {
        DrawPresentPass(show.sourceTex, w, h, true, show.ramp, true);
    } else {
        // A window of another size shows the presented picture scaled (made first when
        // the ramp changes something); one of the picture's size, the texture itself.
        GLuint shown = show.sourceTex;
        if (show.gamma) {
            MakePresentedPicture();
            shown = g_screenTex;
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDrawBuffer(GL_BACK);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, cs.readFbo);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shown, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // The window's rows run bottom-up; the picture's top-down. At the picture's
        // size each pixel takes its texel, as filtering would give it.
        glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT,
                          ww == w && wh == h ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws a picture into the window current on this thread's context and swaps.
void ShowInWindow(const WindowShow& show) {
    DrawInWindow(show);
    SDL_GL_SwapWindow(show.window);
}

// Waits for a fence without a lock: the wait reads the fence alone.
void WaitForFence(GLsync fence) {
    while (glClientWaitSync(fence, 0, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
}

// The presenting thread (SpeedOptions::presentOnOwnThread). Copying the picture into a
// window waits until the rasteriser has drawn it; done on the drawing thread, that wait
// kept it from preparing the next frame and left the rasteriser idle until the next frame
// came. This thread owns the window's GL surface with a context of its own (taken from the
// pool, not counted among the drawing threads): it waits for each picture's drawing, shows
// it and swaps, while the thread that handed it over goes on. Presents are shown in the
// order they come, at most four in its hands (SpeedOptions::deepPresentQueue; two without:
// the drawing is that many frames ahead of the window); a picture's texture is not drawn
// into again (WaitUntilRead) before its present has read it, and a flip gives the back
// buffer a spare picture rather than one a present still reads (TakeSpareWhileRead). Presents through the ramp, and timed presents,
// are shown here too (the window stays with this thread) but their callers wait for them.
constexpr std::size_t kPresentsInHand = 2;
constexpr std::size_t kDeepPresentsInHand = 4;

class Presenter {
public:
    // Starts the thread when it is not running; false when no context is free. Under the
    // layer lock.
    bool Start() {
        if (m_thread.joinable()) return true;
        for (int i = 0; i < kContexts; ++i) {
            Slot& slot = g_slots[i];
            if (!slot.context || slot.taken) continue;
            slot.taken = true;
            m_slot = i;
            m_stop = false;
            m_ready = false;
            GlWorkLetGo letGo;
            m_thread = std::thread([this] { Run(); });
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ready; });
            return true;
        }
        return false;
    }

    // Hands a present over once fewer than `inHand` presents wait to be shown (counting the
    // one being shown); waits until it is shown when asked to.
    void Hand(const WindowShow& show, bool wait, std::size_t inHand) {
        GlWorkLetGo letGo;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this, inHand] { return m_queue.size() + (m_showing ? 1 : 0) < inHand; });
        m_queue.push_back(show);
        m_reading.push_back(show.sourceTexId);
        m_readingCount.store(int(m_reading.size()), std::memory_order_release);
        m_changed.notify_all();
        if (wait) m_changed.wait(lock, [this] { return m_queue.empty() && !m_showing; });
    }

    void WaitUntilIdle() {
        if (!m_thread.joinable()) return;
        GlWorkLetGo letGo;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_showing; });
    }

    // Whether a present handed over still has to read this colour texture.
    bool IsReading(std::uint64_t texId) {
        if (texId == 0 || m_readingCount.load(std::memory_order_acquire) == 0) return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_reading.begin(), m_reading.end(), texId) != m_reading.end();
    }

    // Waits until no present handed over still has to read this colour texture.
    void WaitUntilRead(std::uint64_t texId) {
        if (texId == 0 || m_readingCount.load(std::memory_order_acquire) == 0) return;
        GlWorkLetGo letGo;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this, texId] {
            return std::find(m_reading.begin(), m_reading.end(), texId) == m_reading.end();
        });
    }

    // Lets the window go and ends the thread. Under the layer lock.
    void Stop() {
        if (!m_thread.joinable()) return;
        GlWorkLetGo letGo;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_changed.notify_all();
        }
        m_thread.join();
        g_slots[m_slot].taken = false;
        m_slot = -1;
    }

private:
    // Every GL call of the thread is made under the GL work lock, except the waits for
    // fences; the thread never holds it together with m_mutex.
    void Run() {
        t_slot.index = m_slot;
        Slot& slot = g_slots[m_slot];
        bool current = false;
        {
            std::lock_guard<std::mutex> gl(GlWorkMutex());
            current = SDL_GL_MakeCurrent(slot.window, slot.context) == 0;
            if (current) SetUpCurrentSlot(slot);
        }
        std::uint32_t windowId = 0;  // the window this context is current on, 0: its own
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready = true;
        m_changed.notify_all();
        for (;;) {
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_stop; });
            if (m_queue.empty()) break;
            const WindowShow show = m_queue.front();
            m_queue.pop_front();
            m_showing = true;
            lock.unlock();
            if (current) Show(slot, show, windowId);
            lock.lock();
            // Done reading the picture: its texture may be drawn into again.
            m_reading.erase(std::find(m_reading.begin(), m_reading.end(), show.sourceTexId));
            m_readingCount.store(int(m_reading.size()), std::memory_order_release);
            m_showing = false;
            m_changed.notify_all();
        }
        lock.unlock();
        if (current) {
            std::lock_guard<std::mutex> gl(GlWorkMutex());
            glFinish();
            SDL_GL_MakeCurrent(slot.window, nullptr);
        }
        t_slot.index = -1;
    }

    // Waits for the picture's drawing, copies it into the window, waits for the copy and
    // swaps. The waits are made without the GL work lock, so that the drawing thread goes on
    // meanwhile; the swap then finds its copy done.
    static void Show(Slot& slot, const WindowShow& show, std::uint32_t& windowId) {
        if (show.drawn) WaitForFence(show.drawn);
        std::unique_lock<std::mutex> gl(GlWorkMutex());
        if (show.drawn) glDeleteSync(show.drawn);
        if (windowId != show.windowId) {
            if (SDL_GL_MakeCurrent(show.window, slot.context) != 0) {
                // Another thread's context holds the window: it lets go at its next call
                // into the layer; this picture is not shown.
                g_windowWanted.store(true, std::memory_order_relaxed);
                if (++g_presentsFailedInARow == 300)
                    std::fprintf(stderr, "d3d7: cannot present to the window: %s\n", SDL_GetError());
                SDL_GL_MakeCurrent(slot.window, slot.context);
                windowId = 0;
                return;
            }
            windowId = show.windowId;
            SDL_GL_SetSwapInterval(0);
        }
        g_presentsFailedInARow = 0;
        DrawInWindow(show);
        Current().shadow.valid = false;
        GLsync copied = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        gl.unlock();
        WaitForFence(copied);
        gl.lock();
        glDeleteSync(copied);
        SDL_GL_SwapWindow(show.window);
        glFinish();
    }

    std::thread m_thread;
    int m_slot = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_stop = false;
    std::deque<WindowShow> m_queue;  // handed over, not yet taken
    bool m_showing = false;          // one taken and being shown
    // The colour textures of the presents handed over and not yet shown (one entry each).
    std::vector<std::uint64_t> m_reading;
    std::atomic<int> m_readingCount{0};
};

// Never destroyed: a process may end with the thread still waiting for work (its primary
// never released), which must not be joined then.
Presenter& g_presenter = *new Presenter;

}  // namespace

void PresentedSourceChanging(const Surface& s) {
    if (g_presented.any && !g_presented.screenCurrent && s.Gl() &&
        s.Gl()->colorTexId == g_presented.sourceTexId)
        MakePresentedPicture();
}

void PresentBeginning() { g_presented.any = false; }

void WaitUntilPresentRead(std::uint64_t colorTexId) { g_presenter.WaitUntilRead(colorTexId); }

namespace {

// Pictures put aside while a present still reads them (see TakeSpareWhileRead).
struct SparePicture {
    GLuint tex = 0;
    std::uint64_t id = 0;
    int width = 0, height = 0;
};
std::vector<SparePicture> g_spares;
// Enough for the pictures the presents in hand read and one more for the back buffer.
constexpr std::size_t kMaxSpares = 6;

}  // namespace

void TakeSpareWhileRead(Surface& s) {
    GlSurfaceObjects& o = *s.Gl();
    if (!g_presenter.IsReading(o.colorTexId)) return;
    const int w = int(s.Width()), h = int(s.Height());
    SparePicture spare;
    for (auto it = g_spares.begin(); it != g_spares.end(); ++it) {
        if (it->width == w && it->height == h && !g_presenter.IsReading(it->id)) {
            spare = *it;
            g_spares.erase(it);
            break;
        }
    }
    if (!spare.tex) {
        spare.tex = NewPictureTexture(w, h, &spare.id);
        Current().shadow.valid = false;
    }
    g_spares.push_back(SparePicture{o.colorTex, o.colorTexId, w, h});
    o.colorTex = spare.tex;
    o.colorTexId = spare.id;
    // Spares beyond a few (pictures of other sizes) go, oldest first, once no present reads them.
    for (auto it = g_spares.begin(); g_spares.size() > kMaxSpares && it != g_spares.end();) {
        if (g_presenter.IsReading(it->id)) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->tex);
        ++g_objectGeneration;
        it = g_spares.erase(it);
    }
}

void FreeSpares() {
    g_presenter.WaitUntilIdle();
    for (const SparePicture& spare : g_spares) glDeleteTextures(1, &spare.tex);
    if (!g_spares.empty()) ++g_objectGeneration;
    g_spares.clear();
}

void StopPresenting() {
    FreeSpares();
    g_presenter.Stop();
}

namespace {

// A window is about to be destroyed (the window layer's hook; its handle no longer gives it).
// The presenting thread shows what it was handed and ends, its context letting go of the
// window: a present still waiting for a window that is gone would draw into it (with X, an
// X error that ends the process). Under the layer lock, so that no present is between
// finding the window and handing it over. The next present starts the thread again. (A
// drawing thread's context that stays on a window gone draws into it no more: presents
// find no window for its handle.)
void LetGoOfGoingWindow(SDL_Window*) {
    std::lock_guard<LayerLock> lock(LayerMutex());
    g_presenter.Stop();
}

}  // namespace

static void CountPresent() {
    if (++g_presentCount % kIndexSweepInterval == 0) SweepIndexCopies();
}

void Present(Surface& primary, HWND window) {
    CountPresent();
    auto display = primary.Display();
    const int w = int(primary.Width()), h = int(primary.Height());
    PresentedState& p = g_presented;
    p.any = true;
    p.screenCurrent = false;
    p.sourceTex = primary.Gl()->colorTex;
    p.sourceTexId = primary.Gl()->colorTexId;
    p.width = w;
    p.height = h;
    std::memcpy(p.ramp, display->gamma.red, 256 * 2);
    std::memcpy(p.ramp + 256, display->gamma.green, 256 * 2);
    std::memcpy(p.ramp + 512, display->gamma.blue, 256 * 2);
    p.gamma = !IsIdentityRamp(p.ramp);

    SDL_Window* sdlWindow = window ? SdlWindowFromHwnd(window) : nullptr;
    if (!sdlWindow) {
        EndWork(true);
        return;
    }
    WindowShow show;
    show.window = sdlWindow;
    show.windowId = SDL_GetWindowID(sdlWindow);
    show.sourceTex = p.sourceTex;
    show.sourceTexId = p.sourceTexId;
    show.width = w;
    show.height = h;
    SDL_GL_GetDrawableSize(sdlWindow, &show.windowWidth, &show.windowHeight);
    show.gamma = p.gamma;
    std::memcpy(show.ramp, p.ramp, sizeof show.ramp);

    if (GetSpeedOptions().presentOnOwnThread && g_presenter.Start()) {
        // The window belongs to the presenting thread: this context lets go of it.
        const Slot& own = g_slots[t_slot.index];
        if (SDL_GL_GetCurrentWindow() == sdlWindow) SDL_GL_MakeCurrent(own.window, own.context);
        show.drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        EndWork(true);
        g_presenter.Hand(show, p.gamma || g_presentTiming,
                         GetSpeedOptions().deepPresentQueue ? kDeepPresentsInHand : kPresentsInHand);
        return;
    }
    StopPresenting();

    // The context stays current on the window it presents to: making it current on its own
    // hidden window again after every present made the window system set the window's
    // buffers up anew at the next present (a copy and page faults of the whole picture).
    // Drawing goes to framebuffer objects, whichever window is current.
    if (SDL_GL_GetCurrentWindow() != sdlWindow &&
        SDL_GL_MakeCurrent(sdlWindow, g_slots[t_slot.index].context) != 0) {
        // Most likely another thread's context still holds the window: ask it to let go and
        // skip this picture. Said once only when it lasts (a window that cannot be used).
        g_windowWanted.store(true, std::memory_order_relaxed);
        if (++g_presentsFailedInARow == 300)
            std::fprintf(stderr, "d3d7: cannot present to the window: %s\n", SDL_GetError());
        SDL_GL_MakeCurrent(g_slots[t_slot.index].window, g_slots[t_slot.index].context);
        EndWork(true);
        return;
    }
    g_presentsFailedInARow = 0;
    ShowInWindow(show);
    EndWork(true);
}

bool ReadPresented(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (!g_presented.any) return false;
    MakePresentedPicture();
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
    EndWork();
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

void DeleteGlBuffer(std::uint32_t buffer) {
    D3D7_LOCK;
    if (!gl::EnsureContext()) return;
    GLuint name = buffer;
    glDeleteBuffers(1, &name);
    ++gl::g_objectGeneration;
}

void SetPresentTiming(bool on) {
    D3D7_LOCK;
    gl::g_presentTiming = on;
}

void FinishPresents() {
    D3D7_LOCK;
    if (gl::EnsureContext()) gl::StopPresenting();
}

namespace {
SpeedOptions g_speedOptions;
}  // namespace

void SetSpeedOptions(const SpeedOptions& options) {
    D3D7_LOCK;
    g_speedOptions = options;
}

SpeedOptions GetSpeedOptions() {
    D3D7_LOCK;
    return g_speedOptions;
}

const char* const SPEED_WAY_NAMES =
    "stream-vertices,lock-no-wait,batch-scenes,frame-memory,idle-depth,transparent-border,idle-alpha-test,"
    "present-thread,depth-on-use,eight-bit-shading,texture-atlas,steady-pointers,vertex-fog,magnified-one-level,"
    "deep-present-queue";

bool SwitchOffSpeedWay(const std::string& way, SpeedOptions& options) {
    static constexpr std::pair<const char*, bool SpeedOptions::*> WAYS[] = {
        {"stream-vertices", &SpeedOptions::streamVertices},
        {"lock-no-wait", &SpeedOptions::lockWithoutWait},
        {"batch-scenes", &SpeedOptions::sceneEndWithoutFlush},
        {"frame-memory", &SpeedOptions::keepFrameMemory},
        {"idle-depth", &SpeedOptions::skipIdleDepthTest},
        {"transparent-border", &SpeedOptions::scissorTransparentBorder},
        {"idle-alpha-test", &SpeedOptions::skipIdleAlphaTest},
        {"present-thread", &SpeedOptions::presentOnOwnThread},
        {"depth-on-use", &SpeedOptions::attachDepthOnUse},
        {"eight-bit-shading", &SpeedOptions::eightBitShading},
        {"texture-atlas", &SpeedOptions::smallTextureAtlas},
        {"steady-pointers", &SpeedOptions::steadyVertexPointers},
        {"vertex-fog", &SpeedOptions::vertexFog},
        {"magnified-one-level", &SpeedOptions::magnifiedOneLevel},
        {"deep-present-queue", &SpeedOptions::deepPresentQueue},
    };
    for (const auto& [name, member] : WAYS) {
        if (way == name) {
            options.*member = false;
            return true;
        }
    }
    return false;
}

}  // namespace d3d7
