// Cost of the layer: a frame of 200 small textured draws with state changes, drawn through
// the layer and written directly in OpenGL, both into a 256 x 256 offscreen target. Both
// sides are set up and warmed up first (the GL driver's first-use costs fall outside the
// figures), then run in alternation over several rounds; the direct side runs on a thread
// of its own with its own context. Prints the median milliseconds per frame of each side
// and the ratio of the medians. Pin it to one core (taskset -c N d3d7bench).
// "d3d7bench gl" or "d3d7bench layer" runs one side alone, for counters that cover a whole
// process (perf stat -e instructions:u): the difference between the two is the layer's own
// work, which the software rasteriser's time can hide.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
