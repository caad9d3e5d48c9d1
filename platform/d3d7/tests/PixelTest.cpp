// One-pixel tests of the fixed-function emulation: a full-target quad drawn with one set of
// states, the centre pixel read back and compared within +-4 per channel.
#include <cmath>
#include <functional>

#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

namespace {

constexpr DWORD kDiffuse = 0x804080C0u;   // a 128, r 64, g 128, b 192
constexpr DWORD kTexel = 0x40FF8000u;     // a 64, r 255, g 128, b 0
constexpr DWORD kBackground = 0x00FF0000u;

// A square texture (32-bit ARGB) of the given side, each texel from texel(x, y); null when
// it cannot be made or filled.
template <typename Texel>
IDirectDrawSurface7* ArgbTexture(IDirectDraw7* dd, int side, Texel texel) {
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = static_cast<DWORD>(side);
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddpfPixelFormat = Argb8888();
    IDirectDrawSurface7* tex = nullptr;
    if (dd->CreateSurface(&d, &tex, nullptr) != DD_OK) return nullptr;
    DDSURFACEDESC2 l = Desc();
    if (tex->Lock(nullptr, &l, DDLOCK_WAIT, nullptr) != DD_OK) {
        tex->Release();
        return nullptr;
    }
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch);
        for (int x = 0; x < side; ++x) row[x] = texel(x, y);
    }
    if (tex->Unlock(nullptr) != DD_OK) {
        tex->Release();
        return nullptr;
    }
    return tex;
}

// A 2 x 2 texture (32-bit ARGB) whose left column is one colour and right column another.
IDirectDrawSurface7* TwoColumnTexture(IDirectDraw7* dd, std::uint32_t left, std::uint32_t right) {
    return ArgbTexture(dd, 2, [&](int x, int) { return x == 0 ? left : right; });
}

D3DCOLORVALUE Cv(float r, float g, float b, float a = 1.0f) {
    D3DCOLORVALUE c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

struct Case {
    const char* name;
    DWORD zBits;
    std::function<void(Scene&, IDirectDrawSurface7* tex)> setup;
    std::uint32_t expected;
    DWORD specular = 0xFF000000u;
};

void Stage0(IDirect3DDevice7* d, DWORD op, DWORD a1, DWORD a2) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, op);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, a1);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, a2);
}

// Lit cases show the lit diffuse colour alone.
void LitDiffuseOnly(IDirect3DDevice7* d) {
    d->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    Stage0(d, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    D3DMATERIAL7 m{};
    m.diffuse = Cv(1, 1, 1);
    m.ambient = Cv(1, 1, 1);
    d->SetMaterial(&m);
}

D3DLIGHT7 Light(D3DLIGHTTYPE type) {
    D3DLIGHT7 l{};
    l.dltType = type;
    l.dcvDiffuse = Cv(1, 1, 1, 0);
    l.dvPosition = D3DVECTOR{{0}, {0}, {-1.5f}};
    l.dvDirection = D3DVECTOR{{0}, {0}, {1}};
    l.dvRange = D3DLIGHT_RANGE_MAX;
    l.dvAttenuation0 = 1.0f;
    l.dvFalloff = 1.0f;
    return l;
}

void Fog(IDirect3DDevice7* d, DWORD table, DWORD vertex, float start, float end) {
    Stage0(d, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRENDERSTATE_FOGENABLE, TRUE);
    d->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x000000FFu);
    d->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, table);
    d->SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, vertex);
    d->SetRenderState(D3DRENDERSTATE_FOGSTART, FloatBits(start));
    d->SetRenderState(D3DRENDERSTATE_FOGEND, FloatBits(end));
    d->SetRenderState(D3DRENDERSTATE_FOGDENSITY, FloatBits(1.0f));
}

const Case kCases[] = {
    {"ModulateTextureByDiffuse", 0, [](Scene& s, auto) { Stage0(s.device, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE); }, 0x404000},
    {"SelectTexture", 0, [](Scene& s, auto) { Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE); }, 0xFF8000},
    {"SelectDiffuse", 0, [](Scene& s, auto) { Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE); }, 0x4080C0},
    {"AddSaturates", 0, [](Scene& s, auto) { Stage0(s.device, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE); }, 0xFFFFC0},
    {"BlendByTextureAlpha", 0, [](Scene& s, auto) { Stage0(s.device, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE); }, 0x708090},
    {"ComplementedArgument", 0, [](Scene& s, auto) { Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0); }, 0x007FFF},
    {"TextureFactor", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0);
         s.device->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFF102030u);
     },
     0x102030},
    {"SecondStageModulatesCurrent", 0,
     [](Scene& s, IDirectDrawSurface7* tex) {
         Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetTexture(1, tex);
         s.device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
         s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
         s.device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
         s.device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
         s.device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
         s.device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
     },
     0x404000},
    {"LitGlobalAmbientOnly", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         s.device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF404040u);
     },
     0x404040},
    {"LitDirectionalMaterialDiffuse", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         D3DLIGHT7 l = Light(D3DLIGHT_DIRECTIONAL);
         l.dcvDiffuse = Cv(1, 0.5f, 0.25f, 0);
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, TRUE);
     },
     0xFF8040},
    {"LitDirectionalVertexColourSource", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         D3DLIGHT7 l = Light(D3DLIGHT_DIRECTIONAL);
         l.dcvDiffuse = Cv(1, 0.5f, 0.25f, 0);
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, TRUE);
     },
     0x404030},
    {"LitDisabledLightGivesBlack", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         D3DLIGHT7 l = Light(D3DLIGHT_DIRECTIONAL);
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, FALSE);
     },
     0x000000},
    {"LitPoint", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         D3DLIGHT7 l = Light(D3DLIGHT_POINT);
         s.device->SetLight(3, &l);
         s.device->LightEnable(3, TRUE);
     },
     0xD0D0D0},
    {"LitPointAttenuated", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         D3DLIGHT7 l = Light(D3DLIGHT_POINT);
         l.dvAttenuation1 = 0.5f;
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, TRUE);
     },
     0x5E5E5E},
    {"LitPointOutOfRange", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         D3DLIGHT7 l = Light(D3DLIGHT_POINT);
         l.dvRange = 1.0f;
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, TRUE);
     },
     0x000000},
    {"LitSpotPenumbra", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         D3DLIGHT7 l = Light(D3DLIGHT_SPOT);
         l.dvTheta = 1.0f;
         l.dvPhi = 2.0f;
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, TRUE);
     },
     0xAAAAAA},
    {"LitSpotOutsideCone", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         D3DLIGHT7 l = Light(D3DLIGHT_SPOT);
         l.dvTheta = 0.2f;
         l.dvPhi = 0.2f;
         s.device->SetLight(0, &l);
         s.device->LightEnable(0, TRUE);
     },
     0x000000},
    {"LitEmissiveFromVertexColour", 0,
     [](Scene& s, auto) {
         LitDiffuseOnly(s.device);
         s.device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
         s.device->SetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
     },
     0x4080C0},
    {"SpecularAddedWhenEnabled", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
     },
     0x60A0E0, 0xFF202020u},
    {"SpecularIgnoredWhenDisabled", 0,
     [](Scene& s, auto) { Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE); }, 0x4080C0,
     0xFF202020u},
    {"FogVertexLinear", 0, [](Scene& s, auto) { Fog(s.device, D3DFOG_NONE, D3DFOG_LINEAR, 0, 1); }, 0x2040E0},
    {"FogVertexLinearByRange", 0,
     [](Scene& s, auto) {
         Fog(s.device, D3DFOG_NONE, D3DFOG_LINEAR, 0, 3);
         s.device->SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, TRUE);
     },
     0x2040E0},
    {"FogTableExp", 0, [](Scene& s, auto) { Fog(s.device, D3DFOG_EXP, D3DFOG_NONE, 0, 1); }, 0x274ED9},
    {"FogFromSpecularAlpha", 0, [](Scene& s, auto) { Fog(s.device, D3DFOG_NONE, D3DFOG_NONE, 0, 1); }, 0x0000FF, 0x00000000u},
    {"AlphaTestPasses", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
         s.device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x7F);
     },
     0x4080C0},
    {"AlphaTestRejects", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
         s.device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x80);
     },
     kBackground},
    {"AlphaBlendSourceAlpha", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
         s.device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
         s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
         s.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
     },
     0x9F4060},
    {"ColourKeyOffDrawsBlackTexels", 0,
     [](Scene& s, IDirectDrawSurface7* tex) {
         DDCOLORKEY key{0, 0};
         tex->SetColorKey(DDCKEY_SRCBLT, &key);
         Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0);
     },
     0x007FFF},
    {"DepthCompareRejectsFartherQuad", 16,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         s.device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
     },
     kBackground},
    {"DepthCompareAcceptsWithGreater", 24,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         s.device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
     },
     0x4080C0},
    {"StencilRejectsUnmarkedPixels", 32,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
         s.device->SetRenderState(D3DRENDERSTATE_STENCILENABLE, TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_EQUAL);
         s.device->SetRenderState(D3DRENDERSTATE_STENCILREF, 1);
     },
     kBackground},
    {"StencilAcceptsMarkedPixels", 32,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 1);
         s.device->SetRenderState(D3DRENDERSTATE_STENCILENABLE, TRUE);
         s.device->SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_EQUAL);
         s.device->SetRenderState(D3DRENDERSTATE_STENCILREF, 1);
     },
     0x4080C0},
    {"CullClockwiseRemovesScreenClockwiseQuad", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
     },
     kBackground},
    {"CullCounterClockwiseKeepsScreenClockwiseQuad", 0,
     [](Scene& s, auto) {
         Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
     },
     0x4080C0},
};

class OnePixel : public ::testing::TestWithParam<Case> {};

TEST_P(OnePixel, CentrePixelMatches) {
    const Case& c = GetParam();
    Scene s(16, 16, c.zBits);
    ASSERT_NE(s.device, nullptr);
    IDirectDrawSurface7* tex = SolidTexture(s.dd, Argb8888(), kTexel);
    ASSERT_NE(tex, nullptr);
    IDirect3DDevice7* d = s.device;
    d->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    d->SetTexture(0, tex);
    ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0));
    c.setup(s, tex);
    auto quad = FullQuad(kDiffuse, c.specular);
    ASSERT_EQ(D3D_OK, d->BeginScene());
    ASSERT_EQ(D3D_OK, d->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), DWORD(quad.size()), 0));
    ASSERT_EQ(D3D_OK, d->EndScene());
    EXPECT_TRUE(Near(s.Centre(), c.expected));
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    tex->Release();
}

INSTANTIATE_TEST_SUITE_P(States, OnePixel, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The black texels of a colour-keyed texture vanish only while the key is enabled.
TEST(OnePixelColourKey, BlackTexelsDiscardedWhenEnabled) {
    Scene s;
    IDirectDrawSurface7* tex = SolidTexture(s.dd, Argb8888(), 0xFF000000u);
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(DD_OK, tex->SetColorKey(DDCKEY_SRCBLT, &key));
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTexture(0, tex);
    Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0);
    auto quad = FullQuad(kDiffuse, 0);
    for (DWORD enable : {TRUE, FALSE}) {
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        s.device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, enable);
        s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
        EXPECT_TRUE(Near(s.Centre(), enable ? kBackground : 0x000000)) << "key enabled " << enable;
    }
    s.device->SetTexture(0, nullptr);
    tex->Release();
}

// The key is tested per texel before filtering: a bilinear-filtered texture of a keyed
// black and a white column over a red background shows red and white only, with no grey
// fringe where the filter would mix the two.
TEST(OnePixelColourKey, FilteredKeyedTexturesLeaveNoFringe) {
    Scene s(32, 32);
    IDirectDrawSurface7* tex = TwoColumnTexture(s.dd, 0xFF000000u, 0xFFFFFFFFu);
    ASSERT_NE(tex, nullptr);
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(DD_OK, tex->SetColorKey(DDCKEY_SRCBLT, &key));
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    s.device->SetTexture(0, tex);
    Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0);
    s.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    s.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    s.device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    s.device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0));

    DDSURFACEDESC2 r = Desc();
    ASSERT_EQ(DD_OK, s.target->Lock(nullptr, &r, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
    int red = 0, white = 0, other = 0;
    for (DWORD y = 0; y < s.height; ++y) {
        for (DWORD x = 0; x < s.width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, static_cast<const std::uint8_t*>(r.lpSurface) + y * r.lPitch + x * 4, 4);
            v &= 0xFFFFFF;
            if (Near(v, kBackground)) ++red;
            else if (Near(v, 0xFFFFFF)) ++white;
            else ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << v << " (other " << ++other << ")";
            if (other > 4) break;
        }
    }
    s.target->Unlock(nullptr);
    // Texel centres sit at a quarter and three quarters of the width: only the right
    // quarter samples the white texel alone.
    EXPECT_EQ(white, 8 * 32);
    EXPECT_EQ(red, 24 * 32);
    s.device->SetTexture(0, nullptr);
    tex->Release();
}

// Draws skip the GL calls whose state the context already holds. Whatever happens between
// two draws (another texture, blending switched, a clear, a blit, a texture deleted and
// a new one made, a texture written) the next draw still shows its own states.
TEST(OnePixelStateChanges, EachDrawShowsItsOwnStates) {
    Scene s;
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    s.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Stage0(s.device, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    s.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    s.device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    IDirectDrawSurface7* red = SolidTexture(s.dd, Argb8888(), 0xFFFF0000u);
    IDirectDrawSurface7* blue = SolidTexture(s.dd, Argb8888(), 0xFF0000FFu);
    auto half = FullQuad(0x80FFFFFFu, 0);  // white at half alpha
    auto draw = [&](IDirectDrawSurface7* tex, bool blend) {
        s.device->SetTexture(0, tex);
        s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blend);
        ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, half.data(), 6, 0));
    };
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    draw(red, false);
    EXPECT_TRUE(Near(s.Centre(), 0xFF0000));
    draw(blue, false);
    EXPECT_TRUE(Near(s.Centre(), 0x0000FF));
    draw(red, true);  // half red over blue
    EXPECT_TRUE(Near(s.Centre(), 0x80007F, 6));
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    draw(red, true);
    EXPECT_TRUE(Near(s.Centre(), 0x800000, 6));
    // Blits draw with programs, textures and states of their own.
    DDSURFACEDESC2 od = Desc();
    od.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    od.dwWidth = od.dwHeight = 16;
    od.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface7* other = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateSurface(&od, &other, nullptr));
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x00FF00;
    ASSERT_EQ(DD_OK, other->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
    draw(blue, false);
    RECT left{0, 0, 8, 16};
    ASSERT_EQ(DD_OK, s.target->Blt(&left, other, &left, DDBLT_WAIT, nullptr));
    EXPECT_TRUE(Near(s.Pixel(4, 8), 0x00FF00));
    draw(blue, false);
    EXPECT_TRUE(Near(s.Pixel(4, 8), 0x0000FF));
    EXPECT_TRUE(Near(s.Pixel(12, 8), 0x0000FF));
    other->Release();
    // A texture released and a new one made in its place.
    s.device->SetTexture(0, nullptr);
    red->Release();
    IDirectDrawSurface7* green = SolidTexture(s.dd, Argb8888(), 0xFF00FF00u);
    draw(green, false);
    EXPECT_TRUE(Near(s.Centre(), 0x00FF00));
    // A texture written between two draws.
    IDirectDrawSurface7* again = SolidTexture(s.dd, Argb8888(), 0xFFFFFF00u);
    draw(again, false);
    EXPECT_TRUE(Near(s.Centre(), 0xFFFF00));
    DDSURFACEDESC2 l = Desc();
    ASSERT_EQ(DD_OK, again->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    for (DWORD y = 0; y < 4; ++y)
        for (DWORD x = 0; x < 4; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch)[x] = 0xFF00FFFFu;
    ASSERT_EQ(DD_OK, again->Unlock(nullptr));
    draw(again, false);
    EXPECT_TRUE(Near(s.Centre(), 0x00FFFF));
    s.device->SetTexture(0, nullptr);
    again->Release();
    green->Release();
    blue->Release();
}

// Consecutive draws whose layouts switch vertex arrays on and off (diffuse colours,
// texture coordinates, normals, specular colours) each get their own arrays. The draws
// follow each other with nothing between them, so each one only switches what differs
// from the draw before; each paints its own 16-pixel column, read back at the end. The
// texture's left texel is white, its right one black: a missing coordinate array would
// show white on the right, a missing diffuse array black on the left.
TEST(OnePixelStateChanges, EachLayoutSwitchesItsOwnVertexArrays) {
    constexpr DWORD kRhwDiffuse = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    constexpr DWORD kRhwTex = D3DFVF_XYZRHW | D3DFVF_TEX1, kRhwDiffuseTex = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    struct Step {
        DWORD fvf;
        DWORD diffuse;
        std::uint32_t left, right;  // expected at the column's left and right quarter
    };
    const Step steps[] = {
        {kRhwDiffuse, 0xFFFF0000u, 0xFF0000, 0xFF0000},
        {kRhwDiffuseTex, 0xFFFFFFFFu, 0xFFFFFF, 0x000000},  // coordinates on
        {kRhwTex, 0, 0xFFFFFF, 0x000000},                   // diffuse off
        {kRhwDiffuseTex, 0xFF0000FFu, 0x0000FF, 0x000000},  // diffuse on again
        {kRhwDiffuse, 0xFFFF0000u, 0xFF0000, 0xFF0000},     // coordinates off
        {kFullFvf, 0xFF00FF00u, 0x00FF00, 0x000000},        // normals, specular, coordinates on
        {kRhwTex, 0, 0xFFFFFF, 0x000000},                   // three off
        {kFullFvf, 0xFFFFFF00u, 0xFFFF00, 0x000000},        // three on, diffuse among them
    };
    constexpr DWORD kSteps = sizeof steps / sizeof steps[0];
    Scene s(16 * kSteps, 16);
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    s.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    IDirectDrawSurface7* tex = TwoColumnTexture(s.dd, 0xFFFFFFFFu, 0xFF000000u);
    ASSERT_NE(tex, nullptr);
    s.device->SetTexture(0, tex);

    auto draw = [&](DWORD column, const Step& step) {
        const bool textured = (step.fvf & D3DFVF_TEXCOUNT_MASK) != 0;
        if (textured) Stage0(s.device, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        else Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        if (step.fvf == kFullFvf) {
            // Untransformed: the column is the viewport.
            D3DVIEWPORT7 vp{16 * column, 0, 16, 16, 0.0f, 1.0f};
            s.device->SetViewport(&vp);
            auto quad = FullQuad(step.diffuse, 0);
            ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0));
            D3DVIEWPORT7 whole{0, 0, s.width, s.height, 0.0f, 1.0f};
            s.device->SetViewport(&whole);
            return;
        }
        // Position, then the diffuse colour and the coordinates when the layout has them.
        std::vector<float> v;
        for (int corner = 0; corner < 4; ++corner) {
            const float u = float(corner & 1), t = float(corner >> 1);
            v.insert(v.end(), {16.0f * float(column) + 16.0f * u, 16.0f * t, 0.5f, 1.0f});
            if (step.fvf & D3DFVF_DIFFUSE) {
                float colour;
                std::memcpy(&colour, &step.diffuse, 4);
                v.push_back(colour);
            }
            if (textured) v.insert(v.end(), {u, t});
        }
        ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, step.fvf, v.data(), 4, 0));
    };
    // Each layout once ahead (programs made, the texture sent), then the run itself.
    for (DWORD i = 0; i < kSteps; ++i) draw(i, steps[i]);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00808080u, 1.0f, 0);
    for (DWORD i = 0; i < kSteps; ++i) draw(i, steps[i]);
    for (DWORD i = 0; i < kSteps; ++i) {
        EXPECT_TRUE(Near(s.Pixel(int(16 * i + 4), 8), steps[i].left)) << "step " << i;
        EXPECT_TRUE(Near(s.Pixel(int(16 * i + 12), 8), steps[i].right)) << "step " << i;
    }
    s.device->SetTexture(0, nullptr);
    tex->Release();
}

// Pre-transformed vertices land on the pixels they name: a 4 x 4 square at (4, 4).
TEST(OnePixelTransformed, ScreenSquareCoversItsPixels) {
    Scene s;
    struct TL {
        float x, y, z, rhw;
        DWORD diffuse;
    };
    const TL v[4] = {{4, 4, 0.5f, 1, 0xFF00FF00u}, {8, 4, 0.5f, 1, 0xFF00FF00u},
                     {4, 8, 0.5f, 1, 0xFF00FF00u}, {8, 8, 0.5f, 1, 0xFF00FF00u}};
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                              const_cast<TL*>(v), 4, 0));
    EXPECT_TRUE(Near(s.Pixel(4, 4), 0x00FF00));
    EXPECT_TRUE(Near(s.Pixel(7, 7), 0x00FF00));
    EXPECT_TRUE(Near(s.Pixel(8, 8), 0x000000));
    EXPECT_TRUE(Near(s.Pixel(3, 4), 0x000000));
}

// Flat shading takes the first vertex's colour; Gouraud blends the three.
TEST(OnePixelShading, FlatUsesTheFirstVertex) {
    Scene s;
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    Stage0(s.device, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    auto quad = FullQuad(0xFF0000FFu, 0);
    quad[0].diffuse = quad[3].diffuse = 0xFFFF0000u;
    s.device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
    EXPECT_TRUE(Near(s.Pixel(12, 12), 0xFF0000));
    s.device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
    const std::uint32_t blended = s.Pixel(12, 12);
    EXPECT_GT(blended & 0xFF, 0x40u);
    EXPECT_GT(blended >> 16, 0x20u);
}

// Coordinates past 1 repeat with wrapping and stick to the edge texel with clamping.
TEST(OnePixelAddressing, WrapAndClamp) {
    Scene s;
    IDirectDrawSurface7* tex = TwoColumnTexture(s.dd, 0xFFFF0000u, 0xFF0000FFu);
    ASSERT_NE(tex, nullptr);
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTexture(0, tex);
    Stage0(s.device, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0);
    // u runs 0..2 across the target: with wrapping the left texel shows again at 1.25.
    auto quad = FullQuad(0, 0);
    for (auto& v : quad) v.u *= 2.0f;
    struct AddressCase {
        DWORD mode;
        std::uint32_t expected;
    };
    for (const AddressCase& c : {AddressCase{D3DTADDRESS_WRAP, 0xFF0000}, AddressCase{D3DTADDRESS_CLAMP, 0x0000FF}}) {
        s.device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
        s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
        EXPECT_TRUE(Near(s.Pixel(10, 8), c.expected)) << "mode " << c.mode;
    }
    s.device->SetTexture(0, nullptr);
    tex->Release();
}

// Camera-space position generation through a texture matrix picks texels by position:
// the left half of the target samples the left texel column.
TEST(OnePixelTexgen, CameraSpacePositionWithMatrix) {
    Scene s;
    IDirectDrawSurface7* tex = TwoColumnTexture(s.dd, 0xFFFF0000u, 0xFF0000FFu);
    ASSERT_NE(tex, nullptr);
    IDirect3DDevice7* dev = s.device;
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dev->SetTexture(0, tex);
    Stage0(dev, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0);
    dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    dev->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    // u = x / 2 + 0.5, v = -y / 2 + 0.5: camera x in [-1, 1] spans the texture.
    D3DMATRIX m{};
    m._11 = 0.5f;
    m._22 = -0.5f;
    m._33 = 1.0f;
    m._44 = 1.0f;
    m._41 = 0.5f;
    m._42 = 0.5f;
    dev->SetTransform(D3DTRANSFORMSTATE_TEXTURE0, &m);
    auto quad = FullQuad(kDiffuse, 0);
    ASSERT_EQ(D3D_OK, dev->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0));
    EXPECT_TRUE(Near(s.Pixel(3, 8), 0xFF0000));
    EXPECT_TRUE(Near(s.Pixel(12, 8), 0x0000FF));
    dev->SetTexture(0, nullptr);
    tex->Release();
}

}  // namespace

// A quad whose texture is transparent but for a small block (ringed by texels of alpha 1,
// whose filtered alpha rounds to 0 at the ring's edge) draws the same picture with the
// scissor to the block's reach and without the alpha test above 0 as with neither,
// whatever the block's place (an edge block that wrapping brings to the far side too), the
// states that make transparent texels harmless, and the kind of vertices.
TEST(TransparentBorder, ScissoredQuadsWithoutTheirAlphaTestDrawTheSamePicture) {
    struct BorderCase {
        const char* name;
        int blockX, blockY;  // the opaque 4 x 4 block's corner in the 32 x 32 texture
        DWORD address;
        bool alphaTest, blend, zWrite, rhw;
    };
    const BorderCase kCases[] = {
        {"alpha test", 18, 5, D3DTADDRESS_CLAMP, true, false, false, false},
        {"blend", 18, 5, D3DTADDRESS_CLAMP, false, true, false, false},
        {"blend writing depth", 18, 5, D3DTADDRESS_CLAMP, false, true, true, false},
        {"wrapped edge block", 28, 0, D3DTADDRESS_WRAP, true, true, false, false},
        {"pretransformed", 9, 22, D3DTADDRESS_CLAMP, true, false, false, true},
    };
    for (const BorderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Scene s(96, 80, 24);
        IDirectDrawSurface7* tex = ArgbTexture(s.dd, 32, [&](int x, int y) {
            const bool opaque = x >= c.blockX && x < c.blockX + 4 && y >= c.blockY && y < c.blockY + 4;
            const bool ring = x >= c.blockX - 1 && x < c.blockX + 5 && y >= c.blockY - 1 && y < c.blockY + 5;
            return opaque ? 0xFF20E040u : ring ? 0x01FF00FFu : 0x00FFFFFFu;
        });
        ASSERT_NE(nullptr, tex);
        IDirect3DDevice7* dev = s.device;
        dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
        dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
        dev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, c.zWrite);
        dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, c.alphaTest);
        dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
        dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0);
        dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, c.blend);
        dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetTexture(0, tex);
        Stage0(dev, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, c.address);
        auto picture = [&](bool saving) {
            d3d7::SpeedOptions o = d3d7::GetSpeedOptions();
            o.scissorTransparentBorder = saving;
            o.skipIdleAlphaTest = saving;
            d3d7::SetSpeedOptions(o);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
            // Off the centre and magnified: 70 x 56 pixels show the 32 x 32 texels.
            if (c.rhw) {
                struct V {
                    float x, y, z, rhw;
                    DWORD diffuse;
                    float u, v;
                };
                const V quad[4] = {{13, 9, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                   {83, 9, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                   {83, 65, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                   {13, 65, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
                EXPECT_EQ(D3D_OK, dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                     const_cast<V*>(quad), 4, 0));
            } else {
                const float x0 = -0.7f, x1 = 0.75f, y0 = 0.8f, y1 = -0.6f;
                FullVertex quad[4] = {{x0, y0, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 0},
                                      {x1, y0, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 1, 0},
                                      {x1, y1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 1, 1},
                                      {x0, y1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0, 1}};
                EXPECT_EQ(D3D_OK, dev->DrawPrimitive(D3DPT_TRIANGLEFAN, kFullFvf, quad, 4, 0));
            }
            return TargetPixels(s);
        };
        const std::vector<std::uint32_t> kWhole = picture(false);
        const std::vector<std::uint32_t> kScissored = picture(true);
        int drawn = 0, differing = 0;
        for (size_t i = 0; i < kWhole.size(); ++i) {
            drawn += (kWhole[i] & 0xFFFFFF) != kBackground;
            differing += kWhole[i] != kScissored[i];
        }
        EXPECT_GT(drawn, 40);
        EXPECT_EQ(differing, 0);
        dev->SetTexture(0, nullptr);
        tex->Release();
    }
    d3d7::SetSpeedOptions(d3d7::SpeedOptions{});
}

// A clear of the whole z-buffer is held until a draw tests depth or stencil or a lock reads
// the buffer; draws that test neither go to the target without it. Every sequence must leave
// the same picture and z-buffer as clearing and attaching at once does.
TEST(HeldDepthClear, DrawsAndLocksSeeTheSameBuffersAsAnImmediateClear) {
    struct V {
        float x, y, z, rhw;
        DWORD diffuse;
    };
    // A screen rectangle at depth z; depth: z enabled, LESS, with writes.
    auto rect = [](Scene& s, float x0, float x1, float z, DWORD argb, bool depth) {
        s.device->SetRenderState(D3DRENDERSTATE_ZENABLE, depth);
        s.device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
        s.device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, depth);
        const V quad[4] = {{x0, 0, z, 1, argb}, {x1, 0, z, 1, argb}, {x1, 16, z, 1, argb}, {x0, 16, z, 1, argb}};
        EXPECT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                                  const_cast<V*>(quad), 4, 0));
    };
    struct HeldCase {
        const char* name;
        DWORD zBits;
        std::function<void(Scene&)> steps;
        int x;              // a pixel of row 5 the sequence decides
        std::uint32_t rgb;  // and its colour
    };
    const HeldCase kCases[] = {
        {"the next depth test sees the held clear, not the last frame's depth", 24,
         [&](Scene& s) {
             s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             rect(s, 0, 16, 0.6f, 0xFF00FF00u, true);
             s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.2f, 0);
             rect(s, 0, 4, 0.9f, 0xFFFF0000u, false);  // no depth test: drawn
             rect(s, 0, 16, 0.4f, 0xFF0000FFu, true);  // behind 0.2: hidden
         },
         8, 0x00FF00},
        {"a partial clear after a held one", 24,
         [&](Scene& s) {
             s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.2f, 0);
             D3DRECT part{{8}, {0}, {16}, {16}};
             s.device->Clear(1, &part, D3DCLEAR_ZBUFFER, 0, 0.9f, 0);
             rect(s, 0, 16, 0.5f, 0xFF0000FFu, true);  // only where 0.9
         },
         12, 0x0000FF},
        {"two held clears, depth then stencil", 32,
         [&](Scene& s) {
             s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
             rect(s, 0, 16, 0.5f, 0xFF00FF00u, true);
             s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.3f, 0);
             s.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 7);
             s.device->SetRenderState(D3DRENDERSTATE_STENCILENABLE, TRUE);
             s.device->SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_EQUAL);
             s.device->SetRenderState(D3DRENDERSTATE_STENCILREF, 7);
             rect(s, 0, 8, 0.1f, 0xFFFF00FFu, false);  // stencil 7 everywhere: drawn
             s.device->SetRenderState(D3DRENDERSTATE_STENCILENABLE, FALSE);
             rect(s, 8, 16, 0.4f, 0xFF0000FFu, true);  // behind 0.3: hidden
         },
         12, 0x00FF00},
        {"a lock of the z-buffer reads the held clear", 32,
         [&](Scene& s) {
             s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
             rect(s, 0, 16, 0.5f, 0xFF00FF00u, true);
             s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 3);
         },
         8, 0x00FF00},
    };
    for (const HeldCase& c : kCases) {
        SCOPED_TRACE(c.name);
        auto buffers = [&](bool held) {
            d3d7::SpeedOptions o;
            o.attachDepthOnUse = held;
            d3d7::SetSpeedOptions(o);
            Scene s(16, 16, c.zBits);
            s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
            s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
            s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            s.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            c.steps(s);
            std::vector<std::uint32_t> out;
            for (int x = 0; x < 16; ++x) out.push_back(s.Pixel(x, 5));
            EXPECT_TRUE(Near(s.Pixel(c.x, 5), c.rgb, 0)) << (held ? "held" : "at once");
            DDSURFACEDESC2 d = Desc();
            EXPECT_EQ(DD_OK, s.z->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
            const DWORD bytes = (c.zBits + 7) / 8;
            for (int y = 0; y < 16; y += 5)
                for (int x = 0; x < 16; ++x) {
                    std::uint32_t v = 0;
                    std::memcpy(&v, static_cast<const std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes);
                    out.push_back(v);
                }
            s.z->Unlock(nullptr);
            return out;
        };
        const std::vector<std::uint32_t> kAtOnce = buffers(false);
        const std::vector<std::uint32_t> kHeld = buffers(true);
        EXPECT_EQ(kAtOnce, kHeld);
    }
    d3d7::SetSpeedOptions(d3d7::SpeedOptions{});
}
