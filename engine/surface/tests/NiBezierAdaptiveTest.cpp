// Adaptive tessellation of rectangular patches: the uniform refinement without a camera,
// refinement where the surface is curved and large on screen, none for a flat regular
// net, and no cracks between two patches that share an edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiEngineRegistration.h"
#include "engine/surface/tests/BezierViewTest.h"

namespace {

class AdaptiveTest : public beziertest::ViewTest {};

// Two bicubic patches side by side in a mesh in front of the camera (x about 3), sharing
// the control column 3 (patch 0's edge 2 is patch 1's edge 1). Bumps along x make them
// curved.
struct SharedEdgeMesh {
    SharedEdgeMesh(std::mt19937& kRandom, float fBump, NiCamera* pkCamera) {
        std::uniform_real_distribution<float> kDist(-1.0f, 1.0f);
        std::vector<NiVec3> kPoints(28);
        for (uint32_t r = 0; r < 4; ++r) {
            for (uint32_t c = 0; c < 7; ++c) {
                kPoints[r * 7 + c] = NiVec3(3.0f + fBump * kDist(kRandom), -1.5f + 0.5f * c, -0.75f + 0.5f * r);
            }
        }
        spMesh = new NiBezierMesh;
        spMesh->SetMaxLevel(6);
        EXPECT_TRUE(spMesh->SetControlData(kPoints, {}, {}, {}));
        for (uint32_t p = 0; p < 2; ++p) {
            std::vector<uint16_t> kIndex;
            for (uint32_t r = 0; r < 4; ++r) {
                for (uint32_t c = 0; c < 4; ++c) kIndex.push_back(uint16_t(r * 7 + c + 3 * p));
            }
            apkPatch[p] = new NiBezierRectangle3;
            apkPatch[p]->SetControlIndices(16, kIndex.data());
            apkPatch[p]->m_fPixelTol = 2.0f;
            apkPatch[p]->m_fFlatnessTol = 0.01f;
            spMesh->InsertChild(apkPatch[p]);
        }
        apkPatch[0]->m_auiNeighbour[2] = 1;
        apkPatch[0]->m_asNeighbourEdge[2] = 2;  // patch 1's edge 1
        apkPatch[1]->m_auiNeighbour[1] = 0;
        apkPatch[1]->m_asNeighbourEdge[1] = 3;  // patch 0's edge 2
        spMesh->UpdateSubtree(0.0f);
        EXPECT_TRUE(spMesh->BindPatches());
        for (NiBezierRectangle3* pkPatch : apkPatch) pkPatch->PrepareForDraw(pkCamera);
        spMesh->SetTessellationLevel(1);
        spMesh->SetAdaptive(true);
    }
    // Grid v of the vertices on an edge column u (0 or 64) of a patch, with positions.
    static std::vector<std::pair<uint16_t, NiVec3>> EdgeVertices(const NiBezierRectangle3* pkPatch,
                                                                 uint16_t usU) {
        std::vector<std::pair<uint16_t, NiVec3>> kResult;
        const auto& kGrid = pkPatch->AdaptiveGrid();
        for (size_t i = 0; i < kGrid.size(); ++i) {
            if (kGrid[i].first == usU) kResult.emplace_back(kGrid[i].second, pkPatch->TessPoints()[i]);
        }
        std::sort(kResult.begin(), kResult.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return kResult;
    }
    NiRef<NiBezierMesh> spMesh;
    NiBezierRectangle3* apkPatch[2];
};

TEST_F(AdaptiveTest, WithoutACameraTheRefinementIsUniform) {
    const std::vector<NiVec3> kFlat = [] {
        std::vector<NiVec3> k(16);
        for (uint32_t i = 0; i < 16; ++i) k[i] = NiVec3(float(i % 4), float(i / 4), float(i % 3));
        return k;
    }();
    for (uint8_t ucLevel = 0; ucLevel <= 6; ++ucLevel) {
        NiRef<NiBezierRectangle3> spPatch = new NiBezierRectangle3;
        spPatch->SetOwnControlPoints(16, kFlat.data(), nullptr, nullptr);
        spPatch->SetTessellationLevel(ucLevel);
        spPatch->SetAdaptive(true);
        const uint32_t n = 1u << ucLevel;
        EXPECT_EQ(spPatch->GetTessVertexCount(), (n + 1) * (n + 1)) << int(ucLevel);
        EXPECT_EQ(spPatch->GetTessTriangleCount(), 2 * n * n) << int(ucLevel);
        EXPECT_TRUE(spPatch->TessPoints()[3] == kFlat[15]);  // corner (1, 1) is vertex 3
    }
    // Level 1: four cells cut in a checkerboard.
    NiRef<NiBezierRectangle3> spPatch = new NiBezierRectangle3;
    spPatch->SetOwnControlPoints(16, kFlat.data(), nullptr, nullptr);
    spPatch->SetTessellationLevel(1);
    spPatch->SetAdaptive(true);
    EXPECT_EQ(spPatch->GetTessTriangleCount(), 8u);
}

TEST_F(AdaptiveTest, APassAfterTheStampWrapsFindsNothingOfOldPasses) {
    // The first pass records the whole 65 x 65 grid. The 65,534 passes at level 0 after it
    // write only the corners and the edge midpoints of the square, so the next pass, whose
    // stamp comes round to the first one's, asks about the level-1 cells' entries that only
    // the first pass wrote: they must not count as this pass's vertices.
    std::vector<NiVec3> kNet(16);
    for (uint32_t i = 0; i < 16; ++i) kNet[i] = NiVec3(float(i % 4), float(i / 4), float(i % 3));
    NiRef<NiBezierRectangle3> spPatch = new NiBezierRectangle3;
    spPatch->SetOwnControlPoints(16, kNet.data(), nullptr, nullptr);
    spPatch->SetAdaptive(true);
    spPatch->SetTessellationLevel(6);
    ASSERT_EQ(spPatch->GetTessVertexCount(), 65u * 65u);
    for (uint32_t uiPass = 0; uiPass < 65534; ++uiPass) spPatch->Tessellate(0);
    ASSERT_EQ(spPatch->GetTessVertexCount(), 4u);
    spPatch->Tessellate(1);
    EXPECT_EQ(spPatch->GetTessVertexCount(), 9u);
    EXPECT_EQ(spPatch->GetTessTriangleCount(), 8u);
    for (uint16_t usVertex : spPatch->TessTriangles()) ASSERT_LT(usVertex, spPatch->GetTessVertexCount());
}

TEST_F(AdaptiveTest, CurvedPatchesRefineFlatOnesDoNot) {
    std::mt19937 kRandom(5);
    SharedEdgeMesh kCurved(kRandom, 0.8f, m_spCamera);
    EXPECT_GT(kCurved.apkPatch[0]->GetTessTriangleCount(), 8u);
    SharedEdgeMesh kFlat(kRandom, 0.0f, m_spCamera);
    EXPECT_EQ(kFlat.apkPatch[0]->GetTessTriangleCount(), 8u);
    EXPECT_EQ(kFlat.apkPatch[1]->GetTessVertexCount(), 9u);
}

TEST_F(AdaptiveTest, SharedEdgesHaveNoCracks) {
    // Property: for random curved nets, both patches put the same vertices on their
    // shared edge, bit for bit, in the first pass and in a second one (answered from the
    // first patch's edge record).
    std::mt19937 kRandom(2024);
    uint32_t uiRefined = 0;
    for (int iTrial = 0; iTrial < 30; ++iTrial) {
        SharedEdgeMesh kMesh(kRandom, 0.2f + 0.05f * float(iTrial % 10), m_spCamera);
        for (int iPass = 0; iPass < 2; ++iPass) {
            if (iPass == 1) kMesh.spMesh->RetessellatePatches();
            const auto kLeft = SharedEdgeMesh::EdgeVertices(kMesh.apkPatch[0], 64);
            const auto kRight = SharedEdgeMesh::EdgeVertices(kMesh.apkPatch[1], 0);
            ASSERT_EQ(kLeft.size(), kRight.size()) << "trial " << iTrial << " pass " << iPass;
            for (size_t i = 0; i < kLeft.size(); ++i) {
                EXPECT_EQ(kLeft[i].first, kRight[i].first);
                EXPECT_TRUE(kLeft[i].second == kRight[i].second);
            }
            uiRefined += kLeft.size() > 3 ? 1 : 0;
        }
    }
    EXPECT_GT(uiRefined, 10u);  // the shared edge itself was refined in many trials
}

}  // namespace
