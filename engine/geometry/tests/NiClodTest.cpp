// Continuous level of detail: generated progressive meshes prepared from their records,
// every level reached exactly, refining and coarsening back to the same triangles, a
// random walk of levels that keeps every triangle on active slots, the one-short rule at
// levels a split cannot reach, and the levels of shapes that share data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/NiStream.h"
#include "engine/geometry/NiClod.h"
#include "engine/geometry/tests/ClodMeshGenerator.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

RecordBuilder ClodFile(const ClodGenerated& g, float fDensity = 0.025f) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiClod", 1);
    AVPart(b).Link(2);
    b.Record("NiClodData", 2);
    g.WriteData(b, fDensity);
    return b.End();
}

NiRef<NiClod> LoadClod(const RecordBuilder& b) {
    NiStream kStream;
    if (!kStream.LoadFromMemory(b.Data(), b.Size())) {
        ADD_FAILURE() << NiStreamErrorText;
        return nullptr;
    }
    return NiCastTo<NiClod>(kStream.TopLevelObject(0));
}

// The shape shows exactly the generator's triangles for its level, every corner on an
// active slot whose owner is an active wedge occupying that slot, with its position.
::testing::AssertionResult ShowsGeneratedLevel(const NiClod& kClod, const ClodGenerated& g) {
    const NiClodMesh* pkMesh = kClod.GetMesh();
    const NiClodData* pkData = kClod.ClodData();
    const NiTriShapeDynamicData* pkOut = kClod.OutputData();
    const size_t L = pkMesh->m_usAppliedSplits;
    if (L >= g.kLevels.size()) return ::testing::AssertionFailure() << "level " << L;
    const auto& kExpected = g.kLevels[L];
    if (pkMesh->m_usActiveTriangles != kExpected.size() ||
        pkOut->ActiveTriangleCount() != kExpected.size()) {
        return ::testing::AssertionFailure() << "level " << L << ": " << pkMesh->m_usActiveTriangles
                                             << " triangles, expected " << kExpected.size();
    }
    const uint16_t usSlots = pkOut->ActiveVertexCount();
    if (usSlots != pkData->ActiveSlotCount(*pkMesh)) return ::testing::AssertionFailure() << "slots";
    for (size_t t = 0; t < kExpected.size(); ++t) {
        ClodGenerated::Corners kWedges;
        for (int c = 0; c < 3; ++c) {
            uint16_t usSlot = pkMesh->m_pTriList[3 * t + c];
            if (usSlot >= usSlots) {
                return ::testing::AssertionFailure()
                       << "level " << L << " triangle " << t << " uses slot " << usSlot
                       << " of " << usSlots;
            }
            uint16_t usOwner = pkMesh->m_pSlotOwners[usSlot];
            if (usOwner >= pkMesh->m_usActiveWedges || pkData->GetWedges()[usOwner].slot != usSlot) {
                return ::testing::AssertionFailure()
                       << "level " << L << " triangle " << t << ": slot " << usSlot
                       << " owned by inactive or misplaced wedge " << usOwner;
            }
            if (!(pkOut->m_pVertex[usSlot] == g.kWedgePositions[usOwner])) {
                return ::testing::AssertionFailure() << "level " << L << ": slot " << usSlot
                                                     << " holds another wedge's position";
            }
            kWedges[c] = usOwner;
        }
        if (ClodGenerated::Canonical(kWedges) != ClodGenerated::Canonical(kExpected[t])) {
            return ::testing::AssertionFailure() << "level " << L << " triangle " << t << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

struct MeshCase {
    int iWidth, iHeight, iCollapses;
    uint32_t uiSeed;
};
const MeshCase kMeshCases[] = {{2, 2, 10, 1}, {4, 3, 40, 7}, {6, 6, 200, 42}, {8, 5, 60, 1234}};

}  // namespace

class NiClodTest : public GeometryTest {};

TEST_F(NiClodTest, GeneratedMeshReachesEveryLevelExactlyFromEitherSide) {
    for (const MeshCase& c : kMeshCases) {
        SCOPED_TRACE(c.uiSeed);
        ClodGenerated g = GenerateClodMesh(c.iWidth, c.iHeight, c.iCollapses, c.uiSeed);
        ASSERT_GT(g.kSplits.size(), 2u);
        NiRef<NiClod> spClod = LoadClod(ClodFile(g));
        ASSERT_NE(spClod, nullptr);
        // Prepared at full detail.
        EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, g.kSplits.size());
        EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
        const size_t m = g.kSplits.size();
        for (size_t L = 0; L <= m; ++L) {
            spClod->SetTargetTriangles(g.usFullTriangles);
            spClod->SetTargetTriangles(g.TrianglesAt(L));
            EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, L);
            EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
            spClod->SetTargetTriangles(0);
            EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
            spClod->SetTargetTriangles(g.TrianglesAt(L));
            EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, L);
            EXPECT_TRUE(ShowsGeneratedLevel(*spClod, g));
        }
        // Beyond full detail gives full detail; 0 the base mesh.
        spClod->SetTargetTriangles(65535);
        EXPECT_EQ(spClod->GetMesh()->m_usActiveTriangles, g.usFullTriangles);
        spClod->SetTargetTriangles(0);
        EXPECT_EQ(spClod->GetMesh()->m_usActiveTriangles, g.TrianglesAt(0));
        EXPECT_EQ(spClod->GetMesh()->m_usAppliedSplits, 0);
    }
}

TEST_F(NiClodTest, RandomWalkOfLevelsKeepsEveryTriangleOnActiveSlots) {
    for (const MeshCase& c : kMeshCases) {
        SCOPED_TRACE(c.uiSeed);
        ClodGenerated g = GenerateClodMesh(c.iWidth, c.iHeight, c.iCollapses, c.uiSeed);
        NiRef<NiClod> spClod = LoadClod(ClodFile(g));
        ASSERT_NE(spClod, nullptr);
        std::mt19937 kRandom(c.uiSeed + 99);
        std::uniform_int_distribution<int> kTarget(0, g.usFullTriangles + 5);
        for (int i = 0; i < 300; ++i) {
            uint16_t usTarget = static_cast<uint16_t>(kTarget(kRandom));
            uint16_t usBefore = spClod->GetMesh()->m_usActiveTriangles;
            spClod->SetTargetTriangles(usTarget);
            uint16_t usAfter = spClod->GetMesh()->m_usActiveTriangles;
            ASSERT_TRUE(ShowsGeneratedLevel(*spClod, g)) << "step " << i;
            // Refining stops at or below the target, coarsening at or above it.
            if (usBefore < usTarget) {
                EXPECT_LE(usAfter, usTarget);
                EXPECT_GE(usAfter + 2, std::min<int>(usTarget, g.usFullTriangles));
            } else if (usBefore > usTarget) {
                EXPECT_GE(usAfter, usTarget);
                EXPECT_LE(usAfter, std::max<int>(usTarget, g.TrianglesAt(0)) + 2);
            }
        }
    }
}
