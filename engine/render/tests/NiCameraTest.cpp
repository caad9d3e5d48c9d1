// Tests of the camera: frustum planes and projection, screen projections, aiming, culled
// scene drawing through the recording renderer (with and without an accumulator), clip
// planes, the camera's record, copies and equality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/render/tests/RenderTestClasses.h"

namespace {

constexpr float kTol = 1e-5f;

void ExpectVec(const NiVec3& kActual, const NiVec3& kExpected, float fTol = kTol) {
    EXPECT_NEAR(kActual.x, kExpected.x, fTol);
    EXPECT_NEAR(kActual.y, kExpected.y, fTol);
    EXPECT_NEAR(kActual.z, kExpected.z, fTol);
}

// A polygon whose drawing is one screen-polygon call of four vertices.
class TestPolygon : public NiScreenPolygon {
public:
    void Draw(NiRender* pkRender) override {
        pkRender->DrawScreenPolygon(4, m_akPoints, nullptr, nullptr);
    }
    NiVec3 m_akPoints[4];
};

// A camera placed at (1, 2, 3) looking along -Z with +Y up (so its right is +X), with an
// off-centre frustum.
constexpr NiFrustum kTurnedFrustum{-0.4f, 0.8f, 0.3f, -0.6f, 2.0f, 50.0f};
const NiVec3 kTurnedLoc(1.0f, 2.0f, 3.0f);
const NiVec3 kTurnedDir(0.0f, 0.0f, -1.0f);
const NiVec3 kTurnedUp(0.0f, 1.0f, 0.0f);
const NiVec3 kTurnedRight(1.0f, 0.0f, 0.0f);

NiRef<NiCamera> MakeTurnedCamera() {
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->m_localRotate = NiMat3(kTurnedDir, kTurnedUp, kTurnedRight);
    spCamera->m_localTranslate = kTurnedLoc;
    spCamera->SetFrustum(kTurnedFrustum);
    spCamera->UpdateSubtree(0.0f);
    return spCamera;
}

// The point at the given distance along the view whose horizontal and vertical offsets
// are the given slopes times the distance.
NiVec3 TurnedPoint(float fSlopeX, float fSlopeY, float fDistance) {
    return kTurnedLoc + kTurnedDir * fDistance + kTurnedRight * (fSlopeX * fDistance) +
           kTurnedUp * (fSlopeY * fDistance);
}

class NiCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiRegisterRenderClasses();
    }
};

}  // namespace

TEST_F(NiCameraTest, NewCameraHasDefaultsAndAllSixPlanesActive) {
    NiRef<NiCamera> spCamera = new NiCamera;
    EXPECT_EQ(spCamera->m_frustum, (NiFrustum{-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(spCamera->m_port, (NiViewport{0.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(spCamera->lodScale, 1.0f);
    EXPECT_EQ(spCamera->GetPlaneCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_NE(spCamera->GetPlane(i), nullptr);
        EXPECT_FALSE(spCamera->IsPlaneInactive(i));
    }
    EXPECT_EQ(spCamera->m_wDir, NiVec3(1, 0, 0));
    EXPECT_EQ(spCamera->m_wUp, NiVec3(0, 1, 0));
    EXPECT_EQ(spCamera->m_wRight, NiVec3(0, 0, 1));
    EXPECT_FALSE(spCamera->ContributesToBound());
    EXPECT_EQ(spCamera->GetScene(), nullptr);
    EXPECT_EQ(spCamera->GetRenderer(), nullptr);
}

TEST_F(NiCameraTest, FrustumPlanesOfTheDefaultCameraAtTheOrigin) {
    NiRef<NiCamera> spCamera = new NiCamera;
    const float s = 1.0f / std::sqrt(1.25f);
    struct Case {
        uint32_t uiIndex;
        NiVec3 kNormal;
        float fConstant;
    } kCases[] = {
        {NiCamera::PLANE_NEAR, {1, 0, 0}, 1.0f},
        {NiCamera::PLANE_FAR, {-1, 0, 0}, -2.0f},
        {NiCamera::PLANE_LEFT, {0.5f * s, 0, s}, 0.0f},
        {NiCamera::PLANE_RIGHT, {0.5f * s, 0, -s}, 0.0f},
        {NiCamera::PLANE_TOP, {0.5f * s, -s, 0}, 0.0f},
        {NiCamera::PLANE_BOTTOM, {0.5f * s, s, 0}, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.uiIndex);
        const NiPlaneEq* pkPlane = spCamera->GetPlane(c.uiIndex);
        ExpectVec(pkPlane->normal, c.kNormal);
        EXPECT_NEAR(pkPlane->constant, c.fConstant, kTol);
    }
}

TEST_F(NiCameraTest, FrustumPlanesOfATurnedCameraBoundItsViewingVolume) {
    NiRef<NiCamera> spCamera = MakeTurnedCamera();
    ExpectVec(spCamera->m_wLoc, kTurnedLoc);
    ExpectVec(spCamera->m_wDir, kTurnedDir);
    ExpectVec(spCamera->m_wUp, kTurnedUp);
    ExpectVec(spCamera->m_wRight, kTurnedRight);

    // A point well inside is on the inner side of all six planes.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_GT(spCamera->GetPlane(i)->Distance(TurnedPoint(0.2f, -0.1f, 10.0f)), 0.1f) << i;

    // Points on each boundary lie on its plane; points just beyond it are outside it.
    const NiFrustum& f = kTurnedFrustum;
    struct Case {
        uint32_t uiPlane;
        NiVec3 kOn;
        NiVec3 kBeyond;
    } kCases[] = {
        {NiCamera::PLANE_NEAR, TurnedPoint(0.1f, 0.1f, f.m_fNear), TurnedPoint(0.1f, 0.1f, 1.9f)},
        {NiCamera::PLANE_FAR, TurnedPoint(0.1f, 0.1f, f.m_fFar), TurnedPoint(0.1f, 0.1f, 51.0f)},
        {NiCamera::PLANE_LEFT, TurnedPoint(f.m_fLeft, 0.2f, 7.0f), TurnedPoint(-0.5f, 0.2f, 7.0f)},
        {NiCamera::PLANE_RIGHT, TurnedPoint(f.m_fRight, -0.5f, 30.0f),
         TurnedPoint(0.9f, 0.0f, 30.0f)},
        {NiCamera::PLANE_TOP, TurnedPoint(0.7f, f.m_fTop, 4.0f), TurnedPoint(0.0f, 0.4f, 4.0f)},
        {NiCamera::PLANE_BOTTOM, TurnedPoint(-0.3f, f.m_fBottom, 12.0f),
         TurnedPoint(0.0f, -0.7f, 12.0f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.uiPlane);
        const NiPlaneEq* pkPlane = spCamera->GetPlane(c.uiPlane);
        EXPECT_NEAR(pkPlane->normal.SqrLength(), 1.0f, kTol);
        EXPECT_NEAR(pkPlane->Distance(c.kOn), 0.0f, 1e-4f);
        EXPECT_LT(pkPlane->Distance(c.kBeyond), -0.01f);
    }
}

TEST_F(NiCameraTest, ProjectionMapsTheFrustumToTheClipCube) {
    NiRef<NiCamera> spCamera = MakeTurnedCamera();
    const NiFrustum& f = kTurnedFrustum;
    EXPECT_NEAR(spCamera->GetHorizontalFactor(), 2.0f / 1.2f, kTol);
    EXPECT_NEAR(spCamera->GetVerticalFactor(), 2.0f / 0.9f, kTol);
    struct Case {
        NiVec3 kPoint;
        float fX, fY, fZ, fW;  // clip coordinates divided by w, and w
    } kCases[] = {
        {TurnedPoint(f.m_fLeft, f.m_fBottom, f.m_fNear), -1, -1, 0, f.m_fNear},
        {TurnedPoint(f.m_fRight, f.m_fTop, f.m_fFar), 1, 1, 1, f.m_fFar},
        {TurnedPoint(0.2f, -0.15f, 10.0f), 0, 0, (50.0f / 48.0f) * (1.0f - 2.0f / 10.0f), 10.0f},
    };
    for (const Case& c : kCases) {
        float fW = spCamera->ClipCoordinate(NiCamera::CLIP_W, c.kPoint);
        EXPECT_NEAR(fW, c.fW, 1e-4f);
        EXPECT_NEAR(spCamera->ClipCoordinate(NiCamera::CLIP_X, c.kPoint) / fW, c.fX, 1e-5f);
        EXPECT_NEAR(spCamera->ClipCoordinate(NiCamera::CLIP_Y, c.kPoint) / fW, c.fY, 1e-5f);
        EXPECT_NEAR(spCamera->ClipCoordinate(NiCamera::CLIP_Z, c.kPoint) / fW, c.fZ, 1e-5f);
    }
}

TEST_F(NiCameraTest, DegenerateFrustumGivesFiniteProjection) {
    // Zero width, height and depth (possible from file data) must not spread infinities
    // or NaNs into the projection and the screen boxes.
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetFrustum({0.5f, 0.5f, -0.5f, -0.5f, 3.0f, 3.0f});
    EXPECT_EQ(spCamera->GetHorizontalFactor(), 0.0f);
    EXPECT_EQ(spCamera->GetVerticalFactor(), 0.0f);
    for (int iRow = 0; iRow < 4; ++iRow) {
        for (int iCol = 0; iCol < 4; ++iCol)
            EXPECT_TRUE(std::isfinite(spCamera->GetWorldToClip()[iRow][iCol])) << iRow << iCol;
    }
    NiVec3 kMin, kMax;
    spCamera->SphereScreenBox(NiBoundSphere(NiVec3(5, 0, 0), 1.0f), kMin, kMax);
    for (float f : {kMin.x, kMin.y, kMin.z, kMax.x, kMax.y, kMax.z}) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(NiCameraTest, WorldToScreenMapsTheFrustumOntoTheViewport) {
    NiRef<NiCamera> spCamera = MakeTurnedCamera();
    spCamera->SetViewport({0.2f, 0.6f, 0.9f, 0.5f});
    struct Case {
        const char* pcWhat;
        NiVec3 kPoint;
        bool bVisible;
        float fX, fY;
    } kCases[] = {
        {"near the bottom-left corner", TurnedPoint(-0.388f, -0.591f, 5.0f), true, 0.204f, 0.504f},
        {"near the top-right corner", TurnedPoint(0.788f, 0.291f, 40.0f), true, 0.596f, 0.896f},
        {"centre", TurnedPoint(0.2f, -0.15f, 3.0f), true, 0.4f, 0.7f},
        {"behind the eye", TurnedPoint(0.0f, 0.0f, -5.0f), false, 0, 0},
        {"in the eye plane", kTurnedLoc + kTurnedRight, false, 0, 0},
        {"just in front of the eye plane", TurnedPoint(0.0f, 0.0f, 0.000005f), false, 0, 0},
        {"left of the frustum", TurnedPoint(-0.5f, 0.0f, 5.0f), false, 0, 0},
        {"above the frustum", TurnedPoint(0.0f, 0.4f, 5.0f), false, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        float fX = -7.0f, fY = -7.0f;
        ASSERT_EQ(spCamera->WorldToScreen(c.kPoint, fX, fY), c.bVisible);
        if (c.bVisible) {
            EXPECT_NEAR(fX, c.fX, 1e-5f);
            EXPECT_NEAR(fY, c.fY, 1e-5f);
        } else {
            EXPECT_EQ(fX, -7.0f);
            EXPECT_EQ(fY, -7.0f);
        }
    }
}

TEST_F(NiCameraTest, AimAtTurnsTheViewOntoTheTargetWithAProperFrame) {
    struct Case {
        NiVec3 kTarget;
        NiVec3 kUp;
        NiVec3 kDir, kUpOut, kRight;
    } kCases[] = {
        {{10, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, -5}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{3, 4, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}, {0, 0, 1}, {0.8f, -0.6f, 0}},
    };
    for (const Case& c : kCases) {
        NiRef<NiCamera> spCamera = new NiCamera;
        ASSERT_TRUE(spCamera->AimAt(c.kTarget, c.kUp));
        ExpectVec(spCamera->m_wDir, c.kDir);
        ExpectVec(spCamera->m_wUp, c.kUpOut);
        ExpectVec(spCamera->m_wRight, c.kRight);
        EXPECT_NEAR(spCamera->m_worldRotate.Determinant(), 1.0f, kTol);
        float fX = 0, fY = 0;
        ASSERT_TRUE(spCamera->WorldToScreen(c.kTarget, fX, fY));
        EXPECT_NEAR(fX, 0.5f, kTol);
        EXPECT_NEAR(fY, 0.5f, kTol);
    }
}

TEST_F(NiCameraTest, AimAtUnderATurnedParentLooksAtTheWorldTarget) {
    NiRef<NiNode> spParent = new NiNode;
    spParent->m_localRotate.MakeZRotation(0.7f);
    spParent->m_localTranslate = NiVec3(5, 0, 0);
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->m_localTranslate = NiVec3(0, 1, 0);
    spParent->InsertChild(spCamera);
    spParent->UpdateSubtree(0.0f);

    const NiVec3 kTarget(5, 10, 3);
    ASSERT_TRUE(spCamera->AimAt(kTarget, NiVec3(0, 0, 1)));
    NiVec3 kExpected = kTarget - spCamera->m_wLoc;
    kExpected.NormalizeInPlace();
    ExpectVec(spCamera->m_wDir, kExpected);
    EXPECT_NEAR(spCamera->m_wRight.z, 0.0f, kTol);  // level: the right vector is horizontal
    EXPECT_GT(spCamera->m_wUp.z, 0.0f);
    EXPECT_NEAR(spCamera->m_worldRotate.Determinant(), 1.0f, kTol);
}

TEST_F(NiCameraTest, AimAtRefusesDegenerateRequestsAndLeavesTheCamera) {
    NiRef<NiCamera> spCamera = MakeTurnedCamera();
    const NiMat3 kBefore = spCamera->m_localRotate;
    EXPECT_FALSE(spCamera->AimAt(kTurnedLoc, NiVec3(0, 1, 0)));           // at the eye
    EXPECT_FALSE(spCamera->AimAt(kTurnedLoc + NiVec3(0, 5, 0), NiVec3(0, 1, 0)));  // up parallel
    EXPECT_EQ(spCamera->m_localRotate, kBefore);
    ExpectVec(spCamera->m_wDir, kTurnedDir);
}

TEST_F(NiCameraTest, ProjectedBoundSize) {
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetFrustum({-1.0f, 1.0f, 0.5f, -0.5f, 1.0f, 100.0f});
    struct Case {
        NiVec3 kCentre;
        float fX, fY;
    } kCases[] = {
        {{10, 0, 0}, 0.1f, 0.2f},
        {{-10, 3, 0}, 0.1f, 0.2f},  // behind the eye: the distance counts as positive
        {{0, 5, 0}, NiCamera::MAX_SIZE, NiCamera::MAX_SIZE},
        {{0.000001f, 0, 7}, NiCamera::MAX_SIZE, NiCamera::MAX_SIZE},
    };
    for (const Case& c : kCases) {
        float fX = 0, fY = 0;
        spCamera->ProjectedBoundSize(NiBoundSphere(c.kCentre, 1.0f), fX, fY);
        EXPECT_NEAR(fX, c.fX, 1e-6f);
        EXPECT_NEAR(fY, c.fY, 1e-6f);
    }
}

TEST_F(NiCameraTest, SphereScreenBoxIsClampedToTheScreenAndDepthRange) {
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 11.0f});
    const float fThird = 1.0f / 3.0f;
    struct Case {
        const char* pcWhat;
        NiVec3 kCentre;
        NiVec3 kMin, kMax;
    } kCases[] = {
        {"ahead", {6, 0, 0}, {-fThird, -fThird, 0.4f}, {fThird, fThird, 0.6f}},
        {"across the right edge", {6, 0, 2.5f}, {0.4939759f, -fThird, 0.4f}, {1, fThird, 0.6f}},
        {"wholly right of the screen", {6, 0, 20}, {1, -fThird, 0.4f}, {1, fThird, 0.6f}},
        {"around the eye", {0, 0, 0}, {-1, -1, 0}, {1, 1, 0}},
        {"beyond the far plane", {20, 0, 0}, {-0.1f, -0.1f, 1}, {0.1f, 0.1f, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiVec3 kMin, kMax;
        spCamera->SphereScreenBox(NiBoundSphere(c.kCentre, 1.0f), kMin, kMax);
        ExpectVec(kMin, c.kMin, 1e-4f);
        ExpectVec(kMax, c.kMax, 1e-4f);
    }
}

TEST_F(NiCameraTest, SubmitClipPlanesPassesTheActivePlanesInIndexOrder) {
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(spRender);
    spCamera->SetPlaneInactive(0);
    spCamera->SetPlaneInactive(3);
    spCamera->SubmitClipPlanes();
    EXPECT_EQ(spRender->Lines("SetClipPlanes").back(), "SetClipPlanes count=4 frustum=4 mask=0x36");
    const std::vector<NiPlaneEq>& kPlanes = spRender->GetLastClipPlanes();
    ASSERT_EQ(kPlanes.size(), 4u);
    const uint32_t auiIndices[] = {1, 2, 4, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kPlanes[i], *spCamera->GetPlane(auiIndices[i]));

    // Further planes follow the frustum planes and grow the scratch buffer.
    NiPlaneEq akExtra[3] = {{{0, 1, 0}, 1.0f}, {{0, 0, 1}, 2.0f}, {{1, 1, 0}, 3.0f}};
    for (NiPlaneEq& kPlane : akExtra) ASSERT_TRUE(spCamera->AddCullingPlane(&kPlane));
    EXPECT_EQ(spCamera->GetPlaneCount(), 9u);
    spCamera->SetPlaneInactive(7);
    spCamera->SubmitClipPlanes();
    EXPECT_EQ(spRender->Lines("SetClipPlanes").back(), "SetClipPlanes count=6 frustum=4 mask=0x36");
    ASSERT_EQ(spRender->GetLastClipPlanes().size(), 6u);
    EXPECT_EQ(spRender->GetLastClipPlanes()[4], akExtra[0]);
    EXPECT_EQ(spRender->GetLastClipPlanes()[5], akExtra[2]);

    // The mask has room for 128 planes and no more.
    std::vector<NiPlaneEq> kMany(200);
    uint32_t uiAdded = 0;
    for (NiPlaneEq& kPlane : kMany) uiAdded += spCamera->AddCullingPlane(&kPlane);
    EXPECT_EQ(spCamera->GetPlaneCount(), 128u);
    EXPECT_EQ(uiAdded, 119u);
    spCamera->SubmitClipPlanes();
    EXPECT_EQ(spRender->GetLastClipPlanes().size(), 128u - 3u);
}

namespace {

// A node at the origin holding shapes of radius 1, seen by a camera at the origin looking
// along +X with near 1 and far 100.
struct CullScene {
    CullScene() {
        spRender = new NiRecordingRender;
        spCamera = new NiCamera;
        spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        spCamera->SetRenderer(spRender);
        spRoot = new NiNode;
        spCamera->SetScene(spRoot);
    }
    TestShape* Add(const NiVec3& kAt) {
        TestShape* pkShape = new TestShape;
        pkShape->m_localTranslate = kAt;
        spRoot->InsertChild(pkShape);
        return pkShape;
    }
    NiRef<NiRecordingRender> spRender;
    NiRef<NiCamera> spCamera;
    NiRef<NiNode> spRoot;
};

}  // namespace

TEST_F(NiCameraTest, DrawSceneCullsAgainstTheSixPlanesAndRestoresTheMask) {
    CullScene s;
    TestShape* pkInside = s.Add({10, 0, 0});
    TestShape* pkOnLeft = s.Add({10, 0, -5});  // its centre lies on the left plane
    struct Outside {
        const char* pcWhat;
        TestShape* pkShape;
    } kOutside[] = {
        {"behind the near plane", s.Add({-5, 0, 0})}, {"beyond the far plane", s.Add({200, 0, 0})},
        {"left", s.Add({10, 0, -20})},                {"right", s.Add({10, 0, 20})},
        {"above", s.Add({10, 20, 0})},                {"below", s.Add({10, -20, 0})},
    };
    s.spRoot->UpdateSubtree(0.0f);
    s.spCamera->DrawScene();

    // The draw sequence of the scene: two visible shapes, each with its clip planes.
    EXPECT_EQ(s.spRender->Names(),
              (std::vector<std::string>{"SetViewFrame", "StartScene", "SetClipPlanes",
                                        "SetModelTransform", "DrawTriShape", "SetClipPlanes",
                                        "SetModelTransform", "DrawTriShape", "FinishScene"}));
    EXPECT_EQ(s.spRender->Lines("SetViewFrame")[0],
              "SetViewFrame loc=(0,0,0) dir=(1,0,0) up=(0,1,0) right=(0,0,1) "
              "frustum=(-0.5,0.5,0.5,-0.5,1,100) port=(0,1,1,0)");
    EXPECT_EQ(s.spRender->Lines("DrawTriShape"),
              (std::vector<std::string>{"DrawTriShape centre=(10,0,0) radius=1",
                                        "DrawTriShape centre=(10,0,-5) radius=1"}));
    // The shape wholly inside needs no clip plane; the one across the left plane needs
    // exactly that plane.
    EXPECT_EQ(s.spRender->Lines("SetClipPlanes"),
              (std::vector<std::string>{"SetClipPlanes count=0 frustum=0 mask=0x0",
                                        "SetClipPlanes count=1 frustum=1 mask=0x4"}));
    EXPECT_EQ(pkInside->m_iDraws, 1);
    EXPECT_EQ(pkOnLeft->m_iDraws, 1);
    for (const Outside& o : kOutside) EXPECT_EQ(o.pkShape->m_iDraws, 0) << o.pcWhat;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s.spCamera->GetInactivePlaneMask()[i], 0u);
}

TEST_F(NiCameraTest, DrawSceneWithoutRendererOrRoot) {
    NiRef<TestPolygon> spPolygon = new TestPolygon;
    {
        // No renderer: nothing is touched.
        CullScene s;
        TestShape* pkShape = s.Add({10, 0, 0});
        s.spRoot->UpdateSubtree(0.0f);
        s.spCamera->SetRenderer(nullptr);
        s.spCamera->GetScreenPolygons().Add(spPolygon);
        s.spCamera->DrawScene();
        s.spCamera->ClearTargets(NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        s.spCamera->PresentFrame();
        EXPECT_EQ(pkShape->m_iDraws, 0);
        EXPECT_TRUE(s.spRender->GetCalls().empty());
    }
    {
        // A renderer without a root: the view, the scene brackets and the polygons (an
        // empty entry skipped).
        CullScene s;
        s.spCamera->SetScene(nullptr);
        s.spCamera->GetScreenPolygons().PutAtGrowing(1, spPolygon);
        s.spCamera->DrawScene();
        s.spCamera->ClearTargets(NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        s.spCamera->PresentFrame();
        EXPECT_EQ(s.spRender->Names(),
                  (std::vector<std::string>{"SetViewFrame", "StartScene", "DrawScreenPolygon",
                                            "FinishScene", "ClearTargets", "PresentFrame"}));
        EXPECT_EQ(s.spRender->Lines("ClearTargets")[0], "ClearTargets rect=(0,1,1,0) flags=5");
        EXPECT_EQ(s.spRender->GetCalls()[1].m_pvObject, s.spCamera.Get());
    }
    {
        // The screen polygons alone: the root is left out even when the camera has one.
        CullScene s;
        TestShape* pkShape = s.Add({10, 0, 0});
        s.spRoot->UpdateSubtree(0.0f);
        s.spCamera->GetScreenPolygons().Add(spPolygon);
        s.spCamera->DrawScreenPolygons();
        EXPECT_EQ(pkShape->m_iDraws, 0);
        EXPECT_EQ(s.spRender->Names(),
                  (std::vector<std::string>{"SetViewFrame", "StartScene", "DrawScreenPolygon", "FinishScene"}));
    }
}

// Screen polygons of one texture are drawn one after another where every polygon they
// move past stays clear of them; one that meets a polygon in between, or one that may be
// behind the eye, keeps its place, and the switch draws the list as it is.
TEST_F(NiCameraTest, ScreenPolygonsOfOneTextureAreDrawnTogetherWhereNoneMeetsThem) {
    struct Quad {
        float x, y, z;
        int image;  // 0 or 1
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;  // 0.1 x 0.1 each
        bool group;
        std::vector<int> order;  // list indices in drawing order
    };
    const Case kCases[] = {
        {"apart", {{0, 0, 1, 0}, {0.5f, 0, 1, 1}, {0, 0.5f, 1, 0}, {0.5f, 0.5f, 1, 1}}, true, {0, 2, 1, 3}},
        {"switched off", {{0, 0, 1, 0}, {0.5f, 0, 1, 1}, {0, 0.5f, 1, 0}, {0.5f, 0.5f, 1, 1}}, false, {0, 1, 2, 3}},
        {"overlapping the one between", {{0, 0, 1, 0}, {0, 0.5f, 1, 1}, {0.05f, 0.55f, 1, 0}}, true, {0, 1, 2}},
        {"touching the one between", {{0, 0, 1, 0}, {0.1f, 0, 1, 1}, {0.2f, 0, 1, 0}}, true, {0, 1, 2}},
        {"past two groups", {{0, 0, 1, 0}, {0.3f, 0, 1, 1}, {0.6f, 0, 1, 1}, {0, 0.5f, 1, 0}}, true, {0, 3, 1, 2}},
        {"behind the eye", {{0, 0, 1, 0}, {0.5f, 0, 1, 1}, {0, 0.5f, -1, 0}}, true, {0, 1, 2}},
        {"passing one behind the eye", {{0, 0, 1, 0}, {0.5f, 0, -1, 1}, {0, 0.5f, 1, 0}}, true, {0, 1, 2}},
    };
    NiRef<NiImage> aspImages[2] = {new NiImage, new NiImage};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CullScene s;
        s.spCamera->SetScene(nullptr);
        std::vector<NiRef<NiScreenPolygon>> kPolygons;
        for (const Quad& q : c.quads) {
            const NiVec3 akCorners[4] = {{q.x, q.y, q.z}, {q.x + 0.1f, q.y, q.z}, {q.x + 0.1f, q.y + 0.1f, q.z},
                                         {q.x, q.y + 0.1f, q.z}};
            NiRef<NiScreenPolygon> spPolygon = new NiScreenPolygon(4, akCorners, nullptr, nullptr);
            NiTextureProperty* pkTexture = new NiTextureProperty;
            pkTexture->SetImage(aspImages[q.image]);
            spPolygon->GetPropertyState()->SetProperty(pkTexture);
            s.spCamera->GetScreenPolygons().Add(spPolygon);
            kPolygons.push_back(spPolygon);
        }
        NiCamera::SetGroupScreenPolygons(c.group);
        s.spCamera->DrawScene();
        NiCamera::SetGroupScreenPolygons(true);
        std::vector<int> kOrder;
        for (const NiRecordedCall& kCall : s.spRender->GetCalls()) {
            if (kCall.m_kName != "DrawScreenPolygon") continue;
            for (size_t i = 0; i < kPolygons.size(); ++i)
                if (kCall.m_pvObject == kPolygons[i]->m_pVertex) kOrder.push_back(int(i));
        }
        EXPECT_EQ(kOrder, c.order);
    }
}

// A screen polygon whose draw draws another camera's screen polygons (grouped too): the
// outer list goes on in its own order afterwards.
TEST_F(NiCameraTest, ScreenPolygonDrawingAnotherCameraLeavesTheOuterOrderAlone) {
    class CameraPolygon : public NiScreenPolygon {
    public:
        void Draw(NiRender*) override { m_spInner->DrawScreenPolygons(); }
        NiRef<NiCamera> m_spInner;
    };
    NiRef<NiImage> aspImages[2] = {new NiImage, new NiImage};
    std::vector<NiRef<NiScreenPolygon>> kPolygons;
    auto Quad = [&](NiCamera* pkCamera, float x, float y, int iImage) {
        const NiVec3 akCorners[4] = {{x, y, 1}, {x + 0.1f, y, 1}, {x + 0.1f, y + 0.1f, 1}, {x, y + 0.1f, 1}};
        NiRef<NiScreenPolygon> spPolygon = new NiScreenPolygon(4, akCorners, nullptr, nullptr);
        NiTextureProperty* pkTexture = new NiTextureProperty;
        pkTexture->SetImage(aspImages[iImage]);
        spPolygon->GetPropertyState()->SetProperty(pkTexture);
        pkCamera->GetScreenPolygons().Add(spPolygon);
        kPolygons.push_back(spPolygon);
    };
    CullScene s;
    s.spCamera->SetScene(nullptr);
    NiRef<NiCamera> spInner = new NiCamera;
    spInner->SetRenderer(s.spRender);
    Quad(s.spCamera, 0, 0, 0);        // 0
    Quad(s.spCamera, 0.5f, 0, 1);     // 1
    NiRef<CameraPolygon> spNested = new CameraPolygon;
    spNested->m_spInner = spInner;
    s.spCamera->GetScreenPolygons().Add(spNested);
    Quad(s.spCamera, 0, 0.5f, 0);     // 2
    Quad(s.spCamera, 0.5f, 0.5f, 1);  // 3
    Quad(s.spCamera, 0.2f, 0.2f, 0);  // 4
    Quad(spInner, 0, 0, 0);           // 5
    Quad(spInner, 0.5f, 0, 1);        // 6
    Quad(spInner, 0, 0.5f, 0);        // 7
    Quad(spInner, 0.5f, 0.5f, 1);     // 8
    s.spCamera->DrawScene();
    std::vector<int> kOrder;
    for (const NiRecordedCall& kCall : s.spRender->GetCalls()) {
        if (kCall.m_kName != "DrawScreenPolygon") continue;
        for (size_t i = 0; i < kPolygons.size(); ++i)
            if (kCall.m_pvObject == kPolygons[i]->m_pVertex) kOrder.push_back(int(i));
    }
    EXPECT_EQ(kOrder, (std::vector<int>{0, 1, 5, 7, 6, 8, 2, 4, 3}));
}

TEST_F(NiCameraTest, DrawSceneDefersTakenShapesToTheEndWithTheirClipPlanes) {
    CullScene s;
    TestShape* pkOnLeft = s.Add({10, 0, -5});
    s.Add({10, 0, 0});
    NiRef<TestAccumulator> spAccumulator = new TestAccumulator;
    spAccumulator->m_kTake = {pkOnLeft};
    s.spRender->SetAccumulator(spAccumulator);
    s.spRoot->UpdateSubtree(0.0f);
    s.spCamera->DrawScene();

    EXPECT_EQ(s.spRender->Lines("DrawTriShape"),
              (std::vector<std::string>{"DrawTriShape centre=(10,0,0) radius=1",
                                        "DrawTriShape centre=(10,0,-5) radius=1"}));
    // The deferred shape was drawn without an accumulator, with the planes it had when it
    // was collected; the camera's mask is clear again afterwards.
    EXPECT_EQ(s.spRender->GetCalls()[s.spRender->GetCalls().size() - 2].m_pkAccumulator, nullptr);
    EXPECT_EQ(s.spRender->Lines("SetClipPlanes").back(),
              "SetClipPlanes count=1 frustum=1 mask=0x4");
    EXPECT_EQ(s.spRender->Names().back(), "FinishScene");
    EXPECT_EQ(spAccumulator->m_iEndCollects, 1);
    EXPECT_EQ(spAccumulator->GetCamera(), nullptr);
    EXPECT_EQ(s.spRender->GetAccumulator(), spAccumulator.Get());
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s.spCamera->GetInactivePlaneMask()[i], 0u);
}

TEST_F(NiCameraTest, DrawSceneLeavesOutAnAccumulatorBusyWithAnotherCamera) {
    CullScene s;
    TestShape* pkShape = s.Add({10, 0, 0});
    NiRef<NiCamera> spOther = new NiCamera;
    NiRef<TestAccumulator> spAccumulator = new TestAccumulator;
    spAccumulator->m_kTake = {pkShape};
    ASSERT_TRUE(spAccumulator->BeginCollect(spOther));
    s.spRender->SetAccumulator(spAccumulator);
    s.spRoot->UpdateSubtree(0.0f);
    s.spCamera->DrawScene();

    ASSERT_EQ(s.spRender->Count("DrawTriShape"), 1u);
    EXPECT_EQ(s.spRender->Lines("DrawTriShape")[0], "DrawTriShape centre=(10,0,0) radius=1");
    for (const NiRecordedCall& kCall : s.spRender->GetCalls()) {
        if (kCall.m_kName == "DrawTriShape") {
            EXPECT_EQ(kCall.m_pkAccumulator, nullptr);
        }
    }
    EXPECT_EQ(spAccumulator->m_iEndCollects, 0);
    EXPECT_EQ(spAccumulator->GetCamera(), spOther.Get());
    EXPECT_EQ(s.spRender->GetAccumulator(), spAccumulator.Get());
    spAccumulator->EndCollect();
}

namespace {

// The NiObjectNET and NiAVObject parts of a record: no name, no extra data or
// controllers; flags 4; the given translation; identity rotation; scale 1; no velocity,
// properties or collision data.
RecordBuilder& AVPart(RecordBuilder& b, const NiVec3& kTranslate) {
    b.Str(nullptr).Link(0).Link(0);
    b.U16(4).F32(kTranslate.x).F32(kTranslate.y).F32(kTranslate.z);
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    b.F32(1.0f).F32(0).F32(0).F32(0);
    return b.U32(0).U32(0);
}

// Bytes after the four header lines (the writer's own header lines differ from the
// builder's filler).
std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

// A camera (id 1) whose scene root is a second camera (id 2); the first camera's
// renderer link and polygon count and links are given.
RecordBuilder TwoCameras(uint32_t uiRenderer, std::vector<uint32_t> kPolygons,
                         uint32_t uiCountOverride = 0) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiCamera", 1);
    AVPart(b, {1, 2, 3});
    b.F32(-0.25f).F32(0.75f).F32(0.5f).F32(-0.125f).F32(0.5f).F32(500.0f);
    b.F32(0.1f).F32(0.9f).F32(0.8f).F32(0.2f);
    b.F32(2.5f);
    b.Link(2).Link(uiRenderer).U32(uiCountOverride ? uiCountOverride : uint32_t(kPolygons.size()));
    for (uint32_t uiLink : kPolygons) b.Link(uiLink);
    b.Record("NiCamera", 2);
    AVPart(b, {0, 0, 0});
    b.F32(-0.5f).F32(0.5f).F32(0.5f).F32(-0.5f).F32(1.0f).F32(2.0f);
    b.F32(0).F32(1).F32(1).F32(0).F32(1.0f);
    b.Link(0).Link(0).U32(0);
    b.End();
    return b;
}

}  // namespace

TEST_F(NiCameraTest, RecordLoadsFromBuiltBytesAndWritesBackTheSameBytes) {
    RecordBuilder b = TwoCameras(0, {});
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
    NiRef<NiCamera> spCamera = NiCastTo<NiCamera>(kStream.TopLevelObject(0));
    ASSERT_TRUE(spCamera);
    EXPECT_EQ(spCamera->m_frustum, (NiFrustum{-0.25f, 0.75f, 0.5f, -0.125f, 0.5f, 500.0f}));
    EXPECT_EQ(spCamera->m_port, (NiViewport{0.1f, 0.9f, 0.8f, 0.2f}));
    EXPECT_EQ(spCamera->lodScale, 2.5f);
    EXPECT_EQ(spCamera->m_localTranslate, NiVec3(1, 2, 3));
    ASSERT_TRUE(NiCastTo<NiCamera>(spCamera->GetScene()));
    EXPECT_EQ(spCamera->GetRenderer(), nullptr);
    EXPECT_EQ(spCamera->GetScreenPolygons().GetSize(), 0u);

    // The planes and projection follow the loaded frustum once the camera is placed.
    spCamera->UpdateSubtree(0.0f);
    ExpectVec(spCamera->m_wLoc, NiVec3(1, 2, 3));
    EXPECT_NEAR(spCamera->GetPlane(NiCamera::PLANE_FAR)->Distance(NiVec3(501, 2, 3)), 0.0f, 1e-3f);
    EXPECT_NEAR(spCamera->GetHorizontalFactor(), 2.0f, kTol);
    EXPECT_NEAR(spCamera->GetVerticalFactor(), 2.0f / 0.625f, kTol);

    NiStream kOut;
    kOut.AddTopLevelObject(spCamera);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes)) << NiStreamErrorText;
    EXPECT_EQ(Body(kBytes), Body(b.Bytes()));
}

TEST_F(NiCameraTest, MalformedRecordsFailTheLoad) {
    struct Case {
        const char* pcWhat;
        RecordBuilder kBytes;
        int32_t iCode;
    } kCases[] = {
        {"polygon count beyond the data", TwoCameras(0, {}, 0x40000000u), NI_STREAM_BAD_VALUE},
        {"renderer link naming a camera", TwoCameras(2, {}), NI_STREAM_WRONG_LINK_CLASS},
        {"polygon link naming a camera", TwoCameras(0, {2}), NI_STREAM_WRONG_LINK_CLASS},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(c.kBytes.Data(), c.kBytes.Size()));
        EXPECT_EQ(NiStreamErrorCode, c.iCode) << NiStreamErrorText;
    }
    // Renderers and accumulators are abstract here: their records make no object.
    for (const char* pcClass : {"NiRender", "NiAccumulator"}) {
        RecordBuilder b;
        b.Header().TopLevel().Record(pcClass, 1).End();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size())) << pcClass;
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_ABSTRACT_CLASS) << NiStreamErrorText;
    }
    // Cut inside the camera's own fields.
    RecordBuilder b = TwoCameras(0, {});
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), 200));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_TRUNCATED) << NiStreamErrorText;
}

namespace {

// A camera record with the default view, the given scene root and screen-polygon links.
void CameraRecord(RecordBuilder& b, uint32_t uiId, uint32_t uiRoot,
                  const std::vector<uint32_t>& kPolygons = {}) {
    b.Record("NiCamera", uiId);
    AVPart(b, {0, 0, 0});
    b.F32(-0.5f).F32(0.5f).F32(0.5f).F32(-0.5f).F32(1.0f).F32(2.0f);
    b.F32(0).F32(1).F32(1).F32(0).F32(1.0f);
    b.Link(uiRoot).Link(0).U32(uint32_t(kPolygons.size()));
    for (uint32_t uiLink : kPolygons) b.Link(uiLink);
}

// A node record with the given children and no effects.
void NodeRecord(RecordBuilder& b, uint32_t uiId, const std::vector<uint32_t>& kChildren) {
    b.Record("NiNode", uiId);
    AVPart(b, {0, 0, 0});
    b.U32(uint32_t(kChildren.size()));
    for (uint32_t uiChild : kChildren) b.Link(uiChild);
    b.U32(0);
}

}  // namespace

TEST_F(NiCameraTest, SceneRootLeadingBackToTheCameraIsDropped) {
    // The camera holds a reference to its root: a root above it would never be freed
    // (LeakSanitizer reports it at exit). The file still loads; that camera has no root.
    struct Case {
        const char* pcWhat = "";
        RecordBuilder kBytes;
        bool bLoads = false;  // false: a root leading back is dropped
    } kCases[6];
    {
        Case& c = kCases[0];
        c.pcWhat = "root is the parent";
        c.kBytes.Header().TopLevel();
        NodeRecord(c.kBytes, 1, {2});
        CameraRecord(c.kBytes, 2, 1);
        c.kBytes.End();
    }
    {
        Case& c = kCases[1];
        c.pcWhat = "root is the camera itself";
        c.kBytes.Header().TopLevel();
        CameraRecord(c.kBytes, 1, 1);
        c.kBytes.End();
    }
    {
        // The camera is read first, so its parents are linked after it.
        Case& c = kCases[2];
        c.pcWhat = "root is the grandparent, read last";
        c.kBytes.Header();
        CameraRecord(c.kBytes, 1, 3);
        NodeRecord(c.kBytes, 2, {1});
        c.kBytes.TopLevel();
        NodeRecord(c.kBytes, 3, {2});
        c.kBytes.End();
    }
    {
        // Each camera's root holds the other camera.
        Case& c = kCases[5];
        c.pcWhat = "two cameras whose scenes hold each other";
        c.kBytes.Header().TopLevel();
        NodeRecord(c.kBytes, 1, {2});
        CameraRecord(c.kBytes, 2, 3);
        c.kBytes.TopLevel();
        NodeRecord(c.kBytes, 3, {4});
        CameraRecord(c.kBytes, 4, 1);
        c.kBytes.End();
    }
    {
        Case& c = kCases[3];
        c.pcWhat = "root is a sibling node";
        c.bLoads = true;
        c.kBytes.Header().TopLevel();
        NodeRecord(c.kBytes, 1, {2, 3});
        CameraRecord(c.kBytes, 2, 3);
        NodeRecord(c.kBytes, 3, {});
        c.kBytes.End();
    }
    {
        Case& c = kCases[4];
        c.pcWhat = "root is a node outside the camera's tree";
        c.bLoads = true;
        c.kBytes.Header().TopLevel();
        NodeRecord(c.kBytes, 1, {2});
        CameraRecord(c.kBytes, 2, 3);
        c.kBytes.TopLevel();
        NodeRecord(c.kBytes, 3, {});
        c.kBytes.End();
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiStream kStream;
        bool bLoaded = kStream.LoadFromMemory(c.kBytes.Data(), c.kBytes.Size());
        ASSERT_TRUE(bLoaded) << NiStreamErrorText;
        if (!c.bLoads) {
            // Every camera read keeps a root only when it does not lead back to it, and at
            // least one root was dropped.
            std::vector<NiCamera*> kCameras;
            std::vector<NiObject*> kPending;
            for (uint32_t i = 0; i < kStream.GetTopLevelCount(); ++i)
                kPending.push_back(kStream.TopLevelObject(i));
            while (!kPending.empty()) {
                NiObject* pkObject = kPending.back();
                kPending.pop_back();
                if (auto* pkCamera = NiCastTo<NiCamera>(pkObject)) {
                    kCameras.push_back(pkCamera);
                    if (pkCamera->GetScene()) kPending.push_back(pkCamera->GetScene());
                } else if (auto* pkNode = NiCastTo<NiNode>(pkObject)) {
                    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
                        if (NiAVObject* pkChild = pkNode->GetChildAt(i)) kPending.push_back(pkChild);
                }
            }
            ASSERT_FALSE(kCameras.empty());
            bool bDropped = false;
            for (NiCamera* pkCamera : kCameras) {
                if (!pkCamera->GetScene()) bDropped = true;
                else EXPECT_TRUE(pkCamera->SetScene(pkCamera->GetScene()));
            }
            EXPECT_TRUE(bDropped);
            continue;
        }
        auto* pkRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
        ASSERT_TRUE(pkRoot);
        auto* pkCamera = NiCastTo<NiCamera>(pkRoot->GetChildAt(0));
        ASSERT_TRUE(pkCamera);
        ASSERT_TRUE(NiCastTo<NiNode>(pkCamera->GetScene()));
        EXPECT_NE(pkCamera->GetScene(), pkRoot);
    }
}

TEST_F(NiCameraTest, SetSceneRefusesRootsThatLeadBackToTheCamera) {
    NiRef<NiNode> spGrandparent = new NiNode;
    NiRef<NiNode> spParent = new NiNode;
    NiRef<NiCamera> spCamera = new NiCamera;
    spGrandparent->InsertChild(spParent);
    spParent->InsertChild(spCamera);
    NiRef<NiNode> spOther = new NiNode;
    ASSERT_TRUE(spCamera->SetScene(spOther));
    for (NiAVObject* pkRefused : {static_cast<NiAVObject*>(spCamera.Get()),
                                  static_cast<NiAVObject*>(spParent.Get()),
                                  static_cast<NiAVObject*>(spGrandparent.Get())}) {
        EXPECT_FALSE(spCamera->SetScene(pkRefused));
        EXPECT_EQ(spCamera->GetScene(), spOther.Get());
    }
    // A second camera in another tree, looking at the first camera's tree.
    NiRef<NiNode> spOtherRoot = new NiNode;
    NiRef<NiCamera> spOtherCamera = new NiCamera;
    spOtherRoot->InsertChild(spOtherCamera);
    ASSERT_TRUE(spOtherCamera->SetScene(spGrandparent));
    EXPECT_FALSE(spCamera->SetScene(spOtherRoot));
    EXPECT_EQ(spCamera->GetScene(), spOther.Get());
    EXPECT_TRUE(spOtherCamera->SetScene(nullptr));
    EXPECT_TRUE(spCamera->SetScene(spOtherRoot));

    // Once the camera leaves the tree, the old ancestors are ordinary roots.
    spParent->RemoveChild(spCamera);
    EXPECT_TRUE(spCamera->SetScene(spGrandparent));
    EXPECT_EQ(spCamera->GetScene(), spGrandparent.Get());
    EXPECT_TRUE(spCamera->SetScene(nullptr));
    EXPECT_EQ(spCamera->GetScene(), nullptr);
}

TEST_F(NiCameraTest, ManyScreenPolygonEntriesLoadInLinearTime) {
    // Entries are appended as they are resolved; growing the list a few entries per
    // store would take time quadratic in the count a file gives.
    constexpr uint32_t POLYGON_ENTRIES = 500000;
    RecordBuilder b;
    b.Header().TopLevel();
    CameraRecord(b, 1, 0, std::vector<uint32_t>(POLYGON_ENTRIES, 0));
    b.End();
    NiStream kStream;
    // Well under a second; a few entries at a time took minutes (the test run's time-out).
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    auto* pkCamera = NiCastTo<NiCamera>(kStream.TopLevelObject(0));
    ASSERT_TRUE(pkCamera);
    EXPECT_EQ(pkCamera->GetScreenPolygons().GetSize(), POLYGON_ENTRIES);
    EXPECT_EQ(pkCamera->GetScreenPolygons().GetUsed(), 0u);
}

TEST_F(NiCameraTest, CopyKeepsTheViewButNotRootRendererOrPolygons) {
    NiRef<NiCamera> spCamera = MakeTurnedCamera();
    spCamera->SetViewport({0.1f, 0.9f, 0.8f, 0.2f});
    spCamera->lodScale = 3.0f;
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    spCamera->SetRenderer(spRender);
    spCamera->SetScene(new NiNode);

    NiRef<NiCamera> spCopy = NiCastTo<NiCamera>(spCamera->MakeCopy());
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(spCopy->m_frustum, kTurnedFrustum);
    EXPECT_EQ(spCopy->m_port, spCamera->m_port);
    EXPECT_EQ(spCopy->lodScale, 3.0f);
    EXPECT_EQ(spCopy->m_wDir, spCamera->m_wDir);
    EXPECT_EQ(spCopy->m_wLoc, spCamera->m_wLoc);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(*spCopy->GetPlane(i), *spCamera->GetPlane(i));
    EXPECT_EQ(std::memcmp(spCopy->GetWorldToClip(), spCamera->GetWorldToClip(), 64), 0);
    EXPECT_EQ(spCopy->GetScene(), nullptr);
    EXPECT_EQ(spCopy->GetRenderer(), nullptr);
    // Root and renderer are not compared.
    EXPECT_TRUE(spCopy->IsEqualTo(spCamera));
}

TEST_F(NiCameraTest, EqualityComparesFrustumViewportScaleAndPolygons) {
    NiRef<TestPolygon> spPolygon = new TestPolygon;
    struct Case {
        const char* pcWhat;
        void (*pfnChange)(NiCamera*, NiScreenPolygon*);
        bool bEqual;
    } kCases[] = {
        {"identical", [](NiCamera*, NiScreenPolygon*) {}, true},
        {"frustum far", [](NiCamera* p, NiScreenPolygon*) { p->m_frustum.m_fFar = 3.0f; }, false},
        {"viewport top", [](NiCamera* p, NiScreenPolygon*) { p->m_port.m_fTop = 0.5f; }, false},
        {"distance scale", [](NiCamera* p, NiScreenPolygon*) { p->lodScale = 2.0f; }, false},
        {"one polygon more",
         [](NiCamera* p, NiScreenPolygon* q) { p->GetScreenPolygons().Add(q); }, false},
        {"an empty polygon entry",
         [](NiCamera* p, NiScreenPolygon*) { p->GetScreenPolygons().Add(nullptr); }, false},
        {"scene root", [](NiCamera* p, NiScreenPolygon*) { p->SetScene(new NiNode); }, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiCamera> spA = new NiCamera;
        NiRef<NiCamera> spB = new NiCamera;
        c.pfnChange(spB, spPolygon);
        EXPECT_EQ(spA->IsEqualTo(spB), c.bEqual);
        EXPECT_EQ(spB->IsEqualTo(spA), c.bEqual);
    }
}

TEST_F(NiCameraTest, DebugLinesNameFrustumViewportAndFrame) {
    NiRef<NiCamera> spCamera = new NiCamera;
    NiDebugLines kLines(8, 8);
    spCamera->AppendDebugStrings(kLines);
    std::vector<std::string> kText;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) kText.push_back(kLines.GetAt(i));
    NiFreeDebugLines(kLines);
    auto Has = [&](const std::string& kLine) {
        return std::find(kText.begin(), kText.end(), kLine) != kText.end();
    };
    EXPECT_TRUE(Has("--- NiCamera ---"));
    EXPECT_TRUE(Has("m_frustum = (N=1.000000,F=2.000000,L=-0.500000,R=0.500000,T=0.500000,"
                    "B=-0.500000)"));
    EXPECT_TRUE(Has("m_port = (L=0.000000,R=1.000000,T=1.000000,B=0.000000)"));
    size_t uiFrame = 0;
    for (const std::string& kLine : kText) {
        for (const char* pcName : {"m_wLoc", "m_wDir", "m_wUp", "m_wRight"})
            uiFrame += kLine.rfind(std::string(pcName) + " ", 0) == 0;
    }
    EXPECT_EQ(uiFrame, 4u);
}
