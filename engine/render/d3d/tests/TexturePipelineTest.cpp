// The texture pipeline's multitexture probe (both stage orders, fallbacks, what a pair may
// differ in), its problem flags, and generated coordinates worked out in software, on the
// recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiD3DTexturePipelineManager.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"

using namespace d3dtest;
using Pipe = NiD3DTexturePipelineManager;

namespace {

DWORD StageState(IDirect3DDevice7* pkDevice, DWORD dwStage, D3DTEXTURESTAGESTATETYPE eState) {
    DWORD dwValue = 0;
    pkDevice->GetTextureStageState(dwStage, eState, &dwValue);
    return dwValue;
}

// A second pipeline manager on the fixture's device, made from a changed device description
// (stage counts, blend and texture capabilities), with a validation rule while alive.
struct PipelineTest : ::testing::Test {
    RendererFixture m_kFix{d3d7::Backend::Recording, 3};
    IDirect3DDevice7* m_pkDevice = nullptr;
    D3DDEVICEDESC7 m_kDesc{};
    std::unique_ptr<Pipe> m_pkPipe;
    uint32_t m_uiFormats = 0;  // formats the texture manager can make

    void SetUp() override {
        EnsureClasses();
        ASSERT_TRUE(m_kFix.m_spRender);
        m_pkDevice = m_kFix->GetDirect3DDevice();
        m_pkDevice->GetCaps(&m_kDesc);
        for (uint32_t i = 0; i < 7; ++i) m_uiFormats += m_kFix->GetTextureManager()->HasFormat(i);
    }
    void TearDown() override {
        d3d7::SetValidateRule({});
        m_pkPipe.reset();
    }
    Pipe* Make(const D3DDEVICEDESC7& kDesc, bool bProbe = true) {
        IDirect3D7* pkD3D = nullptr;
        m_pkDevice->GetDirect3D(&pkD3D);
        m_pkPipe.reset(Pipe::Create(pkD3D, m_pkDevice, kDesc, m_kFix->GetRenderStateManager(),
                                    m_kFix->GetTextureManager(), true));
        pkD3D->Release();
        if (m_pkPipe && bProbe) m_pkPipe->ProbeMultitexture(true);
        return m_pkPipe.get();
    }
    // Number of table entries of a kind with this value, over the formats that exist.
    uint32_t Entries(uint32_t uiKind, uint8_t ucValue) const {
        uint32_t n = 0;
        for (uint32_t a = 0; a < 7; ++a)
            for (uint32_t b = 0; b < 7; ++b)
                n += m_pkPipe->GetPairEntry(uiKind, a, b) == ucValue;
        return n;
    }
};

// Stage states of the device as a rule sees them.
DWORD Op(IDirect3DDevice7* d, DWORD s) { return StageState(d, s, D3DTSS_COLOROP); }
bool VertexFirst(IDirect3DDevice7* d) { return Op(d, 0) == D3DTOP_MODULATE && Op(d, 1) != D3DTOP_DISABLE; }
bool VertexLast(IDirect3DDevice7* d) { return Op(d, 2) != D3DTOP_DISABLE; }

TEST_F(PipelineTest, TheOrderWithMoreSinglePassModesWinsAndItsTableIsKept) {
    struct Case {
        const char* name;
        WORD wStages, wTextures;
        d3d7::ValidateRule rule;
        const char* pcVerdict;
        bool bTriedLast, bVertexLast;
        uint32_t uiSinglePerKind[4];
    };
    const uint32_t N = m_uiFormats * m_uiFormats;
    const Case akCases[] = {
        {"as many stages as textures: one trial", 8, 8, {}, "more single-pass vertex-first than vertex-last", false,
         false, {N, N, N, N}},
        {"both orders draw everything: vertex-first on the tie", 3, 2, {},
         "an equal number ofsingle-pass vertex-first and vertex-last", true, false, {N, N, N, N}},
        {"vertex-first refused for adding", 3, 2,
         [](IDirect3DDevice7* d) { return !(VertexFirst(d) && Op(d, 1) == D3DTOP_ADD); },
         "more single-pass vertex-last than vertex-first", true, true, {N, N, N, N}},
        {"vertex-last refused for blending", 3, 2,
         [](IDirect3DDevice7* d) { return !(VertexLast(d) && Op(d, 1) == D3DTOP_BLENDTEXTUREALPHA); },
         "more single-pass vertex-first than vertex-last", true, false, {N, N, N, N}},
        {"no pair in one pass", 3, 2, [](IDirect3DDevice7* d) { return Op(d, 1) == D3DTOP_DISABLE; },
         "no single-pass modes", true, false, {0, 0, 0, 0}},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.name);
        d3d7::SetValidateRule(c.rule);
        D3DDEVICEDESC7 kDesc = m_kDesc;
        kDesc.wMaxTextureBlendStages = c.wStages;
        kDesc.wMaxSimultaneousTextures = c.wTextures;
        DebugCapture kLog;
        ASSERT_TRUE(Make(kDesc));
        EXPECT_EQ(kLog.Has("(Creation): - trying single-pass vertex-last"), c.bTriedLast);
        EXPECT_TRUE(kLog.Has(std::string("(Creation): Device supports ") + c.pcVerdict));
        EXPECT_EQ((m_pkPipe->GetFlags() & Pipe::FLAG_VERTEX_LAST) != 0, c.bVertexLast);
        for (uint32_t k = 0; k < 4; ++k) {
            const uint8_t ucFallback = k == 3 ? 0 : 2;  // the device blends every factor
            EXPECT_EQ(Entries(k, uint8_t(0x80 | ucFallback)), c.uiSinglePerKind[k]) << "kind " << k;
            // Pairs with a format the device lacks are unusable (0) too.
            EXPECT_EQ(Entries(k, ucFallback), N - c.uiSinglePerKind[k] + (k == 3 ? 49 - N : 0)) << "kind " << k;
        }
        const uint32_t uiSingle = c.uiSinglePerKind[0] * 4;
        EXPECT_TRUE(kLog.Has("single-pass multitexture modes: " + std::to_string(uiSingle)));
    }
}

TEST_F(PipelineTest, PairsThatFailFallBackByTheFrameBufferBlendsTheDeviceHas) {
    // Nothing draws in one pass; the device cannot blend zero + source colour.
    d3d7::SetValidateRule([](IDirect3DDevice7* d) { return Op(d, 1) == D3DTOP_DISABLE; });
    D3DDEVICEDESC7 kDesc = m_kDesc;
    kDesc.dpcTriCaps.dwDestBlendCaps &= ~D3DPBLENDCAPS_SRCCOLOR;
    DebugCapture kLog;
    ASSERT_TRUE(Make(kDesc));
    const uint32_t N = m_uiFormats * m_uiFormats;
    EXPECT_EQ(Entries(Pipe::KIND_ADD, 2), N);
    EXPECT_EQ(Entries(Pipe::KIND_BLEND, 2), N);
    EXPECT_EQ(Entries(Pipe::KIND_MODULATE, 0), 49u);
    EXPECT_EQ(Entries(Pipe::KIND_MODULATE2X, 0), 49u);
    EXPECT_TRUE(kLog.Has("multi-pass multitexture modes: " + std::to_string(2 * N)));
    EXPECT_TRUE(kLog.Has("invalid multitexture modes: " + std::to_string(2 * N + 4 * (49 - N))));
    EXPECT_FALSE(kLog.Has("trilerp"));  // no usable pair: nothing further is tried
}

TEST_F(PipelineTest, WithoutSelectArg2ARefusedPlainStageFailsCreation) {
    d3d7::SetValidateRule([](IDirect3DDevice7*) { return false; });
    D3DDEVICEDESC7 kDesc = m_kDesc;
    DebugCapture kLog;
    ASSERT_TRUE(Make(kDesc, false));  // the operation is there: the refusal is survived
    kDesc.dwTextureOpCaps &= ~D3DTEXOPCAPS_SELECTARG2;
    EXPECT_EQ(Make(kDesc, false), nullptr);
    EXPECT_TRUE(kLog.Has("(Creation): Device cannot support required SELECTARG2 mode"));
    EXPECT_TRUE(kLog.Has("Creation failed: 3D Device cannot support required capabilities"));
}

TEST_F(PipelineTest, AUsablePairIsTriedWithTrilinearDifferentFiltersAndDifferentAddressing) {
    struct Case {
        const char* name;
        d3d7::ValidateRule rule;
        uint32_t uiCleared;
        const char* pcMessage;
    };
    const Case akCases[] = {
        {"trilinear on two stages",
         [](IDirect3DDevice7* d) {
             return !(Op(d, 1) != D3DTOP_DISABLE && StageState(d, 1, D3DTSS_MIPFILTER) == D3DTFP_LINEAR);
         },
         Pipe::FLAG_TRILINEAR_PAIR, "(Creation): Device cannot do trilerp in multitexture mode"},
        {"different filters",
         [](IDirect3DDevice7* d) {
             return !(Op(d, 1) != D3DTOP_DISABLE &&
                      StageState(d, 0, D3DTSS_MINFILTER) != StageState(d, 1, D3DTSS_MINFILTER));
         },
         Pipe::FLAG_PAIR_FILTERS, nullptr},
        {"different addressing",
         [](IDirect3DDevice7* d) {
             return !(Op(d, 1) != D3DTOP_DISABLE &&
                      StageState(d, 0, D3DTSS_ADDRESSU) != StageState(d, 1, D3DTSS_ADDRESSU));
         },
         Pipe::FLAG_PAIR_ADDRESS, "(Creation): Device cannot do independent texture addressing inmultitexture mode"},
    };
    const uint32_t uiAll = Pipe::FLAG_TRILINEAR_PAIR | Pipe::FLAG_PAIR_FILTERS | Pipe::FLAG_PAIR_ADDRESS;
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.name);
        d3d7::SetValidateRule(c.rule);
        DebugCapture kLog;
        ASSERT_TRUE(Make(m_kDesc));
        EXPECT_EQ(m_pkPipe->GetFlags() & uiAll, uiAll & ~c.uiCleared);
        if (c.pcMessage) {
            EXPECT_TRUE(kLog.Has(c.pcMessage));
            EXPECT_TRUE(kLog.Has("(Creation): NI D3D Renderer will multipass these cases"));
        }
        // The probe leaves the stages reset: stage 1 off, plain filters.
        EXPECT_EQ(Op(m_pkDevice, 1), DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(StageState(m_pkDevice, 0, D3DTSS_MIPFILTER), DWORD(D3DTFP_NONE));
    }
}

// Draws of a pair on a manager probed under a rule.
struct PairTest : PipelineTest {
    NiRef<NiTextureProperty> m_spTexture = new NiTextureProperty;
    NiRef<NiMultiTextureProperty> m_spMulti = new NiMultiTextureProperty;
    NiRef<NiTextureModeProperty> m_spMode = new NiTextureModeProperty;
    NiMultiTextureMap* m_pkDark = new NiMultiTextureMap;
    void SetUp() override {
        PipelineTest::SetUp();
        m_spTexture->SetImage(SolidImage(16, 16, 200, 200, 200));
        m_pkDark->m_spImage = SolidImage(16, 16, 50, 100, 150);
        m_spMulti->SetMap(NiMultiTextureProperty::DARK_INDEX, m_pkDark);
        m_spMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    }
    size_t Passes() {
        States kStates({m_spTexture, m_spMulti, m_spMode});
        m_pkPipe->BuildStages(kStates.m_pkState, nullptr, true, 1);
        return m_pkPipe->GetPasses().size();
    }
};

TEST_F(PairTest, VertexLastOrderBringsInTheVertexColourAfterBothTextures) {
    D3DDEVICEDESC7 kDesc = m_kDesc;
    kDesc.wMaxTextureBlendStages = 3;
    kDesc.wMaxSimultaneousTextures = 2;
    d3d7::SetValidateRule([](IDirect3DDevice7* d) { return !VertexFirst(d); });
    ASSERT_TRUE(Make(kDesc));
    ASSERT_TRUE(m_pkPipe->GetFlags() & Pipe::FLAG_VERTEX_LAST);
    ASSERT_EQ(Passes(), 1u);
    m_pkPipe->ApplyNextPass();
    EXPECT_EQ(Op(m_pkDevice, 0), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(StageState(m_pkDevice, 0, D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(Op(m_pkDevice, 1), DWORD(D3DTOP_MODULATE));  // the dark map's kind
    EXPECT_EQ(Op(m_pkDevice, 2), DWORD(D3DTOP_MODULATE));  // the base layer's apply mode
    EXPECT_EQ(StageState(m_pkDevice, 2, D3DTSS_COLORARG1), DWORD(D3DTA_CURRENT));
    EXPECT_EQ(StageState(m_pkDevice, 2, D3DTSS_COLORARG2), DWORD(D3DTA_DIFFUSE));
    EXPECT_EQ(Op(m_pkDevice, 3), DWORD(D3DTOP_DISABLE));
    // A single-layer pass ends at stage 1 and applies the mode in stage 0 again.
    m_spMulti->SetMap(NiMultiTextureProperty::DARK_INDEX, nullptr);
    ASSERT_EQ(Passes(), 1u);
    m_pkPipe->ApplyNextPass();
    EXPECT_EQ(Op(m_pkDevice, 0), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(Op(m_pkDevice, 1), DWORD(D3DTOP_DISABLE));
}

TEST_F(PairTest, WhatAPairCannotDifferInSplitsItOrTakesTheFirstLayersSetting) {
    // Different address modes: one pass where the device allows it, else two.
    m_pkDark->m_eClamp = NiTextureModeProperty::CLAMP_S_CLAMP_T;
    ASSERT_TRUE(Make(m_kDesc));
    EXPECT_EQ(Passes(), 1u);
    d3d7::SetValidateRule([](IDirect3DDevice7* d) {
        return !(Op(d, 1) != D3DTOP_DISABLE && StageState(d, 0, D3DTSS_ADDRESSU) != StageState(d, 1, D3DTSS_ADDRESSU));
    });
    ASSERT_TRUE(Make(m_kDesc));
    EXPECT_EQ(Passes(), 2u);
    m_pkDark->m_eClamp = NiTextureModeProperty::WRAP_S_WRAP_T;
    EXPECT_EQ(Passes(), 1u);

    // Different filters: the second stage follows the first unless the device allows it.
    m_spMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
    m_pkDark->m_eFilter = NiTextureModeProperty::FILTER_NEAREST;
    for (bool bAllowed : {true, false}) {
        d3d7::SetValidateRule([bAllowed](IDirect3DDevice7* d) {
            return bAllowed || !(Op(d, 1) != D3DTOP_DISABLE &&
                                 StageState(d, 0, D3DTSS_MINFILTER) != StageState(d, 1, D3DTSS_MINFILTER));
        });
        ASSERT_TRUE(Make(m_kDesc));
        ASSERT_EQ(Passes(), 1u);
        m_pkPipe->ApplyNextPass();
        EXPECT_EQ(StageState(m_pkDevice, 1, D3DTSS_MINFILTER), DWORD(bAllowed ? D3DTFN_POINT : D3DTFN_LINEAR));
    }
}

// Problem flags: what a draw's layers lose, and what the device cannot do for them.
struct CheckTest : PipelineTest {
    NiRef<NiTextureProperty> m_spTexture = new NiTextureProperty;
    NiRef<NiMultiTextureProperty> m_spMulti = new NiMultiTextureProperty;
    std::vector<NiRef<NiTextureEffect>> m_kHeld;
    void SetUp() override {
        PipelineTest::SetUp();
        m_spTexture->SetImage(SolidImage(16, 16, 200, 200, 200));
    }
    NiMultiTextureMap* Map(uint32_t uiIndex) {
        auto* pkMap = new NiMultiTextureMap;
        pkMap->m_spImage = SolidImage(8, 8, 50, 100, 150);
        m_spMulti->SetMap(uiIndex, pkMap);
        return pkMap;
    }
    NiTextureEffect* Effect(uint32_t uiMode, uint32_t uiCoords = NiTextureEffect::WORLD_PARALLEL) {
        auto* pkEffect = new NiTextureEffect;
        pkEffect->SetImage(SolidImage(8, 8, 255, 255, 255));
        pkEffect->m_eTextureMode = uiMode;
        pkEffect->m_eCoordMode = uiCoords;
        m_kHeld.emplace_back(pkEffect);
        return pkEffect;
    }
    uint32_t Check(Pipe* pkPipe, std::initializer_list<NiProperty*> kProperties,
                   std::initializer_list<NiDynamicEffect*> kEffects = {}) {
        States kStates(kProperties);
        Effects kEffectState(kEffects);
        pkPipe->ClearEffects();
        return pkPipe->CheckTexturing(kStates.m_pkState, kEffectState.m_pkState);
    }
};

TEST_F(CheckTest, FlagsNameWhatADrawLosesAndWhatTheDeviceCannotDo) {
    Pipe* pkOwn = m_kFix->GetTexturePipeline();
    EXPECT_EQ(Check(pkOwn, {m_spTexture}), 0u);
    EXPECT_EQ(Check(pkOwn, {}), 128u);  // drawn without a texture

    // Two passes, over an alpha-blended, fogged draw.
    Map(NiMultiTextureProperty::DARK_INDEX);
    const uint32_t uiFormat = m_kFix->GetTextureManager()->GetImageFormatIndex(m_spTexture->GetImage());
    const uint8_t ucEntry = pkOwn->GetPairEntry(Pipe::KIND_MODULATE, uiFormat, uiFormat);
    pkOwn->SetPairEntry(Pipe::KIND_MODULATE, uiFormat, uiFormat, 2);
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetAlphaBlending(true);
    NiRef<NiFogProperty> spFog = new NiFogProperty;
    spFog->SetFog(true);
    EXPECT_EQ(Check(pkOwn, {m_spTexture, m_spMulti}), 1u);
    EXPECT_EQ(Check(pkOwn, {m_spTexture, m_spMulti, spAlpha, spFog}), 1u | 8u | 64u);
    pkOwn->SetPairEntry(Pipe::KIND_MODULATE, uiFormat, uiFormat, ucEntry);

    // A full list: 32 decals leave no room for the last decal, the environment and fog maps.
    m_spMulti = new NiMultiTextureProperty;
    for (uint32_t i = 0; i < 32; ++i) Map(NiMultiTextureProperty::DECAL_BASE_INDEX + i);
    NiTextureEffect* pkEnv = Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP);
    NiTextureEffect* pkFogMap = Effect(NiTextureEffect::FOG_MAP);
    EXPECT_EQ(Check(pkOwn, {m_spTexture, m_spMulti}, {pkEnv, pkFogMap}) & ~1u, 65536u | 8u | 16u | 256u);

    // A clipped light with room for itself but not its clip layer (31 stages while lights
    // are placed): the dark map and 29 plain lights come first.
    m_spMulti = new NiMultiTextureProperty;
    Map(NiMultiTextureProperty::DARK_INDEX);
    std::vector<NiDynamicEffect*> kLights;
    for (int i = 0; i < 29; ++i) kLights.push_back(Effect(NiTextureEffect::PROJECTED_LIGHT));
    NiTextureEffect* pkClipped = Effect(NiTextureEffect::PROJECTED_LIGHT);
    pkClipped->m_bPlaneEnable = true;
    kLights.push_back(pkClipped);
    {
        States kStates({m_spTexture, m_spMulti});
        Effects kEffectState;
        for (NiDynamicEffect* p : kLights) kEffectState.m_pkState->AddEffect(p);
        pkOwn->ClearEffects();
        const uint32_t uiFlags = pkOwn->CheckTexturing(kStates.m_pkState, kEffectState.m_pkState);
        EXPECT_EQ(uiFlags & (1048576u | 2u), 1048576u);
        // One light more finds no stage at all.
        kEffectState.m_pkState->AddEffect(Effect(NiTextureEffect::PROJECTED_LIGHT));
        pkOwn->ClearEffects();
        EXPECT_EQ(pkOwn->CheckTexturing(kStates.m_pkState, kEffectState.m_pkState) & 2u, 2u);
    }

    // A device without projected coordinates, separate U and V addressing or decal alpha.
    D3DDEVICEDESC7 kDesc = m_kDesc;
    kDesc.dpcTriCaps.dwTextureCaps &= ~D3DPTEXTURECAPS_PROJECTED;
    kDesc.dpcTriCaps.dwTextureAddressCaps &= ~D3DPTADDRESSCAPS_INDEPENDENTUV;
    kDesc.dpcTriCaps.dwTextureBlendCaps &= ~D3DPTBLENDCAPS_DECALALPHA;
    Pipe* pkPlain = Make(kDesc);
    ASSERT_TRUE(pkPlain);
    NiRef<NiTextureModeProperty> spMode = new NiTextureModeProperty;
    spMode->SetClampMode(NiTextureModeProperty::CLAMP_S_WRAP_T);
    EXPECT_EQ(Check(pkPlain, {m_spTexture, spMode}), 32u | 16u);
    NiTextureEffect* pkPerspective = Effect(NiTextureEffect::PROJECTED_SHADOW, NiTextureEffect::WORLD_PERSPECTIVE);
    EXPECT_EQ(Check(pkPlain, {m_spTexture}, {pkPerspective}) & 524288u, 524288u);
    EXPECT_EQ(Check(pkOwn, {m_spTexture}, {pkPerspective}) & 524288u, 0u);
}

// Generated coordinates worked out in software, against figures worked by hand.
struct TexgenTest : CheckTest {
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    IDirect3DVertexBuffer7* m_pkSource = nullptr;
    void TearDown() override {
        NiD3DRelease(m_pkSource);
        CheckTest::TearDown();
    }
    void Source(std::initializer_list<Vertex> kVertices) {
        IDirect3D7* pkD3D = nullptr;
        m_pkDevice->GetDirect3D(&pkD3D);
        D3DVERTEXBUFFERDESC kDesc{sizeof kDesc, D3DVBCAPS_SYSTEMMEMORY,
                                  D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, DWORD(kVertices.size())};
        NiD3DRelease(m_pkSource);
        ASSERT_EQ(D3D_OK, pkD3D->CreateVertexBuffer(&kDesc, &m_pkSource, 0));
        pkD3D->Release();
        void* pv = nullptr;
        ASSERT_EQ(D3D_OK, m_pkSource->Lock(0, &pv, nullptr));
        std::memcpy(pv, kVertices.begin(), kVertices.size() * sizeof(Vertex));
        m_pkSource->Unlock();
    }
    // A camera turned away from the world axes, away from the origin.
    void View(Pipe* pkPipe) {
        const NiVec3 kLoc(5, -1, 2), kDir(1, 0, 0), kUp(0, 0, 1), kRight(0, -1, 0);
        m_kFix->SetViewFrame(kLoc, kDir, kUp, kRight, NiFrustum{-1, 1, 1, -1, 0.5f, 100}, NiViewport{0, 1, 1, 0});
        pkPipe->SetViewTransform(kDir, kUp, kRight, kLoc);
    }
    // Builds the stages, applies passes up to the one wanted and works its coordinates:
    // the texture coordinates of each vertex (2 or 3 floats).
    std::vector<std::vector<float>> Run(Pipe* pkPipe, std::initializer_list<NiProperty*> kProperties,
                                        std::initializer_list<NiDynamicEffect*> kEffects, uint32_t uiPass) {
        States kStates(kProperties);
        Effects kEffectState(kEffects);
        pkPipe->BuildStages(kStates.m_pkState, kEffectState.m_pkState, true, 1);
        for (uint32_t i = 0; i <= uiPass; ++i) pkPipe->ApplyNextPass();
        D3DVERTEXBUFFERDESC kSourceDesc{sizeof kSourceDesc, 0, 0, 0};
        m_pkSource->GetVertexBufferDesc(&kSourceDesc);
        IDirect3DVertexBuffer7* pkOut =
            pkPipe->TransformForTexgen(false, true, kSourceDesc.dwNumVertices, 1, m_pkSource);
        std::vector<std::vector<float>> kOut;
        if (!pkOut) return kOut;
        D3DVERTEXBUFFERDESC kDesc{sizeof kDesc, 0, 0, 0};
        pkOut->GetVertexBufferDesc(&kDesc);
        EXPECT_EQ(kDesc.dwFVF & (D3DFVF_POSITION_MASK | D3DFVF_TEXCOUNT_MASK), DWORD(D3DFVF_XYZRHW | D3DFVF_TEX1));
        const uint32_t uiFloats = (kDesc.dwFVF & D3DFVF_TEXCOORDSIZE3(0)) == D3DFVF_TEXCOORDSIZE3(0) ? 3 : 2;
        void* pv = nullptr;
        EXPECT_EQ(D3D_OK, pkOut->Lock(0, &pv, nullptr));
        for (DWORD i = 0; i < kSourceDesc.dwNumVertices; ++i) {
            const float* pf = reinterpret_cast<const float*>(static_cast<uint8_t*>(pv) + i * (24 + 4 * uiFloats)) + 6;
            kOut.emplace_back(pf, pf + uiFloats);
        }
        pkOut->Unlock();
        return kOut;
    }
};

TEST_F(TexgenTest, ProjectedCoordinatesFollowTheObjectThroughAnyCamera) {
    // World: translated by (1, 2, 3). Projection: u = x / 2 + 0.5, v = y / 4 + 0.5, q = z.
    NiTextureEffect* pkLight = Effect(NiTextureEffect::PROJECTED_LIGHT);
    pkLight->worldProjMat = NiMat3(NiVec3(0.5f, 0, 0), NiVec3(0, 0.25f, 0), NiVec3(0, 0, 1));
    pkLight->worldProjTrans = NiVec3(0.5f, 0.5f, 0);
    Source({{2, 0, 0, 0, 0, 1, 0.25f, 0.75f}, {0, -2, 1, 0, 0, 1, 0, 0}});
    Pipe* pkOwn = m_kFix->GetTexturePipeline();
    View(pkOwn);
    m_kFix->SetModelTransform(NiVec3(1, 2, 3), NiMat3::Identity, 1.0f);
    // Vertex (2, 0, 0) is (3, 2, 3) in the world: (2, 1, 3); vertex (0, -2, 1) is (1, 0, 4): (1, 0.5, 4).
    const auto kParallel = Run(pkOwn, {m_spTexture}, {pkLight}, 0);
    ASSERT_EQ(kParallel.size(), 2u);
    EXPECT_NEAR(kParallel[0][0], 2.0f, 1e-5f);
    EXPECT_NEAR(kParallel[0][1], 1.0f, 1e-5f);
    EXPECT_NEAR(kParallel[1][0], 1.0f, 1e-5f);
    EXPECT_NEAR(kParallel[1][1], 0.5f, 1e-5f);
    // The matrix from object space: the projection's rows as columns, then its offset row
    // (0.5 x 1 + 0.5, 0.25 x 2 + 0.5, 3).
    const D3DMATRIX& m = pkOwn->GetTexgenMatrix(0);
    const float afWant[4][3] = {{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 1}, {1, 1, 3}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], afWant[i][j], 1e-5f) << i << "," << j;
    EXPECT_EQ(StageState(m_pkDevice, 0, D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(StageState(m_pkDevice, 0, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));

    // Perspective: the device divides by q when it can, else each vertex is divided.
    pkLight->m_eCoordMode = NiTextureEffect::WORLD_PERSPECTIVE;
    pkOwn->ClearEffects();
    ASSERT_TRUE(pkOwn->GetFlags() & Pipe::FLAG_PROJECTED);
    const auto kDivided = Run(pkOwn, {m_spTexture}, {pkLight}, 0);
    ASSERT_EQ(kDivided.size(), 2u);
    ASSERT_EQ(kDivided[0].size(), 3u);
    EXPECT_NEAR(kDivided[0][2], 3.0f, 1e-5f);
    EXPECT_EQ(StageState(m_pkDevice, 0, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED));
    D3DDEVICEDESC7 kDesc = m_kDesc;
    kDesc.dpcTriCaps.dwTextureCaps &= ~D3DPTEXTURECAPS_PROJECTED;
    Pipe* pkPlain = Make(kDesc);
    ASSERT_TRUE(pkPlain);
    View(pkPlain);
    m_kFix->SetModelTransform(NiVec3(1, 2, 3), NiMat3::Identity, 1.0f);
    const auto kSoftware = Run(pkPlain, {m_spTexture}, {pkLight}, 0);
    ASSERT_EQ(kSoftware.size(), 2u);
    ASSERT_EQ(kSoftware[0].size(), 2u);
    EXPECT_NEAR(kSoftware[0][0], 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(kSoftware[0][1], 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(kSoftware[1][0], 0.25f, 1e-5f);
    EXPECT_NEAR(kSoftware[1][1], 0.125f, 1e-5f);

    // The base layer's pass copies its own texture set.
    const auto kBase = Run(pkOwn, {m_spTexture}, {pkLight}, 1);
    ASSERT_EQ(kBase.size(), 2u);
    EXPECT_FLOAT_EQ(kBase[0][0], 0.25f);
    EXPECT_FLOAT_EQ(kBase[0][1], 0.75f);
}

TEST_F(TexgenTest, SphereMapCoordinatesComeFromTheReflectedViewRay) {
    Pipe* pkOwn = m_kFix->GetTexturePipeline();
    m_kFix->SetViewFrame(NiVec3(), NiVec3(0, 0, 1), NiVec3(0, 1, 0), NiVec3(1, 0, 0),
                         NiFrustum{-1, 1, 1, -1, 0.5f, 100}, NiViewport{0, 1, 1, 0});
    m_kFix->SetModelTransform(NiVec3(0, 0, 5), NiMat3::Identity, 1.0f);
    m_kFix->SetEnvMapTexgenMode(false);
    NiTextureEffect* pkEnv = Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP);
    // Straight ahead, 5 units away: facing the camera reflects back (the map's centre);
    // turned 45 degrees towards +x it reflects along +x (u 1); towards +y along +y (v 0).
    const float h = 0.70710678f;
    Source({{0, 0, 0, 0, 0, -1, 0, 0}, {0, 0, 0, h, 0, -h, 0, 0}, {0, 0, 0, 0, h, -h, 0, 0}});
    const auto kOut = Run(pkOwn, {m_spTexture}, {pkEnv}, 1);
    ASSERT_EQ(kOut.size(), 3u);
    const float afWant[3][2] = {{0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(kOut[i][0], afWant[i][0], 1e-5f) << i;
        EXPECT_NEAR(kOut[i][1], afWant[i][1], 1e-5f) << i;
    }
    // Nothing to work on before a pass is applied, or without a source.
    States kStates({m_spTexture});
    pkOwn->BuildStages(kStates.m_pkState, nullptr, true, 1);
    EXPECT_EQ(pkOwn->TransformForTexgen(false, false, 3, 1, m_pkSource), nullptr);
    pkOwn->ApplyNextPass();
    EXPECT_EQ(pkOwn->TransformForTexgen(false, false, 3, 1, nullptr), nullptr);
}

}  // namespace
