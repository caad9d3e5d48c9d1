// A career KartRecord behind the physics' parts interface: what the kart is tuned from,
// and a career race whose scripted drive wears the record's parts.
#include "game/career/KartRecord.h"
#include "game/race/CKartRecordParts.h"
#include "game/race/tests/KartDriveSupport.h"
#include "game/race/tests/RaceTrackFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

using namespace race_fixture;

namespace {

KartRecord CareerKart()
{
    KartRecord r;
    r.FitParts(1, true);
    r.FrontTires.KartPartId = PART_HARD_TIRES;
    r.RearTires.KartPartId = PART_SOFT_TIRES;
    r.FrontTires.Pressure = 0.8f;
    r.RearTires.Pressure = 1.2f;
    r.FrontBrake.Percent = 40.0f;
    r.RearBrake.Percent = 60.0f;
    r.Frame.WheelSpacingFront = r.Frame.DefaultWheelSpaceFront + 40.0f;
    r.Frame.Percent = 30.0f;
    r.Frame.Rigidity = 70.0f;
    r.Crown.NbTeeths = 84;
    r.Crown.m_iReferenceTeeth = 0;
    r.BackTorsionPipe = true;
    return r;
}

} // namespace

TEST(CKartRecordParts, ReadsAndWritesTheRecordsParts)
{
    KartRecord r = CareerKart();
    CKartRecordParts k(r);
    EXPECT_EQ(k.GetTyreCompound(false), 0);
    EXPECT_EQ(k.GetTyreCompound(true), 1);
    EXPECT_EQ(k.GetTyrePressure(true), 1.2f);
    EXPECT_EQ(k.GetBrakePercentage(false), 40.0f);
    EXPECT_EQ(k.GetBrakePercentage(true), 60.0f);
    // Millimetres in the record, metres for the physics.
    EXPECT_FLOAT_EQ(k.GetFrameReferenceWidth(false), r.Frame.DefaultWheelSpaceFront * 0.001f);
    EXPECT_NEAR(k.GetFrameTrackWidth(false) - k.GetFrameReferenceWidth(false), 0.04f, 1e-5f);
    EXPECT_FLOAT_EQ(k.GetFrameTrackWidth(true), r.Frame.WheelSpacingBack * 0.001f);
    EXPECT_EQ(k.GetFrameSetupA(), 30.0f);
    EXPECT_EQ(k.GetFrameSetupB(), 70.0f);
    EXPECT_EQ(k.GetCrownTeeth(), 84);
    EXPECT_EQ(k.GetFrontPipe(), 0);
    EXPECT_EQ(k.GetRearPipe(), 1);

    // Each part's damage is that part's own.
    const std::pair<IKartRecordParts::Part, const CKartPart*> kParts[] = {
        {IKartRecordParts::FRONT_TYRES, &r.FrontTires}, {IKartRecordParts::REAR_TYRES, &r.RearTires},
        {IKartRecordParts::FRONT_BRAKE, &r.FrontBrake}, {IKartRecordParts::REAR_BRAKE, &r.RearBrake},
        {IKartRecordParts::ENGINE, &r.Engine},          {IKartRecordParts::FRAME, &r.Frame},
        {IKartRecordParts::CROWN, &r.Crown}};
    for (size_t i = 0; i < std::size(kParts); ++i)
        k.SetDamage(kParts[i].first, 10.0f + static_cast<float>(i));
    for (size_t i = 0; i < std::size(kParts); ++i) {
        EXPECT_EQ(kParts[i].second->Damage, 10.0f + static_cast<float>(i)) << i;
        EXPECT_EQ(k.GetDamage(kParts[i].first), 10.0f + static_cast<float>(i)) << i;
    }
}

TEST(CKartRecordParts, ACareerRaceTunesAndWearsTheRealRecord)
{
    WearProperties kProperties("Engine.Damage.RpmThreshold 5000\navg_energy 2\n"
                               "Brakes.Damage.HitFactor 1.0\n");
    TrackFixture kTrack(2);
    KartRecord r = CareerKart();
    kTrack.kSetup.m_iGameType = 2;
    kTrack.kSetup.m_kKartRecords = {&r, &r}; // only kart 0 is the career kart
    kTrack.kSetup.m_kPropertiesFolder = kProperties.kFolder.Path();
    CPhysicsDriver d;
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    ASSERT_TRUE(d.Load(kError)) << kError;
    CKartPhysics& kCareer = *d.GetKart(0);
    ASSERT_TRUE(kCareer.IsCareer());
    EXPECT_FALSE(d.GetKart(1)->IsCareer());

    // Tuned from the record: the crown's values written back, the wider front track.
    const KartPhysicsProperties& p = kCareer.GetProperties();
    EXPECT_EQ(p.crown_teeth, 84.0f);
    EXPECT_EQ(r.Crown.m_fFactorA, p.m_fCrownSpeedFactor);
    EXPECT_EQ(r.Crown.m_fFactorB, p.m_fCrownAccelFactor);
    EXPECT_NE(r.Crown.m_fFactorA, 1.0f);
    EXPECT_EQ(r.Crown.m_iReferenceTeeth, 81);
    auto FrontHalfTrack = [](CKartPhysics& k) {
        return k.GetBody()->GetPose().position.x - k.GetWheel(0)->GetPose().position.x;
    };
    EXPECT_NEAR(FrontHalfTrack(kCareer) - FrontHalfTrack(*d.GetKart(1)), 0.04f * p.axis_width_factor, 1e-3f);

    // Standing on the grid wears nothing.
    for (int i = 0; i < 85; ++i)
        d.Update(1.0f / 85.0f);
    for (const CKartPart* pk : {static_cast<const CKartPart*>(&r.FrontTires), static_cast<const CKartPart*>(&r.Engine),
                                static_cast<const CKartPart*>(&r.RearBrake), static_cast<const CKartPart*>(&r.Frame)})
        EXPECT_EQ(pk->Damage, 0.0f);

    // The scripted drive: full throttle, a full-lock turn, a hard braking.
    auto Run = [&d](float fSeconds) {
        for (int i = 0, n = static_cast<int>(fSeconds * 85.0f); i < n; ++i)
            d.Update(1.0f / 85.0f);
    };
    Key(kCareer, InputEvent::ACTION_ACCELERATE, true);
    Run(3.0f);
    Key(kCareer, InputEvent::ACTION_STEER_PLUS, true);
    Run(1.0f);
    Key(kCareer, InputEvent::ACTION_STEER_PLUS, false);
    Key(kCareer, InputEvent::ACTION_ACCELERATE, false);
    Key(kCareer, InputEvent::ACTION_BRAKE, true);
    Run(0.6f);
    EXPECT_GT(r.RearTires.Damage, 0.0f);
    EXPECT_GT(r.FrontTires.Damage, 0.0f);
    EXPECT_GT(r.Engine.Damage, 0.0f);
    EXPECT_GT(r.FrontBrake.Damage, 0.0f);
    EXPECT_NEAR(r.RearBrake.Damage / r.FrontBrake.Damage, 60.0f / 40.0f, 1e-3f);
    EXPECT_LE(r.RearTires.Damage, p.Tires_Damage_MaxPercent);
    // The repair shop sees what the race did.
    EXPECT_TRUE(r.Engine.NeedsRepair());
    EXPECT_GT(r.Engine.GetRepairCost(), 0);
    d.Stop();
}

TEST(CKartRecordParts, EveryMassCentreSettingLeavesTheKartDrivable)
{
    // The shop's set-up A runs over 0-100; the mass centre moves at most a tenth of a
    // metre either way, so the driven wheels keep their grip.
    for (float fSetupA : {0.0f, 100.0f}) {
        KartRecord r = CareerKart();
        r.Frame.Percent = fSetupA;
        CKartRecordParts kParts(r);
        DriveWorld w;
        CKartBuildSpec kSpec = MakeKartSpec(0, 1, {0, 0.4f, 0});
        kSpec.m_pkRecord = &kParts;
        CKartPhysics* pk = w.AddKart(kSpec);
        ASSERT_TRUE(pk && pk->IsCareer());
        EXPECT_LE(std::fabs(pk->GetProperties().body_mass_center_override_z), 0.1f + 1e-6f);
        Key(*pk, InputEvent::ACTION_ACCELERATE, true);
        for (int i = 0; i < 170; ++i)
            w.Frame();
        EXPECT_GT(pk->GetSpeed(), 5.0f) << fSetupA;
    }
}

// The career's 100cc kart brakes on its rear wheels only, with the strength of both axles.
// Braking as lightly as the computer pilots do, from speed and in a gentle turn, its rear
// wheels must keep turning (locked, the kart spins at every corner and needs twice the
// field's time), whether the player drives it or a pilot drives it for the player.
TEST(CKartRecordParts, The100ccCareerKartBrakesLightlyWithoutLockingItsRear)
{
    for (bool bPilot : {false, true}) {
        KartRecord r;
        r.FitParts(0, true);
        CKartRecordParts kParts(r);
        DriveWorld w;
        CKartBuildSpec kSpec = MakeKartSpec(0, 0, {0, 0.4f, 0});
        kSpec.m_pkRecord = &kParts;
        kSpec.m_bAI = bPilot;
        CKartPhysics* pk = w.AddKart(kSpec);
        ASSERT_TRUE(pk && pk->IsCareer());
        EXPECT_EQ(pk->GetProperties().brake_deceleration_front, 0.0f) << bPilot;
        EXPECT_GT(pk->GetProperties().brake_deceleration_rear, 0.0f) << bPilot;
        // A pilot gives both controls at once; the player's stick one action at a time.
        auto Controls = [&](float fThrottle, float fSteering) {
            InputEvent e;
            e.state = InputEvent::MOVED;
            e.deviceKind = InputEvent::KIND_JOYSTICK;
            if (bPilot) {
                e.axisX = -fSteering;
                e.axisY = fThrottle;
                pk->OnInputEvent(&e);
                return;
            }
            e.axisIndex = 1;
            e.action = fThrottle >= 0.0f ? InputEvent::ACTION_ACCELERATE : InputEvent::ACTION_BRAKE;
            e.axisY = fThrottle;
            pk->OnInputEvent(&e);
            e.axisIndex = 0;
            e.action = fSteering >= 0.0f ? InputEvent::ACTION_STEER_PLUS : InputEvent::ACTION_STEER_MINUS;
            e.axisX = fSteering;
            pk->OnInputEvent(&e);
        };
        Controls(1.0f, 0.0f);
        for (int i = 0; i < 85 * 8 && pk->GetSpeed() < 12.5f; ++i)
            w.Frame();
        const float fBefore = pk->GetSpeed();
        ASSERT_GT(fBefore, 12.0f) << bPilot;
        Controls(-0.2f, 0.3f);
        bool bLocked = false;
        for (int i = 0; i < 85 * 3 / 2; ++i) {
            w.Frame();
            bLocked = bLocked || pk->AreRearWheelsLocked();
        }
        EXPECT_FALSE(bLocked) << bPilot;
        EXPECT_LT(pk->GetSpeed(), fBefore - 1.0f) << bPilot;
        // Still going forwards: it did not spin round.
        EXPECT_GT(pk->GetSpeed(), 3.0f) << bPilot;
    }
}
