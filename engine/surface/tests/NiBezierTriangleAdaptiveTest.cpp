// Adaptive tessellation of triangular patches: the uniform refinement without a camera,
// and two cubic triangles sharing their diagonal (running opposite ways) put the same
// vertices on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierTriangle.h"
#include "engine/surface/NiEngineRegistration.h"
#include "engine/surface/tests/BezierViewTest.h"

namespace {

class TriangleAdaptiveTest : public beziertest::ViewTest {};

uint32_t Place(uint32_t j, uint32_t k) { return k * (9 - k) / 2 + j; }

TEST_F(TriangleAdaptiveTest, WithoutACameraTheRefinementIsUniform) {
    std::vector<NiVec3> kNet(10);
    for (uint32_t k = 0; k <= 3; ++k) {
        for (uint32_t j = 0; j + k <= 3; ++j) kNet[Place(j, k)] = NiVec3(float(j), float(k), float(j * k));
    }
    for (uint8_t ucLevel = 0; ucLevel <= 5; ++ucLevel) {
        NiRef<NiBezierTriangle3> spPatch = new NiBezierTriangle3;
        spPatch->SetOwnControlPoints(10, kNet.data(), nullptr, nullptr);
        spPatch->SetTessellationLevel(ucLevel);
        spPatch->SetAdaptive(true);
        const uint32_t n = 1u << ucLevel;
        EXPECT_EQ(spPatch->GetTessVertexCount(), (n + 1) * (n + 2) / 2) << int(ucLevel);
        EXPECT_EQ(spPatch->GetTessTriangleCount(), n * n) << int(ucLevel);
    }
}

TEST_F(TriangleAdaptiveTest, DiagonalSharedBothWaysHasNoCracks) {
    std::mt19937 kRandom(77);
    std::uniform_real_distribution<float> kDist(-1.0f, 1.0f);
    uint32_t uiRefined = 0;
    for (int iTrial = 0; iTrial < 30; ++iTrial) {
        // Patch A over the lower-left half of the unit square, B over the upper-right half;
        // B's places (j, k) sit at (1 - j/3, 1 - k/3), so B's diagonal runs opposite to A's.
        const float fBump = 0.3f + 0.05f * float(iTrial % 8);
        std::vector<NiVec3> kPoints;
        std::vector<uint16_t> kA(10), kB(10);
        auto World = [&](float p, float q) {
            return NiVec3(3.0f + fBump * kDist(kRandom), 2.0f * p - 1.0f, 2.0f * q - 1.0f);
        };
        for (uint32_t k = 0; k <= 3; ++k) {
            for (uint32_t j = 0; j + k <= 3; ++j) {
                kA[Place(j, k)] = uint16_t(kPoints.size());
                kPoints.push_back(World(j / 3.0f, k / 3.0f));
            }
        }
        for (uint32_t k = 0; k <= 3; ++k) {
            for (uint32_t j = 0; j + k <= 3; ++j) {
                if (j + k == 3) {
                    kB[Place(j, k)] = kA[Place(k, j)];  // the shared diagonal, reversed
                } else {
                    kB[Place(j, k)] = uint16_t(kPoints.size());
                    kPoints.push_back(World(1.0f - j / 3.0f, 1.0f - k / 3.0f));
                }
            }
        }
        NiRef<NiBezierMesh> spMesh = new NiBezierMesh;
        spMesh->SetMaxLevel(7);
        ASSERT_TRUE(spMesh->SetControlData(kPoints, {}, {}, {}));
        NiBezierTriangle3* apkPatch[2];
        for (int p = 0; p < 2; ++p) {
            apkPatch[p] = new NiBezierTriangle3;
            apkPatch[p]->SetControlIndices(10, (p == 0 ? kA : kB).data());
            apkPatch[p]->m_fPixelTol = 2.0f;
            apkPatch[p]->m_fFlatnessTol = 0.01f;
            apkPatch[p]->m_auiNeighbour[2] = uint32_t(1 - p);
            apkPatch[p]->m_asNeighbourEdge[2] = -3;  // the other's edge 2, opposite way
            spMesh->InsertChild(apkPatch[p]);
        }
        spMesh->UpdateSubtree(0.0f);
        ASSERT_TRUE(spMesh->BindPatches());
        for (auto* pkPatch : apkPatch) pkPatch->PrepareForDraw(m_spCamera);
        spMesh->SetTessellationLevel(1);
        spMesh->SetAdaptive(true);
        for (int iPass = 0; iPass < 2; ++iPass) {
            if (iPass == 1) spMesh->RetessellatePatches();
            // A's diagonal points (u, v) against B's mirrored (v, u).
            std::vector<std::pair<std::pair<int, int>, NiVec3>> kOnA, kOnB;
            for (int p = 0; p < 2; ++p) {
                const auto& kGrid = apkPatch[p]->AdaptiveGrid();
                for (size_t i = 0; i < kGrid.size(); ++i) {
                    if (kGrid[i].first + kGrid[i].second != 128) continue;
                    const std::pair<int, int> kKey = p == 0 ? std::make_pair(int(kGrid[i].first), int(kGrid[i].second))
                                                            : std::make_pair(int(kGrid[i].second), int(kGrid[i].first));
                    (p == 0 ? kOnA : kOnB).emplace_back(kKey, apkPatch[p]->TessPoints()[i]);
                }
            }
            auto ByKey = [](const auto& x, const auto& y) { return x.first < y.first; };
            std::sort(kOnA.begin(), kOnA.end(), ByKey);
            std::sort(kOnB.begin(), kOnB.end(), ByKey);
            ASSERT_EQ(kOnA.size(), kOnB.size()) << "trial " << iTrial << " pass " << iPass;
            for (size_t i = 0; i < kOnA.size(); ++i) {
                EXPECT_EQ(kOnA[i].first, kOnB[i].first);
                EXPECT_LT((kOnA[i].second - kOnB[i].second).Length(), 1e-5f);
            }
            uiRefined += kOnA.size() > 3 ? 1 : 0;
        }
    }
    EXPECT_GT(uiRefined, 10u);
}

}  // namespace
