// Billboard orientation for each mode as seen by known cameras: the turn about the up
// axis towards the camera's position, the full turn that keeps the node upright, the
// rigid turn that rolls with the camera, the unturned mode 3; children follow the turn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/NiBillboardNode.h"
#include "engine/render/tests/SpecialNodeDrawHelpers.h"

namespace {

class NiBillboardNodeDrawTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterSceneClasses(); }
    NiRef<NiRecordingRender> m_spRender = new NiRecordingRender;
};

void ExpectColumns(const NiMat3& kM, const NiVec3& kC0, const NiVec3& kC1, const NiVec3& kC2) {
    const NiVec3* apkColumns[3] = {&kC0, &kC1, &kC2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        NiVec3 kColumn = kM.GetColumn(i);
        EXPECT_NEAR(kColumn.x, apkColumns[i]->x, 1e-5f);
        EXPECT_NEAR(kColumn.y, apkColumns[i]->y, 1e-5f);
        EXPECT_NEAR(kColumn.z, apkColumns[i]->z, 1e-5f);
    }
    EXPECT_NEAR(kM.Determinant(), 1.0f, 1e-5f);  // a turn, never a mirror
}

// A camera with the given world rotation (columns: view, up, right) at a place.
NiRef<NiCamera> CameraWith(NiRecordingRender* pkRender, const NiMat3& kRotate, const NiVec3& kAt) {
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(pkRender);
    spCamera->SetFrustum(kDeepFrustum);
    spCamera->m_localRotate = kRotate;
    spCamera->m_localTranslate = kAt;
    spCamera->UpdateSubtree(0.0f);
    return spCamera;
}

NiRef<NiBillboardNode> BillboardAtOrigin(uint16_t usMode) {
    NiRef<NiBillboardNode> spBillboard = new NiBillboardNode;
    spBillboard->SetMode(usMode);
    spBillboard->UpdateSubtree(0.0f);
    return spBillboard;
}

}  // namespace

TEST_F(NiBillboardNodeDrawTest, RotateAboutUpPointsPlusZAtTheCameraInTheNodesXZPlane) {
    NiRef<NiBillboardNode> spBillboard = BillboardAtOrigin(NiBillboardNode::ROTATE_ABOUT_UP);
    spBillboard->FaceCamera(CameraWith(m_spRender, NiMat3::Identity, NiVec3(10, 5, 0)));
    ExpectColumns(spBillboard->m_worldRotate, NiVec3(0, 0, -1), NiVec3(0, 1, 0), NiVec3(1, 0, 0));

    // Straight above: no horizontal direction, so no turn.
    spBillboard->FaceCamera(CameraWith(m_spRender, NiMat3::Identity, NiVec3(0, 10, 0)));
    ExpectColumns(spBillboard->m_worldRotate, NiVec3(1, 0, 0), NiVec3(0, 1, 0), NiVec3(0, 0, 1));

    // Under a turned, moved and scaled parent the turn is about the node's own up axis.
    NiRef<NiNode> spParent = new NiNode;
    NiBillboardNode* pkChild = new NiBillboardNode;
    spParent->InsertChild(pkChild);
    spParent->m_localRotate.MakeZRotation(static_cast<float>(M_PI / 2));
    spParent->m_localTranslate = NiVec3(0, 0, 5);
    spParent->m_fLocalScale = 2.0f;
    spParent->UpdateSubtree(0.0f);
    pkChild->FaceCamera(CameraWith(m_spRender, NiMat3::Identity, NiVec3(0, 0, 15)));
    NiVec3 kZ = pkChild->m_worldRotate.GetColumn(2);
    EXPECT_NEAR(kZ.z, 1.0f, 1e-5f);  // straight at the camera, which lies in its XZ plane
    EXPECT_EQ(pkChild->m_worldTranslate, NiVec3(0, 0, 5));
    EXPECT_EQ(pkChild->m_worldScale, 2.0f);
}

TEST_F(NiBillboardNodeDrawTest, FullAndRigidTurnsFaceTheCameraAndOnlyTheRigidOneRolls) {
    // Camera axes along the world's: view +X, up +Y, right +Z.
    NiRef<NiCamera> spCamera = CameraWith(m_spRender, NiMat3::Identity, NiVec3(-10, 0, 0));
    for (uint16_t usMode : {NiBillboardNode::ALWAYS_FACE_CAMERA, NiBillboardNode::RIGID_FACE_CAMERA}) {
        SCOPED_TRACE(usMode);
        NiRef<NiBillboardNode> spBillboard = BillboardAtOrigin(usMode);
        spBillboard->FaceCamera(spCamera);
        ExpectColumns(spBillboard->m_worldRotate, NiVec3(0, 0, 1), NiVec3(0, 1, 0), NiVec3(-1, 0, 0));
    }

    // The camera rolled by 30 degrees about its view: the rigid billboard rolls with it,
    // the full one keeps its up axis upright.
    NiMat3 kRoll;
    kRoll.MakeXRotation(static_cast<float>(M_PI / 6));
    NiRef<NiCamera> spRolled = CameraWith(m_spRender, kRoll, NiVec3(-10, 0, 0));
    NiRef<NiBillboardNode> spRigid = BillboardAtOrigin(NiBillboardNode::RIGID_FACE_CAMERA);
    spRigid->FaceCamera(spRolled);
    ExpectColumns(spRigid->m_worldRotate, kRoll.GetColumn(2), kRoll.GetColumn(1), NiVec3(-1, 0, 0));
    NiRef<NiBillboardNode> spFull = BillboardAtOrigin(NiBillboardNode::ALWAYS_FACE_CAMERA);
    spFull->FaceCamera(spRolled);
    ExpectColumns(spFull->m_worldRotate, NiVec3(0, 0, 1), NiVec3(0, 1, 0), NiVec3(-1, 0, 0));

    // Looking straight down on the node's up axis, the full turn has no screen up and
    // keeps the node unturned; mode 3 never turns.
    NiMat3 kDown(0, 1, 0, -1, 0, 0, 0, 0, 1);  // view -Y, up +X, right +Z
    NiRef<NiCamera> spAbove = CameraWith(m_spRender, kDown, NiVec3(0, 10, 0));
    spFull->FaceCamera(spAbove);
    ExpectColumns(spFull->m_worldRotate, NiVec3(1, 0, 0), NiVec3(0, 1, 0), NiVec3(0, 0, 1));
    NiRef<NiBillboardNode> spFixed = BillboardAtOrigin(3);
    spFixed->FaceCamera(spRolled);
    ExpectColumns(spFixed->m_worldRotate, NiVec3(1, 0, 0), NiVec3(0, 1, 0), NiVec3(0, 0, 1));
}

TEST_F(NiBillboardNodeDrawTest, ChildrenFollowTheTurnWhenTheBillboardIsDrawn) {
    NiRef<NiBillboardNode> spBillboard = new NiBillboardNode;
    std::vector<const NiAVObject*> kLog;
    LoggedShape* pkShape = new LoggedShape(&kLog);
    pkShape->m_localTranslate = NiVec3(0, 0, 1);
    spBillboard->InsertChild(pkShape);
    spBillboard->m_localTranslate = NiVec3(10, 0, 0);
    spBillboard->UpdateSubtree(0.0f);
    // A camera at (20, 0, 0) looking back along -X.
    NiRef<NiCamera> spCamera = CameraAt(m_spRender, NiVec3(20, 0, 0), NiVec3(10, 0, 0));
    spBillboard->CullAndDraw(spCamera);
    EXPECT_EQ(kLog, (std::vector<const NiAVObject*>{pkShape}));
    EXPECT_NEAR(pkShape->m_worldTranslate.x, 11.0f, 1e-5f);
    EXPECT_NEAR(pkShape->m_worldTranslate.z, 0.0f, 1e-5f);
    EXPECT_EQ(m_spRender->Lines("SetModelTransform").size(), 1u);
}
