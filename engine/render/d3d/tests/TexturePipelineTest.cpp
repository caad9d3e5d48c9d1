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

}  // namespace
