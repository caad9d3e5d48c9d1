// Draws that sample a mipmapped texture magnified all over take a sampler without mipmaps
// (SpeedOptions::magnifiedOneLevel): the picture must be the one the mipmaps give, both
// where the draw qualifies and where part of it reads the second level.
#include <cstring>
#include <vector>

#include "platform/d3d7/Magnification.h"
#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

namespace {

constexpr DWORD kMagnifiedBackground = 0x00000000u;

// A 16 x 16 texture with all its levels: a red and green checker of single texels on the
// first, blue on the others (any read of them shows).
IDirectDrawSurface7* CheckerWithBlueLevels(IDirectDraw7* dd) {
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 16;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    d.ddpfPixelFormat = Argb8888();
    IDirectDrawSurface7* image = nullptr;
    if (dd->CreateSurface(&d, &image, nullptr) != DD_OK) return nullptr;
    IDirectDrawSurface7* level = image;
    level->AddRef();
    for (int i = 0; level; ++i) {
        DDSURFACEDESC2 l = Desc();
        if (level->Lock(nullptr, &l, DDLOCK_WAIT, nullptr) != DD_OK) break;
        for (DWORD y = 0; y < l.dwHeight; ++y)
            for (DWORD x = 0; x < l.dwWidth; ++x) {
                const std::uint32_t c = i > 0 ? 0xFF0000FFu : ((x + y) & 1) ? 0xFFFF0000u : 0xFF00FF00u;
                std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, &c, 4);
            }
        level->Unlock(nullptr);
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, {0}};
        IDirectDrawSurface7* next = nullptr;
        if (level->GetAttachedSurface(&caps, &next) != DD_OK) next = nullptr;
        level->Release();
        level = next;
    }
    return image;
}

// Perspective looking down +z: 90 degrees across, near 0.1, far 100.
D3DMATRIX Perspective() {
    D3DMATRIX m{};
    const float zn = 0.1f, zf = 100.0f;
    m._11 = 1.0f;
    m._22 = 1.0f;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

TEST(MagnifiedOneLevel, DrawsThePictureOfTheMipmaps) {
    auto Facing = [](float uv) {
        // At depth 2 the 2 x 2 square covers the middle half of the target.
        return std::vector<FullVertex>{{-1, 1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 0},
                                       {1, 1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, uv, 0},
                                       {1, -1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, uv, uv},
                                       {-1, -1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 0, uv}};
    };
    // A floor one below the eye from behind the near plane to `far`.
    auto Floor = [](float far, float uAcross, float vAlong) {
        return std::vector<FullVertex>{{-2, -1, 0.05f, 0, 1, 0, 0xFFFFFFFFu, 0, 0, 0},
                                       {2, -1, 0.05f, 0, 1, 0, 0xFFFFFFFFu, 0, uAcross, 0},
                                       {2, -1, far, 0, 1, 0, 0xFFFFFFFFu, 0, uAcross, vAlong},
                                       {-2, -1, far, 0, 1, 0, 0xFFFFFFFFu, 0, 0, vAlong}};
    };
    struct Made {
        const char* name;
        std::vector<FullVertex> quad;  // in order round its edge
        float lodBias;
    };
    // 32 pixels show the facing square: uv 1 is half a texel per pixel.
    const Made kCases[] = {
        {"facing, magnified", Facing(1.0f), 0.0f},
        {"facing, a little minified", Facing(3.0f), 0.0f},
        {"minified, made magnified by a negative bias", Facing(4.0f), -1.7f},
        {"magnified, made minified by a positive bias", Facing(1.4f), 1.0f},
        {"floor through the near plane, magnified", Floor(1.5f, 0.25f, 0.25f), 0.0f},
        {"floor to the distance", Floor(60.0f, 1.0f, 30.0f), 0.0f},
    };
    for (const Made& c : kCases) {
        SCOPED_TRACE(c.name);
        Scene s(64, 64, 24);
        IDirectDrawSurface7* tex = CheckerWithBlueLevels(s.dd);
        ASSERT_NE(nullptr, tex);
        IDirect3DDevice7* dev = s.device;
        D3DMATRIX world = Identity(), view = Identity(), proj = Perspective();
        dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
        dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
        dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
        dev->SetTexture(0, tex);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(c.lodBias));
        auto picture = [&](bool oneLevel) {
            d3d7::SpeedOptions o = d3d7::GetSpeedOptions();
            o.magnifiedOneLevel = oneLevel;
            d3d7::SetSpeedOptions(o);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagnifiedBackground, 1.0f, 0);
            const FullVertex tris[6] = {c.quad[0], c.quad[1], c.quad[2], c.quad[0], c.quad[2], c.quad[3]};
            EXPECT_EQ(D3D_OK, dev->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, const_cast<FullVertex*>(tris), 6, 0));
            return TargetPixels(s, 0xFFFFFFu);
        };
        const std::vector<std::uint32_t> kMipmaps = picture(false);
        const std::vector<std::uint32_t> kOneLevel = picture(true);
        int drawn = 0, differing = 0;
        for (size_t i = 0; i < kMipmaps.size(); ++i) {
            drawn += kMipmaps[i] != kMagnifiedBackground;
            differing += kMipmaps[i] != kOneLevel[i];
        }
        EXPECT_GT(drawn, 200);
        EXPECT_EQ(differing, 0);
        dev->SetTexture(0, nullptr);
        tex->Release();
    }
    d3d7::SetSpeedOptions(d3d7::SpeedOptions{});
}

// An index past the vertices of the draw is not read: the draw cannot be judged. (A bigger
// magnified draw first leaves magnified vertices in the judge's work space past the three.)
TEST(MagnifiedOneLevel, AnIndexPastTheVerticesLeavesTheDrawUnjudged) {
    std::vector<FullVertex> v(8, FullVertex{-1, 1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 0});
    v[1] = {1, 1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 1, 0};
    v[2] = {1, -1, 2, 0, 0, -1, 0xFFFFFFFFu, 0, 1, 1};
    for (size_t i = 3; i < v.size(); ++i) v[i] = v[i % 3];
    d3d7::MagnificationQuery q;
    q.world = q.view = Identity();
    q.proj = Perspective();
    q.width = q.height = 64.0f;
    q.texWidth = q.texHeight = 16.0f;
    const WORD kAll[] = {3, 4, 5, 6, 7, 5};
    const WORD kPast[] = {0, 1, 7};
    auto Call = [&](DWORD vertices, const WORD* indices, DWORD count) {
        return d3d7::DrawCall{D3DPT_TRIANGLELIST, kFullFvf, sizeof(FullVertex),
                              reinterpret_cast<const std::uint8_t*>(v.data()), vertices, indices, count};
    };
    EXPECT_TRUE(d3d7::DrawIsMagnified(Call(8, kAll, 6), q));
    EXPECT_FALSE(d3d7::DrawIsMagnified(Call(3, kPast, 3), q));
}

}  // namespace
