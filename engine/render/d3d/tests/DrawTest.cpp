// The frame and the draw operations on the recording device: what reaches the device for
// every geometry kind, shadowed render states, lost surfaces and the geometry cache.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiLinesData.h"
#include "engine/geometry/NiParticlesData.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiTriStripData.h"
#include "engine/geometry/NiTriStripsData.h"
#include "engine/geometry/NiTrianglesData.h"
#include "engine/render/d3d/NiD3DRenderStateManager.h"
#include "engine/render/d3d/NiD3DVertexBufferCache.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"

using namespace d3dtest;

namespace {

NiVec3* Points(uint32_t n) {
    NiVec3* p = NiAllocArray<NiVec3>(n);
    for (uint32_t i = 0; i < n; ++i) p[i] = NiVec3(float(i), float(i % 2), 0.0f);
    return p;
}

NiTriShapeData* Quad() {
    return new NiTriShapeData(4, Points(4), nullptr, nullptr, nullptr, 2,
                              Array<uint16_t>({0, 1, 2, 0, 2, 3}));
}

struct DrawTest : ::testing::Test {
    RendererFixture m_kFix{d3d7::Backend::Recording, 3};
    States m_kStates;
    void SetUp() override {
        EnsureClasses();
        ASSERT_TRUE(m_kFix.m_spRender);
        m_kFix->SetPropertyState(m_kStates.m_pkState);
        m_kFix->SetModelTransform(NiVec3(), NiMat3::Identity, 1.0f);
    }
    void Frame(const std::function<void()>& kDraw) {
        m_kFix->StartScene(nullptr);
        kDraw();
        m_kFix->FinishScene();
    }
    NiBoundSphere m_kBound;
};

TEST_F(DrawTest, NothingReachesTheDeviceBetweenFrames) {
    NiRef<NiTriShapeData> spData = Quad();
    d3d7::ClearRecordedCalls();
    m_kFix->DrawTriShape(spData, m_kBound);
    EXPECT_TRUE(Calls("DrawIndexedPrimitiveVB").empty());
    EXPECT_TRUE(Calls("SetRenderState").empty());
    EXPECT_EQ(m_kFix->GetCachedGeometryCount(), 0u);
}

TEST_F(DrawTest, EveryGeometryKindDrawsItsPrimitivesAndIndices) {
    NiRef<NiTriShapeData> spShape = Quad();
    NiRef<NiTrianglesData> spTriangles = new NiTrianglesData(Points(6), nullptr, nullptr, nullptr, 2);
    spTriangles->ChangeActiveTriangleCount(1);  // only the active triangle is drawn
    NiRef<NiTriStripData> spStrip = new NiTriStripData(5, Points(5), nullptr, nullptr, nullptr);
    NiRef<NiTriStripsData> spStrips = new NiTriStripsData(5, Points(5), nullptr, nullptr, nullptr, 2,
                                                         Array<uint16_t>({3, 4}),
                                                         Array<uint16_t>({0, 1, 2, 1, 2, 3, 4}));
    NiRef<NiLinesData> spLines = new NiLinesData(3, Points(3), nullptr, nullptr, Array<uint8_t>({1, 1, 1}));
    NiRef<NiParticlesData> spParticles = new NiParticlesData(2, Points(2), nullptr, nullptr);
    NiFreeArray(spParticles->m_pSizes);  // no per-particle sizes: each counts as 1
    NiVec3 akScreen[8];
    d3d7::ClearRecordedCalls();
    Frame([&] {
        m_kFix->DrawTriShape(spShape, m_kBound);
        m_kFix->DrawTriangles(spTriangles, m_kBound);
        m_kFix->DrawTriStrip(spStrip, m_kBound);
        m_kFix->DrawTriStrips(spStrips, m_kBound);
        m_kFix->DrawLines(spLines, m_kBound);
        m_kFix->DrawParticles(spParticles, m_kBound);
        m_kFix->DrawScreenPolygon(4, akScreen, nullptr, nullptr);
        m_kFix->DrawScreenPolygon(8, akScreen, nullptr, nullptr);
    });
    const auto kIndexed = Calls("DrawIndexedPrimitiveVB");
    const auto kPlain = Calls("DrawPrimitiveVB");
    ASSERT_EQ(kIndexed.size(), 6u);
    ASSERT_EQ(kPlain.size(), 3u);
    using V = std::vector<uint64_t>;
    // type, start, vertex count, index count, indices (the buffer id is left out)
    auto kShape = [](const d3d7::RecordedCall& c) {
        V v{c.args[0], c.args[2], c.args[3], c.args[4]};
        v.insert(v.end(), c.args.begin() + 5, c.args.end());
        return v;
    };
    EXPECT_EQ(kShape(kIndexed[0]), (V{D3DPT_TRIANGLELIST, 0, 4, 6, 0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(kShape(kIndexed[1]), (V{D3DPT_TRIANGLESTRIP, 0, 5, 3, 0, 1, 2}));
    EXPECT_EQ(kShape(kIndexed[2]), (V{D3DPT_TRIANGLESTRIP, 0, 5, 4, 1, 2, 3, 4}));
    EXPECT_EQ(kShape(kIndexed[3]), (V{D3DPT_LINELIST, 0, 3, 6, 0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(kShape(kIndexed[4]), (V{D3DPT_TRIANGLELIST, 0, 8, 12, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(kShape(kIndexed[5]), (V{D3DPT_TRIANGLELIST, 0, 8, 12, 0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    EXPECT_EQ((V{kPlain[0].args[0], kPlain[0].args[3]}), (V{D3DPT_TRIANGLELIST, 3}));
    EXPECT_EQ((V{kPlain[1].args[0], kPlain[1].args[3]}), (V{D3DPT_TRIANGLESTRIP, 5}));
    EXPECT_EQ((V{kPlain[2].args[0], kPlain[2].args[3]}), (V{D3DPT_TRIANGLEFAN, 4}));
}

TEST_F(DrawTest, OnlyAFourVertexScreenPolygonIsAFan) {
    // Five vertices (a one-character text: the fifth repeats the fourth) are one quad in
    // strip order, both triangles, drawn without a warning.
    NiVec3 akScreen[5];
    d3dtest::DebugCapture kDebug;
    d3d7::ClearRecordedCalls();
    Frame([&] { m_kFix->DrawScreenPolygon(5, akScreen, nullptr, nullptr); });
    EXPECT_TRUE(Calls("DrawPrimitiveVB").empty());
    const auto kIndexed = Calls("DrawIndexedPrimitiveVB");
    ASSERT_EQ(kIndexed.size(), 1u);
    using V = std::vector<uint64_t>;
    EXPECT_EQ((V{kIndexed[0].args[0], kIndexed[0].args[3], kIndexed[0].args[4]}), (V{D3DPT_TRIANGLELIST, 4, 6}));
    EXPECT_EQ((V(kIndexed[0].args.begin() + 5, kIndexed[0].args.end())), (V{0, 1, 2, 1, 3, 2}));
    EXPECT_FALSE(kDebug.Has("Screen polygon"));
}

TEST_F(DrawTest, ScreenPolygonsDrawWholeTrianglesOnly) {
    std::vector<NiVec3> kPoints(4 * 700 + 2);
    d3d7::ClearRecordedCalls();
    Frame([&] { m_kFix->DrawScreenPolygon(static_cast<uint32_t>(kPoints.size()), kPoints.data(), nullptr, nullptr); });
    const auto kIndexed = Calls("DrawIndexedPrimitiveVB");
    ASSERT_EQ(kIndexed.size(), 1u);
    EXPECT_EQ(kIndexed[0].args[4], 682u * 6u);
    EXPECT_EQ(kIndexed[0].args[4] % 3, 0u);
    // The transforms of the scene are back afterwards.
    EXPECT_EQ(Calls("SetTransform").size(), 5u);
}

TEST_F(DrawTest, ASecondDrawWithTheSamePropertiesSendsNoState) {
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetAlphaBlending(true);
    spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_ONE);
    spAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_ONE);
    NiRef<NiFogProperty> spFog = new NiFogProperty;
    spFog->SetFog(true);
    m_kStates.m_pkState->SetProperty(spAlpha);
    m_kStates.m_pkState->SetProperty(spFog);
    NiRef<NiTriShapeData> spData = Quad();
    Frame([&] {
        m_kFix->DrawTriShape(spData, m_kBound);
        d3d7::ClearRecordedCalls();
        m_kFix->DrawTriShape(spData, m_kBound);
    });
    EXPECT_TRUE(Calls("SetRenderState").empty());
    EXPECT_TRUE(Calls("SetTextureStageState").empty());
    EXPECT_TRUE(Calls("SetMaterial").empty());
    EXPECT_TRUE(Calls("SetTexture").empty());
    EXPECT_EQ(Calls("DrawIndexedPrimitiveVB").size(), 1u);
}

TEST_F(DrawTest, PropertiesBecomeTheirRenderStates) {
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetAlphaBlending(true);
    spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    spAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_DESTCOLOR);
    spAlpha->SetAlphaTesting(true);
    spAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    spAlpha->SetTestRef(128);
    NiRef<NiZBufferProperty> spZ = new NiZBufferProperty;
    spZ->SetZBufferTest(true);
    spZ->SetZBufferWrite(true);
    NiRef<NiFogProperty> spFog = new NiFogProperty;
    spFog->SetFog(true);
    spFog->SetDepth(0.0f);
    spFog->SetFogColor(NiRgb(1.0f, 0.5f, 0.0f));
    m_kStates.m_pkState->SetProperty(spAlpha);
    m_kStates.m_pkState->SetProperty(spZ);
    m_kStates.m_pkState->SetProperty(spFog);
    NiFrustum kFrustum{-1, 1, 1, -1, 1.0f, 50.0f};
    m_kFix->SetViewFrame(NiVec3(), NiVec3(1, 0, 0), NiVec3(0, 1, 0), NiVec3(0, 0, 1), kFrustum, NiViewport{});
    NiRef<NiTriShapeData> spData = Quad();
    d3d7::ClearRecordedCalls();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    using V = std::vector<uint64_t>;
    EXPECT_EQ(StateValues(D3DRENDERSTATE_ALPHABLENDENABLE), (V{TRUE}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_DESTBLEND), (V{D3DBLEND_DESTCOLOR}));
    EXPECT_TRUE(StateValues(D3DRENDERSTATE_SRCBLEND).empty());  // the default already
    EXPECT_EQ(StateValues(D3DRENDERSTATE_ALPHAFUNC), (V{D3DCMP_GREATER}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_ALPHAREF), (V{128}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_ZFUNC), (V{D3DCMP_LESSEQUAL}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_ZWRITEENABLE), (V{TRUE}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_FOGENABLE), (V{TRUE}));
    // Fog of depth 0 starts and ends at the far plane.
    EXPECT_EQ(StateValues(D3DRENDERSTATE_FOGSTART), (V{NiD3DFloatBits(50.0f)}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_FOGEND), (V{NiD3DFloatBits(50.0f)}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_FOGCOLOR), (V{0xFF7F00}));

    // A track's fog colour outside 0..1 is clamped per channel, never spilling into the next.
    struct Case {
        NiRgb kColour;
        uint64_t uiPacked;
    };
    const Case akCases[] = {{NiRgb(2.0f, 0.0f, 0.0f), 0xFF0000},
                            {NiRgb(0.0f, 1.5f, -0.5f), 0x00FF00},
                            {NiRgb(-3.0f, NAN, 300.0f), 0x0000FF}};
    for (const Case& kCase : akCases) {
        spFog->SetFogColor(kCase.kColour);
        d3d7::ClearRecordedCalls();
        Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
        EXPECT_EQ(StateValues(D3DRENDERSTATE_FOGCOLOR), (V{kCase.uiPacked})) << kCase.uiPacked;
    }

    // Vertex-alpha fog leaves fog off although its switch is on.
    NiRef<NiFogProperty> spVertexFog = new NiFogProperty;
    spVertexFog->SetFog(true);
    spVertexFog->SetFogFunction(NiFogProperty::FOG_VERTEX_ALPHA);
    m_kStates.m_pkState->SetProperty(spVertexFog);
    d3d7::ClearRecordedCalls();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    EXPECT_EQ(StateValues(D3DRENDERSTATE_FOGENABLE), (V{FALSE}));
}

TEST_F(DrawTest, StencilWithoutAStencilBufferIsReportedAndModelScaleNormalises) {
    NiRef<NiStencilProperty> spStencil = new NiStencilProperty;
    spStencil->SetStencilOn(true);
    m_kStates.m_pkState->SetProperty(spStencil);
    EXPECT_EQ(m_kFix->ApplyStates(m_kStates.m_pkState, nullptr) & 2097152u, 2097152u);
    RendererFixture kStencil(d3d7::Backend::Recording, 7);
    EXPECT_EQ(kStencil->ApplyStates(m_kStates.m_pkState, nullptr) & 2097152u, 0u);

    using V = std::vector<uint64_t>;
    for (float fScale : {0.99f, 1.01f, 0.98f, 1.0f}) m_kFix->SetModelTransform(NiVec3(), NiMat3::Identity, fScale);
    EXPECT_EQ(StateValues(D3DRENDERSTATE_NORMALIZENORMALS), (V{TRUE, FALSE}));
}

TEST_F(DrawTest, ClearingStencilWithoutAStencilBufferClearsNothingButSetsTheViewport) {
    d3d7::ClearRecordedCalls();
    EXPECT_TRUE(m_kFix->ClearTargets(nullptr, NiRender::CLEAR_STENCIL));
    const auto kClear = Calls("Clear");
    ASSERT_EQ(kClear.size(), 1u);
    EXPECT_EQ(kClear[0].args[1], 0u);
    const auto kViewport = Calls("SetViewport");
    ASSERT_EQ(kViewport.size(), 1u);
    EXPECT_EQ(kViewport[0].args, (std::vector<uint64_t>{0, 0, 64, 48, 0, NiD3DFloatBits(1.0f)}));
    m_kFix->SetClearColour(NiRgb(1.0f, 0.5f, 0.0f));
    m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
    EXPECT_EQ(Calls("Clear").back().args[1], uint64_t(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(Calls("Clear").back().args[2], 0xFF7F00u);
}

TEST_F(DrawTest, LostSurfacesRefusePresentingUntilTheNextFrameRestoresThem) {
    NiRef<NiTriShapeData> spData = Quad();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    EXPECT_EQ(m_kFix->GetCachedGeometryCount(), 1u);
    EXPECT_TRUE(m_kFix->PresentFrame());
    d3d7::LoseAllSurfaces();
    EXPECT_FALSE(m_kFix->PresentFrame());
    DebugCapture kDebug;
    d3d7::ClearRecordedCalls();
    m_kFix->StartScene(nullptr);
    EXPECT_TRUE(m_kFix->IsInScene());
    EXPECT_TRUE(kDebug.Has("(Runtime): Recovered from Alt-Tab or minimization of application"));
    EXPECT_EQ(m_kFix->GetCachedGeometryCount(), 0u);
    EXPECT_EQ(Calls("SetRenderTarget").size(), 1u);
    m_kFix->DrawTriShape(spData, m_kBound);
    m_kFix->FinishScene();
    EXPECT_EQ(Calls("DrawIndexedPrimitiveVB").size(), 1u);
    EXPECT_TRUE(m_kFix->PresentFrame());
}

TEST_F(DrawTest, ChangedGeometryIsRefilledAndUnchangedGeometryKeepsItsOptimisedBuffer) {
    NiRef<NiTriShapeData> spData = Quad();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    const uint64_t uiFirst = Calls("DrawIndexedPrimitiveVB").back().args[1];
    d3d7::ClearRecordedCalls();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    EXPECT_EQ(Calls("DrawIndexedPrimitiveVB").back().args[1], uiFirst);
    spData->GetVertices()[0] = NiVec3(5, 5, 5);
    spData->MarkChanged();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    // An optimised buffer cannot be refilled: a new one replaces it.
    const uint64_t uiSecond = Calls("DrawIndexedPrimitiveVB").back().args[1];
    EXPECT_NE(uiSecond, uiFirst);
    spData->MarkChanged();
    Frame([&] { m_kFix->DrawTriShape(spData, m_kBound); });
    EXPECT_EQ(Calls("DrawIndexedPrimitiveVB").back().args[1], uiSecond);  // refilled in place
    EXPECT_EQ(m_kFix->GetCachedGeometryCount(), 1u);
    spData = nullptr;  // the data's destructor makes every renderer forget it
    EXPECT_EQ(m_kFix->GetCachedGeometryCount(), 0u);
}

}  // namespace

namespace {

TEST(VertexBufferCache, DynamicBuffersAlternateAndGrowOneAtATime) {
    RendererFixture kFix{d3d7::Backend::Recording, 3};
    ASSERT_TRUE(kFix.m_spRender);
    IDirect3D7* pkD3D = nullptr;
    kFix->GetDirect3DDevice()->GetDirect3D(&pkD3D);
    NiD3DVertexBufferCache kCache(pkD3D, kFix->GetDirect3DDevice(), true);
    pkD3D->Release();
    IDirect3DVertexBuffer7* pkA = kCache.GetDynamicBuffer(D3DFVF_XYZ, 8);
    IDirect3DVertexBuffer7* pkB = kCache.GetDynamicBuffer(D3DFVF_XYZ, 8);
    ASSERT_TRUE(pkA && pkB);
    EXPECT_NE(pkA, pkB);
    EXPECT_EQ(kCache.GetDynamicBuffer(D3DFVF_XYZ, 8), pkA);
    // Larger than before: only the buffer whose turn it is is made again.
    IDirect3DVertexBuffer7* pkBigger = kCache.GetDynamicBuffer(D3DFVF_XYZ, 64);
    D3DVERTEXBUFFERDESC kDesc{sizeof kDesc, 0, 0, 0};
    pkBigger->GetVertexBufferDesc(&kDesc);
    EXPECT_EQ(kDesc.dwNumVertices, 64u);
    EXPECT_EQ(kCache.GetDynamicBuffer(D3DFVF_XYZ, 8), pkA);
    const uint16_t* pusQuads = kCache.GetQuadIndices(2);
    EXPECT_EQ(std::vector<uint16_t>(pusQuads, pusQuads + 12),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

}  // namespace
