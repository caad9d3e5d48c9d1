// A kart on flat generated ground: through the gears to the top speed its properties give,
// braking, steering, standing still; the drive model's controls.
#include "game/race/KartPhysicsProperties.h"
#include "game/race/tests/KartDriveSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

void RunFor(DriveWorld& w, float fSeconds)
{
    const int n = static_cast<int>(fSeconds * 85.0f + 0.5f);
    for (int i = 0; i < n; ++i)
        w.Frame();
}

// A computer kart of the class on the flat strip, settled, then at full throttle (e).
CKartPhysics* AddComputerKart(DriveWorld& w, InputEvent& e, int iCategory, bool bCareer)
{
    CKartBuildSpec kSpec = MakeKartSpec(0, iCategory, {0, 0.4f, -750.0f});
    kSpec.m_bAI = true;
    kSpec.m_bCareer = bCareer;
    CKartPhysics* pk = w.AddKart(kSpec);
    if (!pk)
        return nullptr;
    RunFor(w, 1.0f);
    e.axisY = 1.0f;
    pk->OnInputEvent(&e);
    return pk;
}

// Runs the world until the kart reaches v m/s or iSeconds pass.
void RunUpTo(DriveWorld& w, const CKartPhysics& k, float v, int iSeconds)
{
    for (int i = 0; i < 85 * iSeconds && k.GetSpeed() < v; ++i)
        w.Frame();
}

// A computer kart (AddComputerKart) run up to fFraction of its top speed or for iSeconds;
// answers the speed it was to reach.
float AddComputerKartAtSpeed(DriveWorld& w, CKartPhysics*& pk, InputEvent& e, int iCategory, bool bCareer,
                             float fFraction, int iSeconds)
{
    pk = AddComputerKart(w, e, iCategory, bCareer);
    if (!pk)
        return 0.0f;
    const float v = fFraction * pk->GetMaxSpeed();
    RunUpTo(w, *pk, v, iSeconds);
    return v;
}

// The angle between where the kart points and where it goes on the flat (radians); 0 while
// it moves slower than 2 m/s.
float SlideAngle(const CKartPhysics& k)
{
    const KitVec3 u = k.GetBody()->GetLinearVelocity();
    const NiVec3 h = k.GetFrame().m_kRotation.ToRotation().GetColumn(2);
    const float fFlat = std::sqrt(u.x * u.x + u.z * u.z);
    return fFlat > 2.0f ? std::acos(std::clamp((u.x * h.x + u.z * h.z) / fFlat, -1.0f, 1.0f)) : 0.0f;
}

// A steering demand of the kart at speed v that asks its tyres for 0.7 of their sideways
// grip: wheelbase x that grip / tan(full steering angle) over the square of the lesser of v
// and the full-steering speed (above it the wheel angle falls with the square of the speed).
float SteeringAskingSevenTenthsOfTheGrip(CKartPhysics* pk, float v)
{
    const KartPhysicsProperties& p = pk->GetProperties();
    const float fGrip = 0.7f * std::min(p.wheel_friction_factor_front_x, p.wheel_friction_factor_rear_x) * 9.81f *
                        (1.0f + std::max(0.0f, p.body_extra_gravity));
    const float fTan = std::tan(p.max_steering_angle);
    const float fWheelbase = pk->GetCar()->GetWheelbase();
    if (!(fGrip > 0.0f && fTan > 0.0f && fWheelbase > 0.0f))
        return 1.0f;
    const float fDemand = fWheelbase * fGrip / fTan;
    const float u = std::min(std::fabs(v), p.max_speed_full_steering_angle / 3.6f);
    return u * u > fDemand ? fDemand / (u * u) : 1.0f;
}

} // namespace

// Every class's kart reaches its class speed at full throttle on the flat, through every
// gear, within seconds: the players' three prebuilt karts, the pilots' kart, and career
// karts with the smallest, a middle and the largest crown the shop sells.
TEST(CKartPhysics, FullThrottleClimbsThroughTheGearsToItsClassSpeed)
{
    struct Kart {
        const char* pcName;
        int iPrebuilt;  // the player's prebuilt kart (0-2), -1 the pilots' kart, -2 a career kart
        int iCrown;     // career kart's crown teeth
    };
    const Kart akKarts[] = {{"prebuilt 1", 0, 0}, {"prebuilt 2", 1, 0}, {"prebuilt 3", 2, 0}, {"pilot", -1, 0},
                            {"crown 78", -2, 78}, {"crown 85", -2, 85}, {"crown 92", -2, 92}};
    constexpr float SECONDS = 12.0f;
    for (int iCategory : {0, 1, 2}) {
        for (const Kart& k : akKarts) {
            const std::string kName = std::to_string(iCategory) + " " + k.pcName;
            WearProperties kFiles(k.iCrown ? ("crown_teeth " + std::to_string(k.iCrown) + "\n").c_str() : "");
            DriveWorld w(1.0f, 800.0f);
            CKartBuildSpec kSpec = MakeKartSpec(0, iCategory, {0, 0.4f, -750.0f});
            kSpec.m_kPropertiesFolder = kFiles.kFolder.Path();
            kSpec.m_bCareer = k.iPrebuilt == -2;
            kSpec.m_bAI = k.iPrebuilt == -1;
            kSpec.m_iPreferredPrebuilt = std::max(k.iPrebuilt, 0);
            CKartPhysics* pk = w.AddKart(kSpec);
            ASSERT_TRUE(pk) << kName;
            RunFor(w, 1.0f);
            if (kSpec.m_bAI) {
                InputEvent e;
                e.axisY = 1.0f;
                pk->OnInputEvent(&e);
            } else {
                Key(*pk, InputEvent::ACTION_ACCELERATE, true);
            }
            const float fClass = pk->GetMaxSpeed();
            int iHighestGear = 0;
            float fFastest = 0.0f;
            for (int i = 0; i < static_cast<int>(85 * SECONDS); ++i) {
                w.Frame();
                iHighestGear = std::max(iHighestGear, pk->GetGear());
                fFastest = std::max(fFastest, pk->GetSpeed());
            }
            EXPECT_EQ(iHighestGear, pk->GetGearCount() - 1) << kName;
            EXPECT_GT(pk->GetSpeed(), fClass * 0.95f) << kName;
            EXPECT_LT(fFastest, fClass * 1.02f) << kName;
            EXPECT_NEAR(pk->GetFrame().m_fSpeed, 2.0f * pk->GetSpeed(), 1e-4f);
            EXPECT_GT(pk->GetEngineRpm(), 0.0f);
            // It drove straight ahead.
            const KitVec3 kAt = pk->GetBody()->GetPose().position;
            EXPECT_LT(std::fabs(kAt.x), 0.01f * (kAt.z + 750.0f)) << kName;

            // Braking stops it without driving it backwards.
            if (kSpec.m_bAI) {
                InputEvent e;
                e.axisY = -1.0f;
                pk->OnInputEvent(&e);
            } else {
                Key(*pk, InputEvent::ACTION_ACCELERATE, false);
                Key(*pk, InputEvent::ACTION_BRAKE, true);
            }
            RunFor(w, 8.0f);
            EXPECT_LT(std::fabs(pk->GetSpeed()), 0.3f) << kName;
            EXPECT_LT(pk->GetThrottle(), -0.99f) << kName;
        }
    }
}

// A computer pilot's kart at speed steered to ask its tyres for 0.7 of their sideways grip
// turns without sliding out; full lock at that speed asks them for about twice their grip
// and spins it. The 250cc kart's wide tyres hold its full lock (0.7 of their grip is well
// over half of it): it turns without spinning.
TEST(CKartPhysics, AtSpeedSteeringThatAsksSevenTenthsOfTheGripTurnsTheKartWithoutSpinningIt)
{
    for (int iCategory : {0, 1, 2}) {
        for (bool bFullLock : {false, true}) {
            DriveWorld w(1.0f, 800.0f);
            CKartPhysics* pk = nullptr;
            InputEvent e;
            const float v = AddComputerKartAtSpeed(w, pk, e, iCategory, true, 0.7f, 20);
            ASSERT_TRUE(pk);
            ASSERT_GE(pk->GetSpeed(), v) << iCategory;
            const float fSteer = SteeringAskingSevenTenthsOfTheGrip(pk, v);
            ASSERT_GT(fSteer, 0.2f);
            ASSERT_LT(fSteer, 0.9f);
            e.axisX = bFullLock ? 1.0f : fSteer;
            e.axisY = 0.0f;
            pk->OnInputEvent(&e);
            // The largest angle between where the kart points and where it goes.
            float fWorstSlip = 0.0f, fTurned = 0.0f;
            for (int i = 0; i < 85 * 2; ++i) {
                w.Frame();
                fWorstSlip = std::max(fWorstSlip, SlideAngle(*pk));
                const NiVec3 h = pk->GetFrame().m_kRotation.ToRotation().GetColumn(2);
                fTurned = std::max(fTurned, std::fabs(std::atan2(h.x, h.z)));
            }
            const std::string kName = std::to_string(iCategory) + (bFullLock ? " full lock" : " 0.7 of the grip");
            if (bFullLock && fSteer < 0.6f) {
                EXPECT_GT(fWorstSlip, 0.6f) << kName;
            } else {
                EXPECT_LT(fWorstSlip, 0.3f) << kName;
                EXPECT_GT(fTurned, 0.5f) << kName;
            }
        }
    }
}

// A pilot's kart swung left and right through S-bends at speed, as a pilot chasing its line
// does, with the pilots' light brake at the start of every swing: its heading follows the
// swings and never runs on past its path. With the common kart's light yaw damping the
// 100cc kart's heading ran on after the brake and the kart spun round in these.
TEST(CKartPhysics, APilotsKartSwungThroughSBendsDoesNotSpin)
{
    struct Case {
        int iCategory;
        float fFraction;  // of the class speed
        float fSteering;  // held each way
        float fHalf;      // seconds per swing
    };
    const Case aCases[] = {{0, 0.75f, 0.7f, 0.7f}, {0, 0.75f, 1.0f, 0.45f}, {0, 0.92f, 0.7f, 0.7f},
                           {1, 0.92f, 1.0f, 0.45f}, {2, 0.92f, 1.0f, 0.45f}};
    for (const Case& c : aCases) {
        const std::string kName = std::to_string(c.iCategory) + " at " + std::to_string(c.fFraction) + ", steering " +
                                  std::to_string(c.fSteering) + ", " + std::to_string(c.fHalf) + " s a swing";
        DriveWorld w(1.0f, 800.0f);
        CKartPhysics* pk = nullptr;
        InputEvent e;
        const float v = AddComputerKartAtSpeed(w, pk, e, c.iCategory, false, c.fFraction, 30);
        ASSERT_TRUE(pk) << kName;
        ASSERT_GE(pk->GetSpeed(), v) << kName;
        const int iHalf = static_cast<int>(c.fHalf * 85.0f), iBrake = static_cast<int>(0.3f * 85.0f);
        const NiVec3 kAhead = pk->GetFrame().m_kRotation.ToRotation().GetColumn(2);
        const float fStart = std::atan2(kAhead.x, kAhead.z);
        float fWorstSlip = 0.0f, fLeast = 0.0f, fMost = 0.0f;
        for (int i = 0; i < 4 * iHalf + 85; ++i) {
            const int iSwing = i / iHalf;
            e.axisX = iSwing >= 4 ? 0.0f : (iSwing % 2 ? -c.fSteering : c.fSteering);
            e.axisY = iSwing < 4 && i % iHalf < iBrake ? -0.2f : 0.73f;
            pk->OnInputEvent(&e);
            w.Frame();
            fWorstSlip = std::max(fWorstSlip, SlideAngle(*pk));
            const NiVec3 h = pk->GetFrame().m_kRotation.ToRotation().GetColumn(2);
            const float fTurned = std::remainder(std::atan2(h.x, h.z) - fStart, 6.2831853f);
            fLeast = std::min(fLeast, fTurned);
            fMost = std::max(fMost, fTurned);
        }
        EXPECT_LT(fWorstSlip, 0.35f) << kName;
        EXPECT_GT(fMost - fLeast, 0.1f) << kName;
    }
}

// A pilot's kart swung through an S-bend at speed, steered to ask its tyres for a third more
// than 0.7 of their grip (a kerb, a bump or a kart alongside asks them for more than planned),
// on the throttle, coasting or on the light brake: the rear holds more sideways than the
// front, so the kart runs wide rather than slides round. With the front holding more, the
// 100cc kart spun in half the swings at 18-25 m/s and the faster karts on the light brake.
TEST(CKartPhysics, APilotsKartSwungThroughAnSBendDoesNotSpin)
{
    struct Case {
        int iCategory;
        float fSpeed;  // m/s when the swing starts
    };
    const Case aCases[] = {{0, 18.0f}, {0, 22.0f}, {0, 25.0f}, {1, 28.0f}, {1, 33.0f}, {2, 34.0f}, {2, 42.0f}};
    for (const Case& c : aCases) {
        for (float fHalf : {0.7f, 1.0f}) {
            for (float fPedal : {0.73f, 0.0f, -0.2f}) {
                const std::string kName = std::to_string(c.iCategory) + " at " + std::to_string(c.fSpeed) +
                                          " m/s, " + std::to_string(fHalf) + " s each way, pedal " +
                                          std::to_string(fPedal);
                DriveWorld w(1.0f, 800.0f);
                InputEvent e;
                CKartPhysics* pk = AddComputerKart(w, e, c.iCategory, false);
                ASSERT_TRUE(pk) << kName;
                RunUpTo(w, *pk, c.fSpeed, 30);
                ASSERT_GE(pk->GetSpeed(), c.fSpeed) << kName;
                const float fSteer = std::min(1.0f, 1.3f * SteeringAskingSevenTenthsOfTheGrip(pk, c.fSpeed));
                // Half a turn in, then full swings the other way, back, and over again; then
                // straight ahead for a second.
                const int iHalf = static_cast<int>(fHalf * 85.0f);
                const float afSteer[] = {0.5f * fSteer, -fSteer, fSteer, -fSteer, 0.0f};
                float fWorstSlip = 0.0f;
                for (int i = 0; i < iHalf * 4 + 85; ++i) {
                    e.axisX = afSteer[std::min(i / iHalf, 4)];
                    e.axisY = fPedal;
                    pk->OnInputEvent(&e);
                    w.Frame();
                    fWorstSlip = std::max(fWorstSlip, SlideAngle(*pk));
                }
                EXPECT_LT(fWorstSlip, 0.35f) << kName;
            }
        }
    }
}

// A player's kart in a bend, the steering held there with taps of the key as a person
// does, the brake key pressed briefly or held: the kart slows and keeps turning the way it
// turned; it does not slide round (the angle between where it points and where it goes
// stays small). The 100cc kart braking on its rear wheels alone spun under a 0.2 s press;
// the faster karts spun once a press long enough to lock the rear wheels let go (the front
// wheels keep the lock's full steering for a second after it, while it runs out), the 250cc
// kart until its rear tyres held more sideways than its front ones.
TEST(CKartPhysics, APlayersKartBrakingInABendDoesNotSpin)
{
    struct Case {
        int iCategory;
        float fSpeed;     // m/s when the brake goes down
        float fSteering;  // held within 0.03
    };
    const Case aCases[] = {{0, 12.0f, 0.3f}, {0, 16.0f, 0.15f}, {0, 16.0f, 0.3f}, {1, 16.0f, 0.3f},
                           {1, 22.0f, 0.15f}, {1, 22.0f, 0.3f}, {2, 16.0f, 0.3f}, {2, 22.0f, 0.15f},
                           {2, 30.0f, 0.3f}};
    for (const Case& c : aCases) {
        for (float fPress : {0.1f, 0.2f, 0.4f, 1.0f}) {
            const std::string kName = std::to_string(c.iCategory) + " at " + std::to_string(c.fSpeed) + " m/s, steering " +
                                      std::to_string(c.fSteering) + ", brake " + std::to_string(fPress) + " s";
            DriveWorld w(1.0f, 800.0f);
            CKartBuildSpec kSpec = MakeKartSpec(0, c.iCategory, {0, 0.4f, -750.0f});
            kSpec.m_bCareer = false;
            CKartPhysics* pk = w.AddKart(kSpec);
            ASSERT_TRUE(pk) << kName;
            RunFor(w, 1.0f);
            Key(*pk, InputEvent::ACTION_ACCELERATE, true);
            for (int i = 0; i < 85 * 20 && pk->GetSpeed() < c.fSpeed; ++i)
                w.Frame();
            Key(*pk, InputEvent::ACTION_ACCELERATE, false);
            bool bLeft = false;
            float fWorstSlip = 0.0f, fHeading = 0.0f, fTurned = 0.0f;
            const int iBrake = 85 / 2, iRelease = iBrake + static_cast<int>(fPress * 85.0f), iEnd = 3 * 85;
            for (int i = 0; i < iEnd; ++i) {
                const float s = pk->GetSteering();
                const bool bWant = s < c.fSteering - 0.03f || (bLeft && s <= c.fSteering + 0.03f);
                if (bWant != bLeft)
                    Key(*pk, InputEvent::ACTION_STEER_PLUS, bLeft = bWant);
                if (i == iBrake || i == iRelease)
                    Key(*pk, InputEvent::ACTION_BRAKE, i == iBrake);
                w.Frame();
                const NiVec3 h = pk->GetFrame().m_kRotation.ToRotation().GetColumn(2);
                const float fNow = std::atan2(h.x, h.z);
                if (i == iBrake)
                    fHeading = fNow;
                if (i >= iBrake)
                    fWorstSlip = std::max(fWorstSlip, SlideAngle(*pk));
                fTurned = fNow - fHeading;
            }
            EXPECT_LT(fWorstSlip, 0.25f) << kName;
            // Steering plus turns toward +x: on round the bend, less than half a turn.
            EXPECT_GE(fTurned, 0.0f) << kName;
            EXPECT_LT(fTurned, 3.0f) << kName;
            EXPECT_GE(pk->GetSpeed(), -0.1f) << kName;
        }
    }
}

TEST(CKartPhysics, SteeringPlusTurnsTowardsPositiveX)
{
    for (uint8_t ucAction : {InputEvent::ACTION_STEER_PLUS, InputEvent::ACTION_STEER_MINUS}) {
        DriveWorld w;
        CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
        Key(*pk, InputEvent::ACTION_ACCELERATE, true);
        RunFor(w, 3.0f);
        Key(*pk, ucAction, true);
        RunFor(w, 1.0f);
        const float fSign = ucAction == InputEvent::ACTION_STEER_PLUS ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(pk->GetSteering(), fSign);
        EXPECT_GT(pk->GetBody()->GetAngularVelocity().y * fSign, 0.2f);
        EXPECT_GT(pk->GetBody()->GetPose().position.x * fSign, 0.5f);
        EXPECT_GT(pk->GetCar()->GetSteering() * fSign, 0.0f);
        // The wheel on the side it turns to takes the smaller angle.
        const float a0 = pk->GetCar()->GetAxle(0)->GetSteering();
        const float a1 = pk->GetCar()->GetAxle(1)->GetSteering();
        EXPECT_GT(std::fabs(fSign > 0 ? a0 : a1), std::fabs(fSign > 0 ? a1 : a0));
        Key(*pk, ucAction, false);
        RunFor(w, 1.0f);
        EXPECT_EQ(pk->GetSteering(), 0.0f);
        EXPECT_EQ(pk->GetSteeringMode(), 1);
    }
}

TEST(CKartPhysics, StandsStillWithoutSinkingFlyingOrJittering)
{
    DriveWorld w;
    CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 2, {3, 0.6f, -2}));
    RunFor(w, 2.0f);
    const KitPose kStart = pk->GetBody()->GetPose();
    float fMax = 0.0f;
    for (int i = 0; i < 850; ++i) {
        w.Frame();
        const KitPose p = pk->GetBody()->GetPose();
        fMax = std::max({fMax, std::fabs(p.position.x - kStart.position.x),
                         std::fabs(p.position.y - kStart.position.y),
                         std::fabs(p.position.z - kStart.position.z)});
    }
    EXPECT_LT(fMax, 0.001f);
    // Resting on its wheels: body bottom above the ground, wheels touching it.
    EXPECT_GT(kStart.position.y - 0.2f, 0.0f);
    EXPECT_NEAR(pk->GetWheel(2)->GetPose().position.y, pk->GetProperties().m_fRearWheelRadius, 0.01f);
    EXPECT_NEAR(pk->GetFrame().m_kPosition.y, kStart.position.y - 0.055f, 1e-3f);
}

// A kart whose pedals are both up stands on a slope, facing down or up it, held by its
// wheels' rolling resistance, and drives off when the accelerator is pressed; braked to a
// stop (the brake locks the rear wheels) and let go, its rear wheels unlock and it stands
// again. Nothing held it before: it rolled down a grid's gentle slope from the green light on.
TEST(CKartPhysics, AKartWithoutGasStandsOnASlope)
{
    constexpr float SLOPE = 0.04f;  // steeper than any grid (at most 3.1 % along a kart)
    for (float fFacing : {1.0f, -1.0f}) {
        DriveWorld w;
        KitSurfaceBuilder kRamp;
        // Rising towards +z: y = SLOPE × z.
        kRamp.AddTriangle({-50, -50 * SLOPE, -50}, {-50, 50 * SLOPE, 50}, {50, 50 * SLOPE, 50});
        kRamp.AddTriangle({-50, -50 * SLOPE, -50}, {50, 50 * SLOPE, 50}, {50, -50 * SLOPE, -50});
        w.kWorld.DeleteObject(w.pkGround);
        w.pkGround = w.kWorld.CreateFixedObject("sol", kRamp.Compile(), {}, w.kStore.NewMaterial("sol", 1.0f, 0.1f));
        w.pkGround->SetClientData(w.kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, SURFACE_GROUND));
        CKartBuildSpec kSpec = MakeKartSpec(0, 0, {0, 0.5f, 0});
        NiMat3 kTurn;
        kTurn.MakeYRotation(fFacing > 0.0f ? 0.0f : 3.14159265f);
        kSpec.m_kRotation.FromRotation(kTurn);
        CKartPhysics* pk = w.AddKart(kSpec);
        ASSERT_TRUE(pk);
        const std::string kName = fFacing > 0.0f ? "facing up" : "facing down";
        // Set down level just over the ramp and held, as on the grid before the start.
        pk->SetPose({0, 0, 0}, kSpec.m_kRotation, true);
        pk->SetHeld(true);
        RunFor(w, 1.0f);
        pk->SetHeld(false);
        const KitVec3 kStart = pk->GetBody()->GetPose().position;
        float fFastest = 0.0f;
        for (int i = 0; i < 85 * 15; ++i) {
            w.Frame();
            fFastest = std::max(fFastest, std::fabs(pk->GetSpeed()));
        }
        const KitVec3 kAt = pk->GetBody()->GetPose().position;
        EXPECT_LT(fFastest, 0.3f) << kName;
        EXPECT_LT(std::fabs(kAt.z - kStart.z), 0.1f) << kName;

        Key(*pk, InputEvent::ACTION_ACCELERATE, true);
        RunFor(w, 2.0f);
        EXPECT_GT(pk->GetSpeed(), 1.5f) << kName;
        // Braked to a stop and the brake let go, it stands again.
        Key(*pk, InputEvent::ACTION_ACCELERATE, false);
        Key(*pk, InputEvent::ACTION_BRAKE, true);
        RunFor(w, 3.0f);
        EXPECT_TRUE(pk->AreRearWheelsLocked()) << kName;
        Key(*pk, InputEvent::ACTION_BRAKE, false);
        RunFor(w, 1.0f);
        EXPECT_FALSE(pk->AreRearWheelsLocked()) << kName;
        const KitVec3 kStop = pk->GetBody()->GetPose().position;
        RunFor(w, 10.0f);
        EXPECT_LT(std::fabs(pk->GetBody()->GetPose().position.z - kStop.z), 0.05f) << kName;
    }
}

// After the rear wheels' lock, the steering's reference speed falls from above the top
// speed to the speed of full steering at its rate, (max_speed − max_speed_full_steering_angle)
// × 0.7692308 km/h a second: every frame's wheel angle is the steering × max_steering_angle
// × (reference / speed)² (the full angle under the reference). It used to drop to the speed
// of full steering the moment the lock let go.
TEST(CKartPhysics, AfterTheRearLockTheFullSteeringRunsOutAtItsRate)
{
    struct Case {
        int iCategory;
        float fSpeed;     // m/s when the brake goes down
        float fSteering;  // held
    };
    for (const Case& c : {Case{0, 25.0f, 0.5f}, Case{1, 28.0f, 0.3f}, Case{2, 36.0f, 0.2f}}) {
        const std::string kName = std::to_string(c.iCategory) + " at " + std::to_string(c.fSpeed) + " m/s";
        DriveWorld w(1.0f, 800.0f);
        InputEvent e;
        CKartPhysics* pk = AddComputerKart(w, e, c.iCategory, false);
        ASSERT_TRUE(pk) << kName;
        RunUpTo(w, *pk, c.fSpeed, 30);
        ASSERT_GE(pk->GetSpeed(), c.fSpeed) << kName;
        const KartPhysicsProperties& p = pk->GetProperties();
        // The brake held until the rear wheels lock, then let go.
        e.axisX = -c.fSteering;
        e.axisY = -1.0f;
        pk->OnInputEvent(&e);
        for (int i = 0; i < 85 && !pk->AreRearWheelsLocked(); ++i)
            w.Frame();
        ASSERT_TRUE(pk->AreRearWheelsLocked()) << kName;
        w.Frame();
        e.axisY = 0.0f;
        pk->OnInputEvent(&e);
        for (int i = 0; i < 5 && pk->AreRearWheelsLocked(); ++i)
            w.Frame();
        ASSERT_FALSE(pk->AreRearWheelsLocked()) << kName;
        // The frame that let go steered with the lock's reference; each frame after takes one
        // step of the fall.
        const float fStep = (p.max_speed - p.max_speed_full_steering_angle) * 0.7692308f / 85.0f;
        int iChecked = 0;
        for (int j = 1; j <= 2 * 85; ++j) {
            w.Frame();
            const float fReference = std::max(p.max_speed + 5.0f - j * fStep, p.max_speed_full_steering_angle);
            const float v = fReference * 0.2777778f, fSpeed = std::fabs(pk->GetSpeed());
            const float fShare = fSpeed <= v ? 1.0f : (v / fSpeed) * (v / fSpeed);
            const float fAngle = c.fSteering * p.max_steering_angle * fShare;
            ASSERT_NEAR(pk->GetCar()->GetSteering(), fAngle, 1e-3f * fAngle + 1e-6f) << kName << ", frame " << j;
            iChecked += fShare < 1.0f && fReference > p.max_speed_full_steering_angle;
        }
        // Frames where the speed was over the falling reference's.
        EXPECT_GT(iChecked, 20) << kName;
    }
}

// Driving lets the brake's latch go: a kart braked to a stop (the latch locks its rear
// wheels) whose brake is let go unlocks them once the pedal is back from braking, whether it
// then stands or drives off; one braked hard at speed unlocks them as soon as the brake
// lets go. The latch used to stay set on a kart standing without gas, which parked on its
// locked rear wheels.
TEST(CKartPhysics, DrivingLetsTheBrakeLatchGo)
{
    struct Case {
        const char* pcName;
        float fSpeed;   // m/s when the brake goes down
        bool bGas;      // the accelerator pressed as the brake is let go
        float fWithin;  // s: the pedal back from braking (at 5 or 1 / time_full_throttle)
    };
    for (const Case& c : {Case{"standing, no pedal", 0.0f, false, 0.2f}, Case{"standing, then gas", 0.0f, true, 0.5f},
                          Case{"at speed, no pedal", 15.0f, false, 0.2f}}) {
        DriveWorld w;
        CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
        ASSERT_TRUE(pk);
        RunFor(w, 1.0f);
        Key(*pk, InputEvent::ACTION_ACCELERATE, true);
        for (int i = 0; i < 85 * 10 && pk->GetSpeed() < c.fSpeed; ++i)
            w.Frame();
        Key(*pk, InputEvent::ACTION_ACCELERATE, false);
        Key(*pk, InputEvent::ACTION_BRAKE, true);
        RunFor(w, 1.0f);
        EXPECT_TRUE(pk->AreRearWheelsLocked()) << c.pcName;
        Key(*pk, InputEvent::ACTION_BRAKE, false);
        if (c.bGas)
            Key(*pk, InputEvent::ACTION_ACCELERATE, true);
        RunFor(w, c.fWithin);
        EXPECT_FALSE(pk->AreRearWheelsLocked()) << c.pcName;
        RunFor(w, 1.0f);
        EXPECT_FALSE(pk->AreRearWheelsLocked()) << c.pcName;
        if (c.bGas)
            EXPECT_GT(pk->GetSpeed(), 0.5f) << c.pcName;
    }
}

// Let go at the green light with the brake still down, a kart whose rear wheels the brake
// locked on the grid has them turn free, and free they stay while the brake stays down: the
// release unlocks the wheels and leaves the lock's flag set, so the held brake does not lock
// them again. Once the pedal is back from braking the flag goes; braking again locks them.
TEST(CKartPhysics, LetGoWithTheBrakeDownTheRearWheelsTurnFreeUntilTheBrakeIsLetGo)
{
    DriveWorld w;
    CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
    ASSERT_TRUE(pk);
    const CKartCar& kCar = *pk->GetCar();
    auto RearLocked = [&] { return kCar.IsWheelLocked(2) && kCar.IsWheelLocked(3); };
    auto RearFree = [&] { return !kCar.IsWheelLocked(2) && !kCar.IsWheelLocked(3); };
    pk->SetHeld(true);
    Key(*pk, InputEvent::ACTION_BRAKE, true);
    RunFor(w, 1.0f);
    ASSERT_TRUE(RearLocked());
    pk->SetHeld(false);
    EXPECT_TRUE(RearFree());
    EXPECT_TRUE(pk->AreRearWheelsLocked());
    for (int i = 0; i < 85; ++i) {
        w.Frame();
        ASSERT_TRUE(RearFree()) << "frame " << i;
    }
    Key(*pk, InputEvent::ACTION_BRAKE, false);
    RunFor(w, 0.5f);
    EXPECT_FALSE(pk->AreRearWheelsLocked());
    Key(*pk, InputEvent::ACTION_BRAKE, true);
    RunFor(w, 1.0f);
    EXPECT_TRUE(RearLocked());
}

// The kart's clock adds up every step's time in every state, frozen and removed karts
// included: it is the time the lock, the boost and the received frames are measured by.
TEST(CKartPhysics, TheKartsClockRunsInEveryState)
{
    for (int iState : {CKartPhysics::STATE_DRIVEN, CKartPhysics::STATE_RECEIVED, CKartPhysics::STATE_FROZEN,
                       CKartPhysics::STATE_DIRECT_GHOST, CKartPhysics::STATE_RECEIVED_GHOST,
                       CKartPhysics::STATE_HELD_AFTER_RESET, CKartPhysics::STATE_REMOVED,
                       CKartPhysics::STATE_DIRECT}) {
        DriveWorld w;
        CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
        ASSERT_TRUE(pk);
        RunFor(w, 0.5f);
        pk->SetState(iState);
        const double dBefore = pk->GetClock();
        for (int i = 0; i < 85; ++i)
            w.Frame();
        EXPECT_NEAR(pk->GetClock() - dBefore, 1.0, 1e-4) << "state " << iState;
    }
}

TEST(CKartPhysics, ThrottleAndSteeringRamps)
{
    DriveWorld w;
    CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
    const KartPhysicsProperties& p = pk->GetProperties();
    const float t = 1.0f / 85.0f;
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    w.Frame();
    EXPECT_NEAR(pk->GetThrottle(), t / p.time_full_throttle, 1e-5f);
    // Accelerator and brake together brake; releasing the brake accelerates again from
    // the current value.
    RunFor(w, 1.0f);
    Key(*pk, InputEvent::ACTION_BRAKE, true);
    EXPECT_EQ(pk->GetThrottleMode(), 3);
    RunFor(w, 1.0f);
    EXPECT_EQ(pk->GetThrottle(), -1.0f);
    Key(*pk, InputEvent::ACTION_BRAKE, false);
    EXPECT_EQ(pk->GetThrottleMode(), 0);
    w.Frame();
    EXPECT_NEAR(pk->GetThrottle(), -1.0f + t / p.time_full_throttle, 1e-5f);
    // Releasing the brake returns to 0 five times faster than releasing the accelerator.
    Key(*pk, InputEvent::ACTION_ACCELERATE, false);
    EXPECT_EQ(pk->GetThrottleMode(), 4);
    Key(*pk, InputEvent::ACTION_BRAKE, true);
    EXPECT_EQ(pk->GetThrottleMode(), 2);
    RunFor(w, 1.0f);
    Key(*pk, InputEvent::ACTION_BRAKE, false);
    w.Frame();
    EXPECT_NEAR(pk->GetThrottle(), -1.0f + 5.0f * t / p.time_full_throttle, 1e-5f);
    RunFor(w, 1.0f);
    EXPECT_EQ(pk->GetThrottle(), 0.0f);

    // Steering against the current direction ramps with the counter-brake factor.
    Key(*pk, InputEvent::ACTION_STEER_PLUS, true);
    RunFor(w, 1.0f);
    Key(*pk, InputEvent::ACTION_STEER_PLUS, false);
    Key(*pk, InputEvent::ACTION_STEER_MINUS, true);
    w.Frame();
    EXPECT_NEAR(pk->GetSteering(), 1.0f - p.counterbrake_factor * t / p.time_full_steering, 1e-5f);

    // A computer pilot's event sets the values directly: steering is minus the first axis.
    InputEvent kAI;
    kAI.axisX = 0.25f;
    kAI.axisY = -0.5f;
    pk->SetState(CKartPhysics::STATE_DIRECT);
    pk->OnInputEvent(&kAI);
    EXPECT_EQ(pk->GetSteering(), -0.25f);
    EXPECT_EQ(pk->GetThrottle(), -0.5f);
}

TEST(CKartPhysics, CarburettorBoostNeedsTheWholeSequence)
{
    DriveWorld w;
    CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 0, {0, 0.4f, 0}));
    EXPECT_EQ(pk->GetCarburettorMode(), 0);
    CKartPhysics* pkBig = w.AddKart(MakeKartSpec(1, 1, {5, 0.4f, 0}));
    EXPECT_EQ(pkBig->GetCarburettorMode(), 4);
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    RunFor(w, 4.0f);
    ASSERT_GT(pk->GetSpeed(), pk->GetProperties().carbu_speed_threshold);
    Key(*pk, InputEvent::ACTION_CARBURETTOR, true);
    EXPECT_EQ(pk->GetCarburettorMode(), 1);
    Key(*pk, InputEvent::ACTION_CARBURETTOR, false);
    EXPECT_EQ(pk->GetCarburettorMode(), 2);
    Key(*pk, InputEvent::ACTION_ACCELERATE, false);
    Key(*pk, InputEvent::ACTION_ACCELERATE, true); // still fast: no boost
    EXPECT_EQ(pk->GetCarburettorMode(), 0);
    // Again, and this time the speed drops first (a hit slows the kart).
    Key(*pk, InputEvent::ACTION_CARBURETTOR, true);
    Key(*pk, InputEvent::ACTION_CARBURETTOR, false);
    Key(*pk, InputEvent::ACTION_ACCELERATE, false);
    const KitVec3 v = pk->GetBody()->GetLinearVelocity();
    pk->GetBody()->SetLinearVelocity({v.x * 0.3f, v.y, v.z * 0.3f});
    w.Frame();
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    EXPECT_EQ(pk->GetCarburettorMode(), 3);
    EXPECT_GT(pk->GetCar()->GetForwardForce(), 0.0f);
    w.Frame();
    EXPECT_GT(pk->GetVibrationLevel(), 0.7f);
    RunFor(w, pk->GetProperties().carbu_boost_duration + 0.1f);
    EXPECT_EQ(pk->GetCarburettorMode(), 0);
    EXPECT_EQ(pk->GetCar()->GetForwardForce(), 0.0f);
}

TEST(CKartPhysics, StatesHoldsAndResets)
{
    DriveWorld w;
    CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
    CKartPhysics* pkOther = w.AddKart(MakeKartSpec(1, 1, {4, 0.4f, 0}));
    RunFor(w, 1.0f);

    // Received frames count only in states 1 and 4.
    CReplayFrame kFrame = pk->GetFrame();
    kFrame.m_kPosition = {0, 0.2f, 3};
    pk->SetReceivedFrame(kFrame);
    w.Frame();
    EXPECT_LT(pk->GetBody()->GetPose().position.z, 0.5f);

    // Reset with hold: held for 1.5 s as a ghost, then driven again.
    CReplayFrame kStart = pk->GetFrame();
    kStart.m_kPosition = {0, 0.2f, 3};
    kStart.m_fSpeed = 0.0f;
    pk->Reset(kStart, true);
    EXPECT_EQ(pk->GetState(), CKartPhysics::STATE_HELD_AFTER_RESET);
    EXPECT_TRUE(w.pkFilter->IsGhost(0));
    pk->Reset(kStart, true); // ignored while held
    int iFrames = 0;
    while (pk->GetState() == CKartPhysics::STATE_HELD_AFTER_RESET && iFrames < 200) {
        w.Frame();
        ++iFrames;
    }
    EXPECT_EQ(iFrames, 128); // the first frame whose timer exceeds 1.5 s
    // A ghost until the race's driver finds it apart from the other karts.
    EXPECT_TRUE(pk->IsGhostUntilApart());
    EXPECT_TRUE(w.pkFilter->IsGhost(0));
    pk->EndGhostAfterReset();
    EXPECT_FALSE(w.pkFilter->IsGhost(0));
    EXPECT_NEAR(pk->GetBody()->GetPose().position.z, 3.0f, 0.01f);

    // Frozen karts keep still; state 1 follows received frames.
    pkOther->SetState(CKartPhysics::STATE_FROZEN);
    EXPECT_TRUE(pkOther->IsFrozen());
    pkOther->SetState(CKartPhysics::STATE_RECEIVED);
    CReplayFrame kTarget = pkOther->GetFrame();
    kTarget.m_kPosition.z += 1.0f;
    for (int i = 0; i < 170; ++i) {
        pkOther->SetReceivedFrame(kTarget);
        w.Frame();
    }
    EXPECT_NEAR(pkOther->GetBody()->GetPose().position.z, 1.0f, 0.2f);

    // Held at the start: the engine revs, the kart stays; released, it drives.
    pk->SetHeld(true);
    Key(*pk, InputEvent::ACTION_ACCELERATE, true);
    RunFor(w, 1.0f);
    const float fTop = pk->GetProperties().max_engine_rpm_torque * 1.1f;
    EXPECT_GT(pk->GetEngineRpm(), 0.5f * fTop);
    // Past the rpm of maximum torque it swings about the top (a rev limiter).
    EXPECT_LE(pk->GetEngineRpm(), 2.0f * fTop - pk->GetProperties().max_engine_rpm_torque + 1.0f);
    EXPECT_LT(std::fabs(pk->GetSpeed()), 0.05f);
    pk->SetHeld(false);
    RunFor(w, 1.0f);
    EXPECT_GT(pk->GetSpeed(), 1.0f);

    pk->SetState(CKartPhysics::STATE_REMOVED);
    EXPECT_EQ(pk->GetBody(), nullptr);
    EXPECT_EQ(w.kWorld.GetObjectCount(), 1 + 5);
}

// A kart reset with hold may be frozen (out of sight) and put elsewhere before its hold
// time is over. It must neither be thrown back towards the old spot (hundreds of metres
// per second in one frame) nor stay pinned there once driven again.
TEST(CKartPhysics, AKartMovedOrDrivenBeforeItsHoldEndsIsNotPulledBack)
{
    struct Case {
        const char* pcName;
        bool bFreeze;     // frozen and driven again before the move
        bool bMove;       // reset without hold 40 m away
    };
    for (const Case& c : {Case{"frozen, driven, moved", true, true},
                          Case{"moved while still held", false, true},
                          Case{"frozen and driven on the spot", true, false}}) {
        DriveWorld w;
        CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
        ASSERT_TRUE(pk);
        RunFor(w, 0.5f);
        pk->Reset(RestingAt(*pk, {0, 0.2f, 3}), true);
        RunFor(w, 0.2f);
        if (c.bFreeze) {
            pk->SetState(CKartPhysics::STATE_FROZEN);
            w.Frame();
            pk->SetState(CKartPhysics::STATE_DRIVEN);
        }
        const float fTargetZ = c.bMove ? 43.0f : 3.0f;
        if (c.bMove)
            pk->Reset(RestingAt(*pk, {0, 0.2f, fTargetZ}), false);
        float fFastest = 0.0f;
        for (int i = 0; i < 85; ++i) {
            w.Frame();
            const KitVec3 v = pk->GetBody()->GetLinearVelocity();
            fFastest = std::max(fFastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        }
        // Dropping from the held height is all the speed it may have.
        EXPECT_LT(fFastest, 5.0f) << c.pcName;
        EXPECT_NEAR(pk->GetBody()->GetPose().position.z, fTargetZ, 0.5f) << c.pcName;
        // Once its hold time is over it drives off.
        RunFor(w, 1.5f);
        Key(*pk, InputEvent::ACTION_ACCELERATE, true);
        RunFor(w, 2.0f);
        EXPECT_GT(pk->GetBody()->GetPose().position.z, fTargetZ + 2.0f) << c.pcName;
    }
}

// A computer kart shown again (or put back after a penalty) is reset at its pose with the
// speed it had: it must drive on at about that speed, never be launched past it or past
// its class's top speed.
TEST(CKartPhysics, AKartResetWithASpeedDrivesOnAtThatSpeed)
{
    struct Case {
        int iCategory;
        float fTopShare;  // reset speed as a share of the class's top speed
        float fThrottle;  // the pilot's throttle after the reset
    };
    const Case akCases[] = {{0, 0.3f, 0.0f}, {0, 0.75f, 0.0f}, {1, 0.5f, 0.0f}, {2, 0.8f, 0.0f},
                            {0, 0.95f, 1.0f}, {2, 0.9f, 1.0f},
                            // A stale frame faster than the class: the top speed is given.
                            {1, 1.3f, 0.0f}};
    constexpr float MARGIN = 0.5f; // m/s
    for (const Case& c : akCases) {
        DriveWorld w;
        CKartBuildSpec kSpec = MakeKartSpec(0, c.iCategory, {0, 0.4f, 0});
        kSpec.m_bCareer = false;
        kSpec.m_bAI = true;
        CKartPhysics* pk = w.AddKart(kSpec);
        ASSERT_TRUE(pk);
        RunFor(w, 0.5f);
        const float fTop = pk->GetMaxSpeed();
        const float fReset = c.fTopShare * fTop;
        const float fExpected = std::min(fReset, fTop);
        const std::string kName = std::to_string(c.iCategory) + " at " + std::to_string(fReset) +
                                  " m/s, throttle " + std::to_string(c.fThrottle);
        CReplayFrame f = RestingAt(*pk, {0, 0.2f, 3});
        f.m_fSpeed = fReset;
        pk->Reset(f, false);
        InputEvent e;
        e.axisY = c.fThrottle;
        pk->OnInputEvent(&e);
        const double dBoostEnd = pk->GetClock() + pk->GetProperties().carbu_boost_duration / 3.0f;
        float fFastest = 0.0f;
        float fAtBoostEnd = -1.0f;
        for (int i = 0; i < 85 * 2; ++i) {
            w.Frame();
            const float v = pk->GetCar()->GetSpeed();
            fFastest = std::max(fFastest, v);
            if (fAtBoostEnd < 0.0f && pk->GetClock() > dBoostEnd)
                fAtBoostEnd = v;
        }
        // With the throttle open the kart may go on to its top speed, never beyond.
        if (c.fThrottle > 0.0f) {
            EXPECT_GT(fAtBoostEnd, fExpected - MARGIN) << kName;
            EXPECT_LT(fAtBoostEnd, fTop + MARGIN) << kName;
        } else {
            EXPECT_NEAR(fAtBoostEnd, fExpected, MARGIN) << kName;
        }
        EXPECT_LT(fFastest, (c.fThrottle > 0.0f ? fTop : fExpected) + MARGIN) << kName;
        EXPECT_NE(pk->GetCarburettorMode(), 3) << kName;
    }
}

// A kart put back at speed whose nose points up (thrown up by a kerb it hit at that speed)
// is given its speed along the ground, not toward the sky: it never climbs faster than it
// was thrown, and it comes down.
TEST(CKartPhysics, AKartResetWithASpeedNoseUpIsNotPushedIntoTheAir)
{
    DriveWorld w;
    CKartBuildSpec kSpec = MakeKartSpec(0, 1, {0, 0.4f, 0});
    kSpec.m_bCareer = false;
    CKartPhysics* pk = w.AddKart(kSpec);
    ASSERT_TRUE(pk);
    RunFor(w, 0.5f);
    CReplayFrame f = RestingAt(*pk, {0, 3.0f, 0});
    NiMat3 kPitch;
    kPitch.MakeXRotation(1.0f);  // about 57 degrees nose up
    f.m_kRotation.FromRotation(kPitch);
    ASSERT_GT(f.m_kRotation.ToRotation().GetColumn(2).y, 0.8f);
    f.m_fSpeed = pk->GetMaxSpeed();
    pk->Reset(f, false);
    float fHighest = 0.0f;
    for (int i = 0; i < 85; ++i) {
        w.Frame();
        fHighest = std::max(fHighest, pk->GetBody()->GetPose().position.y);
    }
    EXPECT_LT(fHighest, 3.3f);
    EXPECT_LT(pk->GetBody()->GetPose().position.y, 1.0f);
}

// Above a third of the revs of maximum torque, with no gas (the curve's width is 0 / 0) or a
// curve of no slope, the torque is a number: none without gas, a step with it (the full
// torque under the step's revs, the lower level over them).
TEST(CKartPhysics, EngineTorqueIsNeverNaN)
{
    for (const float fSpin : {150.0f, 300.0f}) {
        DriveWorld w;
        CKartPhysics* pk = w.AddKart(MakeKartSpec(0, 1, {0, 0.4f, 0}));
        const KartPhysicsProperties& p = pk->GetProperties();
        pk->GetProperties().sigmoid_slope = 0.0f;
        for (float fGas : {0.0f, 1.0f}) {
            for (int wheel = 2; wheel < 4; ++wheel)
                pk->GetCar()->GetAxle(wheel)->GetWheel().SetAngularVelocity({fSpin, 0, 0});
            pk->UpdateEngine(fGas, 0.0f, 1.0f / 85.0f);
            ASSERT_GT(pk->GetEngineRpm(), p.max_engine_rpm_torque / 3.0f) << fSpin;
            const float P = p.GetGearRatio(0) * p.engine_power * p.axle_ratio * fGas * 0.0015915494f;
            const float A = (p.min_Torque - p.torque_factor) * p.m_fCrownSpeedFactor * P;
            const float B = (p.min_Torque + p.torque_factor) * P * p.m_fCrownAccelFactor - A;
            const float R0 = p.max_engine_rpm_torque / p.ratio_x * p.m_fCrownAccelFactor;
            const float T = fGas == 0.0f ? 0.0f : pk->GetEngineRpm() < R0 ? A + B : A;
            for (int wheel = 0; wheel < 4; ++wheel)
                EXPECT_FLOAT_EQ(pk->GetCar()->GetWheelTorque(wheel), wheel < 2 ? 0.0f : -0.5f * T)
                    << fSpin << " rad/s, gas " << fGas;
        }
    }
}
