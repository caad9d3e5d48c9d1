// Particle forces and colliders, and the particle-system controller: emission over time,
// stop time, capacity, collisions (die, bounce, spawn), backwards time, data written to
// the particles target, records and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/NiGravity.h"
#include "engine/animation/NiParticleBomb.h"
#include "engine/animation/NiParticleSystemController.h"
#include "engine/animation/NiPlanarCollider.h"
#include "engine/animation/NiSphericalCollider.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/geometry/NiParticles.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterAllEngineClasses(); }
};

NiPlanarCollider* FloorAt(float fZ, float fBounce = 1.0f) {
    auto* pkFloor = new NiPlanarCollider;
    pkFloor->m_kPosition = NiVec3(0, 0, fZ);
    pkFloor->m_kXAxis = NiVec3(1, 0, 0);
    pkFloor->m_kYAxis = NiVec3(0, 1, 0);
    pkFloor->m_kNormal = NiVec3(0, 0, 1);
    pkFloor->m_fPlaneConstant = -fZ;
    pkFloor->m_fWidth = 100.0f;
    pkFloor->m_fHeight = 100.0f;
    pkFloor->m_fBounce = fBounce;
    pkFloor->ResetWorld();
    return pkFloor;
}

// ------------------------------------------------------------------------------ forces

TEST_F(ParticleTest, GravityAndBombPushes) {
    struct Case {
        const char* pcName;
        NiForce* pkForce;
        NiVec3 kPosition;
        float fStep, fTime;
        NiVec3 kExpected;  // velocity after one step from rest
    };
    auto Gravity = [](uint32_t eType, float fDecay, NiVec3 kPos, NiVec3 kDir) {
        auto* pkG = new NiGravity;
        pkG->m_eType = eType;
        pkG->m_fDecay = fDecay;
        pkG->m_fStrength = 10.0f;
        pkG->m_kPosition = kPos;
        pkG->m_kDirection = kDir;
        pkG->ResetWorld();
        return pkG;
    };
    auto Bomb = [](uint32_t eDecayType, uint32_t eSymmetry, float fDecay, float fDuration) {
        auto* pkB = new NiParticleBomb;
        pkB->m_eDecayType = eDecayType;
        pkB->m_eSymmetry = eSymmetry;
        pkB->m_fDecay = fDecay;
        pkB->m_fDuration = fDuration;
        pkB->m_fStrength = 2.0f;
        pkB->m_fStart = 1.0f;
        pkB->m_kDirection = NiVec3(0, 0, 1);
        pkB->ResetWorld();
        return pkB;
    };
    const Case aCases[] = {
        {"point gravity at the particle", Gravity(1, 0, NiVec3(1, 2, 3), {}), NiVec3(1, 2, 3),
         1.0f, 0.0f, NiVec3()},
        {"point gravity, near", Gravity(1, 0, {}, {}), NiVec3(2, 0, 0), 1.0f, 0.0f,
         NiVec3(-1.6f, 0, 0)},
        {"point gravity without decay, far", Gravity(1, 0, {}, {}), NiVec3(200, 0, 0), 1.0f,
         0.0f, NiVec3(-1.6f, 0, 0)},
        {"point gravity with decay", Gravity(1, 1, {}, {}), NiVec3(1, 0, 0), 1.0f, 0.0f,
         NiVec3(-1.6f * std::exp(-1.0f), 0, 0)},
        {"planar gravity", Gravity(0, 0, {}, NiVec3(0, 0, 1)), NiVec3(5, 5, 5), 0.5f, 0.0f,
         NiVec3(0, 0, -0.8f)},
        {"bomb of no duration", Bomb(0, 0, 0, 0), NiVec3(1, 0, 0), 1.0f, 1.5f, NiVec3()},
        {"bomb ending halfway through the step", Bomb(0, 0, 0, 1), NiVec3(1, 0, 0), 1.0f,
         2.5f, NiVec3(1, 0, 0)},
        {"bomb before its start", Bomb(0, 0, 0, 1), NiVec3(1, 0, 0), 0.5f, 0.9f, NiVec3()},
        {"linear bomb at its range", Bomb(1, 0, 4, 10), NiVec3(4, 0, 0), 1.0f, 2.0f, NiVec3()},
        {"linear bomb near its centre", Bomb(1, 2, 4, 10), NiVec3(0, 0, 1), 1.0f, 2.0f,
         NiVec3(0, 0, 1.5f)},
        {"planar bomb below", Bomb(0, 2, 0, 10), NiVec3(3, 0, -2), 1.0f, 2.0f,
         NiVec3(0, 0, -2)},
        {"cylindrical bomb", Bomb(0, 1, 0, 10), NiVec3(0, 3, 7), 1.0f, 2.0f, NiVec3(0, 2, 0)},
        {"spherical bomb at its centre", Bomb(0, 0, 0, 10), NiVec3(), 1.0f, 2.0f, NiVec3()},
    };
    for (const Case& c : aCases) {
        NiRef<NiForce> spForce = c.pkForce;
        NiVec3 kPos = c.kPosition, kVel;
        float fStep = c.fStep;
        EXPECT_FALSE(spForce->Apply(kPos, kVel, fStep, c.fTime)) << c.pcName;
        EXPECT_TRUE(NearVec(kVel, c.kExpected)) << c.pcName;
        EXPECT_FALSE(std::isnan(kVel.x) || std::isnan(kVel.y) || std::isnan(kVel.z)) << c.pcName;
    }
}

TEST_F(ParticleTest, PlanarColliderBouncesWithinItsRectangleOnly) {
    NiRef<NiPlanarCollider> spFloor = FloorAt(0.0f, 0.5f);
    spFloor->m_fWidth = 4.0f;
    spFloor->m_fHeight = 4.0f;
    // Falling through the plane: the hit point, the time left and the bounced velocity.
    NiVec3 kPos(0, 0, 1), kVel(0, 0, -4);
    float fStep = 1.0f;
    ASSERT_TRUE(spFloor->Apply(kPos, kVel, fStep, 0.0f));
    EXPECT_TRUE(NearVec(kPos, NiVec3(0, 0, 0.001f)));
    EXPECT_NEAR(fStep, 0.75f, 1e-6f);
    EXPECT_TRUE(NearVec(kVel, NiVec3(0, 0, 2)));

    struct Miss {
        const char* pcName;
        NiVec3 kPos, kVel;
    };
    const Miss aMisses[] = {
        {"moving along the plane", NiVec3(0, 0, 1), NiVec3(5, 0, 0.0005f)},
        {"outside the width", NiVec3(3, 0, 1), NiVec3(0, 0, -4)},
        {"outside the height", NiVec3(0, 3, 1), NiVec3(0, 0, -4)},
        {"step ends before the plane", NiVec3(0, 0, 5), NiVec3(0, 0, -4)},
    };
    for (const Miss& m : aMisses) {
        NiVec3 kP = m.kPos, kV = m.kVel;
        float fT = 1.0f;
        EXPECT_FALSE(spFloor->Apply(kP, kV, fT, 0.0f)) << m.pcName;
        EXPECT_EQ(fT, 1.0f) << m.pcName;
    }
}

TEST_F(ParticleTest, PlanarColliderTreatsEveryParticleAlike) {
    // A particle coming from below must not turn the plane round for the next particle.
    NiRef<NiPlanarCollider> spFloor = FloorAt(0.0f);
    NiVec3 kBelow(0, 0, -1), kUp(0, 0, 4);
    float fStep = 1.0f;
    ASSERT_TRUE(spFloor->Apply(kBelow, kUp, fStep, 0.0f));
    EXPECT_TRUE(NearVec(kUp, NiVec3(0, 0, -4)));
    EXPECT_TRUE(spFloor->m_kWorldNormal == NiVec3(0, 0, 1));
    NiVec3 kAbove(0, 0, 1), kDown(0, 0, -4);
    fStep = 1.0f;
    ASSERT_TRUE(spFloor->Apply(kAbove, kDown, fStep, 0.0f));
    EXPECT_TRUE(NearVec(kDown, NiVec3(0, 0, 4)));
    EXPECT_GT(kAbove.z, 0.0f);
}

TEST_F(ParticleTest, SphericalColliderFromOutsideAndInside) {
    NiRef<NiSphericalCollider> spBall = new NiSphericalCollider;
    spBall->m_fRadius = 2.0f;
    spBall->m_fRadiusSquared = 4.0f;
    spBall->m_fBounce = 1.0f;
    spBall->ResetWorld();
    // From outside along -x: hits at x = 2 after 3 of 4 units.
    NiVec3 kPos(5, 0, 0), kVel(-4, 0, 0);
    float fStep = 1.0f;
    ASSERT_TRUE(spBall->Apply(kPos, kVel, fStep, 0.0f));
    EXPECT_TRUE(NearVec(kPos, NiVec3(2, 0, 0)));
    EXPECT_NEAR(fStep, 0.25f, 1e-6f);
    EXPECT_TRUE(NearVec(kVel, NiVec3(4, 0, 0)));
    // From inside: bounces off the inner surface at x = 2.
    kPos = NiVec3(1, 0, 0);
    kVel = NiVec3(2, 0, 0);
    fStep = 1.0f;
    ASSERT_TRUE(spBall->Apply(kPos, kVel, fStep, 0.0f));
    EXPECT_TRUE(NearVec(kPos, NiVec3(2, 0, 0)));
    EXPECT_TRUE(NearVec(kVel, NiVec3(-2, 0, 0)));
    // Moving away from outside, and a step too short to reach the surface: no hit.
    kPos = NiVec3(5, 0, 0);
    kVel = NiVec3(4, 0, 0);
    fStep = 1.0f;
    EXPECT_FALSE(spBall->Apply(kPos, kVel, fStep, 0.0f));
    kVel = NiVec3(-1, 0, 0);
    EXPECT_FALSE(spBall->Apply(kPos, kVel, fStep, 0.0f));
}

TEST_F(ParticleTest, ForcesRoundTripAndCopyWholeChains) {
    NiRef<NiGravity> spG = new NiGravity;
    spG->m_fDecay = 0.5f;
    spG->m_eType = 1;
    spG->m_kPosition = NiVec3(1, 2, 3);
    NiRef<NiParticleBomb> spB = new NiParticleBomb;
    spB->m_fDuration = 2.0f;
    spB->m_eSymmetry = 2;
    NiRef<NiSphericalCollider> spS = new NiSphericalCollider;
    spS->m_afSpare[1] = 7.0f;
    NiRef<NiPlanarCollider> spP = FloorAt(3.0f);
    std::vector<NiObject*> kObjects = {spG, spB, spS, spP};
    auto kLoaded = RoundTrip(kObjects);
    ASSERT_EQ(kLoaded.size(), kObjects.size());
    for (size_t i = 0; i < kObjects.size(); ++i) {
        EXPECT_TRUE(kLoaded[i]->IsEqualTo(kObjects[i])) << kObjects[i]->GetClassName();
    }
    // World values start as the local ones after a load.
    auto* pkPlane = static_cast<NiPlanarCollider*>(kLoaded[3].Get());
    EXPECT_EQ(pkPlane->m_fWorldPlaneConstant, -3.0f);

    spG->SetNext(spB);
    NiRef<NiObject> spCopy = spG->MakeCopy();
    auto* pkCopy = static_cast<NiForce*>(spCopy.Get());
    ASSERT_NE(pkCopy->GetNext(), nullptr);
    EXPECT_NE(pkCopy->GetNext(), spB.Get());
    EXPECT_TRUE(pkCopy->IsEqualTo(spG));
    EXPECT_TRUE(pkCopy->GetNext()->IsEqualTo(spB));
}

TEST_F(ParticleTest, TransformMovesWorldValuesAndPlaneConstant) {
    NiRef<NiPlanarCollider> spFloor = FloorAt(1.0f);
    NiMat3 kR;
    kR.MakeXRotation(NiPi);  // turns the plane's normal to -z
    spFloor->Transform(kR, NiVec3(0, 0, 5), 2.0f);
    EXPECT_TRUE(NearVec(spFloor->m_kWorldNormal, NiVec3(0, 0, -1)));
    EXPECT_TRUE(NearVec(spFloor->m_kWorldPosition, NiVec3(0, 0, 3)));
    EXPECT_NEAR(spFloor->m_fWorldPlaneConstant, 3.0f, 1e-5f);
    spFloor->ResetWorld();
    EXPECT_EQ(spFloor->m_fWorldPlaneConstant, -1.0f);
}

// ------------------------------------------------------------------------------ controller

// A particles shape of n vertices (with colours and sizes) under a controller whose key
// time equals the application time.
struct ParticleRig {
    explicit ParticleRig(uint16_t usCount) {
        spShape = new NiParticles(usCount, NiAllocArray<NiVec3>(usCount), nullptr,
                                  NiAllocArray<NiRgba>(usCount));
        spController = new NiParticleSystemController;
        spController->SetKeyTimes(0.0f, 1000.0f);
        spController->SetFlagBit(false, NiParticleSystemController::WORLD_SPACE_BIT);
        spController->m_fLifespan = 100.0f;
        spController->m_fBirthRate = 4.0f;
        spController->m_fSpeed = 1.0f;
        spController->AttachToTarget(spShape);
    }
    NiParticlesData* Data() const { return spShape->ParticlesData(); }
    NiRef<NiParticles> spShape;
    NiParticleSystemController* spController;  // held by the shape
};

TEST_F(ParticleTest, BindingSizesTheArraysToTheData) {
    ParticleRig kRig(8);
    EXPECT_EQ(kRig.spController->GetMaxParticles(), 8u);
    EXPECT_EQ(kRig.spController->GetParticlesTarget(), kRig.spShape.Get());
    EXPECT_EQ(kRig.Data()->m_usActive, 0u);
}

TEST_F(ParticleTest, EmissionCarriesTheRemainderBetweenSteps) {
    ParticleRig kRig(100);
    NiParticleSystemController* pkC = kRig.spController;
    pkC->AdvanceTo(0.125f);  // first use: reset, no step
    EXPECT_EQ(pkC->GetLiveCount(), 0u);
    // 4 per second and steps of 1/8 s: one particle every other step.
    const uint32_t auiExpected[] = {0, 1, 1, 2, 2, 3};
    for (int i = 0; i < 6; ++i) {
        pkC->AdvanceTo(0.25f + 0.125f * i);
        EXPECT_EQ(pkC->GetLiveCount(), auiExpected[i]) << "step " << i;
    }
    // The particles target shows them: active count, radius, change count.
    EXPECT_EQ(kRig.Data()->m_usActive, 3u);
    EXPECT_EQ(kRig.Data()->m_fRadius, 0.5f);
    const uint16_t usChanges = kRig.Data()->GetChangeCount();
    pkC->AdvanceTo(1.0f);
    EXPECT_NE(kRig.Data()->GetChangeCount(), usChanges);
    // The same application time again changes nothing.
    const NiVec3 kBefore = pkC->GetPosition(0);
    pkC->AdvanceTo(1.0f);
    EXPECT_TRUE(pkC->GetPosition(0) == kBefore);
    // Positions are the data's vertices.
    EXPECT_TRUE(kRig.Data()->m_pVertex[0] == pkC->GetPosition(0));
}

TEST_F(ParticleTest, EmissionStopTimeAndCapacity) {
    {
        ParticleRig kRig(100);
        NiParticleSystemController* pkC = kRig.spController;
        pkC->m_fBirthRate = 8.0f;
        pkC->m_fEmitStopTime = 2.0f;
        pkC->AdvanceTo(1.5f);
        pkC->AdvanceTo(1.75f);
        EXPECT_EQ(pkC->GetLiveCount(), 2u);
        pkC->AdvanceTo(2.0f);  // a step ending at the stop time still emits
        EXPECT_EQ(pkC->GetLiveCount(), 4u);
        pkC->m_fBirthRate = 6.0f;  // leaves a remainder... which a later step clears
        pkC->AdvanceTo(2.25f);
        EXPECT_EQ(pkC->GetLiveCount(), 4u);
        EXPECT_EQ(pkC->GetEmitRemainder(), 0.0f);
    }
    {
        ParticleRig kRig(3);
        NiParticleSystemController* pkC = kRig.spController;
        pkC->m_fBirthRate = 10.0f;
        pkC->AdvanceTo(1.0f);
        pkC->AdvanceTo(1.5f);  // wants 5, room for 3
        EXPECT_EQ(pkC->GetLiveCount(), 3u);
        EXPECT_EQ(pkC->GetEmitRemainder(), 0.0f);
        EXPECT_EQ(kRig.Data()->m_usActive, 3u);
    }
}

TEST_F(ParticleTest, EmissionByLifespanWithoutLifespanEmitsNothing) {
    ParticleRig kRig(10);
    NiParticleSystemController* pkC = kRig.spController;
    pkC->SetFlagBit(true, NiParticleSystemController::EMIT_BY_LIFESPAN_BIT);
    pkC->m_fLifespan = 0.0f;
    pkC->AdvanceTo(1.0f);
    pkC->AdvanceTo(1.5f);
    EXPECT_EQ(pkC->GetLiveCount(), 0u);
    EXPECT_EQ(pkC->GetEmitRemainder(), 0.0f);
    // With a lifespan: step / lifespan × capacity per step.
    pkC->m_fLifespan = 2.0f;
    pkC->AdvanceTo(2.0f);
    EXPECT_EQ(pkC->GetLiveCount(), 2u);
    EXPECT_NEAR(pkC->GetEmitRemainder(), 0.5f, 1e-6f);
}

TEST_F(ParticleTest, ParticlesDieOfAge) {
    ParticleRig kRig(10);
    NiParticleSystemController* pkC = kRig.spController;
    pkC->m_fLifespan = 0.6f;
    pkC->m_fBirthRate = 2.0f;
    pkC->AdvanceTo(1.0f);
    pkC->AdvanceTo(1.5f);
    ASSERT_EQ(pkC->GetLiveCount(), 1u);
    pkC->m_fBirthRate = 0.0f;
    pkC->AdvanceTo(2.0f);
    pkC->AdvanceTo(2.5f);  // age above 0.6 by now
    EXPECT_EQ(pkC->GetLiveCount(), 0u);
}

TEST_F(ParticleTest, TwoRunsGiveTheSameParticles) {
    auto Run = []() {
        ParticleRig kRig(20);
        NiParticleSystemController* pkC = kRig.spController;
        pkC->SetEmitterMode(2);
        pkC->m_fSpeedSpread = 0.5f;
        pkC->m_fBirthRate = 16.0f;
        for (int i = 0; i <= 8; ++i) pkC->AdvanceTo(1.0f + 0.25f * i);
        std::vector<NiVec3> kPositions;
        for (uint32_t i = 0; i < pkC->GetLiveCount(); ++i) kPositions.push_back(pkC->GetPosition(i));
        return kPositions;
    };
    const auto kFirst = Run();
    CrtSrand(99);  // another user of the generator in between
    CrtRand();
    const auto kSecond = Run();
    ASSERT_EQ(kFirst.size(), 20u);
    for (size_t i = 0; i < kFirst.size(); ++i) EXPECT_TRUE(kFirst[i] == kSecond[i]) << i;
}

TEST_F(ParticleTest, CollisionActions) {
    // Particles fall along -z at 1 unit/s from z = 0 onto a floor at z = -0.3.
    struct Case {
        uint16_t usAction;
        uint32_t uiMaxGenerations;
        uint32_t uiExpectedLive;
        uint32_t uiExpectedGeneration;
        float fExpectedVz;
    };
    const Case aCases[] = {
        {NiParticleSystemController::COLLIDE_BOUNCE, 0, 1, 0, 1.0f},
        {NiParticleSystemController::COLLIDE_DIE, 0, 0, 0, 0.0f},
        {NiParticleSystemController::COLLIDE_DIE_AND_SPAWN, 3, 1, 1, 1.0f},
        {NiParticleSystemController::COLLIDE_DIE_AND_SPAWN, 0, 0, 0, 0.0f},
    };
    for (const Case& c : aCases) {
        ParticleRig kRig(4);
        NiParticleSystemController* pkC = kRig.spController;
        pkC->SetCollisionAction(c.usAction);
        pkC->m_uiMaxGenerations = c.uiMaxGenerations;
        pkC->m_fEmitterWidth = 0.0f;
        pkC->m_fEmitterHeight = 0.0f;
        pkC->m_fBirthRate = 0.0f;
        NiParticleRecord kRecord;
        kRecord.m_kVelocity = NiVec3(0, 0, -1);
        std::vector<NiParticleRecord> kRecords(1, kRecord);
        pkC->SetStoredRecords(kRecords);
        pkC->AddCollider(FloorAt(-0.3f));
        pkC->AdvanceTo(1.0f);  // reset places the stored particle
        ASSERT_EQ(pkC->GetLiveCount(), 1u);
        pkC->AdvanceTo(1.5f);
        ASSERT_EQ(pkC->GetLiveCount(), c.uiExpectedLive) << c.usAction;
        if (c.uiExpectedLive == 0) continue;
        EXPECT_EQ(pkC->GetGeneration(0), c.uiExpectedGeneration) << c.usAction;
        EXPECT_NEAR(pkC->GetVelocity(0).z, c.fExpectedVz, 1e-5f) << c.usAction;
        if (c.usAction == NiParticleSystemController::COLLIDE_BOUNCE) {
            // Hit after 0.3 s, then 0.2 s upwards.
            EXPECT_NEAR(pkC->GetPosition(0).z, -0.1f, 1e-3f);
        }
    }
}

TEST_F(ParticleTest, SpawningWithFullArraysAddsNothing) {
    // Every particle dies of age and spawns its next generation in the same step while
    // the arrays are full; new emissions hit a floor and spawn too.
    ParticleRig kRig(4);
    NiParticleSystemController* pkC = kRig.spController;
    pkC->SetCollisionAction(NiParticleSystemController::COLLIDE_BOUNCE_SPAWN_ON_DEATH);
    pkC->m_uiMaxGenerations = 1000;
    pkC->m_fLifespan = 0.25f;
    pkC->m_fBirthRate = 64.0f;
    for (int i = 0; i < 12; ++i) {
        pkC->AdvanceTo(1.0f + 0.25f * i);
        EXPECT_LE(pkC->GetLiveCount(), 4u);
    }
    ParticleRig kSpawner(4);
    pkC = kSpawner.spController;
    pkC->SetCollisionAction(NiParticleSystemController::COLLIDE_DIE_AND_SPAWN);
    pkC->m_uiMaxGenerations = 1000;
    pkC->m_fBirthRate = 64.0f;
    pkC->m_fEmitterWidth = 0.0f;
    pkC->m_fEmitterHeight = 0.0f;
    pkC->AddCollider(FloorAt(-0.01f, 0.0f));
    for (int i = 0; i < 12; ++i) {
        pkC->AdvanceTo(1.0f + 0.25f * i);
        EXPECT_LE(pkC->GetLiveCount(), 4u);
    }
}

TEST_F(ParticleTest, TimeRunningBackwardsResets) {
    ParticleRig kRig(50);
    NiParticleSystemController* pkC = kRig.spController;
    NiParticleRecord kRecord;
    kRecord.m_kPosition = NiVec3(7, 0, 0);
    kRecord.m_kVelocity = NiVec3(0, 1, 0);
    std::vector<NiParticleRecord> kRecords(2, kRecord);
    pkC->SetStoredRecords(kRecords);
    pkC->AdvanceTo(1.0f);
    EXPECT_EQ(pkC->GetLiveCount(), 2u);
    pkC->AdvanceTo(3.0f);
    EXPECT_EQ(pkC->GetLiveCount(), 10u);
    pkC->AdvanceTo(0.5f);  // back: empty, the records again, simulated from key time 0
    EXPECT_EQ(pkC->GetLastUpdateTime(), 0.5f);
    EXPECT_EQ(pkC->GetLiveCount(), 4u);
    EXPECT_TRUE(NearVec(pkC->GetPosition(0), NiVec3(7, 0.5f, 0)));
}

TEST_F(ParticleTest, PreRunSimulatesAheadInFifthsOfASecond) {
    ParticleRig kRig(50);
    NiParticleSystemController* pkC = kRig.spController;
    pkC->m_fPreRunTime = 0.5f;  // two steps of 0.25 s
    pkC->AdvanceTo(1.0f);
    EXPECT_EQ(pkC->GetLiveCount(), 2u);
    EXPECT_EQ(pkC->GetLastUpdateTime(), 1.0f);
}

TEST_F(ParticleTest, AMeshThatIsTheTargetOrAboveItGetsNoHolder) {
    // A file may name the target node (or one above it) as a particle's mesh: hung under
    // the target, it would hold itself and never be freed.
    struct WatchedNode : NiNode {
        explicit WatchedNode(bool* pb) : pbDeleted(pb) {}
        ~WatchedNode() override { *pbDeleted = true; }
        bool* pbDeleted;
    };
    bool bTopDeleted = false, bTargetDeleted = false;
    {
        NiRef<NiNode> spTop = new WatchedNode(&bTopDeleted);
        auto* pkTarget = new WatchedNode(&bTargetDeleted);
        spTop->InsertChild(pkTarget);
        auto* pkC = new NiParticleSystemController;
        pkC->SetKeyTimes(0.0f, 10.0f);
        pkC->m_fBirthRate = 0.0f;
        pkC->SetMaxParticles(4);
        pkC->AttachToTarget(pkTarget);
        NiParticleRecord kOwn, kAbove;
        kOwn.m_spMesh = pkTarget;
        kAbove.m_spMesh = spTop.Get();
        pkC->SetStoredRecords({kOwn, kAbove});
        pkC->SetTemplateMesh(spTop.Get());
        pkC->AdvanceTo(1.0f);
        EXPECT_EQ(pkC->GetLiveCount(), 2u);
        EXPECT_EQ(pkC->GetHolder(0), nullptr);
        EXPECT_EQ(pkC->GetHolder(1), nullptr);
        EXPECT_EQ(pkTarget->GetChildCount(), 0u);
    }
    EXPECT_TRUE(bTopDeleted);
    EXPECT_TRUE(bTargetDeleted);
}

TEST_F(ParticleTest, APreRunOfAnyLengthTakesBoundedWork) {
    // A full particles target and a pre-run of more than two days: the same time in fewer,
    // longer steps, so the first update ends at once instead of after hours.
    ParticleRig kRig(65535);
    NiParticleSystemController* pkC = kRig.spController;
    pkC->m_fPreRunTime = 200000.0f;
    pkC->m_fBirthRate = 1000.0f;
    // About a million particle steps at most.
    EXPECT_LE(pkC->PreRunSteps() * 65535u, 1u << 20);
    pkC->AdvanceTo(1.0f);
    EXPECT_GT(pkC->GetLiveCount(), 0u);
    EXPECT_LE(pkC->GetLiveCount(), 65535u);
}

// A node that counts the copies made of it.
struct CountedNode : NiNode {
    static inline uint32_t s_uiCopies = 0;
    NiObject* CreateCopy() override {
        ++s_uiCopies;
        auto* pkCopy = new CountedNode;
        CopyInto(pkCopy);
        return pkCopy;
    }
};

TEST_F(ParticleTest, APreRunWithAMeshCountsItsMeshCopies) {
    // Every birth copies the mesh into a holder among the target's children. A light
    // system keeps its steps of a fifth of a second; a short-lived pool of 600 born again
    // at every step of a pre-run of 100 s took 500 steps and 300,000 copies, and now
    // takes fewer, longer steps: an object copied counts as 64 of the million particle
    // steps a pre-run may take.
    auto Run = [](uint32_t uiPool, float fPreRun, float fBirthRate, float fLifespan,
                  uint32_t& ruiSteps, uint32_t& ruiCopies) {
        NiRef<NiNode> spRoot = new NiNode;
        auto* pkC = new NiParticleSystemController;
        pkC->SetKeyTimes(0.0f, 1000.0f);
        pkC->SetMaxParticles(uiPool);
        pkC->m_fPreRunTime = fPreRun;
        pkC->m_fBirthRate = fBirthRate;
        pkC->m_fLifespan = fLifespan;
        pkC->SetTemplateMesh(new CountedNode);
        pkC->AttachToTarget(spRoot);
        ruiSteps = pkC->PreRunSteps();
        CountedNode::s_uiCopies = 0;
        pkC->AdvanceTo(1.0f);
        ruiCopies = CountedNode::s_uiCopies;
        EXPECT_GT(pkC->GetLiveCount(), 0u);
        EXPECT_EQ(spRoot->GetUsedChildCount(), pkC->GetLiveCount());
    };
    uint32_t uiSteps = 0, uiCopies = 0;
    Run(8, 3.0f, 4.0f, 1.0f, uiSteps, uiCopies);
    EXPECT_EQ(uiSteps, 15u);
    EXPECT_LE(uiCopies, 13u);
    Run(600, 100.0f, 1.0e5f, 0.5f, uiSteps, uiCopies);
    EXPECT_LT(uiSteps, 500u);
    EXPECT_LE(uiCopies, (1u << 20) / 64);
}

TEST_F(ParticleTest, RotationAndSize) {
    ParticleRig kRig(4);
    NiParticleSystemController* pkC = kRig.spController;
    NiParticleRecord kRecord;
    kRecord.m_fRotationSpeed = 4.0f;
    kRecord.m_fAngle = 6.0f;
    pkC->SetStoredRecords({kRecord});
    pkC->m_fBirthRate = 0.0f;
    pkC->AdvanceTo(1.0f);
    pkC->AdvanceTo(1.5f);
    EXPECT_NEAR(pkC->GetAngle(0), 8.0f - NiTwoPi, 1e-5f);  // wrapped once

    pkC->m_fLifespan = 4.0f;
    pkC->m_fGrowTime = 1.0f;
    pkC->m_fFadeTime = 2.0f;
    struct Case { float fAge; uint32_t uiGen; float fFactor; };
    const Case aCases[] = {{0.5f, 0, 0.5f}, {-1.0f, 0, 0.0f}, {1.5f, 0, 1.0f},
                           {3.0f, 0, 0.5f}, {5.0f, 0, 0.0f}, {0.5f, 1, 1.0f}};
    for (const Case& c : aCases) {
        EXPECT_NEAR(pkC->SizeFactor(c.fAge, c.uiGen), c.fFactor, 1e-6f) << c.fAge;
    }
    pkC->m_uiMaxGenerations = 2;  // earlier generations never fade
    EXPECT_EQ(pkC->SizeFactor(3.0f, 1), 1.0f);
}

TEST_F(ParticleTest, NodeTargetsCarryHolders) {
    NiRef<NiNode> spRoot = new NiNode;
    auto* pkC = new NiParticleSystemController;
    pkC->SetKeyTimes(0.0f, 100.0f);
    pkC->SetFlagBit(false, NiParticleSystemController::WORLD_SPACE_BIT);
    pkC->SetMaxParticles(5);
    pkC->m_fLifespan = 0.6f;
    pkC->m_fBirthRate = 4.0f;
    pkC->SetTemplateMesh(new NiNode);
    pkC->AttachToTarget(spRoot);
    EXPECT_EQ(pkC->GetMeshParent(), spRoot.Get());
    pkC->AdvanceTo(1.0f);
    pkC->AdvanceTo(1.5f);
    ASSERT_EQ(pkC->GetLiveCount(), 2u);
    EXPECT_EQ(spRoot->GetUsedChildCount(), 2u);
    EXPECT_TRUE(NearVec(pkC->GetHolder(0)->m_localTranslate, pkC->GetPosition(0)));
    pkC->m_fBirthRate = 0.0f;
    pkC->AdvanceTo(2.25f);  // both die of age: their holders leave the node
    EXPECT_EQ(pkC->GetLiveCount(), 0u);
    EXPECT_EQ(spRoot->GetUsedChildCount(), 0u);
}

TEST_F(ParticleTest, RecordRoundTripAndCopy) {
    NiRef<NiNode> spRoot = new NiNode;
    auto* pkC = new NiParticleSystemController;
    pkC->SetMaxParticles(3);
    pkC->m_fSize = 2.0f;
    pkC->m_afSpare[2] = 5.0f;
    pkC->m_fEmitStopTime = 9.0f;
    pkC->SetEmitterAxis(NiVec3(0, 3, 0));
    pkC->SetCollisionAction(2);
    pkC->SetTemplateMesh(new NiNode);
    pkC->SetMeshCount(2);
    pkC->SetGenerationMesh(1, new NiNode);
    NiParticleRecord kRecord;
    kRecord.m_fAge = 0.5f;
    kRecord.m_spMesh = new NiNode;
    pkC->SetStoredRecords(std::vector<NiParticleRecord>(3, kRecord));
    NiGravity* pkFirst = new NiGravity;
    NiParticleBomb* pkSecond = new NiParticleBomb;
    pkC->AddForce(pkSecond);
    pkC->AddForce(pkFirst);
    pkC->AddCollider(FloorAt(1.0f));
    pkC->SetColorData(new NiColorData);
    pkC->AttachToTarget(spRoot);

    auto kLoaded = RoundTrip({spRoot});
    ASSERT_EQ(kLoaded.size(), 1u);
    EXPECT_TRUE(kLoaded[0]->IsEqualTo(spRoot));
    auto* pkRead = static_cast<NiParticleSystemController*>(
        static_cast<NiNode*>(kLoaded[0].Get())->FirstController());
    EXPECT_TRUE(NearVec(pkRead->GetEmitterAxis(), NiVec3(0, 1, 0)));
    EXPECT_TRUE(NearVec(pkRead->GetSideAxis1(), NiVec3(0, 0, 1)));
    EXPECT_EQ(pkRead->GetMeshCount(), 2u);
    ASSERT_EQ(pkRead->GetStoredRecords().size(), 3u);
    EXPECT_NE(pkRead->GetStoredRecords()[2].m_spMesh, nullptr);
    // The force chain keeps its order through a save and a load.
    ASSERT_NE(pkRead->GetForces(), nullptr);
    EXPECT_TRUE(pkRead->GetForces()->IsExactly(&NiGravity::ms_kTypeRecord));
    EXPECT_TRUE(pkRead->GetForces()->GetNext()->IsExactly(&NiParticleBomb::ms_kTypeRecord));
    EXPECT_EQ(pkRead->GetMeshParent(), kLoaded[0].Get());

    NiRef<NiObject> spCopy = spRoot->MakeCopy();
    auto* pkCopied = static_cast<NiParticleSystemController*>(
        static_cast<NiNode*>(spCopy.Get())->FirstController());
    EXPECT_TRUE(pkCopied->IsEqualTo(pkC));
    EXPECT_EQ(pkCopied->GetMeshParent(), spCopy.Get());
    EXPECT_NE(pkCopied->GetForces(), pkC->GetForces());
    EXPECT_TRUE(pkCopied->GetForces()->GetNext()->IsEqualTo(pkSecond));
    EXPECT_EQ(pkCopied->GetStoredRecords().size(), 3u);
    pkCopied->m_fSpareValue = 1.0f;
    EXPECT_FALSE(pkCopied->IsEqualTo(pkC));
}

// A particle-system record written byte by byte: capacity, no template, stored records
// (zeros) when asked for, the given force and collider ids.
RecordBuilder& ParticleRecord(RecordBuilder& kB, uint32_t uiId, uint32_t uiMax,
                              std::vector<uint32_t> kForces, std::vector<uint32_t> kColliders,
                              bool bRecords = false) {
    kB.Record("NiParticleSystemController", uiId).Link(0).U16(12).F32(1).F32(0).F32(0).F32(10)
        .Link(0);
    kB.U32(uiMax);
    for (int i = 0; i < 12; ++i) kB.F32(1.0f);                      // 2-13
    kB.F32(0).F32(0).F32(-1).U32(0).F32(0).F32(0).U32(0).F32(0);  // 14-19
    kB.F32(1).F32(0).F32(0).F32(0).F32(-1);                         // 20-22
    for (int i = 0; i < 4; ++i) kB.F32(0);                          // 23-26
    kB.Link(0).U32(bRecords ? 1 : 0);                               // 27, 29
    if (bRecords) {
        const std::vector<uint8_t> kZeros(uiMax * NiParticleSystemController::RECORD_STREAM_BYTES);
        kB.Raw(kZeros.data(), kZeros.size());
    }
    kB.U32(static_cast<uint32_t>(kForces.size()));
    for (uint32_t uiForce : kForces) kB.Link(uiForce);
    kB.U32(static_cast<uint32_t>(kColliders.size()));
    for (uint32_t uiCollider : kColliders) kB.Link(uiCollider);
    return kB.Link(0).F32(0).F32(0);
}

RecordBuilder& GravityRecord(RecordBuilder& kB, uint32_t uiId) {
    // The strength tells the records apart.
    return kB.Record("NiGravity", uiId).F32(0).F32(static_cast<float>(uiId)).U32(0).F32(0).F32(0).F32(0).F32(0).F32(0)
        .F32(-1);
}

TEST_F(ParticleTest, PoolsBeyondTheLimitOfTheirFileStayEmptyAndTheRestOfTheFileLoads) {
    // Twenty systems of 65535 in one file, the last with its stored records, then a force.
    RecordBuilder kB;
    kB.Header();
    constexpr uint32_t SYSTEMS = 20;
    for (uint32_t i = 1; i <= SYSTEMS; ++i) ParticleRecord(kB.TopLevel(), i, 65535, {}, {}, i == SYSTEMS);
    GravityRecord(kB.TopLevel(), SYSTEMS + 1).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kB.Data(), kB.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), SYSTEMS + 1);
    auto* pkFirst = static_cast<NiParticleSystemController*>(kStream.TopLevelObject(0));
    auto* pkLast = static_cast<NiParticleSystemController*>(kStream.TopLevelObject(SYSTEMS - 1));
    EXPECT_EQ(pkFirst->GetMaxParticles(), 65535u);
    EXPECT_EQ(pkLast->GetMaxParticles(), 0u);
    EXPECT_TRUE(pkLast->GetStoredRecords().empty());
    // The records were read past in step: the force after them is whole.
    auto* pkGravity = NiCastTo<NiGravity>(kStream.TopLevelObject(SYSTEMS));
    ASSERT_NE(pkGravity, nullptr);
    EXPECT_EQ(pkGravity->m_fStrength, static_cast<float>(SYSTEMS + 1));
}

TEST_F(ParticleTest, CopiesOfNestedSystemsShareTheLimitOfTheirFile) {
    // A pool of 40 whose mesh carries a system of 65535: each particle copies the mesh with
    // that system and its pool. The first copies keep their pools, the others stay empty,
    // and a debug line says so.
    std::string kDebug;
    const KartDebugSink kOldSink =
        KartSetDebugOutputSink([&kDebug](const char* pcText) { kDebug += pcText; });
    NiRef<NiNode> spScene;
    {
        auto* pkMesh = new NiNode;
        auto* pkInner = new NiParticleSystemController;
        pkInner->SetMaxParticles(65535);
        pkInner->AttachToTarget(pkMesh);
        NiRef<NiNode> spRoot = new NiNode;
        auto* pkOuter = new NiParticleSystemController;
        pkOuter->SetKeyTimes(0.0f, 10.0f);
        pkOuter->SetMaxParticles(40);
        pkOuter->m_fBirthRate = 1.0e5f;
        pkOuter->m_fLifespan = 100.0f;
        pkOuter->SetTemplateMesh(pkMesh);
        pkOuter->AttachToTarget(spRoot);
        auto kLoaded = RoundTrip({spRoot});
        ASSERT_EQ(kLoaded.size(), 1u);
        spScene = NiCastTo<NiNode>(kLoaded[0]);
    }
    spScene->UpdateSubtree(0.5f);  // first use: a reset
    spScene->UpdateSubtree(1.0f);
    KartSetDebugOutputSink(kOldSink);
    auto* pkOuter = static_cast<NiParticleSystemController*>(spScene->FirstController());
    ASSERT_EQ(pkOuter->GetLiveCount(), 40u);
    uint64_t uiPooled = 0;
    uint32_t uiFull = 0;
    for (uint32_t i = 0; i < 40; ++i) {
        ASSERT_NE(pkOuter->GetHolder(i), nullptr);
        auto* pkMeshCopy = static_cast<NiNode*>(pkOuter->GetHolder(i)->GetChildAt(0));
        auto* pkInner = static_cast<NiParticleSystemController*>(pkMeshCopy->FirstController());
        uiPooled += pkInner->GetMaxParticles();
        if (pkInner->GetMaxParticles() == 65535) ++uiFull;
    }
    EXPECT_GT(uiFull, 0u);
    // A particle takes more than 64 bytes of its pool.
    EXPECT_LE(uiPooled * 64, NiParticleBudget::LIMIT_BYTES);
    EXPECT_NE(kDebug.find("limit of 64 MB"), std::string::npos);
}

TEST_F(ParticleTest, RecordsReadByteByByte) {
    {
        RecordBuilder kB;
        kB.Header().TopLevel();
        ParticleRecord(kB, 1, 16, {2, 3}, {});
        GravityRecord(kB, 2);
        GravityRecord(kB, 3).End();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(kB.Data(), kB.Size())) << NiStreamErrorText;
        auto* pkC = static_cast<NiParticleSystemController*>(kStream.TopLevelObject(0));
        EXPECT_EQ(pkC->GetMaxParticles(), 16u);
        EXPECT_TRUE(NearVec(pkC->GetEmitterAxis(), NiVec3(0, 0, -1)));
        // Pushed at the head in file order: the last one read comes first.
        ASSERT_NE(pkC->GetForces(), nullptr);
        EXPECT_EQ(static_cast<NiGravity*>(pkC->GetForces())->m_fStrength, 3.0f);
        ASSERT_NE(pkC->GetForces()->GetNext(), nullptr);
        EXPECT_EQ(static_cast<NiGravity*>(pkC->GetForces()->GetNext())->m_fStrength, 2.0f);
    }
    struct Bad {
        const char* pcName;
        uint32_t uiMax;
        std::vector<uint32_t> kForces, kColliders;
    };
    const Bad aBad[] = {
        {"capacity above 65535", 70000, {}, {}},
        {"force in both chains", 4, {2}, {2}},
        {"force twice in one chain", 4, {2, 2}, {}},
        {"force count beyond the data", 4, std::vector<uint32_t>(1), {}},
    };
    for (const Bad& c : aBad) {
        RecordBuilder kB;
        kB.Header().TopLevel();
        ParticleRecord(kB, 1, c.uiMax, c.kForces, c.kColliders);
        GravityRecord(kB, 2).End();
        std::vector<uint8_t> kBytes = kB.Bytes();
        if (c.kForces.size() == 1 && c.kForces[0] == 0) {
            // Replace the force count by a huge one.
            RecordBuilder kHuge;
            kHuge.Header().TopLevel();
            ParticleRecord(kHuge, 1, 4, {}, {});
            kBytes = kHuge.Bytes();
            const size_t uiCountAt = kBytes.size() - 4 * 3 - 4 - 4;
            kBytes[uiCountAt + 3] = 0x7F;
        }
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << c.pcName;
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE) << c.pcName << ": " << NiStreamErrorText;
    }
}

}  // namespace
