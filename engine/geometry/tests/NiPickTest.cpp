// Ray picking: the ray-triangle test, picks against a small mesh under a transformed
// scene graph (hits, misses, edges, back faces, all hits or the first one), the values a
// hit record carries, and bound-mode picks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/geometry/NiPickQuery.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

class NiPickTest : public GeometryTest {};

const NiVec3 kV0(0, 0, 0), kV1(1, 0, 0), kV2(0, 1, 0);  // normal (0,0,1)

}  // namespace

TEST_F(NiPickTest, RayTriangleTable) {
    struct Case {
        const char* pcName;
        NiVec3 kOrigin, kDir;
        bool bCull;
        bool bHit;
        float fT, fU, fV;  // checked on a hit
    } kCases[] = {
        {"from below through V0", {0, 0, -1}, {0, 0, 1}, false, true, 1, 0, 0},
        {"from below through V0, culled", {0, 0, -1}, {0, 0, 1}, true, false, 0, 0, 0},
        {"from above, culled", {0.25f, 0.5f, 2}, {0, 0, -1}, true, true, 2, 0.25f, 0.5f},
        {"long direction scales t", {0.25f, 0.25f, 2}, {0, 0, -4}, false, true, 0.5f, 0.25f, 0.25f},
        {"on the far edge", {0.5f, 0.5f, 1}, {0, 0, -1}, false, true, 1, 0.5f, 0.5f},
        {"just beyond the far edge", {0.5f, 0.5001f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
        {"u just below zero", {-0.0001f, 0.5f, 1}, {0, 0, -1}, false, false, 0, 0, 0},
        {"outside", {2, 2, 1}, {0, 0, -1}, false, false, 0, 0, 0},
        {"along the plane", {-1, 0.2f, 0}, {1, 0, 0}, false, false, 0, 0, 0},
        {"nearly along the plane", {-1, 0.2f, 0.000001f}, {1, 0, -0.000001f}, false, false, 0, 0, 0},
        {"triangle behind the origin", {0.25f, 0.25f, 1}, {0, 0, 1}, false, false, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        NiVec3 kP;
        float fT = 0, fU = 0, fV = 0;
        bool bHit = NiRayTriangleIntersect(c.kOrigin, c.kDir, kV0, kV1, kV2, c.bCull, kP, fT, fU, fV);
        ASSERT_EQ(bHit, c.bHit);
        if (!bHit) continue;
        EXPECT_FLOAT_EQ(fT, c.fT);
        EXPECT_FLOAT_EQ(fU, c.fU);
        EXPECT_FLOAT_EQ(fV, c.fV);
        ExpectVec3Near(kP, c.kOrigin + c.kDir * c.fT);
        ExpectVec3Near(kP, kV0 * (1 - fU - fV) + kV1 * fU + kV2 * fV);
    }
    // A miss behind the origin still reports the negative t it found.
    NiVec3 kP;
    float fT = 0, fU, fV;
    EXPECT_FALSE(NiRayTriangleIntersect({0.25f, 0.25f, 1}, {0, 0, 1}, kV0, kV1, kV2, false, kP,
                                        fT, fU, fV));
    EXPECT_FLOAT_EQ(fT, -1.0f);
    // Collinear and needle-thin triangles are never hit.
    EXPECT_FALSE(NiRayTriangleIntersect({0.5f, 0, 1}, {0, 0, -1}, kV0, kV1, {2, 0, 0}, false, kP,
                                        fT, fU, fV));
    EXPECT_FALSE(NiRayTriangleIntersect({0.5f, 0, 1}, {0, 0, -1}, kV0, {1, 0, 0},
                                        {2, 0.000001f, 0}, false, kP, fT, fU, fV));
}

namespace {

// The square under a node that scales by 2, turns a quarter about X (model +Y becomes
// world +Z, model +Z becomes world -Y) and moves by (0, 0, 5).
struct PickScene {
    NiRef<NiNode> spRoot = new NiNode;
    NiRef<NiTriShape> spShape = MakeSquareShape();
    NiMat3 kRotate{NiVec3(1, 0, 0), NiVec3(0, 0, 1), NiVec3(0, -1, 0)};  // columns
    NiVec3 kTranslate{0, 0, 5};
    float fScale = 2.0f;

    PickScene() {
        spRoot->m_localRotate = kRotate;
        spRoot->m_localTranslate = kTranslate;
        spRoot->m_fLocalScale = fScale;
        spRoot->InsertChild(spShape);
        spRoot->UpdateSubtree(0.0f);
    }
    NiVec3 World(const NiVec3& kModel) const { return kRotate * kModel * fScale + kTranslate; }
    NiVec3 WorldDir(const NiVec3& kModel) const { return kRotate * kModel; }
};

}  // namespace

TEST_F(NiPickTest, PicksAgainstTheMeshThroughTransforms) {
    PickScene s;
    struct Case {
        const char* pcName;
        NiVec3 kModelOrigin, kModelDir;  // the ray in the square's model space
        bool bCull;
        int iFirstHit;  // firstHitMode and orderMode
        std::vector<uint16_t> kTriangles;  // records expected, in order
    } kCases[] = {
        {"first triangle", {0.75f, 0.25f, 3}, {0, 0, -1}, false, 0, {0}},
        {"second triangle", {0.25f, 0.75f, 3}, {0, 0, -1}, false, 0, {1}},
        {"miss beside the square", {1.5f, 0.5f, 3}, {0, 0, -1}, false, 0, {}},
        {"shared diagonal: both triangles", {0.5f, 0.5f, 3}, {0, 0, -1}, false, 0, {0, 1}},
        {"shared diagonal: first hit only", {0.5f, 0.5f, 3}, {0, 0, -1}, false, 1, {0}},
        {"back face without culling", {0.75f, 0.25f, -3}, {0, 0, 1}, false, 0, {0}},
        {"back face with culling", {0.75f, 0.25f, -3}, {0, 0, 1}, true, 0, {}},
        {"front face with culling", {0.75f, 0.25f, 3}, {0, 0, -1}, true, 0, {0}},
        {"pointing away", {0.75f, 0.25f, 3}, {0, 0, 1}, false, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        NiPickQuery kQuery;
        kQuery.cullBackFaces = c.bCull;
        kQuery.firstHitMode = kQuery.orderMode = c.iFirstHit;
        NiVec3 kOrigin = s.World(c.kModelOrigin);
        NiVec3 kDir = s.WorldDir(c.kModelDir);
        bool bHit = s.spShape->PickWithRay(kOrigin, kDir, kQuery);
        EXPECT_EQ(bHit, !c.kTriangles.empty());
        ASSERT_EQ(kQuery.results.GetUsed(), c.kTriangles.size());
        for (uint32_t i = 0; i < c.kTriangles.size(); ++i) {
            const NiPickRecord* pkRecord = kQuery.results.GetAt(i);
            EXPECT_EQ(pkRecord->object.Get(), s.spShape.Get());
            EXPECT_EQ(pkRecord->triangle, c.kTriangles[i]);
            // World results: the point is where the ray parameter puts it, on the square.
            ExpectVec3Near(pkRecord->point, kOrigin + kDir * pkRecord->distance, 1e-4f);
            ExpectVec3Near(pkRecord->point,
                           s.World({c.kModelOrigin.x, c.kModelOrigin.y, 0}), 1e-4f);
            EXPECT_FLOAT_EQ(pkRecord->distance, 6.0f);  // 3 model units at scale 2
        }
        if (!c.kTriangles.empty()) {
            EXPECT_EQ(kQuery.lastRecord, kQuery.results.GetAt(c.kTriangles.size() - 1));
        }
    }
}

TEST_F(NiPickTest, HitRecordsCarryIndicesAndInterpolatedValues) {
    PickScene s;
    NiPickQuery kQuery;
    kQuery.wantTexCoord = kQuery.wantNormal = kQuery.interpolateNormal = kQuery.wantColor = 1;
    // (0.5, 0.25) in triangle (0,1,2): weights 0.5, 0.25, 0.25.
    ASSERT_TRUE(s.spShape->PickWithRay(s.World({0.5f, 0.25f, 1}), s.WorldDir({0, 0, -1}), kQuery));
    const NiPickRecord* pkRecord = kQuery.lastRecord;
    ASSERT_TRUE(pkRecord);
    EXPECT_EQ(pkRecord->vertex0, 0);
    EXPECT_EQ(pkRecord->vertex1, 1);
    EXPECT_EQ(pkRecord->vertex2, 2);
    EXPECT_NEAR(pkRecord->texCoord.x, 0.5f, 1e-6f);
    EXPECT_NEAR(pkRecord->texCoord.y, 0.25f, 1e-6f);
    EXPECT_NEAR(pkRecord->color.r, 0.5f, 1e-6f);
    EXPECT_NEAR(pkRecord->color.g, 0.25f, 1e-6f);
    EXPECT_NEAR(pkRecord->color.b, 0.25f, 1e-6f);
    EXPECT_NEAR(pkRecord->color.a, 1.0f, 1e-6f);
    ExpectVec3Near(pkRecord->normal, s.WorldDir({0, 0, 1}));  // rotated, unit length

    // Model-space results: the point and normal of the model, the same distance.
    NiPickQuery kModel;
    kModel.worldResults = 0;
    kModel.wantNormal = 1;  // the face normal
    ASSERT_TRUE(s.spShape->PickWithRay(s.World({0.5f, 0.25f, 1}), s.WorldDir({0, 0, -1}), kModel));
    ExpectVec3Near(kModel.lastRecord->point, {0.5f, 0.25f, 0});
    ExpectVec3Near(kModel.lastRecord->normal, {0, 0, 1});
    EXPECT_FLOAT_EQ(kModel.lastRecord->distance, 2.0f);
    // Nothing asked: zero texture coordinate and normal, white.
    EXPECT_EQ(kModel.lastRecord->texCoord, NiVec2::Zero);
    EXPECT_EQ(kModel.lastRecord->color, NiRgba::White);
}

TEST_F(NiPickTest, InterpolatedNormalFallsBackToTheFaceWithoutNormals) {
    NiRef<NiTriShape> spShape = new NiTriShape(
        3, MakeArray<NiVec3>({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}), nullptr, nullptr, nullptr, 1,
        MakeArray<uint16_t>({0, 1, 2}));
    spShape->UpdateSubtree(0.0f);
    NiPickQuery kQuery;
    kQuery.wantNormal = kQuery.interpolateNormal = 1;
    ASSERT_TRUE(spShape->PickWithRay({0.5f, 0.5f, 1}, {0, 0, -1}, kQuery));
    ExpectVec3Near(kQuery.lastRecord->normal, {0, 0, 1});
}

TEST_F(NiPickTest, PicksThroughANodeNearestFirstOrFirstHitOnly) {
    // Two squares under one turned node, one behind the other along the ray.
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->m_localRotate = NiMat3(NiVec3(0, 1, 0), NiVec3(-1, 0, 0), NiVec3(0, 0, 1));
    NiRef<NiTriShape> spFar = MakeSquareShape();
    spFar->m_localTranslate = {0, 0, -4};
    NiRef<NiTriShape> spNear = MakeSquareShape();
    spNear->m_localTranslate = {0, 0, -1};
    spRoot->InsertChild(spFar);
    spRoot->InsertChild(spNear);
    spRoot->UpdateSubtree(0.0f);
    NiVec3 kOrigin = spRoot->m_localRotate * NiVec3(0.25f, 0.75f, 2);
    NiVec3 kDir = spRoot->m_localRotate * NiVec3(0, 0, -1);

    NiPickQuery kAll;
    EXPECT_TRUE(spRoot->PickWithRay(kOrigin, kDir, kAll));
    ASSERT_EQ(kAll.results.GetUsed(), 2u);
    EXPECT_EQ(kAll.results.GetAt(0)->object.Get(), spFar.Get());  // discovery order
    kAll.SortByDistance();
    EXPECT_EQ(kAll.results.GetAt(0)->object.Get(), spNear.Get());
    EXPECT_FLOAT_EQ(kAll.results.GetAt(0)->distance, 3.0f);
    EXPECT_FLOAT_EQ(kAll.results.GetAt(1)->distance, 6.0f);

    // One record is enough: the descent stops after the first shape hit.
    NiPickQuery kFirst;
    kFirst.firstHitMode = kFirst.orderMode = 1;
    EXPECT_TRUE(spRoot->PickWithRay(kOrigin, kDir, kFirst));
    EXPECT_EQ(kFirst.results.GetUsed(), 1u);
    EXPECT_EQ(kFirst.lastRecord->object.Get(), spFar.Get());

    // A ray that misses both squares but crosses the node's bound finds nothing.
    NiPickQuery kMiss;
    EXPECT_FALSE(spRoot->PickWithRay(spRoot->m_localRotate * NiVec3(1.2f, 0.5f, 2), kDir, kMiss));
    EXPECT_EQ(kMiss.results.GetUsed(), 0u);
}

TEST_F(NiPickTest, BoundModeAndAppCulledShapes) {
    PickScene s;
    NiPickQuery kQuery;
    kQuery.triangleMode = 0;
    // Beside the square but through its bounding sphere.
    ASSERT_TRUE(s.spShape->PickWithRay(s.World({1.05f, 0.5f, 3}), s.WorldDir({0, 0, -1}), kQuery));
    ASSERT_EQ(kQuery.results.GetUsed(), 1u);
    EXPECT_EQ(kQuery.lastRecord->object.Get(), s.spShape.Get());
    EXPECT_FALSE(kQuery.lastRecord->other);
    EXPECT_EQ(kQuery.lastRecord->color, NiRgba(0, 0, 0, 0));
    EXPECT_FALSE(s.spShape->PickWithRay(s.World({5, 5, 3}), s.WorldDir({0, 0, -1}), kQuery));

    s.spShape->SetAppCulledFlag(true);
    NiPickQuery kSkip;
    kSkip.skipAppCulled = 1;
    EXPECT_FALSE(s.spShape->PickWithRay(s.World({0.75f, 0.25f, 3}), s.WorldDir({0, 0, -1}), kSkip));
    kSkip.skipAppCulled = 0;
    EXPECT_TRUE(s.spShape->PickWithRay(s.World({0.75f, 0.25f, 3}), s.WorldDir({0, 0, -1}), kSkip));
}

TEST_F(NiPickTest, AddFirstEmptyFillsHolesBeforeGrowing) {
    NiPtrArray<int> kArray(3, 2);
    int a = 1, b = 2, c = 3, d = 4;
    kArray.Add(&a);
    kArray.Add(&b);
    kArray.Add(&c);
    kArray.PutAt(1, nullptr);
    EXPECT_EQ(kArray.AddFirstEmpty(&d), 3u);
    EXPECT_EQ(kArray.GetAt(1), &d);
    EXPECT_EQ(kArray.GetSize(), 3u);
    EXPECT_EQ(kArray.AddFirstEmpty(nullptr), 0u);
    EXPECT_EQ(kArray.AddFirstEmpty(&a), 4u);
    EXPECT_EQ(kArray.GetSize(), 4u);
    EXPECT_EQ(kArray.GetCapacity(), 5u);
}
