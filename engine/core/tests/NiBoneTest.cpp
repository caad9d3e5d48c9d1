// Bones: the skin transform composes the local transforms of an unbroken chain of bones
// (and only of bones exactly); copies carry it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/NiBone.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiBoneTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

// A bone class that is not exactly a bone.
class DerivedBone : public NiBone {
    NI_DECLARE_CLASS(DerivedBone)
};
NI_IMPLEMENT_CLASS(DerivedBone, NiBone)

void ExpectNear(const NiVec3& kA, const NiVec3& kB) {
    EXPECT_NEAR(kA.x, kB.x, 1e-5f);
    EXPECT_NEAR(kA.y, kB.y, 1e-5f);
    EXPECT_NEAR(kA.z, kB.z, 1e-5f);
}

}  // namespace

TEST_F(NiBoneTest, SkinTransformComposesTheChainBelowTheFirstNonBone) {
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->m_localTranslate = NiVec3(100, 0, 0);  // above the chain: never in it
    NiBone* pkUpper = new NiBone;
    NiBone* pkLower = new NiBone;
    spRoot->InsertChild(pkUpper);
    pkUpper->InsertChild(pkLower);
    pkUpper->m_localRotate.MakeZRotation(static_cast<float>(M_PI / 2));
    pkUpper->m_localTranslate = NiVec3(1, 0, 0);
    pkUpper->m_fLocalScale = 2.0f;
    pkLower->m_localTranslate = NiVec3(0, 3, 0);
    pkLower->m_fLocalScale = 0.5f;
    spRoot->UpdateSubtree(0.0f);

    EXPECT_EQ(pkUpper->GetSkinTransform().rotate, pkUpper->m_localRotate);
    EXPECT_EQ(pkUpper->GetSkinTransform().translate, NiVec3(1, 0, 0));
    EXPECT_EQ(pkUpper->GetSkinTransform().scale, 2.0f);
    const NiBone::SkinTransform& kLower = pkLower->GetSkinTransform();
    EXPECT_EQ(kLower.rotate, pkUpper->m_localRotate);
    ExpectNear(kLower.translate, NiVec3(1, 0, 0) + pkUpper->m_localRotate * NiVec3(0, 6, 0));
    EXPECT_EQ(kLower.scale, 1.0f);

    // Under a class derived from a bone the chain is broken.
    NiRef<DerivedBone> spDerived = new DerivedBone;
    NiBone* pkBelow = new NiBone;
    spDerived->InsertChild(pkBelow);
    spDerived->m_localTranslate = NiVec3(5, 5, 5);
    pkBelow->m_localTranslate = NiVec3(0, 1, 0);
    spDerived->UpdateSubtree(0.0f);
    EXPECT_EQ(pkBelow->GetSkinTransform().translate, NiVec3(0, 1, 0));

    NiRef<NiBone> spCopy = NiCastTo<NiBone>(pkLower->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_EQ(spCopy->GetSkinTransform().translate, kLower.translate);
    EXPECT_TRUE(spCopy->IsEqualTo(pkLower));
    EXPECT_EQ(pkLower->FirstExtraData(), nullptr);
}
