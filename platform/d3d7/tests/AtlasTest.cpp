// Small textures sampled from the shared atlas, and draws named by their first vertex in
// the stream buffer: each picture must be the one drawn without them.
#include <cstdint>
#include <vector>

#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

namespace {

constexpr DWORD kAtlasBackground = 0x00203040u;

IDirectDrawSurface7* PatternTexture(IDirectDraw7* dd, DWORD w, DWORD h, std::uint32_t seed) {
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = w;
    d.dwHeight = h;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddpfPixelFormat = Argb8888();
    IDirectDrawSurface7* tex = nullptr;
    if (dd->CreateSurface(&d, &tex, nullptr) != DD_OK) return nullptr;
    DDSURFACEDESC2 l = Desc();
    EXPECT_EQ(DD_OK, tex->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
    for (DWORD y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch);
        // Every texel differs from its neighbours, the edges most of all.
        for (DWORD x = 0; x < w; ++x)
            row[x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 0xFF000000u : 0x80000000u) |
                     ((x * 37 + seed) & 0xFF) << 16 | ((y * 53 + seed * 3) & 0xFF) << 8 | ((x * y + seed) & 0xFF);
    }
    EXPECT_EQ(DD_OK, tex->Unlock(nullptr));
    return tex;
}

struct Quad {
    DWORD w, h;        // the texture
    DWORD address;     // both axes
    DWORD filter;      // D3DTFG_POINT or D3DTFG_LINEAR for both
    float x, y, side;  // on the screen, magnified so that edge texels show their filtering
    float u0, u1;      // coordinates across (down: 0 to 1)
    bool rhw;          // pretransformed vertices, else XYZ through identity transforms
    bool atlas;        // expected to sample the atlas
};

// Every quad in a row, from the caller's memory, then the picture read back.
std::vector<std::uint32_t> Draw(Scene& s, const std::vector<Quad>& quads, std::vector<IDirectDrawSurface7*>& textures) {
    IDirect3DDevice7* dev = s.device;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kAtlasBackground, 1.0f, 0);
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        dev->SetTexture(0, textures[i]);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, q.address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, q.address);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, q.filter);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, q.filter == D3DTFG_POINT ? D3DTFN_POINT : D3DTFN_LINEAR);
        const float x0 = q.x, x1 = q.x + q.side, y0 = q.y, y1 = q.y + q.side;
        if (q.rhw) {
            struct V {
                float x, y, z, rhw;
                DWORD diffuse;
                float u, v;
            };
            const V v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFFu, q.u0, 0}, {x1, y0, 0.5f, 1, 0xFFFFFFFFu, q.u1, 0},
                            {x1, y1, 0.5f, 1, 0xFFFFFFFFu, q.u1, 1}, {x0, y1, 0.5f, 1, 0xFFFFFFFFu, q.u0, 1}};
            EXPECT_EQ(D3D_OK, dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                 const_cast<V*>(v), 4, 0));
        } else {
            // Pixels to clip space (the identity transforms leave it as it is).
            auto cx = [&](float px) { return px / float(s.width) * 2.0f - 1.0f; };
            auto cy = [&](float py) { return 1.0f - py / float(s.height) * 2.0f; };
            FullVertex v[4] = {{cx(x0), cy(y0), 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, q.u0, 0},
                               {cx(x1), cy(y0), 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, q.u1, 0},
                               {cx(x1), cy(y1), 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, q.u1, 1},
                               {cx(x0), cy(y1), 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, q.u0, 1}};
            EXPECT_EQ(D3D_OK, dev->DrawPrimitive(D3DPT_TRIANGLEFAN, kFullFvf, v, 4, 0));
        }
    }
    return TargetPixels(s, 0xFFFFFFu);
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

void SetWays(bool atlas, bool steady) {
    d3d7::SpeedOptions o{};
    // The 8-bit shading rounds its own way; without it the atlas gives the same values.
    o.eightBitShading = false;
    o.smallTextureAtlas = atlas;
    o.steadyVertexPointers = steady;
    d3d7::SetSpeedOptions(o);
}

// Quads of small textures of several sizes, filters and layouts, a texture too large for the
// atlas, wrapped addressing and coordinates outside 0..1 (both drawn from the texture
// itself), blended over each other; then a texture changed and one let go and another made
// (which may take its cell). Each picture with the atlas and steady pointers must be the
// picture without them, and the atlas must have served the draws expected of it.
TEST(SmallTextureAtlas, DrawsTheSamePictureAsTheTexturesThemselves) {
    const std::vector<Quad> kQuads = {
        {16, 16, D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 2, 2, 40, 0, 1, false, true},
        {8, 16, D3DTADDRESS_CLAMP, D3DTFG_POINT, 30, 10, 36, 0, 1, true, false},
        {32, 32, D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 50, 4, 70, 0, 1, true, true},
        {1, 1, D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 4, 60, 20, 0, 1, false, true},
        {64, 64, D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 60, 60, 50, 0, 1, false, false},
        {16, 16, D3DTADDRESS_WRAP, D3DTFG_LINEAR, 10, 44, 44, 0, 1, true, false},
        {16, 16, D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 70, 30, 40, -0.25f, 1.25f, false, false},
        {8, 8, D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 24, 24, 30, 0, 1, true, true},
    };
    Scene s(128, 112);
    std::vector<IDirectDrawSurface7*> textures;
    for (size_t i = 0; i < kQuads.size(); ++i) {
        textures.push_back(PatternTexture(s.dd, kQuads[i].w, kQuads[i].h, std::uint32_t(i * 29)));
        ASSERT_NE(nullptr, textures.back());
    }
    IDirect3DDevice7* dev = s.device;
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);

    size_t expectedAtlasDraws = 0;
    for (const Quad& q : kQuads) expectedAtlasDraws += q.atlas;
    auto compare = [&](const char* step) {
        SCOPED_TRACE(step);
        // With the atlas first: a texture gets its cell when it is uploaded.
        SetWays(true, true);
        d3d7::ResetLayerStatistics();
        const std::vector<std::uint32_t> kSaving = Draw(s, kQuads, textures);
        EXPECT_EQ(d3d7::GetLayerStatistics().atlasDraws, expectedAtlasDraws);
        SetWays(false, false);
        const std::vector<std::uint32_t> kPlain = Draw(s, kQuads, textures);
        int drawn = 0;
        for (std::uint32_t p : kPlain) drawn += p != kAtlasBackground;
        EXPECT_GT(drawn, 6000);
        EXPECT_EQ(Differing(kPlain, kSaving), 0);
    };
    compare("first upload");

    // New texels for the first texture: the atlas's copy follows.
    textures[0]->Release();
    textures[0] = PatternTexture(s.dd, 16, 16, 200);
    IDirectDrawSurface7* changed = textures[7];
    DDSURFACEDESC2 l = Desc();
    ASSERT_EQ(DD_OK, changed->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
    for (DWORD y = 0; y < 8; ++y)
        for (DWORD x = 0; x < 8; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch)[x] =
                0xFF000000u | (x * 31) << 16 | (y * 29) << 8 | 0x40;
    ASSERT_EQ(DD_OK, changed->Unlock(nullptr));
    compare("after changes");

    dev->SetTexture(0, nullptr);
    for (IDirectDrawSurface7* t : textures) t->Release();
    d3d7::SetSpeedOptions(d3d7::SpeedOptions{});
}

}  // namespace
