// Opens a window and draws a lit, textured, fogged, spinning cube through the
// DirectDraw/Direct3D layer. Options: --frames N (stop after N frames), --shot FILE.bmp
// (save the last presented picture).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d7/D3D7Layer.h"
#include "platform/d3d7/d3d.h"

namespace {

constexpr DWORD kWidth = 640, kHeight = 480;
bool g_quit = false;

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CLOSE || msg == WM_DESTROY) g_quit = true;
    return DefWindowProcA(hwnd, msg, w, l);
}

DDSURFACEDESC2 Desc() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    return d;
}

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = -1;
    const char* shot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) shot = argv[++i];
    }
    IDirectDraw7* dd = nullptr;
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr))) return 1;
    dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    // The back buffer and z-buffer first: they start the GL side before the window exists.
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = kWidth;
    d.dwHeight = kHeight;
    d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface7* back = nullptr;
    if (FAILED(dd->CreateSurface(&d, &back, nullptr))) {
        std::fprintf(stderr, "d3d7cube: no back buffer (is there a GL driver?)\n");
        return 1;
    }
    DDSURFACEDESC2 zd = Desc();
    zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    zd.dwWidth = kWidth;
    zd.dwHeight = kHeight;
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    zd.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    zd.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    zd.ddpfPixelFormat.dwZBufferBitDepth = 24;
    zd.ddpfPixelFormat.dwZBitMask = 0xFFFFFF;
    IDirectDrawSurface7* z = nullptr;
    dd->CreateSurface(&zd, &z, nullptr);
    back->AddAttachedSurface(z);

    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "d3d7cube";
    RegisterClassA(&wc);
    RECT r{0, 0, LONG(kWidth), LONG(kHeight)};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd = CreateWindowExA(0, "d3d7cube", "d3d7 cube", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL | DDSCL_MULTITHREADED);
    DDSURFACEDESC2 pd = Desc();
    pd.dwFlags = DDSD_CAPS;
    pd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    dd->CreateSurface(&pd, &primary, nullptr);
    IDirectDrawClipper* clipper = nullptr;
    dd->CreateClipper(0, &clipper, nullptr);
    clipper->SetHWnd(0, hwnd);
    primary->SetClipper(clipper);

    IDirect3D7* d3d = nullptr;
    dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
    IDirect3DDevice7* dev = nullptr;
    if (FAILED(d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &dev))) return 1;

    // A checkerboard texture.
    DDSURFACEDESC2 td = Desc();
    td.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    td.dwWidth = td.dwHeight = 64;
    td.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    td.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    td.ddpfPixelFormat.dwFlags = DDPF_RGB;
    td.ddpfPixelFormat.dwRGBBitCount = 16;
    td.ddpfPixelFormat.dwRBitMask = 0xF800;
    td.ddpfPixelFormat.dwGBitMask = 0x07E0;
    td.ddpfPixelFormat.dwBBitMask = 0x001F;
    IDirectDrawSurface7* tex = nullptr;
    dd->CreateSurface(&td, &tex, nullptr);
    DDSURFACEDESC2 l = Desc();
    tex->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const WORD c = ((x / 8 + y / 8) & 1) ? 0xFFE0 : 0x041F;
            std::memcpy(static_cast<char*>(l.lpSurface) + y * l.lPitch + x * 2, &c, 2);
        }
    tex->Unlock(nullptr);

    // The cube: 6 faces of 2 triangles, outward normals.
    std::vector<Vertex> v;
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                           {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const Face& f : faces) {
        auto corner = [&](float a, float b, float tu, float tv) {
            v.push_back({f.n[0] + a * f.u[0] + b * f.v[0], f.n[1] + a * f.u[1] + b * f.v[1],
                         f.n[2] + a * f.u[2] + b * f.v[2], f.n[0], f.n[1], f.n[2], tu, tv});
        };
        corner(-1, 1, 0, 0);
        corner(1, 1, 1, 0);
        corner(1, -1, 1, 1);
        corner(-1, 1, 0, 0);
        corner(1, -1, 1, 1);
        corner(-1, -1, 0, 1);
    }
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

    D3DMATERIAL7 mat{};
    mat.diffuse = D3DCOLORVALUE{{1}, {1}, {1}, {1}};
    mat.ambient = D3DCOLORVALUE{{1}, {1}, {1}, {1}};
    dev->SetMaterial(&mat);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = D3DCOLORVALUE{{1}, {0.95f}, {0.8f}, {0}};
    light.dvDirection = D3DVECTOR{{0.5f}, {-0.6f}, {0.6f}};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF303030u);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00406080u);
    dev->SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
    float fs = 3.5f, fe = 7.0f;
    DWORD bits;
    std::memcpy(&bits, &fs, 4);
    dev->SetRenderState(D3DRENDERSTATE_FOGSTART, bits);
    std::memcpy(&bits, &fe, 4);
    dev->SetRenderState(D3DRENDERSTATE_FOGEND, bits);
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    // Left-handed perspective: 60 degrees, near 1, far 20.
    D3DMATRIX proj{};
    const float fov = 1.0472f, zn = 1, zf = 20, yscale = 1 / std::tan(fov / 2);
    proj._11 = yscale * kHeight / kWidth;
    proj._22 = yscale;
    proj._33 = zf / (zf - zn);
    proj._34 = 1;
    proj._43 = -zn * zf / (zf - zn);
    dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    D3DMATRIX view = Identity();
    view._43 = 4.5f;
    dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);

    for (int frame = 0; !g_quit && frame != frames; ++frame) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) g_quit = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const float a = frame * 0.02f, b = frame * 0.013f + 0.5f;
        D3DMATRIX ry = Identity(), rx = Identity();
        ry._11 = std::cos(a);
        ry._13 = -std::sin(a);
        ry._31 = std::sin(a);
        ry._33 = std::cos(a);
        rx._22 = std::cos(b);
        rx._23 = std::sin(b);
        rx._32 = -std::sin(b);
        rx._33 = std::cos(b);
        D3DMATRIX world{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) world.m[i][j] += ry.m[i][k] * rx.m[k][j];
        dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00406080u, 1.0f, 0);
        dev->BeginScene();
        dev->DrawPrimitive(D3DPT_TRIANGLELIST, fvf, v.data(), DWORD(v.size()), 0);
        dev->EndScene();
        RECT src{0, 0, LONG(kWidth), LONG(kHeight)};
        RECT dst = src;
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        dst.left += origin.x;
        dst.right += origin.x;
        dst.top += origin.y;
        dst.bottom += origin.y;
        primary->Blt(&dst, back, &src, DDBLT_WAIT, nullptr);
    }
    if (shot) {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        if (!d3d7::ReadPresentedImage(px, w, h) || !d3d7::WriteBmp24(shot, px, w, h)) {
            std::fprintf(stderr, "d3d7cube: could not write %s\n", shot);
            return 1;
        }
    }
    dev->SetTexture(0, nullptr);
    tex->Release();
    dev->Release();
    d3d->Release();
    clipper->Release();
    primary->Release();
    z->Release();
    back->Release();
    dd->Release();
    DestroyWindow(hwnd);
    return 0;
}
