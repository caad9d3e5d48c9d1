// Cost of the layer: a frame of 200 small textured draws with state changes, drawn through
// the layer and then written directly in OpenGL, both into a 256 x 256 offscreen target.
// Prints milliseconds per frame of each and their ratio (the layer should stay within 2x).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d7/d3d.h"

namespace {

constexpr int kDraws = 200, kFrames = 200, kTextures = 8, kSize = 256;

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

double DirectGl() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!ctx) return -1;
    const char* vs = "#version 130\nin vec3 p; in vec4 c; in vec2 t; out vec4 vc; out vec2 vt;\n"
                     "uniform mat4 m; void main(){ vc=c; vt=t; gl_Position=m*vec4(p,1.0);}";
    const char* fs = "#version 130\nin vec4 vc; in vec2 vt; out vec4 o; uniform sampler2D s;\n"
                     "void main(){ o=texture(s,vt)*vc; }";
    GLuint prog = glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        glAttachShader(prog, sh);
    }
    glBindAttribLocation(prog, 0, "p");
    glBindAttribLocation(prog, 1, "c");
    glBindAttribLocation(prog, 2, "t");
    glLinkProgram(prog);
    GLuint fbo, color, tex[kTextures], vbo;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenTextures(kTextures, tex);
    std::vector<std::uint32_t> texels(16 * 16);
    for (int i = 0; i < kTextures; ++i) {
        for (auto& t : texels) t = 0xFF000000u | (std::uint32_t(i) * 0x1F2F3F);
        glBindTexture(GL_TEXTURE_2D, tex[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glGenBuffers(1, &vbo);
    glUseProgram(prog);
    const GLint m = glGetUniformLocation(prog, "m");
    float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::vector<Vertex>> quads;
    for (int i = 0; i < kDraws; ++i) quads.push_back(Quad(i));
    glViewport(0, 0, kSize, kSize);
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kDraws; ++i) {
            glBindTexture(GL_TEXTURE_2D, tex[i % kTextures]);
            if (i % 3 == 0) glEnable(GL_BLEND), glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else glDisable(GL_BLEND);
            ident[12] = (i % 2) * 0.01f;
            glUniformMatrix4fv(m, 1, GL_FALSE, ident);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(Vertex), quads[i].data(), GL_STREAM_DRAW);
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
    const double t = Seconds(start) / kFrames;
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    return t;
}

double ThroughLayer() {
    IDirectDraw7* dd = nullptr;
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr))) return -1;
    dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = d.dwHeight = kSize;
    d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* target = nullptr;
    if (FAILED(dd->CreateSurface(&d, &target, nullptr))) return -1;
    IDirect3D7* d3d = nullptr;
    dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
    IDirect3DDevice7* dev = nullptr;
    d3d->CreateDevice(IID_IDirect3DTnLHalDevice, target, &dev);
    IDirectDrawSurface7* tex[kTextures];
    for (int i = 0; i < kTextures; ++i) {
        DDSURFACEDESC2 td{};
        td.dwSize = sizeof td;
        td.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        td.dwWidth = td.dwHeight = 16;
        td.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        td.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {32}, {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000u}};
        dd->CreateSurface(&td, &tex[i], nullptr);
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        tex[i]->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        for (int p = 0; p < 16 * 16; ++p) {
            const std::uint32_t c = 0xFF000000u | (std::uint32_t(i) * 0x1F2F3F);
            std::memcpy(static_cast<char*>(l.lpSurface) + (p / 16) * l.lPitch + (p % 16) * 4, &c, 4);
        }
        tex[i]->Unlock(nullptr);
    }
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    std::vector<std::vector<Vertex>> quads;
    for (int i = 0; i < kDraws; ++i) quads.push_back(Quad(i));
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        dev->BeginScene();
        for (int i = 0; i < kDraws; ++i) {
            dev->SetTexture(0, tex[i % kTextures]);
            dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, i % 3 == 0);
            world._41 = (i % 2) * 0.01f;
            dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
            dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, fvf, quads[i].data(), 4, 0);
        }
        dev->EndScene();
        // The frame is done when a flush lock returns (as the race does every frame).
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        target->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
        target->Unlock(nullptr);
    }
    const double t = Seconds(start) / kFrames;
    dev->SetTexture(0, nullptr);
    for (auto* t2 : tex) t2->Release();
    dev->Release();
    d3d->Release();
    target->Release();
    dd->Release();
    return t;
}

}  // namespace

int main() {
    const double gl = DirectGl();
    const double layer = ThroughLayer();
    if (gl <= 0 || layer <= 0) {
        std::fprintf(stderr, "d3d7bench: no OpenGL context\n");
        return 1;
    }
    std::printf("direct OpenGL: %.3f ms/frame\nthrough layer: %.3f ms/frame\nratio: %.2f\n", gl * 1000,
                layer * 1000, layer / gl);
    return 0;
}
