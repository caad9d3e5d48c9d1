// Bezier patches: basis functions against de Casteljau and finite differences, uniform
// tessellation counts and order, the hand-over to the triangle data, records with checked
// counts and levels, copies.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiPickQuery.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/surface/NiBezierBasis.h"
#include "engine/surface/NiBezierCylinder.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiBezierTriangle.h"
#include "engine/surface/NiEngineRegistration.h"

namespace {

class PatchTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

bool Near(const NiVec3& a, const NiVec3& b, float fTol = 1e-4f) {
    return std::fabs(a.x - b.x) <= fTol && std::fabs(a.y - b.y) <= fTol && std::fabs(a.z - b.z) <= fTol;
}

std::vector<NiVec3> RandomPoints(std::mt19937& kRandom, uint32_t n) {
    std::uniform_real_distribution<float> kDist(-2.0f, 2.0f);
    std::vector<NiVec3> kPoints(n);
    for (NiVec3& rkP : kPoints) rkP = NiVec3(kDist(kRandom), kDist(kRandom), kDist(kRandom));
    return kPoints;
}

// de Casteljau on a triangle net of degree n (places as the basis orders them).
NiVec3 TriangleDeCasteljau(std::vector<NiVec3> kNet, uint32_t n, float u, float v) {
    const float w = 1.0f - u - v;
    auto Place = [](uint32_t m, uint32_t j, uint32_t k) { return k * (2 * m + 3 - k) / 2 + j; };
    for (uint32_t m = n; m > 0; --m) {
        std::vector<NiVec3> kNext(NiBezierTriangleCount(m - 1));
        for (uint32_t k = 0; k < m; ++k) {
            for (uint32_t j = 0; j + k < m; ++j) {
                kNext[Place(m - 1, j, k)] = kNet[Place(m, j, k)] * w + kNet[Place(m, j + 1, k)] * u +
                                            kNet[Place(m, j, k + 1)] * v;
            }
        }
        kNet = kNext;
    }
    return kNet[0];
}

NiVec3 CurveDeCasteljau(std::vector<NiVec3> kPoints, float t) {
    for (size_t m = kPoints.size(); m > 1; --m) {
        for (size_t i = 0; i + 1 < m; ++i) kPoints[i] = kPoints[i] * (1.0f - t) + kPoints[i + 1] * t;
    }
    return kPoints[0];
}

NiVec3 RectangleDeCasteljau(const std::vector<NiVec3>& kNet, uint32_t n, float u, float v) {
    std::vector<NiVec3> kColumn;
    for (uint32_t j = 0; j <= n; ++j) {
        kColumn.push_back(CurveDeCasteljau(std::vector<NiVec3>(kNet.begin() + j * (n + 1),
                                                               kNet.begin() + (j + 1) * (n + 1)), u));
    }
    return CurveDeCasteljau(kColumn, v);
}

NiVec3 Blend(const std::vector<NiVec3>& kNet, const std::vector<float>& kWeights) {
    NiVec3 kSum;
    for (size_t i = 0; i < kNet.size(); ++i) kSum += kNet[i] * kWeights[i];
    return kSum;
}

TEST_F(PatchTest, BasisMatchesDeCasteljauAndItsDerivatives) {
    std::mt19937 kRandom(7);
    std::uniform_real_distribution<float> kUnit(0.0f, 1.0f);
    for (uint32_t uiDegree = 2; uiDegree <= 4; ++uiDegree) {
        const uint32_t n = NiBezierTriangleCount(uiDegree);
        const auto kNet = RandomPoints(kRandom, n);
        for (int iSample = 0; iSample < 20; ++iSample) {
            float u = kUnit(kRandom), v = kUnit(kRandom);
            if (u + v > 1.0f) { u = 1.0f - u; v = 1.0f - v; }
            std::vector<float> kB(n), kDu(n), kDv(n), kB1(n), kB2(n);
            NiBezierTriangleBasis(uiDegree, u, v, kB.data(), kDu.data(), kDv.data());
            float fSum = 0.0f;
            for (float f : kB) fSum += f;
            EXPECT_NEAR(fSum, 1.0f, 1e-5f);
            EXPECT_TRUE(Near(Blend(kNet, kB), TriangleDeCasteljau(kNet, uiDegree, u, v)));
            const float h = 1e-3f;
            NiBezierTriangleBasis(uiDegree, u + h, v, kB1.data(), nullptr, nullptr);
            NiBezierTriangleBasis(uiDegree, u - h, v, kB2.data(), nullptr, nullptr);
            EXPECT_TRUE(Near(Blend(kNet, kDu), (Blend(kNet, kB1) - Blend(kNet, kB2)) / (2 * h), 2e-2f));
            NiBezierTriangleBasis(uiDegree, u, v + h, kB1.data(), nullptr, nullptr);
            NiBezierTriangleBasis(uiDegree, u, v - h, kB2.data(), nullptr, nullptr);
            EXPECT_TRUE(Near(Blend(kNet, kDv), (Blend(kNet, kB1) - Blend(kNet, kB2)) / (2 * h), 2e-2f));
        }
    }
    for (uint32_t uiDegree = 2; uiDegree <= 3; ++uiDegree) {
        const uint32_t n = NiBezierRectangleCount(uiDegree);
        const auto kNet = RandomPoints(kRandom, n);
        for (int iSample = 0; iSample < 20; ++iSample) {
            const float u = kUnit(kRandom), v = kUnit(kRandom);
            std::vector<float> kB(n), kDu(n), kDv(n), kB1(n), kB2(n);
            NiBezierRectangleBasis(uiDegree, u, v, kB.data(), kDu.data(), kDv.data());
            EXPECT_TRUE(Near(Blend(kNet, kB), RectangleDeCasteljau(kNet, uiDegree, u, v)));
            const float h = 1e-3f;
            NiBezierRectangleBasis(uiDegree, u + h, v, kB1.data(), nullptr, nullptr);
            NiBezierRectangleBasis(uiDegree, u - h, v, kB2.data(), nullptr, nullptr);
            EXPECT_TRUE(Near(Blend(kNet, kDu), (Blend(kNet, kB1) - Blend(kNet, kB2)) / (2 * h), 2e-2f));
            NiBezierRectangleBasis(uiDegree, u, v + h, kB1.data(), nullptr, nullptr);
            NiBezierRectangleBasis(uiDegree, u, v - h, kB2.data(), nullptr, nullptr);
            EXPECT_TRUE(Near(Blend(kNet, kDv), (Blend(kNet, kB1) - Blend(kNet, kB2)) / (2 * h), 2e-2f));
        }
    }
    // Hand-computed: the quadratic triangle at (1/2, 1/4), w = 1/4.
    float afB[6];
    NiBezierTriangleBasis(2, 0.5f, 0.25f, afB, nullptr, nullptr);
    const float afExpected[6] = {1.0f / 16, 0.25f, 0.25f, 0.125f, 0.25f, 1.0f / 16};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(afB[i], afExpected[i]) << i;
}

template <class TPatch>
NiRef<TPatch> Standalone(const std::vector<NiVec3>& kPoints, bool bNormals = false) {
    NiRef<TPatch> spPatch = new TPatch;
    spPatch->SetWantsNormals(bNormals);
    spPatch->SetOwnControlPoints(static_cast<uint16_t>(kPoints.size()), kPoints.data(), nullptr, nullptr);
    return spPatch;
}

TEST_F(PatchTest, UniformTessellationCountsPerLevel) {
    std::mt19937 kRandom(3);
    auto spTri = Standalone<NiBezierTriangle3>(RandomPoints(kRandom, 10));
    auto spRect = Standalone<NiBezierRectangle3>(RandomPoints(kRandom, 16));
    for (uint8_t ucLevel = 0; ucLevel <= 7; ++ucLevel) {
        const uint32_t n = 1u << ucLevel;
        spTri->Tessellate(ucLevel);
        EXPECT_EQ(spTri->GetTessVertexCount(), (n + 1) * (n + 2) / 2);
        EXPECT_EQ(spTri->GetTessTriangleCount(), n * n);
        if (ucLevel > 6) continue;
        spRect->Tessellate(ucLevel);
        EXPECT_EQ(spRect->GetTessVertexCount(), (n + 1) * (n + 1));
        EXPECT_EQ(spRect->GetTessTriangleCount(), 2 * n * n);
    }
    // Level 1 triangle: vertices (0,0), (1/2,0), (1,0), (0,1/2), (1/2,1/2), (0,1).
    auto spFlat = Standalone<NiBezierTriangle2>({NiVec3(0, 0, 0), NiVec3(0.5f, 0, 0), NiVec3(1, 0, 0),
                                                 NiVec3(0, 0.5f, 0), NiVec3(0.5f, 0.5f, 0),
                                                 NiVec3(0, 1, 0)}, true);
    spFlat->Tessellate(1);
    const NiVec3 akExpected[] = {NiVec3(0, 0, 0), NiVec3(0.5f, 0, 0), NiVec3(1, 0, 0),
                                 NiVec3(0, 0.5f, 0), NiVec3(0.5f, 0.5f, 0), NiVec3(0, 1, 0)};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Near(spFlat->TessPoints()[i], akExpected[i])) << i;
    const std::vector<uint16_t> kTris = {0, 1, 3, 1, 4, 3, 1, 2, 4, 3, 4, 5};
    EXPECT_EQ(spFlat->TessTriangles(), kTris);
    // A flat patch's normals are the plane's, in the direction of du × dv.
    for (const NiVec3& kNormal : spFlat->TessNormals()) EXPECT_TRUE(Near(kNormal, NiVec3(0, 0, 1)));
    EXPECT_EQ(spFlat->GetKernelMask(), NiBezierPatch::KERNEL_NORMAL);
    // Level 0 rectangle: the corners and triangles (0, 1, 2), (1, 3, 2).
    spRect->Tessellate(0);
    EXPECT_EQ(spRect->TessTriangles(), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
}

TEST_F(PatchTest, TriangleDataIsKeptAndItsChangeCountMovesOn) {
    std::mt19937 kRandom(5);
    auto spTri = Standalone<NiBezierTriangle4>(RandomPoints(kRandom, 15));
    spTri->Tessellate(2);
    NiTriShapeDynamicData* pkData = spTri->GetTriData();
    ASSERT_NE(pkData, nullptr);
    EXPECT_EQ(pkData->ActiveVertexCount(), 15u);
    EXPECT_EQ(pkData->ActiveTriangleCount(), 16u);
    const uint16_t usChanges = pkData->GetChangeCount();
    spTri->SetTessellationLevel(3);
    EXPECT_EQ(spTri->GetTriData(), pkData);
    EXPECT_EQ(pkData->GetChangeCount(), uint16_t(usChanges + 1));
    EXPECT_EQ(pkData->ActiveTriangleCount(), 64u);
    EXPECT_TRUE(pkData->m_pVertex[44] == spTri->TessPoints()[44]);
    spTri->SetTessellationLevel(8);  // above the maximum: nothing
    EXPECT_EQ(spTri->GetLevel(), 3u);
    EXPECT_EQ(pkData->ActiveTriangleCount(), 64u);
}

TEST_F(PatchTest, TriangleDataRefersToTheOutputArraysAtTheirCapacity) {
    // A bent cylinder refined by curvature beyond its level: its buffers, sized for the
    // uniform grid, grew past the vertices used.
    const std::vector<NiVec3> kPoints = {NiVec3(0, 0, 0), NiVec3(1, 1, 0), NiVec3(2, 0, 0),
                                         NiVec3(0, 0, 2), NiVec3(1, 1, 2), NiVec3(2, 0, 2)};
    const std::vector<NiRgba> kColors(6, NiRgba(1, 0.5f, 0, 1));
    NiRef<NiBezierCylinder> spCylinder = new NiBezierCylinder;
    spCylinder->m_usShapeParam = 2;
    spCylinder->m_ucStations = 1;
    spCylinder->m_fFlatnessTol = 0.001f;
    spCylinder->SetWantsNormals(true);
    spCylinder->SetOwnControlPoints(6, kPoints.data(), nullptr, kColors.data());
    spCylinder->SetTessellationLevel(1);
    spCylinder->SetAdaptive(true);
    NiRef<NiTriShapeDynamicData> spData = spCylinder->GetTriData();
    ASSERT_GT(spCylinder->TessPoints().Capacity(), spCylinder->GetTessVertexCount());
    EXPECT_EQ(spData->GetVertexCount(), spCylinder->TessPoints().Capacity());
    EXPECT_EQ(spData->ActiveVertexCount(), spCylinder->GetTessVertexCount());
    EXPECT_EQ(spData->ActiveTriangleCount(), spCylinder->GetTessTriangleCount());
    EXPECT_EQ(spData->GetVertices(), spCylinder->TessPoints().data());
    EXPECT_EQ(spData->GetNormals(), spCylinder->TessNormals().data());
    EXPECT_EQ(spData->GetColors(), spCylinder->TessColors().data());
    EXPECT_EQ(spData->GetTriList(), spCylinder->TessTriangles().data());
    // The patch takes its arrays back when it goes: data held elsewhere names nothing.
    spCylinder = nullptr;
    EXPECT_EQ(spData->GetVertices(), nullptr);
    EXPECT_EQ(spData->GetTriList(), nullptr);
    EXPECT_EQ(spData->GetVertexCount(), 0u);
    EXPECT_EQ(spData->ActiveVertexCount(), 0u);
    EXPECT_EQ(spData->ActiveTriangleCount(), 0u);
}

// A standalone biquadratic rectangle written by the engine with the given control-point
// count, stored level and texture-set count.
std::vector<uint8_t> RectangleBytes(uint16_t usCount, uint8_t ucLevel, uint16_t usTexSets) {
    std::vector<NiVec3> kPoints(usCount);
    for (uint32_t i = 0; i < usCount; ++i) kPoints[i] = NiVec3(float(i % 3), float(i / 3), 0);
    std::vector<NiVec2> kTexture(usCount, NiVec2(0.1f, 0.2f));
    NiRef<NiBezierRectangle2> spPatch = new NiBezierRectangle2;
    spPatch->SetOwnControlPoints(usCount, kPoints.data(), kTexture.data(), nullptr);
    spPatch->m_ucLevel = ucLevel;
    spPatch->SetTexSets(usTexSets);
    std::vector<uint8_t> kBytes;
    NiStream kStream;
    kStream.AddTopLevelObject(spPatch);
    kStream.SaveToMemory(kBytes);
    return kBytes;
}

TEST_F(PatchTest, RecordsCheckCountsAndLevels) {
    {
        const auto kBytes = RectangleBytes(9, 9, 5);
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        auto* pkPatch = static_cast<NiBezierRectangle2*>(kStream.TopLevelObject(0));
        EXPECT_EQ(pkPatch->GetLevel(), 6u);     // a stored level above the maximum
        EXPECT_EQ(pkPatch->GetTexSets(), 1u);   // texture coordinates make one set
        EXPECT_EQ(pkPatch->GetTessVertexCount(), 65u * 65u);
        EXPECT_EQ(pkPatch->GetKernelMask(), NiBezierPatch::KERNEL_TEXTURE);
    }
    for (uint16_t usCount : {uint16_t(4), uint16_t(16)}) {
        const auto kBytes = RectangleBytes(usCount, 1, 1);
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << usCount;
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
    }
}

TEST_F(PatchTest, StandalonePatchesRoundTripAndCopy) {
    std::mt19937 kRandom(11);
    auto kPoints = RandomPoints(kRandom, 10);
    std::vector<NiVec2> kTexture(10, NiVec2(0.25f, 0.5f));
    std::vector<NiRgba> kColors(10, NiRgba(1, 0.5f, 0, 1));
    NiRef<NiBezierTriangle3> spTri = new NiBezierTriangle3;
    spTri->SetWantsNormals(true);
    spTri->SetOwnControlPoints(10, kPoints.data(), kTexture.data(), kColors.data());
    spTri->m_auiNeighbour[2] = 4;
    spTri->m_asNeighbourEdge[2] = -2;
    spTri->SetTessellationLevel(2);
    EXPECT_EQ(spTri->GetKernelMask(), 7u);
    EXPECT_TRUE(spTri->TessTexture()[3] == NiVec2(0.25f, 0.5f));
    std::vector<uint8_t> kBytes;
    {
        NiStream kStream;
        kStream.AddTopLevelObject(spTri);
        ASSERT_TRUE(kStream.SaveToMemory(kBytes));
    }
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkRead = static_cast<NiBezierTriangle3*>(kStream.TopLevelObject(0));
    EXPECT_TRUE(pkRead->IsEqualTo(spTri));
    EXPECT_EQ(pkRead->TessPoints(), spTri->TessPoints());
    NiRef<NiObject> spCopy = spTri->MakeCopy();
    auto* pkCopy = static_cast<NiBezierTriangle3*>(spCopy.Get());
    EXPECT_TRUE(pkCopy->IsEqualTo(spTri));
    EXPECT_EQ(pkCopy->TessPoints(), spTri->TessPoints());
    pkCopy->m_auiNeighbour[2] = 5;
    EXPECT_FALSE(pkCopy->IsEqualTo(spTri));
    // The tolerances are not the record's and not copied: a copy starts from the defaults.
    spTri->m_fFlatnessTol = 0.5f;
    spTri->m_fPixelTol = 1.0f;
    NiRef<NiObject> spCopy2 = spTri->MakeCopy();
    EXPECT_EQ(static_cast<NiBezierTriangle3*>(spCopy2.Get())->m_fFlatnessTol, 0.1f);
    EXPECT_EQ(static_cast<NiBezierTriangle3*>(spCopy2.Get())->m_fPixelTol, 4.0f);
}

}  // namespace

namespace {

TEST_F(PatchTest, PatchesDrawTheirTriangleData) {
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
    spCamera->SetRenderer(spRender);
    spCamera->UpdateSubtree(0.0f);
    NiRef<NiNode> spRoot = new NiNode;
    auto spPatch = Standalone<NiBezierRectangle2>(
        {NiVec3(0, 0, 10), NiVec3(1, 0, 10), NiVec3(2, 0, 10), NiVec3(0, 1, 10), NiVec3(1, 1, 10),
         NiVec3(2, 1, 10), NiVec3(0, 2, 10), NiVec3(1, 2, 10), NiVec3(2, 2, 10)});
    spPatch->SetTessellationLevel(2);
    spRoot->InsertChild(spPatch);
    spRoot->UpdateSubtree(0.0f);
    spRoot->RefreshPropertyState();
    spRoot->RefreshEffectState();
    EXPECT_NEAR(spPatch->m_worldBound.centre.z, 10.0f, 1e-5f);
    spPatch->PrepareForDraw(spCamera);
    spPatch->DrawSelf(spCamera);
    EXPECT_EQ(spRender->Count("DrawTriShape"), 1u);
    EXPECT_EQ(spPatch->GetCamera(), spCamera.Get());
    bool bData = false;
    for (const NiRecordedCall& kCall : spRender->GetCalls()) {
        bData |= kCall.m_kName == "DrawTriShape" && kCall.m_pvObject == spPatch->GetTriData();
    }
    EXPECT_TRUE(bData);
}

}  // namespace

namespace {

TEST_F(PatchTest, RayPicksHitTheTessellatedSurface) {
    // A flat biquadratic patch on z = 0 over [0, 2] x [0, 2], moved to z = 5.
    std::vector<NiVec3> kPoints;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) kPoints.emplace_back(float(c), float(r), 0.0f);
    }
    auto spPatch = Standalone<NiBezierRectangle2>(kPoints);
    spPatch->SetTessellationLevel(2);
    spPatch->m_localTranslate = NiVec3(0, 0, 5);
    spPatch->UpdateSubtree(0.0f);
    NiPickQuery kQuery;
    kQuery.wantNormal = 1;
    EXPECT_TRUE(spPatch->PickWithRay(NiVec3(0.3f, 1.7f, 10), NiVec3(0, 0, -1), kQuery));
    ASSERT_EQ(kQuery.results.GetUsed(), 1u);
    const NiPickRecord* pkRecord = kQuery.lastRecord;
    EXPECT_TRUE(Near(pkRecord->point, NiVec3(0.3f, 1.7f, 5)));
    EXPECT_NEAR(pkRecord->distance, 5.0f, 1e-4f);
    EXPECT_TRUE(Near(pkRecord->normal, NiVec3(0, 0, 1)));
    NiPickQuery kMiss;
    EXPECT_FALSE(spPatch->PickWithRay(NiVec3(3.5f, 1, 10), NiVec3(0, 0, -1), kMiss));
    // Bound mode: one record naming the patch.
    NiPickQuery kBound;
    kBound.triangleMode = 0;
    EXPECT_TRUE(spPatch->PickWithRay(NiVec3(1, 1, 10), NiVec3(0, 0, -1), kBound));
    EXPECT_EQ(kBound.lastRecord->object.Get(), spPatch.Get());
}

}  // namespace
