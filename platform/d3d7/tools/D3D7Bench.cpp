// Cost of the layer: a frame of 200 small textured draws with state changes, drawn through
// the layer and written directly in OpenGL, both into a 256 x 256 offscreen target. Both
// sides are set up and warmed up first (the GL driver's first-use costs fall outside the
// figures), then run in alternation over several rounds; the direct side runs on a thread
// of its own with its own context. Prints the median milliseconds per frame of each side
// and the ratio of the medians. Pin it to one core (taskset -c N d3d7bench).
// "d3d7bench gl" or "d3d7bench layer" runs one side alone, for counters that cover a whole
// process (perf stat -e instructions:u): the difference between the two is the layer's own
// work, which the software rasteriser's time can hide.
// "d3d7bench present [frames] [gamma|bare]" runs a frame shaped like the race's in a
// 640 x 480 window: a screen-covering backdrop, 300 draws of static vertex buffers,
// particles streamed through a discarded buffer, the back-buffer flush lock and the
// windowed present (through a gamma ramp that changes values with "gamma"; "bare" leaves
// the flush and the present out and waits for the drawing instead). It prints milliseconds
// per frame, the present step's share and the bytes sent to GL buffers per frame (the
// layer's statistics); under callgrind, bare and full runs give the present step's
// instructions as their difference.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/d3d7/D3D7Layer.h"
#include "platform/d3d7/d3d.h"

namespace {

constexpr int kDraws = 200, kFrames = 100, kTextures = 8, kSize = 256;
constexpr int kWarmUpFrames = 50, kRounds = 9;

struct Vertex {
    float x, y, z;
    DWORD diffuse;
    float u, v;
};

// One small quad per draw, on a 20 x 10 grid.
std::vector<Vertex> Quad(int i) {
    const float x0 = -1 + (i % 20) * 0.1f, y0 = -1 + (i / 20) * 0.2f;
    const DWORD c = 0xFF000000u | (DWORD(i * 37) & 0xFFFFFF);
    return {{x0, y0, 0.5f, c, 0, 1}, {x0, y0 + 0.18f, 0.5f, c, 0, 0}, {x0 + 0.09f, y0, 0.5f, c, 1, 1},
            {x0 + 0.09f, y0 + 0.18f, 0.5f, c, 1, 0}};
}

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// The frame written directly in OpenGL. Set up, run and torn down on one thread (the one
// holding its context).
class DirectGl {
public:
    bool SetUp() {
        SDL_Init(SDL_INIT_VIDEO);
        // The attributes the layer asks for.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        m_window = SDL_CreateWindow("bench", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        if (!m_context) return false;
        SDL_GL_MakeCurrent(m_window, m_context);
        const char* vs = "#version 130\nin vec3 p; in vec4 c; in vec2 t; out vec4 vc; out vec2 vt;\n"
                         "uniform mat4 m; void main(){ vc=c; vt=t; gl_Position=m*vec4(p,1.0);}";
        const char* fs = "#version 130\nin vec4 vc; in vec2 vt; out vec4 o; uniform sampler2D s;\n"
                         "void main(){ o=texture(s,vt)*vc; }";
        m_prog = glCreateProgram();
        for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            glAttachShader(m_prog, sh);
        }
        glBindAttribLocation(m_prog, 0, "p");
        glBindAttribLocation(m_prog, 1, "c");
        glBindAttribLocation(m_prog, 2, "t");
        glLinkProgram(m_prog);
        glGenFramebuffers(1, &m_fbo);
        glGenTextures(1, &m_color);
        glBindTexture(GL_TEXTURE_2D, m_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
        glGenTextures(kTextures, m_tex);
        std::vector<std::uint32_t> texels(16 * 16);
        for (int i = 0; i < kTextures; ++i) {
            for (auto& t : texels) t = 0xFF000000u | (std::uint32_t(i) * 0x1F2F3F);
            glBindTexture(GL_TEXTURE_2D, m_tex[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glGenBuffers(1, &m_vbo);
        glUseProgram(m_prog);
        m_matrix = glGetUniformLocation(m_prog, "m");
        for (int i = 0; i < kDraws; ++i) m_quads.push_back(Quad(i));
        glViewport(0, 0, kSize, kSize);
        std::printf("OpenGL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return true;
    }

    void Frame() {
        float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kDraws; ++i) {
            glBindTexture(GL_TEXTURE_2D, m_tex[i % kTextures]);
            if (i % 3 == 0) glEnable(GL_BLEND), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else glDisable(GL_BLEND);
            ident[12] = (i % 2) * 0.01f;
            glUniformMatrix4fv(m_matrix, 1, GL_FALSE, ident);
            glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
            glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(Vertex), m_quads[i].data(), GL_STREAM_DRAW);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }

    void TearDown() {
        if (!m_context) return;
        SDL_GL_DeleteContext(m_context);
        SDL_DestroyWindow(m_window);
    }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_prog = 0, m_fbo = 0, m_color = 0, m_tex[kTextures]{}, m_vbo = 0;
    GLint m_matrix = -1;
    std::vector<std::vector<Vertex>> m_quads;
};

// The same frame through the layer.
class ThroughLayer {
public:
    bool SetUp() {
        if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_dd), IID_IDirectDraw7, nullptr))) return false;
        m_dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = d.dwHeight = kSize;
        d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE;
        if (FAILED(m_dd->CreateSurface(&d, &m_target, nullptr))) return false;
        m_dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&m_d3d));
        if (!m_d3d || FAILED(m_d3d->CreateDevice(IID_IDirect3DTnLHalDevice, m_target, &m_dev))) return false;
        for (int i = 0; i < kTextures; ++i) {
            DDSURFACEDESC2 td{};
            td.dwSize = sizeof td;
            td.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
            td.dwWidth = td.dwHeight = 16;
            td.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
            td.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {32}, {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000u}};
            m_dd->CreateSurface(&td, &m_tex[i], nullptr);
            DDSURFACEDESC2 l{};
            l.dwSize = sizeof l;
            m_tex[i]->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
            for (int p = 0; p < 16 * 16; ++p) {
                const std::uint32_t c = 0xFF000000u | (std::uint32_t(i) * 0x1F2F3F);
                std::memcpy(static_cast<char*>(l.lpSurface) + (p / 16) * l.lPitch + (p % 16) * 4, &c, 4);
            }
            m_tex[i]->Unlock(nullptr);
        }
        m_dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
        m_dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        m_dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        m_dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        for (int i = 0; i < kDraws; ++i) m_quads.push_back(Quad(i));
        return true;
    }

    void Frame() {
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = 1;
        const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        m_dev->BeginScene();
        for (int i = 0; i < kDraws; ++i) {
            m_dev->SetTexture(0, m_tex[i % kTextures]);
            m_dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, i % 3 == 0);
            world._41 = (i % 2) * 0.01f;
            m_dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
            m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, fvf, m_quads[i].data(), 4, 0);
        }
        m_dev->EndScene();
        // The frame is done when a flush lock returns (as the race does every frame).
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        m_target->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        m_target->Unlock(nullptr);
    }

    void TearDown() {
        if (m_dev) m_dev->SetTexture(0, nullptr);
        for (auto* t : m_tex)
            if (t) t->Release();
        if (m_dev) m_dev->Release();
        if (m_d3d) m_d3d->Release();
        if (m_target) m_target->Release();
        if (m_dd) m_dd->Release();
    }

private:
    IDirectDraw7* m_dd = nullptr;
    IDirectDrawSurface7* m_target = nullptr;
    IDirect3D7* m_d3d = nullptr;
    IDirect3DDevice7* m_dev = nullptr;
    IDirectDrawSurface7* m_tex[kTextures]{};
    std::vector<std::vector<Vertex>> m_quads;
};

// Runs jobs on a thread of its own, one at a time, each waited for.
class Worker {
public:
    Worker() : m_thread([this] { Loop(); }) {}
    ~Worker() {
        Run(nullptr);
        m_thread.join();
    }
    // A null job ends the thread.
    void Run(std::function<void()> job) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_job = std::move(job);
        m_stop = !m_job;
        m_pending = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return !m_pending; });
    }

private:
    void Loop() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_pending; });
            if (m_stop) {
                m_pending = false;
                m_cv.notify_all();
                return;
            }
            m_job();
            m_pending = false;
            m_cv.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::function<void()> m_job;
    bool m_pending = false, m_stop = false;
    std::thread m_thread;
};

// A frame shaped like the race's, presented in a window.
class RaceLikeFrame {
public:
    static constexpr DWORD kWidth = 640, kHeight = 480;
    static constexpr int kBuffers = 30, kDrawsPerBuffer = 10, kShapeVertices = 100, kShapeTriangles = 120;
    static constexpr int kParticles = 200;

    struct LitVertex {
        float x, y, z;
        float nx, ny, nz;
        DWORD diffuse;
        float u, v;
    };
    struct ScreenVertex {
        float x, y, z, rhw;
        DWORD diffuse;
    };
    static constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    static constexpr DWORD kParticleFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    bool SetUp(bool gamma) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcA(h, m, w, l); };
        wc.lpszClassName = "d3d7bench";
        RegisterClassA(&wc);
        RECT r{0, 0, LONG(kWidth), LONG(kHeight)};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        AdjustWindowRect(&r, style, FALSE);
        m_window = CreateWindowExA(0, "d3d7bench", "d3d7bench", style, 0, 0, r.right - r.left, r.bottom - r.top,
                                   nullptr, nullptr, nullptr, nullptr);
        if (!m_window) return false;
        if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_dd), IID_IDirectDraw7, nullptr))) return false;
        m_dd->SetCooperativeLevel(m_window, DDSCL_NORMAL | DDSCL_MULTITHREADED);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (FAILED(m_dd->CreateSurface(&d, &m_primary, nullptr))) return false;
        m_dd->CreateClipper(0, &m_clipper, nullptr);
        m_clipper->SetHWnd(0, m_window);
        m_primary->SetClipper(m_clipper);
        GetClientRect(m_window, &m_client);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = DWORD(m_client.right);
        d.dwHeight = DWORD(m_client.bottom);
        d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
        if (FAILED(m_dd->CreateSurface(&d, &m_back, nullptr))) return false;
        DDSURFACEDESC2 one = d;
        one.dwWidth = one.dwHeight = 1;
        if (FAILED(m_dd->CreateSurface(&one, &m_pixel, nullptr))) return false;
        DDSURFACEDESC2 z = d;
        z.dwFlags |= DDSD_PIXELFORMAT;
        z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
        z.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_ZBUFFER, 0, {24}, {0}, {0xFFFFFF}, {0}, {0}};
        if (FAILED(m_dd->CreateSurface(&z, &m_z, nullptr)) || FAILED(m_back->AddAttachedSurface(m_z))) return false;
        m_dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&m_d3d));
        if (!m_d3d || FAILED(m_d3d->CreateDevice(IID_IDirect3DTnLHalDevice, m_back, &m_dev))) return false;
        if (gamma) {
            IDirectDrawGammaControl* control = nullptr;
            if (FAILED(m_primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&control))))
                return false;
            DDGAMMARAMP ramp{};
            for (int i = 0; i < 256; ++i)
                ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(std::min(65535, i * 257 + 9000));
            control->SetGammaRamp(0, &ramp);
            control->Release();
        }
        // Static shapes: a grid of lit, textured vertices each, drawn by index lists.
        for (int b = 0; b < kBuffers; ++b) {
            D3DVERTEXBUFFERDESC vd{sizeof vd, D3DVBCAPS_WRITEONLY | D3DVBCAPS_SYSTEMMEMORY, kLitFvf, kShapeVertices};
            IDirect3DVertexBuffer7* vb = nullptr;
            if (FAILED(m_d3d->CreateVertexBuffer(&vd, &vb, 0))) return false;
            void* data = nullptr;
            vb->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, nullptr);
            auto* v = static_cast<LitVertex*>(data);
            for (int i = 0; i < kShapeVertices; ++i) {
                const float x = float(i % 10) / 9.0f, y = float(i / 10) / 9.0f;
                v[i] = {(x - 0.5f) * 0.6f + float(b % 6) - 2.5f, (y - 0.5f) * 0.4f + float(b / 6) * 0.5f - 1.0f,
                        8.0f + float(b % 5), 0, 0, -1, 0xFF000000u | DWORD(b * 0x070503), x, y};
            }
            vb->Unlock();
            m_shapes.push_back(vb);
        }
        for (int t = 0; t < kShapeTriangles; ++t) {
            const int cell = t / 2 % (9 * 9), cx = cell % 9, cy = cell / 9;
            const WORD a = WORD(cy * 10 + cx), b = WORD(a + 1), c = WORD(a + 10), e = WORD(a + 11);
            const WORD tri[2][3] = {{a, c, b}, {b, c, e}};
            for (WORD i : tri[t % 2]) m_indices.push_back(i);
        }
        D3DVERTEXBUFFERDESC pd{sizeof pd, D3DVBCAPS_WRITEONLY | D3DVBCAPS_SYSTEMMEMORY, kParticleFvf, 4 * kParticles};
        if (FAILED(m_d3d->CreateVertexBuffer(&pd, &m_particles, 0))) return false;
        for (int q = 0; q < kParticles; ++q)
            for (int k : {0, 1, 2, 0, 2, 3}) m_quadIndices.push_back(WORD(4 * q + k));
        D3DMATRIX proj{};
        proj._11 = 1.0f;
        proj._22 = 4.0f / 3.0f;
        proj._33 = 1.0f;
        proj._34 = 1.0f;
        proj._43 = -0.1f;
        m_dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
        D3DLIGHT7 light{};
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvDiffuse = {{1.0f}, {1.0f}, {1.0f}, {0.0f}};
        light.dvDirection = {{0.0f}, {0.0f}, {1.0f}};
        m_dev->SetLight(0, &light);
        m_dev->LightEnable(0, TRUE);
        m_dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF404040u);
        return true;
    }

    bool m_bare = false;

    void Frame(int frame) {
        m_dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_dev->BeginScene();
        // The backdrop covers the screen, as the sky does.
        const float w = float(m_client.right), h = float(m_client.bottom);
        ScreenVertex sky[4] = {{0, 0, 0.99f, 1, 0xFF6080C0u}, {w, 0, 0.99f, 1, 0xFF6080C0u},
                               {w, h, 0.99f, 1, 0xFF405060u}, {0, h, 0.99f, 1, 0xFF405060u}};
        m_dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
        m_dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, sky, 4, 0);
        m_dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
        // The track: every shape a few times, with its own transform and state changes.
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = 1.0f;
        D3DMATERIAL7 material{};
        material.diffuse = {{1.0f}, {1.0f}, {1.0f}, {1.0f}};
        material.ambient = material.diffuse;
        m_dev->SetMaterial(&material);
        for (int b = 0; b < kBuffers; ++b)
            for (int k = 0; k < kDrawsPerBuffer; ++k) {
                world._41 = 0.05f * float(k) + 0.001f * float(frame % 7);
                world._42 = -0.03f * float(k);
                m_dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
                m_dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, k == kDrawsPerBuffer - 1);
                m_dev->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, m_shapes[size_t(b)], 0, kShapeVertices,
                                              m_indices.data(), DWORD(m_indices.size()), 0);
            }
        // Particles: a buffer filled again every frame.
        void* data = nullptr;
        if (SUCCEEDED(m_particles->Lock(DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, nullptr))) {
            auto* v = static_cast<float*>(data);
            for (int q = 0; q < kParticles; ++q) {
                const float cx = -1.5f + 3.0f * float(q % 20) / 20.0f, cy = -1.0f + float(q / 20) * 0.2f;
                const float s = 0.02f + 0.001f * float((q + frame) % 10);
                const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
                for (const auto& c : corners) {
                    const DWORD colour = 0x80FFC080u;
                    const float vertex[6] = {cx + c[0], cy + c[1], 5.0f, 0, c[0] > 0 ? 1.0f : 0.0f, c[1] > 0 ? 1.0f : 0.0f};
                    std::memcpy(v, vertex, 12);
                    std::memcpy(v + 3, &colour, 4);
                    std::memcpy(v + 4, vertex + 4, 8);
                    v += 6;
                }
            }
            m_particles->Unlock();
            world._41 = world._42 = 0.0f;
            m_dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
            m_dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
            m_dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
            m_dev->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, m_particles, 0, 4 * kParticles, m_quadIndices.data(),
                                          DWORD(m_quadIndices.size()), 0);
            m_dev->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
        }
        m_dev->EndScene();
        if (m_bare) {
            // The drawing waited for through the lock of a one-pixel target.
            DDSURFACEDESC2 l{};
            l.dwSize = sizeof l;
            if (SUCCEEDED(m_pixel->Lock(nullptr, &l, DDLOCK_WAIT, nullptr))) m_pixel->Unlock(nullptr);
            return;
        }
        // The back-buffer flush, then the windowed present.
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        if (SUCCEEDED(m_back->Lock(nullptr, &l, DDLOCK_WAIT, nullptr))) m_back->Unlock(nullptr);
        RECT dst = m_client;
        POINT origin{0, 0};
        ClientToScreen(m_window, &origin);
        dst.left += origin.x;
        dst.right += origin.x;
        dst.top += origin.y;
        dst.bottom += origin.y;
        m_primary->Blt(&dst, m_back, &m_client, DDBLT_WAIT | DDBLT_DDFX, nullptr);
    }

    void TearDown() {
        for (auto* vb : m_shapes) vb->Release();
        if (m_particles) m_particles->Release();
        if (m_dev) m_dev->Release();
        if (m_d3d) m_d3d->Release();
        if (m_z) m_z->Release();
        if (m_back) m_back->Release();
        if (m_pixel) m_pixel->Release();
        if (m_clipper) m_clipper->Release();
        if (m_primary) m_primary->Release();
        if (m_dd) m_dd->Release();
        if (m_window) DestroyWindow(m_window);
    }

private:
    HWND m_window = nullptr;
    RECT m_client{};
    IDirectDraw7* m_dd = nullptr;
    IDirectDrawSurface7* m_primary = nullptr;
    IDirectDrawClipper* m_clipper = nullptr;
    IDirectDrawSurface7* m_back = nullptr;
    IDirectDrawSurface7* m_pixel = nullptr;
    IDirectDrawSurface7* m_z = nullptr;
    IDirect3D7* m_d3d = nullptr;
    IDirect3DDevice7* m_dev = nullptr;
    std::vector<IDirect3DVertexBuffer7*> m_shapes;
    IDirect3DVertexBuffer7* m_particles = nullptr;
    std::vector<WORD> m_indices, m_quadIndices;
};

int RunPresent(int frames, bool gamma, bool bare) {
    RaceLikeFrame frame;
    frame.m_bare = bare;
    if (!frame.SetUp(gamma)) {
        std::fprintf(stderr, "d3d7bench: cannot set up the window, surfaces and device\n");
        frame.TearDown();
        return 1;
    }
    d3d7::SetPresentTiming(true);
    for (int f = 0; f < kWarmUpFrames; ++f) frame.Frame(f);
    d3d7::ResetLayerStatistics();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) frame.Frame(f);
    const double seconds = Seconds(start);
    const d3d7::LayerStatistics stats = d3d7::GetLayerStatistics();
    frame.TearDown();
    std::printf("present%s: %d frames, %.3f ms per frame, present step %.3f ms per frame (%.1f %%), "
                "GL buffer uploads %.1f KB per frame\n",
                bare ? " left out" : gamma ? " with a gamma ramp" : "", frames, 1000.0 * seconds / frames,
                1000.0 * stats.presentSeconds / frames, 100.0 * stats.presentSeconds / seconds,
                double(stats.bufferBytes) / 1024.0 / frames);
    return 0;
}

template <class Side>
double TimeFrames(Side& side, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) side.Frame();
    return Seconds(start) / frames;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "present") == 0) {
        const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
        const bool gamma = argc > 3 && std::strcmp(argv[3], "gamma") == 0;
        const bool bare = argc > 3 && std::strcmp(argv[3], "bare") == 0;
        return RunPresent(frames, gamma, bare);
    }
    const bool onlyGl = argc > 1 && std::strcmp(argv[1], "gl") == 0;
    const bool onlyLayer = argc > 1 && std::strcmp(argv[1], "layer") == 0;
    if (onlyGl || onlyLayer) {
        const int frames = kWarmUpFrames + kRounds * kFrames;
        double t = 0;
        if (onlyGl) {
            DirectGl gl;
            if (!gl.SetUp()) return 1;
            t = TimeFrames(gl, frames);
            gl.TearDown();
        } else {
            ThroughLayer layer;
            if (!layer.SetUp()) return 1;
            t = TimeFrames(layer, frames);
            layer.TearDown();
        }
        std::printf("%s alone: %.3f ms/frame over %d frames of %d draws\n", onlyGl ? "direct OpenGL" : "through layer",
                    t * 1000, frames, kDraws);
        return 0;
    }
    DirectGl gl;
    ThroughLayer layer;
    Worker glThread;
    bool glReady = false;
    glThread.Run([&] { glReady = gl.SetUp(); });
    if (!glReady || !layer.SetUp()) {
        std::fprintf(stderr, "d3d7bench: no OpenGL context\n");
        return 1;
    }
    glThread.Run([&] { TimeFrames(gl, kWarmUpFrames); });
    TimeFrames(layer, kWarmUpFrames);
    std::vector<double> glTimes, layerTimes;
    for (int r = 0; r < kRounds; ++r) {
        // Alternate which side goes first, so that neither always follows the other.
        auto runGl = [&] { glThread.Run([&] { glTimes.push_back(TimeFrames(gl, kFrames)); }); };
        auto runLayer = [&] { layerTimes.push_back(TimeFrames(layer, kFrames)); };
        if (r % 2 == 0) runGl(), runLayer();
        else runLayer(), runGl();
    }
    const double glMedian = Median(glTimes), layerMedian = Median(layerTimes);
    std::printf("direct OpenGL: %.3f ms/frame (median of %d rounds of %d frames)\n", glMedian * 1000, kRounds, kFrames);
    std::printf("through layer: %.3f ms/frame (median of %d rounds of %d frames)\n", layerMedian * 1000, kRounds, kFrames);
    std::printf("ratio: %.2f\n", layerMedian / glMedian);
    layer.TearDown();
    glThread.Run([&] { gl.TearDown(); });
    return 0;
}
