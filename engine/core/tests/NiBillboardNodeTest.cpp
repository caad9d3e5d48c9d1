// Billboard node without a camera: the default mode, the bound re-centred on the node so
// that it holds the children in any orientation, records, copies and debug lines.
#include <gtest/gtest.h>

#include "engine/core/NiBillboardNode.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/tests/SceneTestClasses.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiBillboardNodeTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

}  // namespace

TEST_F(NiBillboardNodeTest, BoundIsCentredOnTheNodeAndHoldsTheChildrenInAnyTurn) {
    NiRef<NiNode> spRoot = new NiNode;
    NiBillboardNode* pkBillboard = new NiBillboardNode;
    EXPECT_EQ(pkBillboard->GetMode(), NiBillboardNode::ROTATE_ABOUT_UP);
    spRoot->InsertChild(pkBillboard);
    pkBillboard->m_localTranslate = NiVec3(5, 0, 0);
    for (float fX : {3.0f, -3.0f}) {
        SceneTestLeaf* pkLeaf = new SceneTestLeaf;
        pkLeaf->m_localTranslate = NiVec3(0, fX, 0);
        pkBillboard->InsertChild(pkLeaf);
    }
    spRoot->UpdateSubtree(2.5f);
    EXPECT_EQ(pkBillboard->GetLastUpdateTime(), 2.5f);
    const NiBoundSphere& kBound = *pkBillboard->GetWorldBound();
    EXPECT_EQ(kBound.centre, NiVec3(5, 0, 0));
    EXPECT_GE(kBound.radius, 4.0f);
    // The parent's bound, merged from it, holds it too.
    EXPECT_GE(spRoot->GetWorldBound()->radius, kBound.radius);

    // Moving one child and propagating up re-centres again without growing needlessly.
    SceneTestLeaf* pkFirst = static_cast<SceneTestLeaf*>(pkBillboard->GetChildAt(0));
    pkFirst->m_localTranslate = NiVec3(0, 10, 0);
    pkFirst->UpdateSubtree(2.5f);
    EXPECT_EQ(pkBillboard->GetWorldBound()->centre, NiVec3(5, 0, 0));
    EXPECT_GE(pkBillboard->GetWorldBound()->radius, 4.0f);
}

TEST_F(NiBillboardNodeTest, ModeTravelsInTheFlagsWordAndIsCompared) {
    RecordBuilder b;
    b.Header().TopLevel();
    NodePart(b, "NiBillboardNode", 1, 0x004C, {}).End();  // mode 2
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiBillboardNode* pkBillboard = TopAs<NiBillboardNode>(kStream, 0);
    ASSERT_NE(pkBillboard, nullptr);
    EXPECT_EQ(pkBillboard->GetMode(), NiBillboardNode::RIGID_FACE_CAMERA);
    EXPECT_EQ(Body(Resave(kStream)), Body(b.Bytes()));

    NiRef<NiBillboardNode> spCopy = NiCastTo<NiBillboardNode>(pkBillboard->MakeCopy());
    EXPECT_TRUE(spCopy->IsEqualTo(pkBillboard));
    EXPECT_EQ(spCopy->GetLastUpdateTime(), 0.0f);
    spCopy->SetMode(NiBillboardNode::ALWAYS_FACE_CAMERA);
    EXPECT_FALSE(spCopy->IsEqualTo(pkBillboard));
    EXPECT_EQ(LinesAfter(*spCopy, "--- NiBillboardNode ---"),
              (std::vector<std::string>{"m_eMode = ALWAYS_FACE_CAMERA"}));
    spCopy->SetMode(3);
    EXPECT_EQ(LinesAfter(*spCopy, "--- NiBillboardNode ---"), (std::vector<std::string>{"m_eMode = UNKNOWN(3)"}));
}
