// Career wear over a scripted drive: tyres by slipping, engine by revving, brakes by the
// locked rear wheels, frame by a wall hit; caps, and the kart weakened at once.
#include "game/race/tests/KartDriveSupport.h"

#include <gtest/gtest.h>

namespace {

struct CareerRecord : IKartRecordParts {
    float afDamage[PART_COUNT] = {};
    int iCompound = 1;
    float GetDamage(Part e) const override { return afDamage[e]; }
    void SetDamage(Part e, float f) override { afDamage[e] = f; }
    int GetTyreCompound(bool) const override { return iCompound; }
    float GetTyrePressure(bool) const override { return 0.5f; }
    float GetBrakePercentage(bool bRear) const override { return bRear ? 60.0f : 40.0f; }
    float GetFrameReferenceWidth(bool bRear) const override { return bRear ? 1.2f : 1.0f; }
    float GetFrameTrackWidth(bool bRear) const override { return bRear ? 1.2f : 1.0f; }
    float GetFrameSetupA() const override { return 50.0f; }
    float GetFrameSetupB() const override { return 50.0f; }
    int GetCrownTeeth() const override { return 82; }
    void SetCrownFactors(float, float) override {}
    void SetCrownFollowingValue(float) override {}
    int GetFrontPipe() const override { return 0; }
    int GetRearPipe() const override { return 0; }
};

void RunFor(DriveWorld& w, float fSeconds)
{
    for (int i = 0, n = static_cast<int>(fSeconds * 85.0f + 0.5f); i < n; ++i)
        w.Frame();
}

} // namespace

TEST(CKartWear, ScriptedDriveWearsEveryPart)
{
    // The tyres wear 500 times faster than the sample karts' (a few thousandths of a percent
    // in this drive would leave the inertia they add under a float's resolution).
    WearProperties kProperties("Engine.Damage.RpmThreshold 5000\navg_energy 2\n"
                               "Brakes.Damage.HitFactor 1.0\nEngine.Damage.MaxPercent 3\n"
                               "Tires.Pressure.DamageSpeed 1\n");
    DriveWorld w;
    KitSurfaceBuilder kWall;
    kWall.AddTriangle({-20, 0, 60}, {20, 0, 60}, {20, 5, 60});
    kWall.AddTriangle({-20, 0, 60}, {20, 5, 60}, {-20, 5, 60});
    KitObject* pkWall = w.kWorld.CreateFixedObject("borders", kWall.Compile(), {}, nullptr);
    pkWall->SetClientData(w.kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_BORDERS));
    CareerRecord kRecord;
    CKartBuildSpec kSpec = MakeKartSpec(0, 1, {0, 0.4f, 0});
    kSpec.m_pkRecord = &kRecord;
    kSpec.m_kPropertiesFolder = kProperties.kFolder.Path();
    CKartPhysics* pk = w.AddKart(kSpec);
    ASSERT_TRUE(pk && pk->IsCareer());
    const KartPhysicsProperties& p = pk->GetProperties();
    const float fPower = p.engine_power;
    const float fGrip = pk->GetWheel(2)->GetMaterial()->GetFriction();
    const float fBrakeRear = p.brake_deceleration_rear;

    // Standing still wears nothing.
    RunFor(w, 1.0f);
    for (float f : kRecord.afDamage)
        EXPECT_EQ(f, 0.0f);

    // Full throttle, then a full-lock turn: the tyres slide, the engine revs past the
    // threshold.
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    RunFor(w, 3.0f);
    Key(*pk, InputEvent::ACTION_STEER_PLUS, true);
    RunFor(w, 1.0f);
    Key(*pk, InputEvent::ACTION_STEER_PLUS, false);
    EXPECT_GT(kRecord.afDamage[IKartRecordParts::REAR_TYRES], 0.0f);
    EXPECT_GT(kRecord.afDamage[IKartRecordParts::ENGINE], 0.0f);
    EXPECT_LT(p.engine_power, fPower);
    EXPECT_LT(pk->GetWheel(2)->GetMaterial()->GetFriction(), fGrip);
    EXPECT_GT(pk->GetWheel(2)->GetRotationInertia().x, p.wheel_rot_inertia_rear);

    // Hard braking locks the rear wheels: both brakes wear by their share.
    Key(*pk, InputEvent::ACTION_ACCELERATE, false);
    Key(*pk, InputEvent::ACTION_BRAKE, true);
    RunFor(w, 0.6f);
    EXPECT_TRUE(pk->AreRearWheelsLocked());
    const float fFront = kRecord.afDamage[IKartRecordParts::FRONT_BRAKE];
    const float fRear = kRecord.afDamage[IKartRecordParts::REAR_BRAKE];
    EXPECT_GT(fFront, 0.0f);
    EXPECT_NEAR(fRear / fFront, 60.0f / 40.0f, 1e-3f);
    EXPECT_LT(p.brake_deceleration_rear, fBrakeRear);

    // Into the wall: the frame takes strength × hit factor.
    Key(*pk, InputEvent::ACTION_BRAKE, false);
    RunFor(w, 0.5f);
    pk->Reset(RestingAt(*pk, {0.0f, 0.2f, 50.0f}), false);
    pk->GetBody()->SetLinearVelocity({0, 0, 9});
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    float fFrame = 0.0f;
    float fHits = 0.0f;
    for (int i = 0; i < 85 * 8 && fHits == 0.0f; ++i) {
        for (auto& k : w.kKarts)
            k->PreStep(1.0f / 85.0f);
        w.kWorld.Step(1.0f / 85.0f);
        pk->PostStep(1.0f / 85.0f);
        for (const SKartBodyCollision& r : pk->GetContacts().GetBodyRecords())
            fHits += r.fStrength;
        pk->GetContacts().ClearRecords();
        fFrame = kRecord.afDamage[IKartRecordParts::FRAME];
    }
    ASSERT_GT(fHits, 0.0f);
    EXPECT_NEAR(fFrame, fHits * p.Frame_Damage_HitFactor, 1e-4f);

    // Long revving never passes the engine's cap.
    RunFor(w, 3.0f);
    EXPECT_LE(kRecord.afDamage[IKartRecordParts::ENGINE], 3.0f);
}

TEST(CKartWear, UnknownTyreCompoundStopsTheWear)
{
    WearProperties kProperties("Engine.Damage.RpmThreshold 5000\navg_energy 2\n");
    DriveWorld w;
    CareerRecord kRecord;
    kRecord.iCompound = 9;
    CKartBuildSpec kSpec = MakeKartSpec(0, 1, {0, 0.4f, 0});
    kSpec.m_pkRecord = &kRecord;
    kSpec.m_kPropertiesFolder = kProperties.kFolder.Path();
    CKartPhysics* pk = w.AddKart(kSpec);
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    RunFor(w, 3.0f);
    for (float f : kRecord.afDamage)
        EXPECT_EQ(f, 0.0f);
}
