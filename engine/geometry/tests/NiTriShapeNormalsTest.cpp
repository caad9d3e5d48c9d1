// Normals rebuilt from the triangles of triangle lists, with normal groups and active
// counts, and the array normalisation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/NiNormalizeArray.h"
#include "engine/geometry/NiTriShapeDynamicData.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

class NiTriShapeNormalsTest : public GeometryTest {};

// The table-driven root is exact to about one part in 256.
constexpr float kFastTol = 5e-3f;

}  // namespace

TEST_F(NiTriShapeNormalsTest, KnownMeshGetsEqualWeightSmoothNormals) {
    // Triangle 0 in the XY plane (normal +Z); triangle 1, far larger, in the XZ plane
    // (normal +Y) on the shared edge 0-1. Vertex 4 is used by no triangle. Old normals are
    // discarded.
    NiRef<NiTriShape> spShape = new NiTriShape(
        5, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {3, 3, 3}}),
        MakeArray<NiVec3>({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}}), nullptr,
        nullptr, 2, MakeArray<uint16_t>({0, 1, 2, 0, 3, 1}));
    spShape->RebuildNormals();
    const NiVec3* pkN = spShape->NormalArray();
    const float fHalf = std::sqrt(0.5f);
    ExpectVec3Near(pkN[0], {0, fHalf, fHalf}, kFastTol);
    ExpectVec3Near(pkN[1], {0, fHalf, fHalf}, kFastTol);
    ExpectVec3Near(pkN[2], {0, 0, 1}, kFastTol);
    ExpectVec3Near(pkN[3], {0, 1, 0}, kFastTol);
    EXPECT_EQ(pkN[4], NiVec3::Zero);
}

TEST_F(NiTriShapeNormalsTest, SingleTriangleAndMissingNormalArray) {
    NiRef<NiTriShape> spShape = new NiTriShape(
        3, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), nullptr, nullptr, nullptr, 1,
        MakeArray<uint16_t>({0, 1, 2}));
    spShape->RebuildNormals();
    ASSERT_TRUE(spShape->NormalArray());
    // Squared length 1 has an empty mantissa: the result is exactly unit.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spShape->NormalArray()[i], NiVec3(0, 0, 1));
}

TEST_F(NiTriShapeNormalsTest, GroupsShareFaceNormalsOnlyWithOneGroupPerVertex) {
    auto MakeShape = [] {
        return NiRef<NiTriShape>(new NiTriShape(
            4, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}), nullptr, nullptr,
            nullptr, 1, MakeArray<uint16_t>({0, 1, 2})));
    };
    // Vertex 3 sits where vertex 0 is and is listed in vertex 0's group.
    NiRef<NiTriShape> spGrouped = MakeShape();
    NiNormalGroup* pkGroups = NiAllocArray<NiNormalGroup>(4);
    pkGroups[0].count = 1;
    pkGroups[0].indices = MakeArray<uint16_t>({3});
    spGrouped->ShapeData()->ReplaceNormalGroups(4, pkGroups);
    spGrouped->RebuildNormals();
    EXPECT_EQ(spGrouped->NormalArray()[3], NiVec3(0, 0, 1));

    NiRef<NiTriShape> spIgnored = MakeShape();
    NiNormalGroup* pkThree = NiAllocArray<NiNormalGroup>(3);
    pkThree[0].count = 1;
    pkThree[0].indices = MakeArray<uint16_t>({3});
    spIgnored->ShapeData()->ReplaceNormalGroups(3, pkThree);
    spIgnored->RebuildNormals();
    EXPECT_EQ(spIgnored->NormalArray()[3], NiVec3::Zero);
}

TEST_F(NiTriShapeNormalsTest, DegenerateAndInactiveTrianglesAddNothing) {
    // Triangle 1 is degenerate (two equal positions); with dynamic data only triangle 0
    // and vertices 0-2 are active, so triangle 2 (vertices 3-5) adds nothing either.
    NiRef<NiTriShapeDynamicData> spData = new NiTriShapeDynamicData(
        6, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}}),
        nullptr, nullptr, nullptr, 3, MakeArray<uint16_t>({0, 1, 2, 0, 3, 1, 3, 4, 5}), 3, 2);
    spData->RebuildNormals();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spData->m_pNormal[i], NiVec3(0, 0, 1)) << i;
    for (int i = 3; i < 6; ++i) EXPECT_EQ(spData->m_pNormal[i], NiVec3::Zero) << i;
}

TEST_F(NiTriShapeNormalsTest, NormalizeArrayKeepsZeroVectors) {
    NiVec3 akVectors[] = {{0, 0, 4}, {0, 0, 0}, {3, 4, 0}, {9, 9, 9}};
    NiNormalizeArray(akVectors, 3);
    EXPECT_EQ(akVectors[0], NiVec3(0, 0, 1));
    EXPECT_EQ(akVectors[1], NiVec3::Zero);
    ExpectVec3Near(akVectors[2], {0.6f, 0.8f, 0}, kFastTol);
    EXPECT_EQ(akVectors[3], NiVec3(9, 9, 9));
}
