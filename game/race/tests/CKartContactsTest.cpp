// Kart contacts: body hit records (direction, strength bounds, refusals), records on world
// axis planes, wheel records on strips and bumpers.
#include "game/race/CKartContacts.h"

#include "game/race/CKitObjectStore.h"
#include "game/race/tests/RaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kStep = 1.0f / 85.0f;

struct KartFixture {
    KitWorld kWorld;
    CKitObjectStore kStore;
    KartPhysicsProperties kProperties;
    KitObject* pkBody = nullptr;
    KitObject* apkWheels[4] = {};
    CKartContacts kContacts;

    explicit KartFixture(const KitVec3& kBoxSize = {1.0f, 0.5f, 2.0f}, bool bWheels = false)
    {
        kProperties.max_speed = 36.0f; // 10 m/s
        kProperties.m_fFrontWheelRadius = kProperties.m_fRearWheelRadius = 0.2f;
        kProperties.avg_energy = 0.05f;
        kProperties.threshold_factor = 1.0f;
        KitMovableTemplate kBody;
        kBody.pkShape = KitShape::CreateBox({1.0f, 0.5f, 2.0f});
        kBody.fMass = 100.0f;
        pkBody = kWorld.CreateMovableObject(kBody, {{0, 2, 0}, {}});
        pkBody->SetClientData(kStore.NewSurfaceInfo(2, SURFACE_BODY));
        if (bWheels) {
            for (int w = 0; w < 4; ++w) {
                KitBallTemplate kWheel;
                kWheel.fRadius = 0.2f;
                kWheel.fMass = 2.0f;
                apkWheels[w] = kWorld.CreateBall(kWheel, {w * 3.0f - 20.0f, 0.2f, 20.0f});
                apkWheels[w]->SetClientData(kStore.NewSurfaceInfo(2, SURFACE_WHEEL));
            }
        }
        kContacts.Setup(2, pkBody, apkWheels, nullptr, kProperties, kBoxSize);
    }
    KitObject* Fixed(const char* pcName, std::shared_ptr<KitShape> pkShape, int iKind)
    {
        KitObject* pk = kWorld.CreateFixedObject(pcName, pkShape, {}, nullptr);
        pk->SetClientData(kStore.NewSurfaceInfo(SURFACE_OWNER_TRACK, iKind));
        return pk;
    }
};

} // namespace

TEST(CKartContacts, BodyHitRecords)
{
    KartFixture k;
    KitObject* pkWall = k.Fixed("wall", MakeFlatGround(-50.0f, 1.0f, 1), SURFACE_BORDERS);
    KitObject* pkGround = k.Fixed("sol", MakeFlatGround(-60.0f, 1.0f, 1), SURFACE_GROUND);
    KitObject* pkKart = k.Fixed("other", MakeFlatGround(-70.0f, 1.0f, 1), SURFACE_BODY);
    const_cast<SurfaceInfo*>(GetSurfaceInfo(*pkKart))->m_iOwner = 5;
    struct Case {
        const char* pcName;
        KitObject* pkOther;
        KitVec3 kPoint, kImpact, kVelocity;
        bool bValid;
        int iDirection; // −1: no record
        float fStrength;
    };
    const Case akCases[] = {
        // The body sits at (0, 2, 0): a point on the axis planes x = 0 and z = 0 is a
        // real contact like any other.
        {"front", pkWall, {0, 2, 1}, {0, 0, -2}, {0, 0, 3}, true, 0, 3.6f},
        {"rear", pkWall, {0.1f, 2, -1}, {0, 0, 1}, {0, 0, -1}, true, 2, 0.8f},
        {"side +x", pkWall, {0.5f, 2, 0.2f}, {-4, 0, 0}, {1, 0, 0}, true, 3, 2.0f},
        {"side -x", pkKart, {-0.5f, 0, 0}, {4, 0, 0}, {-1, 0, 5}, true, 1, 2.0f},
        {"too weak", pkWall, {0, 2, 1}, {0, 0, 0}, {0, 0, 1.25f}, true, -1, 0},
        {"capped", pkWall, {0, 2, 1}, {0, 0, -99}, {0, 0, 2.5f}, true, 0, 60.0f},
        {"impact too large", pkWall, {0, 2, 1}, {0, 0, -101}, {0, 0, 3}, true, -1, 0},
        {"impact not a number", pkWall, {0, 2, 1}, {0, NAN, 0}, {0, 0, 3}, true, -1, 0},
        {"empty contact", pkWall, {0, 2, 1}, {0, 0, -2}, {0, 0, 3}, false, -1, 0},
        {"ground ignored", pkGround, {0, 2, 1}, {0, 0, -2}, {0, 0, 3}, true, -1, 0},
    };
    for (const Case& c : akCases) {
        k.kContacts.ClearRecords();
        KitImpact kImpact{c.pkOther, c.kPoint, c.kImpact, c.kVelocity, c.bValid};
        k.kContacts.OnBodyImpact(kImpact);
        auto& kRecords = k.kContacts.GetBodyRecords();
        if (c.iDirection < 0) {
            EXPECT_TRUE(kRecords.empty()) << c.pcName;
            continue;
        }
        ASSERT_EQ(kRecords.size(), 1u) << c.pcName;
        EXPECT_EQ(kRecords[0].iDirection, c.iDirection) << c.pcName;
        EXPECT_NEAR(kRecords[0].fStrength, c.fStrength, 1e-4f) << c.pcName;
        EXPECT_EQ(kRecords[0].iOtherKind, GetSurfaceInfo(*c.pkOther)->m_iKind) << c.pcName;
        EXPECT_EQ(kRecords[0].iOtherOwner, GetSurfaceInfo(*c.pkOther)->m_iOwner) << c.pcName;
        EXPECT_EQ(kRecords[0].afPoint[0], c.kPoint.x) << c.pcName;
    }
    // Kinds 0-3 are counted (the ground is not), and their end uncounts them.
    EXPECT_EQ(k.kContacts.GetContactCount(), 9);
    k.kContacts.OnBodyImpactEnd(*pkWall);
    k.kContacts.OnBodyImpactEnd(*pkGround);
    EXPECT_EQ(k.kContacts.GetContactCount(), 8);
}

TEST(CKartContacts, FlatBoxGivesNoNanDirection)
{
    KartFixture k({0.0f, 0.5f, 0.0f});
    KitObject* pkWall = k.Fixed("wall", MakeFlatGround(-50.0f, 1.0f, 1), SURFACE_BORDERS);
    KitImpact kImpact{pkWall, {0.3f, 2, 0.9f}, {-3, 0, 0}, {1, 0, 0}, true};
    k.kContacts.OnBodyImpact(kImpact);
    ASSERT_EQ(k.kContacts.GetBodyRecords().size(), 1u);
    EXPECT_EQ(k.kContacts.GetBodyRecords()[0].iDirection, 1);
    EXPECT_TRUE(std::isfinite(k.kContacts.GetBodyRecords()[0].fStrength));
}

TEST(CKartContacts, WallInTheWorldAxisPlaneGivesARecordInTheWorld)
{
    KartFixture k;
    // Ground y = 0 and a wall in the plane x = 0: every contact point has a zero coordinate.
    k.Fixed("sol", MakeFlatGround(0.0f), SURFACE_GROUND);
    KitSurfaceBuilder kWall;
    kWall.AddTriangle({0, 0, -5}, {0, 5, -5}, {0, 5, 5});
    kWall.AddTriangle({0, 0, -5}, {0, 5, 5}, {0, 0, 5});
    k.Fixed("borders", kWall.Compile(), SURFACE_BORDERS);
    // Turned so that its front (+z) faces +x: it hits the wall nose first.
    k.pkBody->SetPose({{-3, 0.25f, 0}, {0.7071068f, 0.0f, 0.7071068f, 0.0f}});
    for (int i = 0; i < 20; ++i)
        k.kWorld.Step(kStep);
    k.pkBody->SetLinearVelocity({8, 0, 0});
    for (int i = 0; i < 85 && k.kContacts.GetBodyRecords().empty(); ++i)
        k.kWorld.Step(kStep);
    ASSERT_EQ(k.kContacts.GetBodyRecords().size(), 1u);
    const SKartBodyCollision& r = k.kContacts.GetBodyRecords()[0];
    EXPECT_EQ(r.iDirection, 0);
    EXPECT_EQ(r.iOtherKind, SURFACE_BORDERS);
    EXPECT_EQ(r.iOtherOwner, SURFACE_OWNER_TRACK);
    EXPECT_NEAR(r.afPoint[0], 0.0f, 0.05f); // half the penetration of the first step
    EXPECT_GT(r.fStrength, 10.0f); // hit at 8 m/s
    EXPECT_EQ(k.kContacts.GetContactCount(), 1);
}

// A wheel skidding alike reads the same slip whether the frame held one physics step or
// three (a frame at 20 frames a second against one near 85): the friction work of a frame is
// scaled to a frame of the reading's length. Read per frame as it stood, the longer frame
// read about three times the work.
TEST(CKartContacts, OneSlideReadsAlikeAtAnyFrameRate)
{
    KartFixture k({1.0f, 0.5f, 2.0f}, true);
    k.Fixed("grass", MakeFlatGround(0.0f), SURFACE_GRASS);
    for (int i = 0; i < 60; ++i)
        k.kWorld.Step(kStep);
    // Frames of n steps with wheel 1 skidding sideways at the same speed in every step.
    auto Slip = [&k](int n, float fElapsed) {
        k.kContacts.ClearRecords();
        for (int i = 0; i < n; ++i) {
            k.apkWheels[1]->SetLinearVelocity({0, 0, 4});
            k.kWorld.Step(kStep);
        }
        k.kContacts.CollectWheels(fElapsed);
        return k.kContacts.GetWheelRecords()[1].fSlip;
    };
    // A contact energy figure that puts the one-step reading half way up the slip scale:
    // slip = (work / figure - 1) / 2 once the figure is large enough not to clamp it at 1.
    float fFigure = 0.001f, fSlip = 1.0f;
    for (; fFigure < 1e6f && fSlip >= 1.0f; fFigure *= 2.0f) {
        k.kProperties.avg_energy = fFigure;
        fSlip = Slip(1, kStep);
    }
    ASSERT_GT(fSlip, 0.0f);
    ASSERT_LT(fSlip, 1.0f);
    k.kProperties.avg_energy = k.kProperties.avg_energy * (2.0f * fSlip + 1.0f) / 2.0f;
    const float fOne = Slip(1, kStep);
    ASSERT_GT(fOne, 0.2f);
    ASSERT_LT(fOne, 0.8f);
    EXPECT_NEAR(Slip(3, 3.0f * kStep), fOne, 0.1f);
    EXPECT_GT(Slip(3, kStep), fOne + 0.3f);
}

TEST(CKartContacts, WheelRecordsOnStripsAndBumpers)
{
    KartFixture k({1.0f, 0.5f, 2.0f}, true);
    k.Fixed("grass", MakeFlatGround(0.0f), SURFACE_GRASS);
    KitSurfaceBuilder kKerb;
    kKerb.AddTriangle({-100, 5, -100}, {-100, 5, -90}, {-90, 5, -90});
    KitObject* pkKerb = k.Fixed("bumpers", kKerb.Compile(), SURFACE_BUMPERS);
    (void)pkKerb;
    for (int i = 0; i < 60; ++i)
        k.kWorld.Step(kStep);
    // Resting on grass: no slip, every frame.
    for (int f = 0; f < 3; ++f) {
        k.kContacts.ClearRecords();
        k.kWorld.Step(kStep);
        k.kContacts.CollectWheels();
        ASSERT_EQ(k.kContacts.GetWheelRecords().size(), 4u);
        for (const SKartWheelContact& r : k.kContacts.GetWheelRecords()) {
            EXPECT_EQ(r.iSurfaceKind, SURFACE_GRASS);
            EXPECT_EQ(r.fSlip, 0.0f);
            EXPECT_EQ(r.iSlipping, 0);
        }
    }
    // A wheel skidding sideways slips.
    k.apkWheels[1]->SetLinearVelocity({0, 0, 8});
    k.kContacts.ClearRecords();
    k.kWorld.Step(kStep);
    k.kContacts.CollectWheels();
    EXPECT_GT(k.kContacts.GetWheelRecords()[1].fSlip, 0.0f);
    EXPECT_EQ(k.kContacts.GetWheelRecords()[1].iSlipping, 1);

    // A wheel in the air makes a quiet ground record; one set on the kerb a bumper record
    // once, and another when it leaves.
    k.apkWheels[0]->SetPose({{-95, 5.2f, -95}, {}});
    k.apkWheels[0]->SetAngularVelocity({25, 0, 0}); // half the spin of 10 m/s
    k.kContacts.ClearRecords();
    k.kWorld.Step(kStep);
    auto& kRecords = k.kContacts.GetWheelRecords();
    ASSERT_EQ(kRecords.size(), 1u);
    EXPECT_EQ(kRecords[0].iSurfaceKind, SURFACE_BUMPERS);
    EXPECT_EQ(kRecords[0].iSlipping, 1);
    EXPECT_NEAR(kRecords[0].fSpinRatio, 0.5f, 0.05f);
    EXPECT_EQ(k.kContacts.GetContactCount(), 1);
    k.kContacts.ClearRecords();
    k.kWorld.Step(kStep);
    k.kContacts.CollectWheels();
    EXPECT_EQ(kRecords.size(), 4u);
    EXPECT_EQ(kRecords[0].iSurfaceKind, SURFACE_GROUND); // bumpers are not remembered
    EXPECT_EQ(kRecords[0].fSlip, 0.0f);
    k.apkWheels[0]->SetPose({{-95, 9, -95}, {}});
    k.kContacts.ClearRecords();
    k.kWorld.Step(kStep);
    ASSERT_EQ(kRecords.size(), 1u);
    EXPECT_EQ(kRecords[0].iSurfaceKind, SURFACE_BUMPERS);
    EXPECT_EQ(kRecords[0].iSlipping, 0);
    EXPECT_EQ(k.kContacts.GetContactCount(), 0);

    k.kContacts.Detach();
    EXPECT_EQ(k.apkWheels[0]->GetFrictionListener(), nullptr);
    EXPECT_EQ(k.pkBody->GetCollisionListener(), nullptr);
}
