// Particles: defaults of the constructor, the particles in use in world space, bounds and
// statistics, normals turned to the viewer, and what particles never do (picks, trees).
#include <gtest/gtest.h>

#include "engine/core/NiNode.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

// Particle i at (i, 0, 0), with normals (0, 0, 1).
NiParticlesData* LineOfParticles(uint16_t usCount, bool bAutoNormal = false) {
    NiVec3* pkV = NiAllocArray<NiVec3>(usCount);
    NiVec3* pkN = NiAllocArray<NiVec3>(usCount);
    for (uint16_t i = 0; i < usCount; ++i) {
        pkV[i] = {float(i), 0, 0};
        pkN[i] = {0, 0, 1};
    }
    if (bAutoNormal) return new NiAutoNormalParticlesData(usCount, pkV, pkN, nullptr);
    return new NiParticlesData(usCount, pkV, pkN, nullptr);
}

class NiParticlesTest : public GeometryTest {
protected:
    // A camera at the origin looking along +X; the shape is placed at (20, 0, 0).
    void SetUp() override {
        GeometryTest::SetUp();
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);
    }
    void Place(NiAVObject* pkShape) {
        pkShape->m_localTranslate = {20, 0, 0};
        pkShape->UpdateSubtree(0.0f);
    }

    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
};

}  // namespace

TEST_F(NiParticlesTest, ConstructorMakesEveryParticleUsableWithUnitSizes) {
    NiRef<NiParticles> spShape =
        new NiParticles(10, NiAllocArray<NiVec3>(10), nullptr, nullptr);
    NiParticlesData* pkData = spShape->ParticlesData();
    EXPECT_EQ(pkData->m_usActive, 10);
    EXPECT_EQ(pkData->m_fRadius, 1.0f);
    EXPECT_EQ(pkData->m_usTriangles, 10);
    EXPECT_EQ(pkData->m_usTextureSets, 0);
    EXPECT_EQ(pkData->m_pTexture, nullptr);
    ASSERT_TRUE(pkData->m_pSizes);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pkData->m_pSizes[i], 1.0f);
    // The base active counts are untouched by the Change operations.
    pkData->ChangeActiveVertexCount(3);
    pkData->ChangeActiveTriangleCount(3);
    EXPECT_EQ(pkData->ActiveVertexCount(), 10);
    EXPECT_EQ(pkData->ActiveTriangleCount(), 10);
}

TEST_F(NiParticlesTest, OnlyTheParticlesInUseAreTransformedBoundedAndCounted) {
    NiRef<NiParticles> spShape = new NiParticles(LineOfParticles(10));
    NiParticlesData* pkData = spShape->ParticlesData();
    pkData->m_usActive = 3;
    pkData->m_bound.unset = 1;
    spShape->AllocWorldVertexArray();
    Place(spShape);
    spShape->TransformWorldVertices();

    const NiVec3* pkWorld = spShape->GetWorldVertices();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pkWorld[i], NiVec3(20.0f + i, 0, 0));
    for (int i = 3; i < 10; ++i) EXPECT_EQ(pkWorld[i], NiVec3::Zero);
    // The bound encloses particles 0 to 2 only.
    EXPECT_EQ(spShape->m_worldBound.centre, NiVec3(21, 0, 0));
    EXPECT_NEAR(spShape->m_worldBound.radius, 1.0f, 1e-5f);

    // Moved particles keep the old bound until it is marked unset.
    pkData->m_pVertex[0] = {-4, 0, 0};
    spShape->UpdateSubtree(0.0f);
    EXPECT_EQ(spShape->m_worldBound.centre, NiVec3(21, 0, 0));
    pkData->m_bound.unset = 1;
    spShape->UpdateSubtree(0.0f);
    EXPECT_EQ(spShape->m_worldBound.centre, NiVec3(19, 0, 0));
    EXPECT_NEAR(spShape->m_worldBound.radius, 3.0f, 1e-5f);

    // A particle is a point for the collision tests; beyond the particles nothing.
    NiVec3 *p0, *p1, *p2;
    spShape->WorldTriangle(2, p0, p1, p2);
    EXPECT_EQ(p0, pkWorld + 2);
    EXPECT_EQ(p1, p0);
    EXPECT_EQ(p2, p0);
    spShape->WorldTriangle(10, p0, p1, p2);
    EXPECT_EQ(p0, nullptr);
    spShape->ModelTriangle(3, p0, p1, p2);  // 9, 10, 11: past the ten particles
    EXPECT_EQ(p0, nullptr);

    ResetDrawStatistics();
    spShape->DrawSelf(m_spCamera);
    EXPECT_EQ(m_spRender->Count("DrawParticles"), 1u);
    EXPECT_EQ(NiDrawnObjects, 1u);
    EXPECT_EQ(NiDrawnTriangles, 3u);
    EXPECT_EQ(NiDrawnVertices, 3u);
}

TEST_F(NiParticlesTest, AutoNormalsFaceTheViewerForTheParticlesInUse) {
    NiRef<NiAutoNormalParticles> spShape = new NiAutoNormalParticles(LineOfParticles(4, true));
    NiParticlesData* pkData = spShape->ParticlesData();
    pkData->m_usActive = 2;
    Place(spShape);
    const uint16_t usChanges = pkData->GetChangeCount();
    spShape->DrawSelf(m_spCamera);  // the camera looks along (1, 0, 0)
    EXPECT_EQ(pkData->m_pNormal[0], NiVec3(-1, 0, 0));
    EXPECT_EQ(pkData->m_pNormal[1], NiVec3(-1, 0, 0));
    EXPECT_EQ(pkData->m_pNormal[2], NiVec3(0, 0, 1));
    EXPECT_EQ(pkData->m_pNormal[3], NiVec3(0, 0, 1));
    EXPECT_NE(pkData->GetChangeCount(), usChanges);  // renderers take the new normals
    EXPECT_EQ(m_spRender->Count("DrawParticles"), 1u);

    // Data without normals is drawn as it is.
    NiRef<NiAutoNormalParticles> spBare = new NiAutoNormalParticles(
        new NiAutoNormalParticlesData(2, NiAllocArray<NiVec3>(2), nullptr, nullptr));
    Place(spBare);
    spBare->DrawSelf(m_spCamera);
    EXPECT_EQ(spBare->ModelData()->m_pNormal, nullptr);
    EXPECT_EQ(m_spRender->Count("DrawParticles"), 2u);
}

TEST_F(NiParticlesTest, ParticlesAreNeverPickedAndGetNoTree) {
    NiRef<NiNode> spRoot = new NiNode;
    NiRef<NiParticles> spShape = new NiParticles(LineOfParticles(3));
    spRoot->InsertChild(spShape);
    spRoot->UpdateSubtree(0.0f);
    NiPickQuery kQuery;
    EXPECT_FALSE(spRoot->PickWithRay({1, 0, 5}, {0, 0, -1}, kQuery));
    EXPECT_EQ(kQuery.results.GetUsed(), 0u);
    spShape->CreateCollisionTree(1);
    EXPECT_EQ(spShape->GetCollisionTree(), nullptr);
}

TEST_F(NiParticlesTest, CopiesShareTheData) {
    NiRef<NiAutoNormalParticles> spShape = new NiAutoNormalParticles(LineOfParticles(2, true));
    NiRef<NiObject> spCopy = spShape->CreateCopy();
    ASSERT_STREQ(spCopy->GetClassName(), "NiAutoNormalParticles");
    EXPECT_EQ(NiCastTo<NiGeometry>(spCopy.Get())->ModelData(), spShape->ModelData());
}
