// Triangle shapes with collision trees: the tree's lifetime against the world vertex
// array, picks through the tree, and tree and triangle-pair collision between shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/geometry/NiOBBTree.h"
#include "engine/geometry/NiTriStrip.h"
#include "engine/geometry/NiTriStripData.h"
#include "engine/geometry/NiTriangles.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {
class NiShapeCollisionTreeTest : public GeometryTest {};

std::vector<NiCollisionRecord> g_kShapeReports;
int CollectShapeReport(NiCollisionRecord& kRecord) {
    g_kShapeReports.push_back(kRecord);
    return 0;
}

// The sides a caller hands over: no depth limit, the given build parameter.
NiCollisionSide Side(NiAVObject* pkObject, intptr_t iDepth = -1, uintptr_t uiBuild = 1) {
    return {pkObject, pkObject, reinterpret_cast<void*>(iDepth), reinterpret_cast<void*>(uiBuild)};
}

// Checks that every leaf points into [pkFirst, pkFirst + usCount).
void ExpectLeavesInside(const NiOBBTreeNode* pkNode, const NiVec3* pkFirst, uint16_t usCount) {
    if (!pkNode) return;
    if (pkNode->IsLeaf()) {
        for (NiVec3* pkVertex : static_cast<const NiOBBTreeLeaf*>(pkNode)->m_apkVertex) {
            EXPECT_GE(pkVertex, pkFirst);
            EXPECT_LT(pkVertex, pkFirst + usCount);
        }
    }
    ExpectLeavesInside(pkNode->GetChildA(), pkFirst, usCount);
    ExpectLeavesInside(pkNode->GetChildB(), pkFirst, usCount);
}
}  // namespace

TEST_F(NiShapeCollisionTreeTest, TreeNeverOutlivesTheWorldVertexArray) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    ASSERT_EQ(spShape->GetWorldVertices(), nullptr);
    // Building makes the world array the leaves point into.
    spShape->CreateCollisionTree(1);
    ASSERT_NE(spShape->GetCollisionTree(), nullptr);
    ASSERT_NE(spShape->GetWorldVertices(), nullptr);
    ExpectLeavesInside(spShape->GetCollisionTree()->GetRoot(), spShape->GetWorldVertices(), 4);
    // A second request keeps the tree, whatever its parameter.
    NiOBBTree* pkTree = spShape->GetCollisionTree();
    spShape->CreateCollisionTree(5);
    EXPECT_EQ(spShape->GetCollisionTree(), pkTree);

    spShape->FreeWorldVertexArray();
    EXPECT_EQ(spShape->GetCollisionTree(), nullptr);

    spShape->CreateCollisionTree(2);  // two triangles, parameter 2: one childless box
    ASSERT_NE(spShape->GetCollisionTree(), nullptr);
    EXPECT_FALSE(spShape->GetCollisionTree()->GetRoot()->HasChildren());
    spShape->ReplaceModelData(new NiTriShapeData(
        3, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), nullptr, nullptr, nullptr, 1,
        MakeArray<uint16_t>({0, 1, 2})));
    EXPECT_EQ(spShape->GetCollisionTree(), nullptr);
}

TEST_F(NiShapeCollisionTreeTest, StripsAndTriangleListsBuildFromTheirTriangles) {
    // A strip over the square's corners in zigzag order, and a list of the same two
    // triangles: each builds a tree of two leaves and picks through it.
    NiRef<NiTriStrip> spStrip = new NiTriStrip(new NiTriStripData(
        4, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), nullptr, nullptr,
        nullptr));
    NiRef<NiTriangles> spList = new NiTriangles(
        MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
        nullptr, nullptr, nullptr, 2);
    for (NiTriBasedGeom* pkShape : {static_cast<NiTriBasedGeom*>(spStrip),
                                    static_cast<NiTriBasedGeom*>(spList)}) {
        SCOPED_TRACE(pkShape->GetClassName());
        pkShape->UpdateSubtree(0.0f);
        pkShape->CreateCollisionTree(1);
        ASSERT_NE(pkShape->GetCollisionTree(), nullptr);
        const NiOBBTreeNode* pkRoot = pkShape->GetCollisionTree()->GetRoot();
        ASSERT_TRUE(pkRoot && pkRoot->HasChildren());
        EXPECT_TRUE(pkRoot->GetChildA()->IsLeaf());
        EXPECT_TRUE(pkRoot->GetChildB()->IsLeaf());
        ExpectLeavesInside(pkRoot, pkShape->GetWorldVertices(), pkShape->GetWorldVertexCount());
        NiPickQuery kQuery;
        kQuery.useCollisionTrees = 1;
        EXPECT_TRUE(pkShape->PickWithRay({0.8f, 0.9f, 1}, {0, 0, -1}, kQuery));
        EXPECT_EQ(kQuery.results.GetUsed(), 1u);
    }
}

TEST_F(NiShapeCollisionTreeTest, PicksThroughTheTree) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    spShape->m_localTranslate = {5, 0, 0};
    spShape->UpdateSubtree(0.0f);
    NiPickQuery kQuery;
    kQuery.useCollisionTrees = 1;
    kQuery.wantNormal = 1;
    EXPECT_TRUE(spShape->PickWithRay({5.75f, 0.25f, 3}, {0, 0, -1}, kQuery));
    ASSERT_NE(spShape->GetCollisionTree(), nullptr);
    ASSERT_EQ(kQuery.results.GetUsed(), 1u);
    const NiPickRecord* pkRecord = kQuery.results.GetAt(0);
    EXPECT_EQ(pkRecord->object, spShape);
    EXPECT_EQ(pkRecord->triangle, 0);
    ExpectVec3Near(pkRecord->point, {5.75f, 0.25f, 0});
    EXPECT_FLOAT_EQ(pkRecord->distance, 3.0f);
    ExpectVec3Near(pkRecord->normal, {0, 0, 1});

    // The shape moves: the tree follows the new transform.
    spShape->m_localTranslate = {0, 5, 0};
    spShape->UpdateSubtree(0.0f);
    kQuery.ClearResults();
    EXPECT_FALSE(spShape->PickWithRay({5.75f, 0.25f, 3}, {0, 0, -1}, kQuery));
    EXPECT_TRUE(spShape->PickWithRay({0.25f, 5.75f, 3}, {0, 0, -1}, kQuery));
    ASSERT_EQ(kQuery.results.GetUsed(), 1u);
    EXPECT_EQ(kQuery.results.GetAt(0)->triangle, 1);
}

TEST_F(NiShapeCollisionTreeTest, ShapesCollideThroughTreesAndTrianglePairs) {
    // B, one above A and shifted by a quarter, falls at 4 per step: contact at 0.25.
    for (auto eMode : {NiAVObject::USE_OBBS, NiAVObject::USE_TRIANGLES}) {
        SCOPED_TRACE(testing::Message() << "mode " << eMode);
        NiRef<NiTriShape> spA = MakeSquareShape();
        NiRef<NiTriShape> spB = MakeSquareShape();
        spA->SetPropagationMode(eMode);
        spB->SetPropagationMode(eMode);
        spB->m_localTranslate = {0.25f, 0.25f, 1};
        spA->UpdateSubtree(0.0f);
        spB->UpdateSubtree(0.0f);
        spB->SetWorldVelocity({0, 0, -4});
        NiCollisionSide kSideA = Side(spA), kSideB = Side(spB);

        EXPECT_TRUE(spA->TestCollisionTree(1.0f, kSideA, kSideB));
        spA->SetCollisionCallback(&CollectShapeReport);
        g_kShapeReports.clear();
        EXPECT_EQ(spA->FindCollisionsTree(1.0f, kSideA, kSideB), 0);
        ASSERT_FALSE(g_kShapeReports.empty());
        for (const NiCollisionRecord& kRecord : g_kShapeReports) {
            EXPECT_EQ(kRecord.rootA, spA);
            EXPECT_EQ(kRecord.currentB, spB);
            EXPECT_NEAR(kRecord.time, 0.25f, 1e-5f);
            EXPECT_NEAR(kRecord.point.z, 0.0f, 1e-5f);
            ExpectVec3Near(kRecord.normalA, {0, 0, 1});
        }
        if (eMode == NiAVObject::USE_OBBS) {
            EXPECT_NE(spA->GetCollisionTree(), nullptr);
            EXPECT_NE(spB->GetCollisionTree(), nullptr);
        }

        // Rising instead: no contact during the step.
        spB->SetWorldVelocity({0, 0, 4});
        EXPECT_FALSE(spA->TestCollisionTree(1.0f, kSideA, kSideB));
        g_kShapeReports.clear();
        EXPECT_EQ(spA->FindCollisionsTree(1.0f, kSideA, kSideB), 0);
        EXPECT_TRUE(g_kShapeReports.empty());
    }
}
