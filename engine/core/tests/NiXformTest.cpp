// The rigid-plus-scale transform.
#include "engine/core/NiXform.h"

#include <gtest/gtest.h>

#include "engine/core/NiMath.h"
#include "engine/core/tests/NiMathTestHelpers.h"

namespace {

NiXform MakeXform(float fAngle, const NiVec3& kAxis, const NiVec3& kTranslate, float fScale)
{
    NiMat3 kRotate;
    kRotate.MakeRotation(fAngle, kAxis);
    return NiXform(kRotate, kTranslate, fScale);
}

} // namespace

TEST(NiXform, AppliesScaleRotationThenTranslation)
{
    NiMat3 kRotate;
    kRotate.MakeZRotation(NiHalfPi);
    const NiXform kXform(kRotate, NiVec3(1, 2, 3), 2);
    EXPECT_TRUE(VecNear(kXform.TransformPoint(NiVec3(1, 0, 0)), NiVec3(1, 0, 3), 1e-6f));
    EXPECT_TRUE(VecNear(kXform.TransformVector(NiVec3(1, 0, 0)), NiVec3(0, -2, 0), 1e-6f));
    EXPECT_EQ(NiXform().TransformPoint(NiVec3(4, 5, 6)), NiVec3(4, 5, 6));
}

TEST(NiXform, CompositionEqualsApplyingInTurn)
{
    const NiXform kParent = MakeXform(0.7f, NiVec3(0, 0.6f, 0.8f), NiVec3(1, -2, 3), 2);
    const NiXform kChild = MakeXform(-1.3f, NiVec3::UnitX, NiVec3(0.5f, 0, 4), 0.5f);
    const NiXform kBoth = kParent * kChild;
    for (const NiVec3& kP : {NiVec3(1, 2, 3), NiVec3(-4, 0, 0.5f)})
        EXPECT_TRUE(VecNear(kBoth.TransformPoint(kP),
                            kParent.TransformPoint(kChild.TransformPoint(kP)), 1e-5f));
}

TEST(NiXform, InverseUndoesTheTransformAndRefusesZeroScale)
{
    const NiXform kXform = MakeXform(2.1f, NiVec3(0.6f, 0, 0.8f), NiVec3(5, -1, 2), 4);
    NiXform kInverse;
    ASSERT_TRUE(kXform.Inverse(kInverse));
    const NiVec3 kP(3, -7, 0.25f);
    EXPECT_TRUE(VecNear(kInverse.TransformPoint(kXform.TransformPoint(kP)), kP, 1e-5f));

    NiXform kSelf = kXform;
    ASSERT_TRUE(kSelf.Inverse(kSelf));
    EXPECT_TRUE(VecNear(kSelf.TransformPoint(kXform.TransformPoint(kP)), kP, 1e-5f));

    // A zero scale or a singular rotation has no inverse: the identity, never infinities.
    const NiXform kFlat(NiMat3::Identity, NiVec3(1, 2, 3), 0);
    EXPECT_FALSE(kFlat.Inverse(kInverse));
    EXPECT_EQ(kInverse, NiXform());
    const NiXform kSingular(NiMat3::Zero, NiVec3(1, 2, 3), 1);
    EXPECT_FALSE(kSingular.Inverse(kInverse));
    EXPECT_EQ(kInverse, NiXform());
}
