// The geometry data and shape base: identifiers, equality, texture sets, world arrays,
// model-data replacement, baking transforms into the data, shared effect states, copies
// and the collision-tree choice between shapes and nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/NiDebugLine.h"

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiNode.h"
#include "engine/geometry/NiEnvMappedTriShape.h"
#include "engine/geometry/NiEnvMappedTriShapeData.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

class NiGeometryTest : public GeometryTest {};

NiTriShapeData* MakeTriangleData(NiVec3 kOffset = {}, bool bColors = false,
                                 bool bTexture = false) {
    return new NiTriShapeData(
        3, MakeArray<NiVec3>({kOffset, kOffset + NiVec3(1, 0, 0), kOffset + NiVec3(0, 1, 0)}),
        MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}),
        bColors ? MakeArray<NiRgba>({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}) : nullptr,
        bTexture ? MakeArray<NiVec2>({{0, 0}, {1, 0}, {0, 1}}) : nullptr, 1,
        MakeArray<uint16_t>({0, 1, 2}));
}

}  // namespace

TEST_F(NiGeometryTest, IdentifiersCountUpAndWrapToZero) {
    NiGeometryDataIdCounter = 65535;
    NiRef<NiTriShapeData> spA = MakeTriangleData();
    NiRef<NiTriShapeData> spB = MakeTriangleData();
    NiRef<NiTriShapeData> spC = new NiTriShapeData;
    EXPECT_EQ(spA->GetDataId(), 65535);
    EXPECT_EQ(spB->GetDataId(), 0);
    EXPECT_EQ(spC->GetDataId(), 1);
    EXPECT_EQ(spA->GetChangeCount(), 0);
}

TEST_F(NiGeometryTest, TextureSetsAndEquality) {
    NiRef<NiTriShapeData> spPlain = MakeTriangleData();
    NiRef<NiTriShapeData> spColoured = MakeTriangleData({}, true);
    NiRef<NiTriShapeData> spTextured = MakeTriangleData({}, false, true);
    EXPECT_EQ(spPlain->m_usTextureSets, 0);
    EXPECT_EQ(spTextured->m_usTextureSets, 1);
    EXPECT_EQ(spTextured->TexCoordSet(0), spTextured->m_pTexture);
    EXPECT_EQ(spTextured->TexCoordSet(1), nullptr);
    EXPECT_EQ(spPlain->TexCoordSet(0), nullptr);

    EXPECT_FALSE(spPlain->IsEqualTo(spColoured));
    EXPECT_FALSE(spColoured->IsEqualTo(spPlain));
    EXPECT_FALSE(spPlain->IsEqualTo(spTextured));
    EXPECT_TRUE(spPlain->IsEqualTo(NiRef<NiTriShapeData>(MakeTriangleData())));
    // Without coordinates the set counts do not matter.
    NiRef<NiTriShapeData> spSets = MakeTriangleData();
    spSets->m_usTextureSets = 3;
    EXPECT_TRUE(spPlain->IsEqualTo(spSets));
    NiRef<NiTriShapeData> spMoved = MakeTriangleData({0, 0, 1});
    EXPECT_FALSE(spPlain->IsEqualTo(spMoved));
}

TEST_F(NiGeometryTest, WorldArraysFollowTheWorldTransformAndTheModelData) {
    NiRef<NiTriShape> spShape = new NiTriShape(MakeTriangleData());
    spShape->m_localTranslate = {0, 0, 10};
    spShape->m_fLocalScale = 2;
    spShape->UpdateSubtree(0.0f);
    spShape->AllocWorldVertexArray();
    ASSERT_TRUE(spShape->AreWorldVerticesStale());
    spShape->TransformWorldVertices();
    EXPECT_FALSE(spShape->AreWorldVerticesStale());
    EXPECT_EQ(spShape->GetWorldVertices()[1], NiVec3(2, 0, 10));
    spShape->UpdateSubtree(0.0f);
    EXPECT_TRUE(spShape->AreWorldVerticesStale());

    // New data of another vertex count: the world array is made again and filled.
    NiRef<NiTriShapeData> spFour = new NiTriShapeData(
        4, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 3}}), nullptr, nullptr,
        nullptr, 1, MakeArray<uint16_t>({0, 1, 3}));
    spShape->ReplaceModelData(spFour);
    EXPECT_EQ(spShape->ModelData(), spFour.Get());
    EXPECT_EQ(spShape->GetWorldVertices()[3], NiVec3(6, 6, 16));
    spShape->ReplaceModelData(nullptr);
    EXPECT_EQ(spShape->ModelData(), spFour.Get());
}

TEST_F(NiGeometryTest, WorldArraysGrowWithDataReplacedInPlace) {
    NiRef<NiTriShape> spShape = new NiTriShape(MakeTriangleData());
    spShape->UpdateSubtree(0.0f);
    spShape->AllocWorldVertexArray();
    spShape->AllocWorldNormalArray();
    NiTriShapeData* pkData = spShape->ShapeData();
    pkData->ReplaceArrays(5, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 0, 0}, {5, 0, 0}}),
                          MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}}),
                          nullptr, nullptr);
    pkData->m_usTriangles = 1;
    pkData->ReplaceTriangleList(MakeArray<uint16_t>({2, 3, 4}));
    NiVec3 *p0, *p1, *p2;
    spShape->WorldTriangle(0, p0, p1, p2);
    EXPECT_EQ(p2, nullptr);  // the world array is still the old size
    spShape->TransformWorldVertices();
    spShape->TransformWorldNormals();
    EXPECT_EQ(spShape->GetWorldVertexCount(), 5);
    spShape->WorldTriangle(0, p0, p1, p2);
    ASSERT_TRUE(p2);
    EXPECT_EQ(*p2, NiVec3(5, 0, 0));
    EXPECT_EQ(spShape->GetWorldNormals()[4], NiVec3(0, 1, 0));
}

TEST_F(NiGeometryTest, DebugLinesNameTheFieldsOfEachLevel) {
    NiRef<NiTriShape> spShape = new NiTriShape(MakeTriangleData());
    NiDebugLines kLines;
    spShape->ShapeData()->AppendDebugStrings(kLines);
    spShape->AppendDebugStrings(kLines);
    std::string kAll;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) {
        if (kLines.GetAt(i)) kAll += std::string(kLines.GetAt(i)) + "\n";
    }
    NiFreeDebugLines(kLines);
    for (const char* pcLine : {"--- NiGeometryData ---", "m_usVertices = 3", "m_usTextureSets = 0",
                               "--- NiTriBasedGeomData ---", "m_usTriangles = 1",
                               "--- NiTriShapeData ---", "m_uiTriListLength = 3",
                               "--- NiGeometry ---", "--- NiTriBasedGeom ---", "m_pOBBRoot = ",
                               "--- NiTriShape ---"}) {
        EXPECT_NE(kAll.find(pcLine), std::string::npos) << pcLine << "\n" << kAll;
    }
}

TEST_F(NiGeometryTest, TransformsBakeIntoTheData) {
    // Identity: nothing moves, the bound is recomputed.
    NiRef<NiTriShape> spShape = new NiTriShape(MakeTriangleData());
    NiTriShapeData* pkData = spShape->ShapeData();
    pkData->m_bound = NiBoundSphere({7, 7, 7}, 1);
    spShape->ApplyTransformToData(NiMat3::Identity, NiVec3::Zero, false);
    EXPECT_EQ(pkData->m_pVertex[1], NiVec3(1, 0, 0));
    EXPECT_EQ(pkData->m_pNormal[1], NiVec3(0, 0, 1));
    EXPECT_EQ(pkData->m_bound.centre, NiVec3(0.5f, 0.5f, 0));

    // A quarter turn about X and a move: positions R·v + T, normals turned alike.
    NiMat3 kTurn(NiVec3(1, 0, 0), NiVec3(0, 0, 1), NiVec3(0, -1, 0));
    spShape->ApplyTransformToData(kTurn, {1, 2, 3}, false);
    ExpectVec3Near(pkData->m_pVertex[2], {1, 2, 4});
    ExpectVec3Near(pkData->m_pNormal[0], {0, -1, 0});

    // A stretch: normals take the inverse transpose, not the matrix itself.
    NiRef<NiTriShape> spStretched = new NiTriShape(new NiTriShapeData(
        2, MakeArray<NiVec3>({{1, 1, 0}, {0, 0, 0}}), MakeArray<NiVec3>({{1, 1, 0}, {0, 0, 1}}),
        nullptr, nullptr, 0, nullptr));
    NiMat3 kStretch;
    kStretch.MakeDiagonal(2, 1, 1);
    spStretched->ApplyTransformToData(kStretch, NiVec3::Zero, false);
    EXPECT_EQ(spStretched->VertexArray()[0], NiVec3(2, 1, 0));
    ExpectVec3Near(spStretched->NormalArray()[0], {0.5f, 1, 0});

    // In the local frame: the points end, seen from the parent, where R and T put them.
    NiRef<NiTriShape> spLocal = new NiTriShape(MakeTriangleData());
    spLocal->m_localRotate = NiMat3(NiVec3(0, 1, 0), NiVec3(-1, 0, 0), NiVec3(0, 0, 1));
    spLocal->m_localTranslate = {5, 0, 0};
    spLocal->m_fLocalScale = 2;
    auto InParent = [&](const NiVec3& v) {
        return spLocal->m_localRotate * v * spLocal->m_fLocalScale + spLocal->m_localTranslate;
    };
    std::vector<NiVec3> kExpected;
    for (int i = 0; i < 3; ++i) {
        kExpected.push_back(kTurn * InParent(spLocal->ShapeData()->m_pVertex[i]) + NiVec3(1, 2, 3));
    }
    spLocal->ApplyTransformToData(kTurn, {1, 2, 3}, true);
    for (int i = 0; i < 3; ++i) ExpectVec3Near(InParent(spLocal->ShapeData()->m_pVertex[i]), kExpected[i]);
}

TEST_F(NiGeometryTest, ShapesUnderEqualEffectsShareOneEffectState) {
    NiRef<NiNode> spRoot = new NiNode;
    NiRef<NiAmbientLight> spLight = new NiAmbientLight;
    spRoot->AttachEffect(spLight);
    NiRef<NiTriShape> spA = new NiTriShape(MakeTriangleData());
    NiRef<NiTriShape> spB = new NiTriShape(MakeTriangleData());
    spRoot->InsertChild(spA);
    spRoot->InsertChild(spB);
    spRoot->RefreshEffectState();
    ASSERT_TRUE(spA->GetEffectState());
    EXPECT_EQ(spA->GetEffectState(), spB->GetEffectState());

    NiRef<NiEffectState> spShared = new NiEffectState;
    NiEffectState::LastShared = spShared;
    spA->ApplyEffectState(nullptr);
    EXPECT_EQ(spA->GetEffectState(), nullptr);
    EXPECT_EQ(NiEffectState::LastShared.Get(), spShared.Get());
    NiEffectState::LastShared = nullptr;
}

TEST_F(NiGeometryTest, CopiesShareTheDataButNotTheWorldArrays) {
    NiRef<NiTriShape> spShape = new NiTriShape(MakeTriangleData());
    spShape->AllocWorldVertexArray();
    NiRef<NiTriShape> spCopy = NiCastTo<NiTriShape>(spShape->MakeCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(spCopy->ModelData(), spShape->ModelData());
    EXPECT_EQ(spCopy->GetWorldVertices(), nullptr);
    EXPECT_TRUE(spCopy->IsEqualTo(spShape));

    NiRef<NiEnvMappedTriShape> spEnv = new NiEnvMappedTriShape(
        new NiEnvMappedTriShapeData(3, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                    nullptr, nullptr, nullptr, 1, MakeArray<uint16_t>({0, 1, 2})));
    NiRef<NiEnvMappedTriShape> spEnvCopy = NiCastTo<NiEnvMappedTriShape>(spEnv->MakeCopy());
    ASSERT_TRUE(spEnvCopy);
    EXPECT_TRUE(spEnvCopy->GetWorldNormals());
}

namespace {
int g_iReports = 0;
int CountReport(NiCollisionRecord&) {
    ++g_iReports;
    return 1;
}
}  // namespace

TEST_F(NiGeometryTest, CollisionTreeChoiceByPropagationMode) {
    // Two overlapping shapes and a node; no bounding-volume kind exists, so the cells that
    // would test triangles against a volume find nothing.
    struct Case {
        NiAVObject::PropagationMode eA, eB;
        bool bNodeB;
        bool bExpected;
    } kCases[] = {
        {NiAVObject::NONE, NiAVObject::NONE, false, true},
        {NiAVObject::USE_TRIANGLES, NiAVObject::NONE, false, false},
        {NiAVObject::NONE, NiAVObject::USE_TRIANGLES, false, false},
        {NiAVObject::USE_OBBS, NiAVObject::NONE, false, true},
        {NiAVObject::NONE, NiAVObject::NONE, true, true},
        {NiAVObject::USE_OBBS, NiAVObject::NONE, true, true},
        {NiAVObject::USE_TRIANGLES, NiAVObject::NONE, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.eA << " against " << c.eB << (c.bNodeB ? " node" : ""));
        NiRef<NiTriShape> spA = new NiTriShape(MakeTriangleData());
        NiRef<NiAVObject> spB;
        if (c.bNodeB) {
            NiRef<NiNode> spNode = new NiNode;
            spNode->InsertChild(new NiTriShape(MakeTriangleData({0.5f, 0, 0})));
            spB = spNode.Get();
        } else {
            spB = new NiTriShape(MakeTriangleData({0.5f, 0, 0}));
        }
        spA->SetPropagationMode(c.eA);
        spB->SetPropagationMode(c.eB);
        spA->UpdateSubtree(0.0f);
        spB->UpdateSubtree(0.0f);
        NiCollisionSide kSideA{spA, spA, nullptr, nullptr};
        NiCollisionSide kSideB{spB, spB, nullptr, nullptr};
        EXPECT_EQ(spA->TestCollisionTree(0.1f, kSideA, kSideB), c.bExpected);

        spA->SetCollisionCallback(&CountReport);
        g_iReports = 0;
        EXPECT_EQ(spA->FindCollisionsTree(0.1f, kSideA, kSideB), c.bExpected ? 1 : 0);
        EXPECT_EQ(g_iReports, c.bExpected ? 1 : 0);
    }
    // Far apart: the bound test decides.
    NiRef<NiTriShape> spA = new NiTriShape(MakeTriangleData());
    NiRef<NiTriShape> spB = new NiTriShape(MakeTriangleData({50, 0, 0}));
    spA->SetPropagationMode(NiAVObject::NONE);
    spB->SetPropagationMode(NiAVObject::NONE);
    spA->UpdateSubtree(0.0f);
    spB->UpdateSubtree(0.0f);
    NiCollisionSide kSideA{spA, spA, nullptr, nullptr};
    NiCollisionSide kSideB{spB, spB, nullptr, nullptr};
    EXPECT_FALSE(spA->TestCollisionTree(0.1f, kSideA, kSideB));
}
