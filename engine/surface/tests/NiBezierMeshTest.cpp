// The Bezier mesh: edge elevation (exact degree elevation), patches bound to the shared
// arrays (shared edges tessellate to identical vertices), checked indices, levels,
// records, copies and the morpher driving its control points.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/animation/NiMorphData.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/core/NiStream.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiBezierTriangle.h"
#include "engine/surface/NiEngineRegistration.h"

namespace {

bool Near(const NiVec3& a, const NiVec3& b, float fTol = 1e-4f) {
    return (a - b).Length() <= fTol;
}

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

// Two bicubic rectangles side by side sharing their common column of control points:
// a 4 x 7 grid; patch 0 takes columns 0-3, patch 1 columns 3-6. Rows 4 extra points
// hold one listed edge's derived points.
struct TwoPatchMesh {
    explicit TwoPatchMesh(std::mt19937& kRandom, uint8_t ucLevel = 2) {
        std::uniform_real_distribution<float> kDist(-1.0f, 1.0f);
        std::vector<NiVec3> kPoints(28 + 3);
        for (uint32_t r = 0; r < 4; ++r) {
            for (uint32_t c = 0; c < 7; ++c) {
                kPoints[r * 7 + c] = NiVec3(float(c) + kDist(kRandom) * 0.3f, float(r),
                                            kDist(kRandom));
            }
        }
        spMesh = new NiBezierMesh;
        spMesh->SetMaxLevel(6);
        // The shared column as a listed cubic edge.
        EXPECT_TRUE(spMesh->SetControlData(kPoints, {}, {}, {3, 10, 17, 24}));
        for (uint32_t p = 0; p < 2; ++p) {
            std::vector<uint16_t> kIndex;
            for (uint32_t r = 0; r < 4; ++r) {
                for (uint32_t c = 0; c < 4; ++c) kIndex.push_back(static_cast<uint16_t>(r * 7 + c + 3 * p));
            }
            apkPatch[p] = new NiBezierRectangle3;
            apkPatch[p]->SetControlIndices(16, kIndex.data());
            spMesh->InsertChild(apkPatch[p]);
        }
        spMesh->SetTessellationLevel(ucLevel);
        EXPECT_TRUE(spMesh->BindPatches());
    }
    NiRef<NiBezierMesh> spMesh;
    NiBezierRectangle3* apkPatch[2];
};

TEST_F(MeshTest, ElevatedEdgesDescribeTheSameCurve) {
    std::mt19937 kRandom(1);
    TwoPatchMesh kMesh(kRandom);
    kMesh.spMesh->ElevateEdges();
    const NiVec3* p = kMesh.spMesh->GetCtrlPoints();
    const NiVec3 akCubic[4] = {p[3], p[10], p[17], p[24]};
    const NiVec3 akQuartic[5] = {p[3], p[28], p[29], p[30], p[24]};
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        const float s = 1.0f - t;
        const NiVec3 kC = akCubic[0] * (s * s * s) + akCubic[1] * (3 * s * s * t) +
                          akCubic[2] * (3 * s * t * t) + akCubic[3] * (t * t * t);
        const NiVec3 kQ = akQuartic[0] * (s * s * s * s) + akQuartic[1] * (4 * s * s * s * t) +
                          akQuartic[2] * (6 * s * s * t * t) + akQuartic[3] * (4 * s * t * t * t) +
                          akQuartic[4] * (t * t * t * t);
        EXPECT_NEAR((kC - kQ).Length(), 0.0f, 1e-5f) << t;
    }
    // Straight, evenly spaced: quarter points.
    NiRef<NiBezierMesh> spLine = new NiBezierMesh;
    ASSERT_TRUE(spLine->SetControlData({NiVec3(0, 0, 0), NiVec3(1, 0, 0), NiVec3(2, 0, 0),
                                        NiVec3(3, 0, 0), {}, {}, {}},
                                       {}, {}, {0, 1, 2, 3}));
    spLine->ElevateEdges();
    EXPECT_TRUE(spLine->GetCtrlPoints()[4] == NiVec3(0.75f, 0, 0));
    EXPECT_TRUE(spLine->GetCtrlPoints()[5] == NiVec3(1.5f, 0, 0));
    EXPECT_TRUE(spLine->GetCtrlPoints()[6] == NiVec3(2.25f, 0, 0));
}

TEST_F(MeshTest, SharedEdgesTessellateToIdenticalVertices) {
    // Property: for random control points and every level, the right edge of patch 0 and
    // the left edge of patch 1 are the same vertices, bit for bit.
    std::mt19937 kRandom(42);
    for (int iTrial = 0; iTrial < 20; ++iTrial) {
        const uint8_t ucLevel = static_cast<uint8_t>(iTrial % 7);
        TwoPatchMesh kMesh(kRandom, ucLevel);
        const uint32_t n = 1u << kMesh.apkPatch[0]->GetLevel();
        const auto& kLeft = kMesh.apkPatch[0]->TessPoints();
        const auto& kRight = kMesh.apkPatch[1]->TessPoints();
        ASSERT_EQ(kLeft.size(), (n + 1) * (n + 1));
        for (uint32_t i = 0; i <= n; ++i) {
            EXPECT_TRUE(kLeft[i * (n + 1) + n] == kRight[i * (n + 1)]) << "level " << int(ucLevel) << " row " << i;
        }
    }
}

TEST_F(MeshTest, IndicesOutsideThePointsAreRefused) {
    NiRef<NiBezierMesh> spMesh = new NiBezierMesh;
    std::vector<NiVec3> kFive(5);
    EXPECT_FALSE(spMesh->SetControlData(kFive, {}, {}, {0, 1, 2, 9}));   // index 9 of 5
    EXPECT_FALSE(spMesh->SetControlData(kFive, {}, {}, {0, 1, 2, 3, 0, 1, 2, 3}));  // 6 derived > 5
    EXPECT_TRUE(spMesh->SetControlData(std::vector<NiVec3>(9), {}, {}, {}));
    std::vector<uint16_t> kIndex(9, 0);
    kIndex[4] = 9;  // outside the nine points
    auto* pkPatch = new NiBezierRectangle2;
    pkPatch->SetControlIndices(9, kIndex.data());
    spMesh->InsertChild(pkPatch);
    EXPECT_FALSE(spMesh->BindPatches());
    EXPECT_EQ(pkPatch->GetCtrlPoints(), nullptr);
    // The same through a file: the load fails.
    std::vector<uint8_t> kBytes;
    {
        NiStream kStream;
        kStream.AddTopLevelObject(spMesh);
        ASSERT_TRUE(kStream.SaveToMemory(kBytes));
    }
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(kBytes.data(), kBytes.size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
}

TEST_F(MeshTest, LevelsRecordsAndCopies) {
    std::mt19937 kRandom(9);
    TwoPatchMesh kMesh(kRandom, 2);
    kMesh.spMesh->SetTessellationLevel(7);  // above the mesh's maximum: nothing
    EXPECT_EQ(kMesh.spMesh->GetLevel(), 2u);
    EXPECT_EQ(kMesh.apkPatch[1]->GetLevel(), 2u);

    std::vector<uint8_t> kBytes;
    {
        NiStream kStream;
        kStream.AddTopLevelObject(kMesh.spMesh);
        ASSERT_TRUE(kStream.SaveToMemory(kBytes));
    }
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkRead = static_cast<NiBezierMesh*>(kStream.TopLevelObject(0));
    EXPECT_TRUE(pkRead->IsEqualTo(kMesh.spMesh));
    auto* pkReadPatch = static_cast<NiBezierPatch*>(pkRead->GetChildAt(1));
    EXPECT_EQ(pkReadPatch->GetCtrlPoints(), pkRead->GetCtrlPoints());
    EXPECT_EQ(pkReadPatch->TessPoints(), kMesh.apkPatch[1]->TessPoints());

    NiRef<NiObject> spCopy = kMesh.spMesh->MakeCopy();
    auto* pkCopy = static_cast<NiBezierMesh*>(spCopy.Get());
    EXPECT_TRUE(pkCopy->IsEqualTo(kMesh.spMesh));
    auto* pkCopyPatch = static_cast<NiBezierPatch*>(pkCopy->GetChildAt(0));
    EXPECT_EQ(pkCopyPatch->GetCtrlPoints(), pkCopy->GetCtrlPoints());
    EXPECT_EQ(pkCopyPatch->TessPoints(), kMesh.apkPatch[0]->TessPoints());
}

TEST_F(MeshTest, TheMorpherMovesTheControlPoints) {
    std::mt19937 kRandom(4);
    TwoPatchMesh kMesh(kRandom, 1);
    const uint32_t n = kMesh.spMesh->GetCtrlPointCount();
    // Absolute data: one target with every point lifted by 5 in z, weight 1.
    NiRef<NiMorphData> spData = new NiMorphData;
    spData->ReplaceTargets(1, n);
    for (uint32_t i = 0; i < n; ++i) {
        spData->GetTarget(0)->m_kVertices[i] = kMesh.spMesh->GetCtrlPoints()[i] + NiVec3(0, 0, 5);
    }
    NiFloatKey** ppkKeys = new NiFloatKey*[1]{new NiLinFloatKey(0, 1)};
    spData->GetTarget(0)->m_kKeys.Replace(ppkKeys, 1, NiAnimationKey::KEY_LINEAR);
    const NiVec3 kBefore = kMesh.apkPatch[0]->TessPoints()[4];
    auto* pkMorpher = new NiMorpherController;
    pkMorpher->SetKeyTimes(0, 1);
    pkMorpher->SetData(spData);
    pkMorpher->AttachToTarget(kMesh.spMesh);
    ASSERT_EQ(kMesh.spMesh->FirstController(), pkMorpher);
    pkMorpher->AdvanceTo(0.5f);
    pkMorpher->ApplyResult();
    EXPECT_TRUE(Near(kMesh.apkPatch[0]->TessPoints()[4], kBefore + NiVec3(0, 0, 5)));
}

}  // namespace
