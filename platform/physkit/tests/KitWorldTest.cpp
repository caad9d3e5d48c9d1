// The physics kit against Bullet itself: shapes, objects, car pieces, the filter and its
// switches, contact events, rays, settling and determinism.
#include "platform/physkit/KitCar.h"
#include "platform/physkit/KitWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 85.0f;

// A flat square of ground at height y, made of a grid of triangles.
std::shared_ptr<KitShape> MakeGround(float fY, float fHalf = 20.0f, int iCells = 8)
{
    KitSurfaceBuilder kBuilder;
    const float fCell = 2.0f * fHalf / iCells;
    for (int i = 0; i < iCells; ++i) {
        for (int j = 0; j < iCells; ++j) {
            const float x0 = -fHalf + i * fCell, x1 = x0 + fCell;
            const float z0 = -fHalf + j * fCell, z1 = z0 + fCell;
            kBuilder.AddTriangle({x0, fY, z0}, {x0, fY, z1}, {x1, fY, z1});
            kBuilder.AddTriangle({x0, fY, z0}, {x1, fY, z1}, {x1, fY, z0});
        }
    }
    return kBuilder.Compile();
}

// A ball of a kart wheel's size and mass.
KitBallTemplate WheelBall(KitMaterial* pkMaterial)
{
    KitBallTemplate kBall;
    kBall.kName = "ball";
    kBall.fRadius = 0.14f;
    kBall.fMass = 2.5f;
    kBall.pkMaterial = pkMaterial;
    return kBall;
}

KitObject* DropBox(KitWorld& kWorld, const KitVec3& kAt, const KitVec3& kSize = {1, 0.5f, 2},
                   KitMaterial* pkMaterial = nullptr)
{
    KitMovableTemplate kTemplate;
    kTemplate.kName = "box";
    kTemplate.pkShape = KitShape::CreateBox(kSize);
    kTemplate.fMass = 10.0f;
    kTemplate.pkMaterial = pkMaterial;
    return kWorld.CreateMovableObject(kTemplate, {kAt, {}});
}

void RunFor(KitWorld& kWorld, float fSeconds)
{
    const int iFrames = static_cast<int>(fSeconds * 85.0f + 0.5f);
    for (int i = 0; i < iFrames; ++i)
        kWorld.Step(kStep);
}

struct Recorder : KitCollisionListener, KitFrictionListener {
    std::vector<KitImpact> kBegins;
    int iEnds = 0;
    int iFrictionBegins = 0;
    int iFrictionEnds = 0;
    KitFrictionContact* pkContact = nullptr;
    void OnImpactBegin(KitObject&, const KitImpact& k) override { kBegins.push_back(k); }
    void OnImpactEnd(KitObject&, KitObject&) override { ++iEnds; }
    void OnFrictionBegin(KitObject&, KitFrictionContact& k) override
    {
        ++iFrictionBegins;
        pkContact = &k;
    }
    void OnFrictionEnd(KitObject&, KitFrictionContact&) override
    {
        ++iFrictionEnds;
        pkContact = nullptr;
    }
};

} // namespace

TEST(KitShapes, HullOfACubeAndItsRefusals)
{
    std::vector<KitVec3> kCube;
    for (int i = 0; i < 8; ++i)
        kCube.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 0.5f : -0.5f, i & 4 ? 2.0f : -2.0f});
    kCube.push_back({0, 0, 0}); // inside: not a hull vertex
    kCube.push_back({1, 0.5f, 2}); // a duplicate
    auto pkHull = KitShape::CreateConvexHull(kCube);
    ASSERT_TRUE(pkHull);
    EXPECT_EQ(pkHull->GetKind(), KitShape::KIT_CONVEX);
    EXPECT_EQ(pkHull->GetHullVertices().size(), 8u);
    EXPECT_FLOAT_EQ(pkHull->GetSize().z, 4.0f);

    // A flat point set is joggled into a thin hull rather than refused.
    std::vector<KitVec3> kFlat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    EXPECT_TRUE(KitShape::CreateConvexHull(kFlat));

    std::string kError;
    EXPECT_FALSE(KitShape::CreateConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, &kError));
    EXPECT_FALSE(kError.empty());
    EXPECT_FALSE(KitShape::CreateConvexHull({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_FALSE(KitShape::CreateConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}));
    EXPECT_FALSE(KitShape::CreateBox({1, 0, 1}));
    EXPECT_FALSE(KitShape::CreateBall(-1.0f));

    KitSurfaceBuilder kBuilder;
    kBuilder.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); // no area
    kBuilder.AddTriangle({0, 0, 0}, {NAN, 0, 0}, {0, 0, 1});
    EXPECT_EQ(kBuilder.GetTriangleCount(), 0);
    EXPECT_FALSE(kBuilder.Compile());
}

TEST(KitObjects, NoBodyWithoutPositiveMass)
{
    KitWorld kWorld;
    for (float fMass : {0.0f, -5.0f, NAN}) {
        KitMovableTemplate kTemplate;
        kTemplate.pkShape = KitShape::CreateBox({1, 1, 1});
        kTemplate.fMass = fMass;
        EXPECT_EQ(kWorld.CreateMovableObject(kTemplate, {}), nullptr) << fMass;
        KitBallTemplate kBall;
        kBall.fRadius = 0.2f;
        kBall.fMass = fMass;
        EXPECT_EQ(kWorld.CreateBall(kBall, {}), nullptr) << fMass;
    }
    // A surface is no movable shape.
    KitMovableTemplate kTemplate;
    kTemplate.pkShape = MakeGround(0.0f);
    kTemplate.fMass = 1.0f;
    EXPECT_EQ(kWorld.CreateMovableObject(kTemplate, {}), nullptr);
    EXPECT_EQ(kWorld.GetObjectCount(), 0);
}

TEST(KitWorldSettling, ShapesComeToRestOnAGeneratedGround)
{
    KitWorld kWorld;
    kWorld.CreateFixedObject("sol", MakeGround(1.5f), {0, 0, 0}, nullptr);
    KitObject* pkBox = DropBox(kWorld, {0.3f, 4.0f, -0.7f});
    std::vector<KitVec3> kPoints;
    for (int i = 0; i < 8; ++i)
        kPoints.push_back({i & 1 ? 0.6f : -0.6f, i & 2 ? 0.3f : -0.3f, i & 4 ? 0.8f : -0.8f});
    KitMovableTemplate kHull;
    kHull.pkShape = KitShape::CreateConvexHull(kPoints);
    kHull.fMass = 5.0f;
    KitObject* pkHull = kWorld.CreateMovableObject(kHull, {{5, 3, 5}, {}});
    KitBallTemplate kBallTemplate;
    kBallTemplate.fRadius = 0.25f;
    kBallTemplate.fMass = 2.0f;
    KitObject* pkBall = kWorld.CreateBall(kBallTemplate, {-5, 3, 5});
    ASSERT_TRUE(pkBox && pkHull && pkBall);
    RunFor(kWorld, 4.0f);
    EXPECT_NEAR(pkBox->GetPose().position.y, 1.5f + 0.25f, 0.01f);
    EXPECT_NEAR(pkBox->GetPose().position.x, 0.3f, 0.01f);
    EXPECT_NEAR(pkHull->GetPose().position.y, 1.5f + 0.3f + 0.005f, 0.01f); // hull margin 0.005
    EXPECT_NEAR(pkBall->GetPose().position.y, 1.5f + 0.25f, 0.01f);
    const KitVec3 v = pkBox->GetLinearVelocity();
    EXPECT_LT(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z), 0.01f);
}

TEST(KitWorldSettling, MassCentreOffsetKeepsTheOriginPose)
{
    KitWorld kWorld;
    KitMovableTemplate kTemplate;
    kTemplate.pkShape = KitShape::CreateBox({1, 1, 1});
    kTemplate.fMass = 3.0f;
    kTemplate.kMassCenter = {0.0f, -0.2f, 0.3f};
    KitObject* pk = kWorld.CreateMovableObject(kTemplate, {{1, 2, 3}, {}});
    ASSERT_TRUE(pk);
    const KitPose kPose = pk->GetPose();
    EXPECT_NEAR(kPose.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(kPose.position.y, 2.0f, 1e-6f);
    EXPECT_NEAR(kPose.position.z, 3.0f, 1e-6f);
    // The ground under a box with a low mass centre is still its own bottom face.
    kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, nullptr);
    RunFor(kWorld, 3.0f);
    EXPECT_NEAR(pk->GetPose().position.y, 0.5f, 0.01f);
}

TEST(KitWorldDeterminism, FreshWorldsGiveBitIdenticalPoses)
{
    auto Simulate = [] {
        KitWorld kWorld;
        kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, nullptr);
        std::vector<KitObject*> kBoxes;
        for (int i = 0; i < 6; ++i)
            kBoxes.push_back(DropBox(kWorld, {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}));
        kBoxes[0]->AddAngularVelocity({0.5f, 2.0f, 0.1f});
        std::vector<KitPose> kPoses;
        for (int f = 0; f < 300; ++f) {
            kWorld.Step(f % 3 == 0 ? 0.02f : kStep);
            for (KitObject* pk : kBoxes)
                kPoses.push_back(pk->GetPose());
        }
        return kPoses;
    };
    const std::vector<KitPose> kFirst = Simulate();
    const std::vector<KitPose> kSecond = Simulate();
    ASSERT_EQ(kFirst.size(), kSecond.size());
    EXPECT_EQ(std::memcmp(kFirst.data(), kSecond.data(), kFirst.size() * sizeof(KitPose)), 0);
}

TEST(KitWorldStep, FixedStepsWithACap)
{
    KitWorldDesc kDesc;
    kDesc.iMaxSubSteps = 4;
    KitWorld kWorld(kDesc);
    EXPECT_EQ(kWorld.Step(0.05f), 4);   // 4.25 steps of time
    EXPECT_EQ(kWorld.Step(999.0f), 4);  // a huge frame is cut to the cap, the rest dropped
    EXPECT_EQ(kWorld.GetLastSteps(), 4);
    EXPECT_EQ(kWorld.Step(NAN), 0);
    EXPECT_EQ(kWorld.GetLastSteps(), 0);
    EXPECT_EQ(kWorld.Step(0.001f), 0);
    EXPECT_EQ(kWorld.GetStepCount(), 8);
}

TEST(KitObjects, SimulationSwitchFreezesAndReleases)
{
    KitWorld kWorld;
    KitObject* pk = DropBox(kWorld, {0, 10, 0});
    pk->EnableSimulation(false);
    RunFor(kWorld, 0.5f);
    EXPECT_FLOAT_EQ(pk->GetPose().position.y, 10.0f);
    pk->EnableSimulation(true);
    RunFor(kWorld, 0.5f);
    EXPECT_LT(pk->GetPose().position.y, 9.0f);
    EXPECT_FLOAT_EQ(pk->GetMass(), 10.0f);
}

TEST(KitObjects, PerAxisDampingAndRunTimeInertia)
{
    KitWorldDesc kDesc;
    kDesc.kGravity = {0, 0, 0};
    KitWorld kWorld(kDesc);
    KitObject* pk = DropBox(kWorld, {0, 0, 0}, {1, 1, 1});
    pk->SetAngularDamping({0.0f, 0.9f, 0.0f});
    pk->SetAngularVelocity({0.0f, 1.0f, 0.0f});
    RunFor(kWorld, 1.0f);
    EXPECT_NEAR(pk->GetAngularVelocity().y, 0.1f, 0.01f); // (1 − 0.9)^1 s
    pk->SetRotationInertia({2, 3, 4});
    EXPECT_FLOAT_EQ(pk->GetRotationInertia().y, 3.0f);
    pk->SetRotationInertia({2, 0, 4}); // ignored
    EXPECT_FLOAT_EQ(pk->GetRotationInertia().y, 3.0f);
}

TEST(KitRays, IncludeAndExcludeLists)
{
    KitWorld kWorld;
    KitObject* pkLow = kWorld.CreateFixedObject("low", MakeGround(0.0f), {}, nullptr);
    KitObject* pkHigh = kWorld.CreateFixedObject("high", MakeGround(2.0f), {}, nullptr);
    KitRay akRays[2];
    akRays[0].kStart = {1, 10, 1};
    akRays[0].kDirection = {0, -1, 0};
    akRays[0].fLength = 100;
    akRays[1] = akRays[0];
    akRays[1].fLength = 5; // stops above both grounds

    struct Case {
        std::vector<const KitObject*> kInclude, kExclude;
        const KitObject* pkExpected;
        float fDistance;
    };
    const Case akCases[] = {
        {{}, {}, pkHigh, 8.0f},
        {{}, {pkHigh}, pkLow, 10.0f},
        {{pkLow}, {}, pkLow, 10.0f},
        {{pkLow, pkHigh}, {pkLow, pkHigh}, nullptr, 0.0f},
    };
    for (const Case& c : akCases) {
        kWorld.CastRays(akRays, 2, c.kInclude, c.kExclude);
        EXPECT_EQ(akRays[0].pkHit, c.pkExpected);
        EXPECT_EQ(akRays[0].bHit, c.pkExpected != nullptr);
        if (c.pkExpected) {
            EXPECT_NEAR(akRays[0].fDistance, c.fDistance, 1e-3f);
        }
        EXPECT_FALSE(akRays[1].bHit);
    }
    pkHigh->EnableCollision(false);
    kWorld.CastRays(akRays, 1, {}, {});
    EXPECT_EQ(akRays[0].pkHit, pkLow);
}

namespace {

struct OwnerFilter : KitCollisionFilter {
    bool bRefuseBoxes = false;
    int iCalls = 0;
    bool ShouldCollide(const KitObject& a, const KitObject& b) override
    {
        ++iCalls;
        return !(bRefuseBoxes && a.GetName() == "box" && b.GetName() == "box");
    }
};

} // namespace

TEST(KitContacts, FilterSwitchedWhileTouchingEndsTheContact)
{
    KitWorld kWorld;
    auto pkOwned = std::make_unique<OwnerFilter>();
    OwnerFilter* pkFilter = pkOwned.get();
    kWorld.SetCollisionFilter(std::move(pkOwned));
    kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, nullptr);
    KitObject* pkLower = DropBox(kWorld, {0, 0.25f, 0});
    KitObject* pkUpper = DropBox(kWorld, {0, 0.75f, 0});
    Recorder kRecorder;
    pkUpper->SetCollisionListener(&kRecorder);
    RunFor(kWorld, 1.0f);
    EXPECT_NEAR(pkUpper->GetPose().position.y, 0.75f, 0.02f);
    ASSERT_EQ(kRecorder.kBegins.size(), 1u);
    EXPECT_EQ(kRecorder.kBegins[0].pkOther, pkLower);
    EXPECT_GT(pkFilter->iCalls, 0);

    // Refused while resting on each other: the contact ends, the upper box falls through
    // the lower one onto the ground.
    pkFilter->bRefuseBoxes = true;
    RunFor(kWorld, 1.5f);
    EXPECT_EQ(kRecorder.iEnds, 1);
    EXPECT_NEAR(pkUpper->GetPose().position.y, 0.25f, 0.02f);
    EXPECT_EQ(kRecorder.kBegins.back().pkOther->GetName(), "sol");
}

TEST(KitContacts, CollisionSwitchOfAnObject)
{
    KitWorld kWorld;
    KitObject* pkGround = kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, nullptr);
    KitObject* pkBox = DropBox(kWorld, {0, 1, 0});
    pkGround->EnableCollision(false);
    RunFor(kWorld, 1.0f);
    EXPECT_LT(pkBox->GetPose().position.y, -1.0f);
}

TEST(KitContacts, ImpactOnAWorldAxisPlaneAndFrictionEnergy)
{
    // A wall in the plane x = 0 and ground at y = 0: the contact points lie on axis planes.
    KitWorldDesc kDesc;
    KitWorld kWorld(kDesc);
    KitMaterial kGrip("ground", 1.0f, 0.0f);
    KitObject* pkGround = kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, &kGrip);
    KitSurfaceBuilder kWall;
    kWall.AddTriangle({0, 0, -5}, {0, 5, -5}, {0, 5, 5});
    kWall.AddTriangle({0, 0, -5}, {0, 5, 5}, {0, 0, 5});
    KitObject* pkWall = kWorld.CreateFixedObject("wall", kWall.Compile(), {}, nullptr);
    KitObject* pkBox = DropBox(kWorld, {-3, 0.25f, 0}, {1, 0.5f, 1}, &kGrip);
    Recorder kRecorder;
    pkBox->SetCollisionListener(&kRecorder);
    pkBox->SetFrictionListener(&kRecorder);
    RunFor(kWorld, 0.2f);
    ASSERT_EQ(kRecorder.kBegins.size(), 1u);
    EXPECT_EQ(kRecorder.kBegins[0].pkOther, pkGround);
    EXPECT_NEAR(kRecorder.kBegins[0].kPoint.y, 0.0f, 0.01f);
    ASSERT_TRUE(kRecorder.pkContact);
    kRecorder.pkContact->TakeEnergy();
    RunFor(kWorld, 0.2f);
    EXPECT_LT(kRecorder.pkContact->TakeEnergy(), 1e-3f); // resting: no sliding work

    // Sliding along the ground does friction work; then it hits the wall at x = 0.
    pkBox->SetLinearVelocity({6.0f, 0.0f, 0.0f});
    kWorld.Step(kStep);
    kWorld.Step(kStep);
    EXPECT_GT(kRecorder.pkContact->TakeEnergy(), 1.0f);
    pkBox->SetConstantForce({400.0f, 0.0f, 0.0f});
    RunFor(kWorld, 1.5f);
    ASSERT_GE(kRecorder.kBegins.size(), 2u);
    const KitImpact& kHit = kRecorder.kBegins[1];
    EXPECT_EQ(kHit.pkOther, pkWall);
    EXPECT_TRUE(kHit.bValid);
    EXPECT_NEAR(kHit.kPoint.x, 0.0f, 0.02f);
    EXPECT_LT(kHit.kImpact.x, 0.0f); // the wall pushed it back
    EXPECT_GT(kHit.kVelocity.x, 0.5f); // the speed it hit with
}

TEST(KitCar, AxleMotorDrivesForwardToItsSpinLimitAndSteers)
{
    KitWorld kWorld;
    KitMaterial kGround("ground", 1.0f, 0.0f);
    kWorld.CreateFixedObject("sol", MakeGround(0.0f, 200.0f, 20), {}, &kGround);
    KitMovableTemplate kBody;
    kBody.pkShape = KitShape::CreateBox({1.0f, 0.2f, 1.6f});
    kBody.fMass = 80.0f;
    KitObject* pkBody = kWorld.CreateMovableObject(kBody, {{0, 0.5f, 0}, {}});
    ASSERT_TRUE(pkBody);
    pkBody->SetSleepAllowed(false);
    KitMaterial kTyre("wheel", 1.0f, 0.0f);
    std::vector<KitAxle*> kAxles;
    const KitVec3 akAt[4] = {{-0.6f, -0.3f, 0.7f}, {0.6f, -0.3f, 0.7f}, {-0.6f, -0.3f, -0.7f},
                             {0.6f, -0.3f, -0.7f}};
    for (const KitVec3& kAt : akAt) {
        KitBallTemplate kWheel;
        kWheel.fRadius = 0.15f;
        kWheel.fMass = 3.0f;
        kWheel.pkMaterial = &kTyre;
        KitObject* pkWheel = kWorld.CreateBall(kWheel, pkBody->ToWorldPoint(kAt));
        kAxles.push_back(kWorld.CreatePiece<KitAxle>(*pkBody, *pkWheel, kAt));
    }
    RunFor(kWorld, 1.0f);
    for (KitAxle* pk : {kAxles[2], kAxles[3]}) {
        pk->SetSpinLimit(10.0f / 0.15f); // 10 m/s
        pk->SetTorque(-60.0f);
    }
    RunFor(kWorld, 6.0f);
    const KitVec3 v = pkBody->GetLinearVelocity();
    EXPECT_GT(v.z, 9.0f);
    EXPECT_LT(v.z, 10.5f);
    EXPECT_NEAR(kAxles[2]->GetSpin(), v.z / 0.15f, 3.0f);

    // Steering left (positive angle about y) turns the heading towards +x.
    for (KitAxle* pk : {kAxles[0], kAxles[1]})
        pk->SetSteering(0.3f);
    RunFor(kWorld, 0.5f);
    EXPECT_GT(pkBody->GetAngularVelocity().y, 0.3f);
    EXPECT_GT(pkBody->GetLinearVelocity().x, 0.5f);

    // Positive torque brakes.
    for (KitAxle* pk : kAxles) {
        pk->SetSteering(0.0f);
        pk->SetTorque(200.0f);
        pk->SetSpinLimit(0.0f);
    }
    RunFor(kWorld, 3.0f);
    const KitVec3 w = pkBody->GetLinearVelocity();
    EXPECT_LT(std::sqrt(w.x * w.x + w.z * w.z), 0.3f);
}

TEST(KitCar, WheelLockHoldAndActuator)
{
    KitWorldDesc kDesc;
    kDesc.kGravity = {0, 0, 0};
    KitWorld kWorld(kDesc);
    KitObject* pkBody = DropBox(kWorld, {0, 0, 0}, {1, 0.2f, 1});
    KitBallTemplate kWheelTemplate;
    kWheelTemplate.fRadius = 0.15f;
    kWheelTemplate.fMass = 2.0f;
    KitObject* pkWheel = kWorld.CreateBall(kWheelTemplate, {0.7f, 0, 0});
    KitAxle* pkAxle = kWorld.CreatePiece<KitAxle>(*pkBody, *pkWheel, KitVec3{0.7f, 0, 0});
    pkWheel->SetAngularVelocity({20.0f, 0, 0});
    RunFor(kWorld, 0.1f);
    EXPECT_NEAR(pkAxle->GetSpin(), 20.0f, 1.0f); // free about the axle
    KitWheelLock* pkLock = kWorld.CreatePiece<KitWheelLock>(*pkBody, *pkWheel);
    RunFor(kWorld, 0.2f);
    EXPECT_NEAR(pkAxle->GetSpin() - pkBody->GetAngularVelocity().x, 0.0f, 0.05f);
    kWorld.DeletePiece(pkLock);

    // Deleting a wheel deletes the pieces that use it.
    kWorld.DeleteObject(pkWheel);
    RunFor(kWorld, 0.1f);
    EXPECT_EQ(kWorld.GetObjectCount(), 1);

    KitObject* pkSled = DropBox(kWorld, {5, 0, 0}, {1, 0.2f, 1});
    KitForceActuator* pkPush = kWorld.CreatePiece<KitForceActuator>(*pkSled, KitVec3{0, 0, 1});
    pkPush->SetForce(100.0f); // 10 kg: 10 m/s² forward
    RunFor(kWorld, 1.0f);
    EXPECT_NEAR(pkSled->GetLinearVelocity().z, 10.0f, 0.2f);
    pkPush->SetForce(0.0f);

    KitHold* pkHold = kWorld.CreatePiece<KitHold>(*pkSled);
    const float fZ = pkSled->GetPose().position.z;
    pkSled->ClearVelocities();
    pkSled->SetConstantForce({0, 0, 500});
    RunFor(kWorld, 0.5f);
    EXPECT_NEAR(pkSled->GetPose().position.z, fZ, 0.01f);
    kWorld.DeletePiece(pkHold);
    RunFor(kWorld, 0.5f);
    EXPECT_GT(pkSled->GetPose().position.z, fZ + 1.0f);
}

namespace {
// A body with a wheel each side, the left 0.2 higher, joined by an anti-roll bar (constant
// 50), in a world without gravity.
struct AntiRollCar {
    static KitWorldDesc Weightless()
    {
        KitWorldDesc kDesc;
        kDesc.kGravity = {0, 0, 0};
        return kDesc;
    }
    static KitBallTemplate Wheel()
    {
        KitBallTemplate k;
        k.fRadius = 0.15f;
        k.fMass = 2.0f;
        return k;
    }
    KitWorld kWorld{Weightless()};
    KitObject* pkBody = DropBox(kWorld, {0, 0, 0}, {1, 0.2f, 1});
    KitObject* pkLeft = kWorld.CreateBall(Wheel(), {-0.7f, 0.1f, 0});
    KitObject* pkRight = kWorld.CreateBall(Wheel(), {0.7f, -0.1f, 0});
    KitAntiRoll* pkRoll = kWorld.CreatePiece<KitAntiRoll>(*pkBody, *pkLeft, *pkRight, 50.0f);
};
}  // namespace

TEST(KitCar, AntiRollPushesAgainstHeightDifference)
{
    AntiRollCar c;
    c.kWorld.Step(kStep);
    EXPECT_NEAR(c.pkRoll->GetLastForce(), 10.0f, 1e-3f);
    EXPECT_LT(c.pkLeft->GetLinearVelocity().y, 0.0f);
    EXPECT_GT(c.pkRight->GetLinearVelocity().y, 0.0f);
}

TEST(KitCar, AFrozenCarStartsWithNoForceGatheredWhileFrozen)
{
    // The anti-roll bar keeps pushing on the frozen car; released after ten seconds, the body
    // must not take all those pushes at once.
    AntiRollCar c;
    for (KitObject* pk : {c.pkBody, c.pkLeft, c.pkRight})
        pk->EnableSimulation(false);
    RunFor(c.kWorld, 10.0f);
    for (KitObject* pk : {c.pkBody, c.pkLeft, c.pkRight})
        pk->EnableSimulation(true);
    c.kWorld.Step(kStep);
    const KitVec3 w = c.pkBody->GetAngularVelocity();
    EXPECT_LT(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 1.0f);
    EXPECT_LT(std::fabs(c.pkLeft->GetLinearVelocity().y), 1.0f);
}

TEST(KitContacts, SecondFrictionActsAcrossTheLocalXAxis)
{
    // A box sliding along its own x axis meets the second friction (a quarter of the
    // first); sliding along z, the first. Ground friction 1.
    struct Case {
        KitVec3 kVelocity;
        float fFriction;
    };
    for (const Case& c : {Case{{4, 0, 0}, 0.25f}, Case{{0, 0, 4}, 1.0f}}) {
        KitWorld kWorld;
        KitMaterial kGround("ground", 1.0f, 0.0f);
        KitMaterial kSkid("skid", 1.0f, 0.0f);
        kSkid.SetSecondFriction(0.25f, true);
        kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, &kGround);
        KitObject* pk = DropBox(kWorld, {0, 0.25f, 0}, {1, 0.5f, 1}, &kSkid);
        RunFor(kWorld, 0.3f);
        pk->SetLinearVelocity(c.kVelocity);
        RunFor(kWorld, 0.2f);
        const KitVec3 v = pk->GetLinearVelocity();
        const float fSpeed = std::sqrt(v.x * v.x + v.z * v.z);
        // Sliding friction takes μ g per second.
        EXPECT_NEAR(fSpeed, 4.0f - c.fFriction * 9.81f * 0.2f, 0.15f) << c.fFriction;
    }
}

TEST(KitContacts, DeletingAnObjectEndsItsContacts)
{
    KitWorld kWorld;
    KitObject* pkGround = kWorld.CreateFixedObject("sol", MakeGround(0.0f), {}, nullptr);
    KitObject* pkBox = DropBox(kWorld, {0, 0.25f, 0});
    Recorder kRecorder;
    pkBox->SetCollisionListener(&kRecorder);
    pkBox->SetFrictionListener(&kRecorder);
    RunFor(kWorld, 0.2f);
    ASSERT_TRUE(kRecorder.pkContact);
    kWorld.DeleteObject(pkGround);
    EXPECT_EQ(kRecorder.iEnds, 1);
    EXPECT_EQ(kRecorder.iFrictionEnds, 1);
    EXPECT_EQ(kRecorder.pkContact, nullptr);
    RunFor(kWorld, 0.2f);
    EXPECT_LT(pkBox->GetPose().position.y, 0.1f); // falling: nothing holds it any more
}

// A ball rolling fast across a ground of many triangles, as a kart's wheel does: it stays on
// the surface (no lift at the triangles' edges, no step without its contact). Rolling at
// 35 m/s, balls of a wheel's size used to be thrown upwards at about a metre a second at
// edges and to drop into the ground for a step now and then.
TEST(KitContacts, ABallRollingAcrossTriangleEdgesStaysOnTheSurface)
{
    KitWorld kWorld;
    KitMaterial kGround("ground", 1.0f, 0.1f);
    kWorld.CreateFixedObject("ground", MakeGround(0.0f, 200.0f, 160), {}, &kGround);
    KitMaterial kTyre("tyre", 1.0f, 0.1f);
    const KitBallTemplate kBall = WheelBall(&kTyre);
    for (float fSpeed : {0.0f, 10.0f, 35.0f}) {
        KitObject* pk = kWorld.CreateBall(kBall, {0.3f, 0.14f, -150.0f});
        ASSERT_NE(pk, nullptr);
        Recorder kRecorder;
        pk->SetFrictionListener(&kRecorder);
        pk->SetLinearVelocity({0.0f, 0.0f, fSpeed});
        pk->SetAngularVelocity({fSpeed / 0.14f, 0.0f, 0.0f});
        RunFor(kWorld, 0.5f);
        float fLow = 1.0f, fHigh = 0.0f, fRise = 0.0f;
        for (int i = 0; i < 4 * 85; ++i) {
            kWorld.Step(kStep);
            const float y = pk->GetPose().position.y;
            fLow = std::min(fLow, y);
            fHigh = std::max(fHigh, y);
            fRise = std::max(fRise, pk->GetLinearVelocity().y);
        }
        EXPECT_GT(fLow, 0.14f - 0.001f) << fSpeed;
        EXPECT_LT(fHigh, 0.14f + 0.001f) << fSpeed;
        EXPECT_LT(fRise, 0.02f) << fSpeed;
        EXPECT_EQ(kRecorder.iFrictionEnds, 0) << fSpeed;
        pk->SetFrictionListener(nullptr);
        kWorld.DeleteObject(pk);
    }
}

// A ball rolling without slip does no friction work, however fast it turns: pressed into
// the ground before every step as a wheel on its spring is and driven by a torque, its work
// stays far under what the same ball resting on the ground and sliding along at 20 m/s
// without spin does. The points' levers were once taken from where the ball ended the
// step, so a rolling wheel read the way it travelled in the step as slip, more the faster
// it went.
TEST(KitContacts, ARollingBallDoesNoFrictionWork)
{
    constexpr float fRadius = 0.15f;
    auto Run = [&](bool bRolling) {
        KitWorld kWorld;
        KitMaterial kGround("ground", 1.0f, 0.0f);
        kWorld.CreateFixedObject("ground", MakeGround(0.0f, 200.0f, 100), {}, &kGround);
        KitMaterial kTyre("tyre", 1.0f, 0.0f);
        KitBallTemplate kBall = WheelBall(&kTyre);
        kBall.fRadius = fRadius;
        kBall.fMass = 5.0f;
        KitObject* pk = kWorld.CreateBall(kBall, {-180.0f, bRolling ? fRadius - 0.02f : fRadius, 0.0f});
        Recorder kRecorder;
        pk->SetFrictionListener(&kRecorder);
        pk->SetLinearVelocity({bRolling ? 5.0f : 20.0f, 0.0f, 0.0f});
        if (bRolling) {
            pk->SetAngularVelocity({0.0f, 0.0f, -5.0f / fRadius});
            pk->SetConstantTorque({0.0f, 0.0f, -8.0f}, 1000.0f);
        }
        float fMaxWork = 0.0f;
        for (int i = 0; i < 6 * 85 && pk->GetPose().position.x < 150.0f; ++i) {
            if (bRolling) {
                KitPose kPose = pk->GetPose();
                kPose.position.y = fRadius - 0.02f;
                pk->SetPose(kPose);
            }
            kWorld.Step(kStep);
            const float fWork = kRecorder.pkContact ? kRecorder.pkContact->TakeEnergy() : 0.0f;
            if (!bRolling)
                return fWork; // the first step of the slide
            if (pk->GetLinearVelocity().x >= 20.0f)
                fMaxWork = std::max(fMaxWork, fWork);
        }
        EXPECT_GE(pk->GetLinearVelocity().x, 20.0f);
        return fMaxWork;
    };
    const float fSliding = Run(false);
    EXPECT_GT(fSliding, 10.0f);
    EXPECT_LT(Run(true), 0.05f * fSliding);
}

namespace {

// A flat rectangle of ground from (x0, z0) to (x1, z1) at height y, in 2 m cells.
std::shared_ptr<KitShape> MakePatch(float x0, float z0, float x1, float z1, float y)
{
    KitSurfaceBuilder kBuilder;
    for (float x = x0; x < x1 - 1e-3f; x += 2.0f) {
        for (float z = z0; z < z1 - 1e-3f; z += 2.0f) {
            const float xb = std::min(x + 2.0f, x1), zb = std::min(z + 2.0f, z1);
            kBuilder.AddTriangle({x, y, z}, {x, y, zb}, {xb, y, zb});
            kBuilder.AddTriangle({x, y, z}, {xb, y, zb}, {xb, y, z});
        }
    }
    return kBuilder.Compile();
}

} // namespace

// A ball rolling at 35 m/s from one surface onto another that starts a little higher (a
// kerb's bare edge over the road) or level with it (the seam between two surfaces) rides
// onto it and rolls on, wherever its steps fall against the edge, also when it meets the edge
// in a small hop over the road. Pushed along the edge's own normal, the ball met a 4 cm step
// with a kick of 17 m/s upwards: a kart's wheel kicked so rolled the kart over; and a hair
// over the road, it met the seam's edge 4 cm ahead with a normal tilted against its travel.
TEST(KitContacts, ABallRunningOntoALowStepRidesOntoItWithoutAKick)
{
    for (const float fStep : {0.0f, 0.02f, 0.04f, -1.0f})
    for (int iPhase = 0; iPhase < 8; ++iPhase) {
        // -1: the seam, met in a hop of a few millimetres (up at 0.2 m/s 1.2-1.5 m before it).
        const bool bHop = fStep < 0.0f;
        KitWorld kWorld;
        KitMaterial kGround("ground", 1.0f, 0.1f);
        const float fTop = bHop ? 0.0f : fStep;
        kWorld.CreateFixedObject("road", MakePatch(-2, -60, 2, 0, 0.0f), {}, &kGround);
        kWorld.CreateFixedObject("kerb", MakePatch(-2, 0, 2, 20, fTop), {}, &kGround);
        KitMaterial kTyre("tyre", 1.0f, 0.1f);
        const KitBallTemplate kBall = WheelBall(&kTyre);
        // Steps of 35 / 85 m: the phases put the ball's last step before the edge 5 cm apart.
        KitObject* pk = kWorld.CreateBall(kBall, {0.3f, 0.14f, (bHop ? -1.5f : -50.0f) + 0.05f * iPhase});
        ASSERT_NE(pk, nullptr);
        pk->SetLinearVelocity({0.0f, bHop ? 0.2f : 0.0f, 35.0f});
        pk->SetAngularVelocity({35.0f / 0.14f, 0.0f, 0.0f});
        float fRise = 0.0f;
        while (pk->GetPose().position.z < 15.0f && kWorld.GetStepCount() < 3 * 85) {
            kWorld.Step(kStep);
            fRise = std::max(fRise, pk->GetLinearVelocity().y);
        }
        EXPECT_LT(fRise, 1.5f) << fStep << " phase " << iPhase;
        EXPECT_NEAR(pk->GetPose().position.y, fTop + 0.14f, 0.01f) << fStep << " phase " << iPhase;
        EXPECT_GT(pk->GetLinearVelocity().z, 30.0f) << fStep << " phase " << iPhase;
    }
}

// A barrier stops or deflects what hits it and never lifts or tips it: a heavy box whose
// mass centre lies low in it, hitting a barrier head-on and at 30 degrees at 25 m/s, and a
// ball spinning as it rolls into it; its friction slows what slides along it. Against a plain
// wall the box was stood on its end and the ball climbed.
TEST(KitContacts, ABarrierStopsAndDeflectsWithoutLiftingOrTipping)
{
    struct Case {
        const char* pcName;
        bool bBall;
        float fAngle;  // from head-on, radians
    };
    for (const Case& c : {Case{"box head-on", false, 0.0f}, Case{"box at 30 degrees", false, 0.5236f},
                          Case{"ball head-on", true, 0.0f}}) {
        KitWorld kWorld;
        // The box slides on the ground freely: only the barrier slows it.
        KitMaterial kGround("ground", c.bBall ? 1.0f : 0.0f, 0.1f);
        kWorld.CreateFixedObject("ground", MakePatch(-30, -30, 30, 20, 0.0f), {}, &kGround);
        KitMaterial kBarrier("barrier", 0.3f, 0.1f);
        kBarrier.SetBarrier(true);
        KitSurfaceBuilder kWall;
        for (float x = -30.0f; x < 30.0f; x += 5.0f) {
            kWall.AddTriangle({x, 0, 10}, {x, 10, 10}, {x + 5, 10, 10});
            kWall.AddTriangle({x, 0, 10}, {x + 5, 10, 10}, {x + 5, 0, 10});
        }
        kWorld.CreateFixedObject("wall", kWall.Compile(), {}, &kBarrier);
        KitMaterial kBody("body", 1.0f, 0.1f);
        // A ball crosses less than its size in a step (it would pass through the wall).
        const float fSpeed = c.bBall ? 12.0f : 25.0f;
        const KitVec3 v{fSpeed * std::sin(c.fAngle), 0.0f, fSpeed * std::cos(c.fAngle)};
        KitObject* pk = nullptr;
        if (c.bBall) {
            pk = kWorld.CreateBall(WheelBall(&kGround), {0.0f, 0.14f, 0.0f});
            pk->SetAngularVelocity({fSpeed / 0.14f, 0.0f, 0.0f});
        } else {
            KitMovableTemplate kBox;
            kBox.kName = "box";
            kBox.pkShape = KitShape::CreateBox({1.0f, 0.5f, 1.8f});
            kBox.fMass = 150.0f;
            kBox.kMassCenter = {0.0f, -0.2f, 0.0f};
            kBox.pkMaterial = &kBody;
            const float h = 0.5f * c.fAngle;
            pk = kWorld.CreateMovableObject(kBox, {{0.0f, 0.25f, 0.0f}, {std::cos(h), 0.0f, std::sin(h), 0.0f}});
        }
        ASSERT_NE(pk, nullptr);
        pk->SetLinearVelocity(v);
        float fRise = 0.0f, fTilt = 0.0f;
        for (int i = 0; i < 2 * 85; ++i) {
            kWorld.Step(kStep);
            fRise = std::max(fRise, pk->GetLinearVelocity().y);
            fTilt = std::max(fTilt, 1.0f - pk->ToWorldDirection({0, 1, 0}).y);
        }
        const KitVec3 kAt = pk->GetPose().position;
        EXPECT_LT(kAt.z, 10.0f) << c.pcName;
        EXPECT_LT(fRise, 0.3f) << c.pcName;
        if (!c.bBall) {
            EXPECT_LT(fTilt, 1.0f - std::cos(0.1f)) << c.pcName;
        }
        if (c.fAngle > 0.0f) {
            const KitVec3 w = pk->GetLinearVelocity();
            EXPECT_GT(w.x, 3.0f) << c.pcName;
            EXPECT_LT(w.x, 25.0f * std::sin(c.fAngle) - 1.0f) << c.pcName;
            EXPECT_LT(w.z, 0.5f) << c.pcName;
        }
    }
}

// A box run head-on into a barrier at 25 m/s from gaps that put it, at some step's start, a
// little farther from the wall than the collision tolerance: the solver stops it at the wall
// within that step, and that is the impact, at the speed it came with. Such a hit made no
// impact at all, and the box met the wall only later, slowly.
TEST(KitContacts, AHitStoppedWithinAStepIsAnImpactAtItsSpeed)
{
    for (float fGap = 0.005f; fGap < 0.3f; fGap += 0.01f) {
        KitWorld kWorld;
        KitMaterial kGround("ground", 0.0f, 0.0f);
        kWorld.CreateFixedObject("ground", MakePatch(-10, -30, 10, 20, 0.0f), {}, &kGround);
        KitMaterial kBarrier("barrier", 0.3f, 0.1f);
        kBarrier.SetBarrier(true);
        KitSurfaceBuilder kWall;
        kWall.AddTriangle({-10, 0, 10}, {-10, 5, 10}, {10, 5, 10});
        kWall.AddTriangle({-10, 0, 10}, {10, 5, 10}, {10, 0, 10});
        KitObject* pkWall = kWorld.CreateFixedObject("wall", kWall.Compile(), {}, &kBarrier);
        // A kart's body: its mass centre low in its box.
        KitMovableTemplate kKart;
        kKart.kName = "box";
        std::vector<KitVec3> kCorners;
        for (int i = 0; i < 8; ++i)
            kCorners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.25f : -0.25f, i & 4 ? 0.9f : -0.9f});
        kKart.pkShape = KitShape::CreateConvexHull(kCorners);
        kKart.fMass = 150.0f;
        kKart.kMassCenter = {0.0f, -0.2f, 0.0f};
        kKart.pkMaterial = &kGround;
        KitObject* pkBox = kWorld.CreateMovableObject(kKart, {{0, 0.25f, 10.0f - 0.9f - fGap - 25.0f * kStep}, {}});
        ASSERT_NE(pkBox, nullptr);
        pkBox->SetLinearVelocity({0, 0, 25.0f});
        Recorder kRecorder;
        pkBox->SetCollisionListener(&kRecorder);
        RunFor(kWorld, 0.3f);
        const auto it = std::find_if(kRecorder.kBegins.begin(), kRecorder.kBegins.end(),
                                     [&](const KitImpact& k) { return k.pkOther == pkWall; });
        ASSERT_NE(it, kRecorder.kBegins.end()) << "gap " << fGap;
        EXPECT_GT(it->kVelocity.z, 20.0f) << "gap " << fGap;
        EXPECT_LT(it->kImpact.z, -10.0f) << "gap " << fGap;
    }
}

// A barrier of faces 4 m long, bending 2 degrees toward the track at each face or running
// straight on, built one face to an object or all in one, facing the track or turned away
// from it (the track's walls face away on one side): a box and a ball pressed against it
// slide across the bends and seams at 16 m/s and keep their pace. The next face's first edge
// took a normal from that edge, nearly against the travel, and stopped the box dead.
TEST(KitContacts, AnObjectSlidesAlongABarrierAcrossItsBendsAndSeams)
{
    struct Case {
        float fBend;   // degrees at each face
        int iFaces;    // to an object
        bool bBack;    // faces turned away from the object
    };
    std::vector<Case> kCases;
    for (const float fBend : {0.0f, 2.0f})
        for (const int iFaces : {1, 20})
            for (const bool bBack : {false, true})
                kCases.push_back({fBend, iFaces, bBack});
    for (const Case& c : kCases) {
        for (const bool bBall : {false, true}) {
            // No ground and no gravity: only the barrier touches the object.
            KitWorldDesc kDesc;
            kDesc.kGravity = {0.0f, 0.0f, 0.0f};
            KitWorld kWorld(kDesc);
            KitMaterial kBarrier("barrier", 0.0f, 0.1f);
            kBarrier.SetBarrier(true);
            // Faces along +x from x = -10 at z = 2; each turns further toward -z.
            float x = -10.0f, z = 2.0f, fHeading = 0.0f;
            for (int iObject = 0; iObject < 20 / c.iFaces; ++iObject) {
                KitSurfaceBuilder kRun;
                for (int iFace = 0; iFace < c.iFaces; ++iFace) {
                    const float x1 = x + 4.0f * std::cos(fHeading), z1 = z - 4.0f * std::sin(fHeading);
                    const KitVec3 p{x, 0, z}, q{x1, 0, z1}, pUp{x, 10, z}, qUp{x1, 10, z1};
                    kRun.AddTriangle(p, c.bBack ? qUp : pUp, c.bBack ? pUp : qUp);
                    kRun.AddTriangle(p, c.bBack ? q : qUp, c.bBack ? qUp : q);
                    x = x1;
                    z = z1;
                    fHeading += c.fBend * 3.14159265f / 180.0f;
                }
                kWorld.CreateFixedObject("run", kRun.Compile(), {}, &kBarrier);
            }
            KitMaterial kBody("body", 0.0f, 0.1f);
            KitObject* pk = nullptr;
            if (bBall) {
                pk = kWorld.CreateBall(WheelBall(&kBody), {0.0f, 0.8f, 2.0f - 0.14f});
            } else {
                // A hull, as a kart's body is, 1 m by 1.8 m, its long side against the wall.
                std::vector<KitVec3> kCorners;
                for (const float u : {-0.5f, 0.5f})
                    for (const float v : {-0.25f, 0.25f})
                        for (const float w : {-0.9f, 0.9f})
                            kCorners.push_back({u, v, w});
                KitMovableTemplate kBox;
                kBox.kName = "box";
                kBox.pkShape = KitShape::CreateConvexHull(kCorners);
                kBox.fMass = 150.0f;
                kBox.pkMaterial = &kBody;
                const float h = 0.25f * 3.14159265f;
                pk = kWorld.CreateMovableObject(kBox, {{0.0f, 0.8f, 2.0f - 0.5f}, {std::cos(h), 0.0f, std::sin(h), 0.0f}});
            }
            ASSERT_NE(pk, nullptr);
            // Along the wall and 3 degrees into it.
            pk->SetLinearVelocity({16.0f, 0.0f, 16.0f * 0.05f});
            float fSlowest = 16.0f;
            for (int i = 0; i < 2 * 85 && pk->GetPose().position.x < 30.0f; ++i) {
                kWorld.Step(kStep);
                const KitVec3 v = pk->GetLinearVelocity();
                fSlowest = std::min(fSlowest, std::hypot(v.x, v.z));
            }
            const std::string kName = std::string(bBall ? "ball" : "box") + ", bend " + std::to_string(int(c.fBend)) +
                                      ", " + std::to_string(c.iFaces) + " face(s) an object" + (c.bBack ? ", turned away" : "");
            EXPECT_GT(fSlowest, 12.0f) << kName;
            EXPECT_GT(pk->GetPose().position.x, 20.0f) << kName;
        }
    }
}

// A body in the air, its forward axis pitched 60 degrees up: the force along that axis
// lifts it; the level force pushes it along the ground direction only, so it falls as
// without a push.
TEST(KitCar, LevelForcePushesSquareToGravityWhateverThePitch)
{
    for (const bool bLevel : {false, true}) {
        KitWorld kWorld;
        const float g = -kWorld.GetGravity().y;
        const float a = 60.0f * 3.14159265f / 180.0f;
        // About +x by -60 degrees turns +z (forward) up toward +y.
        const KitQuat kPitch{std::cos(-0.5f * a), std::sin(-0.5f * a), 0.0f, 0.0f};
        KitMovableTemplate kTemplate;
        kTemplate.kName = "box";
        kTemplate.pkShape = KitShape::CreateBox({1, 0.2f, 1});
        kTemplate.fMass = 10.0f;
        KitObject* pkBox = kWorld.CreateMovableObject(kTemplate, {{0, 50, 0}, kPitch});
        ASSERT_GT(pkBox->ToWorldDirection({0, 0, 1}).y, 0.8f);
        KitForceActuator* pkPush = kWorld.CreatePiece<KitForceActuator>(*pkBox, KitVec3{0, 0, 1});
        (bLevel ? pkPush->SetLevelForce(300.0f) : pkPush->SetForce(300.0f));  // 30 m/s² on 10 kg
        RunFor(kWorld, 0.5f);
        const KitVec3 v = pkBox->GetLinearVelocity();
        if (bLevel) {
            EXPECT_NEAR(v.y, -g * 0.5f, 0.1f);
            EXPECT_NEAR(v.z, 30.0f * 0.5f, 0.3f);
        } else {
            EXPECT_GT(v.y, 0.0f);
        }
        EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    }
}

namespace {

// A car of a kart's size: a 150 kg box with its mass centre low, four balls of a wheel's
// size on axles, resting on whatever lies under it.
struct TestCar {
    KitObject* pkBody = nullptr;
    KitObject* apkWheels[4] = {};
    KitAxle* apkAxles[4] = {};

    TestCar(KitWorld& kWorld, KitMaterial* pkTyre, const KitPose& kPose)
    {
        KitMovableTemplate kBody;
        kBody.kName = "body";
        kBody.pkShape = KitShape::CreateBox({1.0f, 0.4f, 1.6f});
        kBody.fMass = 150.0f;
        kBody.kMassCenter = {0.0f, -0.1f, 0.0f};
        pkBody = kWorld.CreateMovableObject(kBody, kPose);
        pkBody->SetSleepAllowed(false);
        const KitVec3 akAt[4] = {{-0.6f, -0.1f, 0.5f}, {0.6f, -0.1f, 0.5f},
                                 {-0.6f, -0.1f, -0.5f}, {0.6f, -0.1f, -0.5f}};
        for (int w = 0; w < 4; ++w) {
            KitBallTemplate kWheel = WheelBall(pkTyre);
            kWheel.fRotationInertia = 0.04f;
            apkWheels[w] = kWorld.CreateBall(kWheel, pkBody->ToWorldPoint(akAt[w]));
            apkWheels[w]->SetPose({apkWheels[w]->GetPose().position, kPose.rotation});
            apkWheels[w]->SetSleepAllowed(false);
            apkAxles[w] = kWorld.CreatePiece<KitAxle>(*pkBody, *apkWheels[w], akAt[w]);
        }
    }
    float Speed() const
    {
        const KitVec3 v = pkBody->GetLinearVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
};

// A ramp rising toward +z by the gradient, 100 m square.
std::shared_ptr<KitShape> MakeRamp(float fGradient)
{
    KitSurfaceBuilder kRamp;
    kRamp.AddTriangle({-50, -50 * fGradient, -50}, {-50, 50 * fGradient, 50}, {50, 50 * fGradient, 50});
    kRamp.AddTriangle({-50, -50 * fGradient, -50}, {50, 50 * fGradient, 50}, {50, -50 * fGradient, -50});
    return kRamp.Compile();
}

// A roll about the z axis (forward): a positive angle lifts the +x side.
KitQuat Roll(float fAngle)
{
    return {std::cos(0.5f * fAngle), 0.0f, 0.0f, std::sin(0.5f * fAngle)};
}

} // namespace

// The wheels' rolling resistance: a car with no torque on its axles stands on a slope under
// the breakaway coefficient (grids are at most 3.1 % steep) facing up or down it, comes to
// rest there again when rolling slowly down it (as one set down on a grid does), and rolls
// down one over it; rolling on the flat it slows by the rolling coefficient × g (a wheel in
// the air spins on: WheelLockHoldAndActuator). Without it nothing held a car whose pedals
// were both up.
TEST(KitCar, RollingResistanceHoldsACarOnASlopeAndSlowsItRolling)
{
    const KitWorldDesc kDesc;
    ASSERT_GT(kDesc.fRollingBreakaway, 0.04f);
    for (const float fGradient : {0.04f, -0.04f, 0.08f}) {
        KitWorld kWorld;
        KitMaterial kGround("ground", 1.0f, 0.1f), kTyre("tyre", 1.0f, 0.1f);
        kWorld.CreateFixedObject("ramp", MakeRamp(fGradient), {}, &kGround);
        // Set down with its wheels locked, then let go at rest.
        TestCar c(kWorld, &kTyre, {{0.0f, 0.4f, 0.0f}, {}});
        KitWheelLock* apkLocks[4];
        for (int w = 0; w < 4; ++w)
            apkLocks[w] = kWorld.CreatePiece<KitWheelLock>(*c.pkBody, *c.apkWheels[w]);
        RunFor(kWorld, 1.0f);
        for (KitWheelLock* pk : apkLocks)
            kWorld.DeletePiece(pk);
        const KitVec3 kStart = c.pkBody->GetPose().position;
        float fFastest = 0.0f;
        for (int i = 0; i < 85 * 15; ++i) {
            kWorld.Step(kStep);
            fFastest = std::max(fFastest, c.Speed());
        }
        const float fMoved = std::fabs(c.pkBody->GetPose().position.z - kStart.z);
        if (std::fabs(fGradient) >= kDesc.fRollingBreakaway) {
            EXPECT_GT(fMoved, 10.0f) << fGradient;
            continue;
        }
        EXPECT_LT(fFastest, 0.01f) << fGradient;
        EXPECT_LT(fMoved, 0.01f) << fGradient;
        // Rolling down it at 6 cm/s, it stops within a few seconds and stands.
        const float v = fGradient > 0.0f ? -0.06f : 0.06f;
        c.pkBody->SetLinearVelocity({0.0f, 0.0f, v});
        for (KitObject* pk : c.apkWheels) {
            pk->SetLinearVelocity({0.0f, 0.0f, v});
            pk->SetAngularVelocity({v / 0.14f, 0.0f, 0.0f});
        }
        RunFor(kWorld, 4.0f);
        const float fStop = c.pkBody->GetPose().position.z;
        RunFor(kWorld, 5.0f);
        EXPECT_LT(c.Speed(), 0.01f) << fGradient;
        EXPECT_LT(std::fabs(c.pkBody->GetPose().position.z - fStop), 0.01f) << fGradient;
    }

    KitWorld kWorld;
    KitMaterial kGround("ground", 1.0f, 0.1f), kTyre("tyre", 1.0f, 0.1f);
    kWorld.CreateFixedObject("flat", MakeGround(0.0f, 100.0f, 20), {}, &kGround);
    TestCar c(kWorld, &kTyre, {{0.0f, 0.4f, -80.0f}, {}});
    RunFor(kWorld, 1.0f);
    c.pkBody->SetLinearVelocity({0.0f, 0.0f, 10.0f});
    for (KitObject* pk : c.apkWheels) {
        pk->SetLinearVelocity({0.0f, 0.0f, 10.0f});
        pk->SetAngularVelocity({10.0f / 0.14f, 0.0f, 0.0f});
    }
    RunFor(kWorld, 0.2f);
    const float fFrom = c.pkBody->GetLinearVelocity().z;
    RunFor(kWorld, 2.0f);
    const float fSlowing = (fFrom - c.pkBody->GetLinearVelocity().z) / 2.0f;
    EXPECT_NEAR(fSlowing, kDesc.fRollingResistance * 9.81f, 0.3f * kDesc.fRollingResistance * 9.81f);
}

// A car standing on a 4 % slope, facing up it, whose rear axles get the torque of a kart
// engine at a standstill (a thrust of 8 % of its weight) drives up it: the breakaway figure
// holds a car nothing drives. Counted against the drive as well, it took 5 % of the weight
// on top of the slope's, and a kart stopped or put back on a climb of 3 % or more never
// moved again, however long its accelerator was held.
TEST(KitCar, ADrivenCarStartsUpASlopeItWouldStandOn)
{
    const KitWorldDesc kDesc;
    const float fGradient = 0.04f;
    ASSERT_GT(kDesc.fRollingBreakaway + fGradient, 0.085f);
    ASSERT_LT(kDesc.fRollingResistance + fGradient, 0.07f);
    KitWorld kWorld;
    KitMaterial kGround("ground", 1.0f, 0.1f), kTyre("tyre", 1.0f, 0.1f);
    kWorld.CreateFixedObject("ramp", MakeRamp(fGradient), {}, &kGround);
    TestCar c(kWorld, &kTyre, {{0.0f, 0.4f, 0.0f}, {}});
    RunFor(kWorld, 1.0f);
    const float fStart = c.pkBody->GetPose().position.z;
    float fMass = c.pkBody->GetMass();
    for (KitObject* pk : c.apkWheels)
        fMass += pk->GetMass();
    // Each rear wheel pushes 4 % of the weight at its rim (radius 0.14 m).
    const float fTorque = 0.04f * fMass * 9.81f * 0.14f;
    for (int w = 2; w < 4; ++w)
        c.apkAxles[w]->SetTorque(-fTorque);
    RunFor(kWorld, 4.0f);
    EXPECT_GT(c.pkBody->GetPose().position.z - fStart, 1.0f);
    // Nothing driving it again, it comes to rest on the slope and stands there.
    for (int w = 2; w < 4; ++w)
        c.apkAxles[w]->SetTorque(0.0f);
    RunFor(kWorld, 6.0f);
    EXPECT_LT(c.Speed(), 0.01f);
}

// A car run sideways into a barrier fast enough that a wheel crosses more than its radius in
// one step, whatever the phase of its steps against the wall: the wall pushes every wheel
// back to the car's side and the car stays on its wheels. The wall faced the wheel's own
// centre, which the first step had carried past its plane, and pushed the wheel on through:
// the car hung from the wall, one wheel 0.6 m under the ground behind it.
TEST(KitContacts, ACarRunSidewaysIntoABarrierKeepsItsWheelsOnItsSide)
{
    for (int iPhase = 0; iPhase < 6; ++iPhase) {
        KitWorld kWorld;
        KitMaterial kGround("ground", 1.0f, 0.1f), kTyre("tyre", 1.0f, 0.1f);
        KitMaterial kBarrier("barrier", 0.0f, 0.3f);
        kBarrier.SetBarrier(true);
        kWorld.CreateFixedObject("ground", MakePatch(-20, -20, 20, 20, 0.0f), {}, &kGround);
        // The wall along z at x = 5, facing away from the car (as one side's walls do).
        KitSurfaceBuilder kWall;
        for (float z = -20.0f; z < 20.0f; z += 4.0f) {
            kWall.AddTriangle({5, 0, z}, {5, 10, z}, {5, 10, z + 4});
            kWall.AddTriangle({5, 0, z}, {5, 10, z + 4}, {5, 0, z + 4});
        }
        kWorld.CreateFixedObject("wall", kWall.Compile(), {}, &kBarrier);
        TestCar c(kWorld, &kTyre, {{0.0f, 0.4f, 0.0f}, {}});
        RunFor(kWorld, 0.5f);
        // 17 m/s toward +x: 0.2 m a step; the phases move the last step before the wall by 3 cm.
        const KitVec3 v{17.0f, 0.0f, 0.0f};
        c.pkBody->SetPose({{0.03f * iPhase, c.pkBody->GetPose().position.y, 0.0f}, {}});
        for (int w = 0; w < 4; ++w) {
            KitObject* pk = c.apkWheels[w];
            pk->SetPose({c.pkBody->ToWorldPoint({w % 2 ? 0.6f : -0.6f, -0.1f, w < 2 ? 0.5f : -0.5f}), {}});
        }
        for (KitObject* pk : {c.pkBody, c.apkWheels[0], c.apkWheels[1], c.apkWheels[2], c.apkWheels[3]})
            pk->SetLinearVelocity(v);
        // The step that meets the wall may carry a wheel's centre a little past it.
        float fFarthest = 0.0f, fLowest = 1.0f, fTilt = 0.0f;
        for (int i = 0; i < 85; ++i) {
            kWorld.Step(kStep);
            for (KitObject* pk : c.apkWheels) {
                fFarthest = std::max(fFarthest, pk->GetPose().position.x);
                fLowest = std::min(fLowest, pk->GetPose().position.y);
            }
            fTilt = std::max(fTilt, 1.0f - c.pkBody->ToWorldDirection({0, 1, 0}).y);
        }
        const std::string kName = "phase " + std::to_string(iPhase);
        EXPECT_LT(fFarthest, 5.0f + 0.05f) << kName;
        for (KitObject* pk : c.apkWheels)
            EXPECT_LT(pk->GetPose().position.x, 5.0f - 0.1f) << kName;
        EXPECT_GT(fLowest, 0.14f - 0.1f) << kName;
        EXPECT_LT(fTilt, 1.0f - std::cos(0.35f)) << kName;
        EXPECT_LT(c.pkBody->GetPose().position.x, 5.0f - 0.5f) << kName;
    }
}

// A car pressed against a barrier at 2.5 times its weight, as the outer wall of a bend
// presses a kart sliding round it at speed, thrown to a roll of 26 degrees with its wall side
// up: it settles back on its four wheels. The wall pushed the raised wheels at their centres,
// above the body's mass centre: past a roll whose tangent is the weight over the press, the
// push rolled the car on over.
TEST(KitContacts, ACarLeaningOnABarrierItIsPressedAgainstSettlesOnItsWheels)
{
    for (const bool bFacingAway : {false, true}) {
        KitWorld kWorld;
        KitMaterial kGround("ground", 1.0f, 0.1f), kTyre("tyre", 1.0f, 0.1f);
        KitMaterial kBarrier("barrier", 0.0f, 0.3f);
        kBarrier.SetBarrier(true);
        kWorld.CreateFixedObject("ground", MakePatch(-20, -20, 20, 20, 0.0f), {}, &kGround);
        KitSurfaceBuilder kWall;
        for (float z = -20.0f; z < 20.0f; z += 4.0f) {
            const KitVec3 p{0.75f, 0, z}, q{0.75f, 0, z + 4}, pUp{0.75f, 10, z}, qUp{0.75f, 10, z + 4};
            kWall.AddTriangle(p, bFacingAway ? pUp : qUp, bFacingAway ? qUp : pUp);
            kWall.AddTriangle(p, bFacingAway ? qUp : q, bFacingAway ? q : qUp);
        }
        kWorld.CreateFixedObject("wall", kWall.Compile(), {}, &kBarrier);
        // Rolled about its forward axis so that its right side (+x, the wall's) is up.
        TestCar c(kWorld, &kTyre, {{0.0f, 0.5f, 0.0f}, Roll(0.45f)});
        const float fPull = 2.5f * 9.81f * 160.0f;
        c.pkBody->SetConstantForce({fPull, 0.0f, 0.0f});
        float fRoll = 0.0f;
        for (int i = 0; i < 2 * 85; ++i) {
            kWorld.Step(kStep);
            const KitVec3 kRight = c.pkBody->ToWorldDirection({1, 0, 0});
            fRoll = std::asin(std::clamp(kRight.y, -1.0f, 1.0f));
        }
        const std::string kName = bFacingAway ? "wall facing away" : "wall facing the car";
        EXPECT_LT(std::fabs(fRoll), 0.035f) << kName;
        for (KitObject* pk : c.apkWheels)
            EXPECT_LT(pk->GetPose().position.y, 0.14f + 0.03f) << kName;
    }
}
