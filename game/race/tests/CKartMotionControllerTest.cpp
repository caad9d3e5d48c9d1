// The motion controller of network-fed karts: the orientation it follows between two
// received frames, snapping beyond its distance, and steering towards the target.
#include "game/race/CKartMotionController.h"

#include "platform/physkit/KitWorld.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CKartMotionController, FollowsBetweenTheLastTwoOrientationsAndSnapsWhenFar)
{
    CKartMotionController::Settings kSettings;
    kSettings.m_fForceFactor = 8.0f;
    kSettings.m_fDamping = 480.0f;
    kSettings.m_fTorqueFactor = 6.0f;
    kSettings.m_fAngularDamping = 300.0f;
    kSettings.m_fMaxForce = 1e5f;
    kSettings.m_fMaxTorque = 1e5f;
    CKartMotionController k(kSettings);
    const KitQuat qA{1, 0, 0, 0};
    const KitQuat qB{0.7071068f, 0, 0.7071068f, 0}; // 90° about y
    k.SetClock(1.0);
    k.SetTarget({0, 0, 0}, {0, 0, 0}, qA, 0.9);
    k.SetClock(1.1);
    k.SetTarget({0, 0, 0}, {0, 0, 0}, qB, 1.0);
    struct Case {
        double dNow;
        float fAngle; // about y
    };
    for (const Case& c : {Case{1.1, 0.0f}, Case{1.15, 0.7853982f}, Case{1.3, 1.5707964f}}) {
        k.SetClock(c.dNow);
        const KitQuat q = k.GetTargetRotation();
        EXPECT_NEAR(2.0f * std::atan2(q.y, q.w), c.fAngle, 1e-4f) << c.dNow;
    }

    KitWorldDesc kDesc;
    kDesc.kGravity = {0, 0, 0};
    KitWorld kWorld(kDesc);
    KitMovableTemplate kBody;
    kBody.pkShape = KitShape::CreateBox({1, 0.4f, 1.6f});
    kBody.fMass = 150.0f;
    KitObject* pkBody = kWorld.CreateMovableObject(kBody, {{0, 0, 5}, {}});
    pkBody->SetController(&k);
    // Off: nothing moves.
    kWorld.Step(1.0f / 85.0f);
    EXPECT_EQ(pkBody->GetPose().position.z, 5.0f);
    // On, 5 m away: snapped onto the target.
    k.SetOn(true);
    kWorld.Step(1.0f / 85.0f);
    EXPECT_NEAR(pkBody->GetPose().position.z, 0.0f, 1e-4f);
    // 1 m away: pulled towards it, not snapped.
    pkBody->SetPose({{1, 0, 0}, qB});
    for (int i = 0; i < 170; ++i)
        kWorld.Step(1.0f / 85.0f);
    EXPECT_LT(std::fabs(pkBody->GetPose().position.x), 0.3f);
    EXPECT_NEAR(2.0f * std::atan2(pkBody->GetPose().rotation.y, pkBody->GetPose().rotation.w),
                1.5707964f, 0.1f);
}
