// The cylinder patch (ruled surface, stations, maximum levels, refused degree 0) and the
// Bezier skin controller (deforms the mesh's control points once per new time).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/NiBone.h"
#include "engine/core/NiStream.h"
#include "engine/surface/NiBezierCylinder.h"
#include "engine/surface/NiBezierMesh.h"
#include "engine/surface/NiBezierRectangle.h"
#include "engine/surface/NiBezierSkinController.h"
#include "engine/surface/NiEngineRegistration.h"

namespace {

class CylinderSkinTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

// Degree-2 curves: the first along x at y = 0, the second raised to z = 2.
NiRef<NiBezierCylinder> Cylinder(uint8_t ucStations, bool bNormals = false) {
    const std::vector<NiVec3> kPoints = {NiVec3(0, 0, 0), NiVec3(1, 1, 0), NiVec3(2, 0, 0),
                                         NiVec3(0, 0, 2), NiVec3(1, 1, 2), NiVec3(2, 0, 2)};
    NiRef<NiBezierCylinder> spCylinder = new NiBezierCylinder;
    spCylinder->m_usShapeParam = 2;
    spCylinder->m_ucStations = ucStations;
    spCylinder->SetWantsNormals(bNormals);
    spCylinder->SetOwnControlPoints(6, kPoints.data(), nullptr, nullptr);
    return spCylinder;
}

TEST_F(CylinderSkinTest, CylinderIsARuledSurface) {
    auto spCylinder = Cylinder(0);
    spCylinder->Tessellate(0);
    ASSERT_EQ(spCylinder->GetTessVertexCount(), 4u);
    EXPECT_EQ(spCylinder->TessTriangles(), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_TRUE(spCylinder->TessPoints()[3] == NiVec3(2, 0, 2));
    // Three stations: five rows; u = 1/2 on the curve is (1, 1/2, .), v = 1/4 across.
    auto spRows = Cylinder(3, true);
    spRows->Tessellate(1);
    ASSERT_EQ(spRows->GetTessVertexCount(), 5u * 3u);
    EXPECT_EQ(spRows->GetTessTriangleCount(), 2u * 2u * 4u);
    const NiVec3 kMid = spRows->TessPoints()[1 * 3 + 1];
    EXPECT_NEAR(kMid.x, 1.0f, 1e-6f);
    EXPECT_NEAR(kMid.y, 0.5f, 1e-6f);
    EXPECT_NEAR(kMid.z, 0.5f, 1e-6f);
    // du × dv: along +x at the middle, across +z: the normal is -y.
    const NiVec3 kNormal = spRows->TessNormals()[1 * 3 + 1];
    EXPECT_NEAR(kNormal.y, -1.0f, 1e-5f);
    // Asked as any patch, the cylinder evaluates its ruled surface: v = 1 is the second curve.
    NiBezierPatch& rkPatch = *spRows;
    const NiVec3 kOnSecond = spRows->TessPoints()[rkPatch.EvaluatePoint(0.5f, 1.0f)];
    EXPECT_NEAR(kOnSecond.x, 1.0f, 1e-6f);
    EXPECT_NEAR(kOnSecond.y, 0.5f, 1e-6f);
    EXPECT_NEAR(kOnSecond.z, 2.0f, 1e-6f);
}

TEST_F(CylinderSkinTest, CylinderMaximumLevelsFollowTheStations) {
    const std::pair<uint8_t, uint8_t> aCases[] = {{0, 13}, {1, 12}, {4, 11}, {9, 10}, {20, 9},
                                                  {41, 8}, {84, 7}, {169, 6}, {255, 5}};
    for (auto [ucStations, ucMax] : aCases) {
        auto spCylinder = Cylinder(ucStations);
        EXPECT_EQ(spCylinder->GetMaxTessellationLevel(), ucMax) << int(ucStations);
    }
    auto spWide = Cylinder(255);
    spWide->SetTessellationLevel(5);
    EXPECT_EQ(spWide->GetTessVertexCount(), 257u * 33u);
}

TEST_F(CylinderSkinTest, AdaptiveCylindersRefineCurvedRowsOnly) {
    // Straight curves (n = 1): nothing beyond the level; level 0 is one span.
    const std::vector<NiVec3> kLines = {NiVec3(0, 0, 0), NiVec3(4, 0, 0), NiVec3(0, 0, 1),
                                        NiVec3(4, 0, 1)};
    NiRef<NiBezierCylinder> spStraight = new NiBezierCylinder;
    spStraight->m_usShapeParam = 1;
    spStraight->m_ucStations = 2;
    spStraight->SetOwnControlPoints(4, kLines.data(), nullptr, nullptr);
    spStraight->SetAdaptive(true);
    EXPECT_EQ(spStraight->GetTessVertexCount(), 2u * 4u);
    EXPECT_EQ(spStraight->GetTessTriangleCount(), 2u * 3u);
    // Row 0 (even): (S1, S0, E1), (E0, E1, S0) with S0 = 0, E0 = 1, S1 = 2, E1 = 3.
    EXPECT_EQ(std::vector<uint16_t>(spStraight->TessTriangles().begin(), spStraight->TessTriangles().begin() + 6),
              (std::vector<uint16_t>{2, 0, 3, 1, 3, 0}));
    spStraight->SetTessellationLevel(3);
    EXPECT_EQ(spStraight->GetTessTriangleCount(), 2u * 8u * 3u);
    // A strongly bent curve refines beyond the level, and more than the uniform grid.
    auto spBent = Cylinder(1);
    spBent->m_fFlatnessTol = 0.001f;
    spBent->SetTessellationLevel(1);
    spBent->SetAdaptive(true);
    EXPECT_GT(spBent->GetTessTriangleCount(), 2u * 2u * 2u);
    // Every vertex lies on the surface between the two curves (z from 0 to 2).
    for (const NiVec3& kP : spBent->TessPoints()) EXPECT_TRUE(kP.z >= 0.0f && kP.z <= 2.0f);
}

TEST_F(CylinderSkinTest, CylinderRecords) {
    auto spCylinder = Cylinder(2);
    spCylinder->SetTessellationLevel(3);
    std::vector<uint8_t> kBytes;
    {
        NiStream kStream;
        kStream.AddTopLevelObject(spCylinder);
        ASSERT_TRUE(kStream.SaveToMemory(kBytes));
    }
    {
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        auto* pkRead = static_cast<NiBezierCylinder*>(kStream.TopLevelObject(0));
        EXPECT_TRUE(pkRead->IsEqualTo(spCylinder));
        EXPECT_EQ(pkRead->TessPoints(), spCylinder->TessPoints());
    }
    NiRef<NiObject> spCopy = spCylinder->MakeCopy();
    EXPECT_EQ(static_cast<NiBezierCylinder*>(spCopy.Get())->TessPoints(), spCylinder->TessPoints());
}

TEST_F(CylinderSkinTest, CurveDegreesAreReadOnlyWhereTheyEvaluateToFiniteFloats) {
    // Degree 0 has no curve; from 132 on the binomials overflow a float and the vertices
    // come out infinite or NaN.
    struct Case {
        uint16_t usDegree;
        bool bLoads;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{131, true}, Case{132, false}, Case{1000, false}}) {
        const uint32_t uiPerCurve = c.usDegree + 1u;
        std::vector<NiVec3> kPoints(2 * uiPerCurve);
        for (uint32_t i = 0; i < kPoints.size(); ++i) {
            kPoints[i] = NiVec3(float(i % uiPerCurve), float(i % 3), float(i / uiPerCurve));
        }
        NiRef<NiBezierCylinder> spCylinder = new NiBezierCylinder;
        spCylinder->m_usShapeParam = c.usDegree;
        spCylinder->m_ucStations = 1;
        spCylinder->m_ucLevel = 3;
        spCylinder->SetOwnControlPoints(uint16_t(kPoints.size()), kPoints.data(), nullptr, nullptr);
        std::vector<uint8_t> kBytes;
        NiStream kWriter;
        kWriter.AddTopLevelObject(spCylinder);
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
        NiStream kStream;
        ASSERT_EQ(kStream.LoadFromMemory(kBytes.data(), kBytes.size()), c.bLoads) << c.usDegree;
        if (!c.bLoads) {
            EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE) << c.usDegree;
            continue;
        }
        auto* pkRead = static_cast<NiBezierCylinder*>(kStream.TopLevelObject(0));
        ASSERT_EQ(pkRead->GetTessVertexCount(), 3u * 9u) << c.usDegree;
        for (const NiVec3& kP : pkRead->TessPoints()) {
            EXPECT_TRUE(std::isfinite(kP.x) && std::isfinite(kP.y) && std::isfinite(kP.z)) << c.usDegree;
        }
    }
}

TEST_F(CylinderSkinTest, SkinMovesTheMeshOncePerNewTime) {
    // A biquadratic rectangle over nine mesh points plus one listed edge (three derived).
    NiRef<NiNode> spRoot = new NiNode;
    auto* pkBone = new NiBone;
    pkBone->m_localTranslate = NiVec3(0, 0, 1);
    spRoot->InsertChild(pkBone);
    auto* pkMesh = new NiBezierMesh;
    std::vector<NiVec3> kPoints(12);
    for (uint32_t i = 0; i < 9; ++i) kPoints[i] = NiVec3(float(i % 3), float(i / 3), 0);
    ASSERT_TRUE(pkMesh->SetControlData(kPoints, {}, {}, {0, 1, 2, 2}));
    std::vector<uint16_t> kIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    auto* pkPatch = new NiBezierRectangle2;
    pkPatch->SetControlIndices(9, kIndex.data());
    pkMesh->InsertChild(pkPatch);
    spRoot->InsertChild(pkMesh);
    ASSERT_TRUE(pkMesh->BindPatches());

    // The bone moves points 0-7 by its translation; point 8 is listed by no bone.
    auto* pkSkin = new NiBezierSkinController;
    std::vector<NiSkinRecord> kRecords(8);
    std::vector<uint16_t> kVertices(8);
    for (uint16_t i = 0; i < 8; ++i) {
        kRecords[i] = {kPoints[i].x, kPoints[i].y, kPoints[i].z, 1.0f};
        kVertices[i] = i;
    }
    NiBone* apkBones[1] = {pkBone};
    const uint32_t auiCounts[1] = {8};
    const NiSkinRecord* apkRecords[1] = {kRecords.data()};
    const uint16_t* apusVertices[1] = {kVertices.data()};
    pkSkin->AttachToTarget(pkMesh);
    pkSkin->SetSkin(1, apkBones, auiCounts, apkRecords, apusVertices);
    spRoot->UpdateSubtree(0.0f);  // bone skin transform: (0, 0, 1)

    EXPECT_TRUE(pkMesh->GetCtrlPoints()[4] == NiVec3(1, 1, 1));
    EXPECT_TRUE(pkMesh->GetCtrlPoints()[8] == NiVec3(0, 0, 0));
    EXPECT_TRUE(pkMesh->GetCtrlPoints()[10] == NiVec3(1.5f, 0, 1));  // derived edge point
    EXPECT_NEAR(pkPatch->TessPoints()[0].z, 1.0f, 1e-6f);

    // The same time again deforms nothing; a new time deforms again.
    pkMesh->GetCtrlPoints()[4] = NiVec3(9, 9, 9);
    pkSkin->AdvanceTo(0.0f);
    EXPECT_TRUE(pkMesh->GetCtrlPoints()[4] == NiVec3(9, 9, 9));
    pkSkin->AdvanceTo(0.5f);
    EXPECT_TRUE(pkMesh->GetCtrlPoints()[4] == NiVec3(1, 1, 1));
    // Inactive: nothing.
    pkSkin->Deactivate();
    pkMesh->GetCtrlPoints()[4] = NiVec3(9, 9, 9);
    pkSkin->AdvanceTo(0.75f);
    EXPECT_TRUE(pkMesh->GetCtrlPoints()[4] == NiVec3(9, 9, 9));
    EXPECT_FALSE(pkSkin->AcceptsTarget(spRoot));

    // The mesh saved without the scene around it takes its controller's bones along.
    std::vector<uint8_t> kBytes;
    {
        NiStream kWriter;
        kWriter.AddTopLevelObject(pkMesh);
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    }
    NiStream kReader;
    ASSERT_TRUE(kReader.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkReadMesh = static_cast<NiBezierMesh*>(kReader.TopLevelObject(0));
    auto* pkReadSkin = NiCastTo<NiBezierSkinController>(pkReadMesh->FirstController());
    ASSERT_NE(pkReadSkin, nullptr);
    ASSERT_EQ(pkReadSkin->GetBoneCount(), 1u);
    ASSERT_NE(pkReadSkin->GetBone(0), nullptr);
    EXPECT_TRUE(pkReadSkin->GetBone(0)->m_localTranslate == NiVec3(0, 0, 1));
}

}  // namespace
