// Two-sided plane node without a camera: exactly two child slots (a third child is
// refused and keeps its old parent), the world plane, transforms baked into the plane,
// records with the plane, and records listing a third child.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/NiBSPNode.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/tests/SceneTestClasses.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiBSPNodeTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

}  // namespace

TEST_F(NiBSPNodeTest, AThirdChildIsRefusedAndStaysWithItsParent) {
    NiRef<NiBSPNode> spBsp = new NiBSPNode;
    NiRef<NiNode> spOldParent = new NiNode;
    SceneTestLeaf* pkThird = new SceneTestLeaf;
    spOldParent->InsertChild(pkThird);
    spBsp->InsertChild(new SceneTestLeaf);
    spBsp->InsertChild(new SceneTestLeaf);
    EXPECT_EQ(spBsp->GetChildCount(), 2u);

    for (bool bUseFirstEmpty : {true, false}) {
        spBsp->InsertChild(pkThird, bUseFirstEmpty);
        EXPECT_EQ(spBsp->GetChildCount(), 2u);
        EXPECT_EQ(pkThird->GetParent(), spOldParent.Get());
        EXPECT_EQ(pkThird->GetRefCount(), 1);
    }
    EXPECT_EQ(spBsp->ReplaceChildAt(2, pkThird), nullptr);
    EXPECT_EQ(pkThird->GetParent(), spOldParent.Get());
    EXPECT_EQ(spBsp->GetChildAt(2), nullptr);

    // A freed slot takes it.
    spBsp->RemoveChildAt(0);
    spBsp->InsertChild(pkThird);
    EXPECT_EQ(spBsp->GetChildAt(0), pkThird);
    EXPECT_EQ(pkThird->GetParent(), spBsp.Get());
    EXPECT_EQ(spOldParent->GetUsedChildCount(), 0u);
}

TEST_F(NiBSPNodeTest, WorldPlaneFollowsTheWorldTransformAndBakedTransformsMoveTheModelPlane) {
    NiRef<NiBSPNode> spBsp = new NiBSPNode;
    spBsp->m_modelPlane = NiPlaneEq(NiVec3(1, 0, 0), 2.0f);
    spBsp->m_localRotate.MakeZRotation(static_cast<float>(M_PI / 2));
    spBsp->m_localTranslate = NiVec3(0, 0, 7);
    spBsp->m_fLocalScale = 3.0f;
    spBsp->UpdateSubtree(0.0f);
    NiVec3 kNormal = spBsp->m_localRotate * NiVec3(1, 0, 0);
    EXPECT_NEAR(spBsp->m_worldPlane.normal.x, kNormal.x, 1e-6f);
    EXPECT_NEAR(spBsp->m_worldPlane.normal.y, kNormal.y, 1e-6f);
    EXPECT_NEAR(spBsp->m_worldPlane.constant, 6.0f, 1e-5f);

    // A translation along the normal, given in the node's own frame, moves the plane.
    NiRef<NiBSPNode> spFlat = new NiBSPNode;
    spFlat->m_modelPlane = NiPlaneEq(NiVec3(1, 0, 0), 2.0f);
    SceneTestLeaf* pkLeaf = new SceneTestLeaf;
    spFlat->InsertChild(pkLeaf);
    spFlat->ApplyTransformToData(NiMat3::Identity, NiVec3(3, 0, 0), false);
    EXPECT_EQ(spFlat->m_modelPlane, NiPlaneEq(NiVec3(1, 0, 0), 5.0f));
    EXPECT_EQ(pkLeaf->m_iTransformsApplied, 1);
    // A scale of 2 halves the normal and keeps the plane's points on it.
    NiMat3 kDouble;
    kDouble.MakeDiagonal(2, 2, 2);
    spFlat->ApplyTransformToData(kDouble, NiVec3(0, 0, 0), false);
    EXPECT_EQ(spFlat->m_modelPlane, NiPlaneEq(NiVec3(0.5f, 0, 0), 5.0f));
    // A transform without an inverse leaves the plane alone.
    spFlat->ApplyTransformToData(NiMat3::Zero, NiVec3(1, 1, 1), false);
    EXPECT_EQ(spFlat->m_modelPlane, NiPlaneEq(NiVec3(0.5f, 0, 0), 5.0f));
}

TEST_F(NiBSPNodeTest, RecordsCarryThePlaneAndAThirdChildFailsTheLoad) {
    RecordBuilder b;
    b.Header().TopLevel();
    NodePart(b, "NiBSPNode", 1, 0x000C, {2, 0}).F32(0).F32(0).F32(1).F32(-4);
    NodePart(b, "NiNode", 2, 0x000C, {});
    b.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiBSPNode* pkBsp = TopAs<NiBSPNode>(kStream, 0);
    ASSERT_NE(pkBsp, nullptr);
    EXPECT_EQ(pkBsp->m_modelPlane, NiPlaneEq(NiVec3(0, 0, 1), -4.0f));
    EXPECT_NE(pkBsp->GetChildAt(0), nullptr);
    EXPECT_EQ(Body(Resave(kStream)), Body(b.Bytes()));

    NiRef<NiBSPNode> spCopy = NiCastTo<NiBSPNode>(pkBsp->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_TRUE(spCopy->IsEqualTo(pkBsp));
    spCopy->m_modelPlane.constant = -3.0f;
    EXPECT_FALSE(spCopy->IsEqualTo(pkBsp));

    RecordBuilder kThree;
    kThree.Header().TopLevel();
    NodePart(kThree, "NiBSPNode", 1, 0x000C, {2, 3, 4}).F32(0).F32(0).F32(1).F32(0);
    for (uint32_t uiId : {2u, 3u, 4u}) NodePart(kThree, "NiNode", uiId, 0x000C, {});
    kThree.End();
    NiStream kBad;
    EXPECT_FALSE(kBad.LoadFromMemory(kThree.Data(), kThree.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
}
