// The scene optimiser's clean-up of triangle shapes: degenerate triangles removed, equal
// vertices welded and the vertex arrays compacted in first-use order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

class NiTriShapeCleanupTest : public GeometryTest {};

std::vector<uint16_t> ListOf(const NiTriShape& kShape) {
    const NiTriShapeData* pkData = kShape.ShapeData();
    return std::vector<uint16_t>(pkData->m_pTriList, pkData->m_pTriList + pkData->m_uiTriListLength);
}

}  // namespace

TEST_F(NiTriShapeCleanupTest, DegenerateTrianglesAreRemoved) {
    // Vertices 0-2 make a good triangle; each case appends one bad triangle over vertices
    // 3-5 (or reuses indices).
    struct Case {
        const char* pcName;
        NiVec3 kP3, kP4, kP5;
        std::vector<uint16_t> kBad;
    } kCases[] = {
        {"two equal indices", {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {3, 4, 3}},
        {"edge shorter than 1e-15", {0, 0, 1}, {1e-16f, 0, 1}, {0, 1, 1}, {3, 4, 5}},
        {"sides beyond 1e7 : 1", {0, 0, 1}, {1e-4f, 0, 1}, {0, 1, 1}, {3, 4, 5}},
        {"flat angle at the first vertex", {0, 0, 1}, {1, 0, 1}, {2, 1e-4f, 1}, {3, 4, 5}},
        {"all three on one point", {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {3, 4, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        uint16_t* pusList = MakeArray<uint16_t>({c.kBad[0], c.kBad[1], c.kBad[2], 0, 1, 2});
        NiRef<NiTriShape> spShape = new NiTriShape(
            6, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.kP3, c.kP4, c.kP5}), nullptr,
            nullptr, nullptr, 2, pusList);
        EXPECT_FALSE(spShape->IsTriangleValid(0));
        EXPECT_TRUE(spShape->IsTriangleValid(3));
        EXPECT_FALSE(spShape->RemoveDegenerateTriangles());
        EXPECT_EQ(spShape->ShapeData()->m_usTriangles, 1);
        EXPECT_EQ(ListOf(*spShape), (std::vector<uint16_t>{0, 1, 2}));
    }
}

TEST_F(NiTriShapeCleanupTest, ValidShapesAreLeftAloneAndEmptiedShapesSaySo) {
    NiRef<NiTriShape> spShape = MakeSquareShape();
    uint16_t* pusBefore = spShape->ShapeData()->m_pTriList;
    EXPECT_FALSE(spShape->RemoveDegenerateTriangles());
    EXPECT_EQ(spShape->ShapeData()->m_pTriList, pusBefore);
    EXPECT_EQ(ListOf(*spShape), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    NiRef<NiTriShape> spFlat = new NiTriShape(
        3, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), nullptr, nullptr, nullptr, 2,
        MakeArray<uint16_t>({0, 1, 2, 2, 1, 0}));
    EXPECT_TRUE(spFlat->RemoveDegenerateTriangles());
    EXPECT_EQ(spFlat->ShapeData()->m_usTriangles, 0);
    EXPECT_EQ(spFlat->ShapeData()->m_uiTriListLength, 0u);
}

TEST_F(NiTriShapeCleanupTest, WeldingAQuadLeavesFourVerticesInFirstUseOrder) {
    // Two triangles that each carry their own copy of the shared corners (0 = 3, 2 = 4),
    // and an unused vertex 6.
    NiRef<NiTriShape> spShape = new NiTriShape(
        7, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {9, 9, 9}}),
        MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}),
        MakeArray<NiRgba>({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1},
                           {1, 1, 1, 1}, {0, 0, 0, 0}}),
        MakeArray<NiVec2>({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {5, 5}}), 2,
        MakeArray<uint16_t>({0, 1, 2, 3, 4, 5}));
    uint16_t* pusMap = nullptr;
    spShape->WeldVertices(&pusMap);
    NiTriShapeData* pkData = spShape->ShapeData();
    ASSERT_EQ(pkData->m_usVertices, 4);
    EXPECT_EQ(ListOf(*spShape), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(pusMap);
    EXPECT_EQ(std::vector<uint16_t>(pusMap, pusMap + 4), (std::vector<uint16_t>{0, 1, 2, 5}));
    NiFreeArray(pusMap);
    EXPECT_EQ(pkData->m_pVertex[3], NiVec3(0, 1, 0));
    EXPECT_EQ(pkData->m_pColor[3], NiRgba(1, 1, 1, 1));
    EXPECT_EQ(pkData->m_pTexture[3], NiVec2(0, 1));
    EXPECT_EQ(pkData->m_usTextureSets, 1);
    // The bound now covers the square only (the unused vertex went).
    EXPECT_EQ(pkData->m_bound.centre, NiVec3(0.5f, 0.5f, 0));
}

TEST_F(NiTriShapeCleanupTest, VerticesDifferingInAnyAttributeOrSetStayApart) {
    // Vertex 3 equals vertex 0 in position, normal and colour, and in texture set 0, but
    // not in set 1; vertex 4 equals vertex 2 everywhere.
    NiRef<NiTriShape> spShape = new NiTriShape(
        5, MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}}), nullptr,
        nullptr,
        MakeArray<NiVec2>({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1},     // set 0
                           {0, 0}, {1, 0}, {1, 1}, {0, 0.5f}, {1, 1}}),  // set 1
        2, MakeArray<uint16_t>({0, 1, 2, 3, 2, 4}));
    spShape->ShapeData()->m_usTextureSets = 2;
    spShape->WeldVertices();
    NiTriShapeData* pkData = spShape->ShapeData();
    ASSERT_EQ(pkData->m_usVertices, 4);
    EXPECT_EQ(ListOf(*spShape), (std::vector<uint16_t>{0, 1, 2, 3, 2, 2}));
    EXPECT_EQ(pkData->m_usTextureSets, 2);
    EXPECT_EQ(pkData->TexCoordSet(1)[3], NiVec2(0, 0.5f));
    EXPECT_EQ(pkData->TexCoordSet(1)[2], NiVec2(1, 1));
}

TEST_F(NiTriShapeCleanupTest, VerticesCompareByTheirRawBytes) {
    NiRef<NiTriShape> spShape = new NiTriShape(
        3, MakeArray<NiVec3>({{1, 0, 0}, {2, 0, 0}, {1, 0, 0}}),
        MakeArray<NiVec3>({{0, 0, 1}, {0, 0, 1}, {0, 1, 0}}), nullptr, nullptr, 1,
        MakeArray<uint16_t>({0, 1, 2}));
    for (uint32_t uiFlags = 0; uiFlags <= NiTriShape::COMPARE_ALL; ++uiFlags) {
        EXPECT_EQ(spShape->CompareVertices(1, 1, uiFlags), 0);
    }
    EXPECT_EQ(spShape->CompareVertices(0, 1, 0), 0);
    // 1.0f is 00 00 80 3F and 2.0f is 00 00 00 40 in memory: byte order, not value order.
    EXPECT_GT(spShape->CompareVertices(0, 1, NiTriShape::COMPARE_POSITION), 0);
    EXPECT_LT(spShape->CompareVertices(1, 0, NiTriShape::COMPARE_POSITION), 0);
    EXPECT_EQ(spShape->CompareVertices(0, 2, NiTriShape::COMPARE_POSITION), 0);
    EXPECT_NE(spShape->CompareVertices(0, 2, NiTriShape::COMPARE_ALL), 0);
    // Colours are absent: selecting them changes nothing.
    EXPECT_EQ(spShape->CompareVertices(0, 2, NiTriShape::COMPARE_POSITION | NiTriShape::COMPARE_COLOR), 0);
}
