// Particle simulation: emission counts and the rule under load, lifetimes and callbacks,
// the free stack across kills and resets, the shared clock and exact motion, and the
// order of random draws.
#include "game/scene/tests/ParticleTestSupport.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

class ParticleSimulationTest : public ParticleTest {
protected:
    // A base system in the manager's list: pool, rate, life; no spread.
    BaseParticleSystem* Make(int iPool, int iRate, float fLife)
    {
        auto* pkSystem = new BaseParticleSystem(m_kManager);
        pkSystem->m_kName = "S" + std::to_string(++m_iMade);
        pkSystem->m_iPoolSize = iPool;
        pkSystem->m_iCreationRate = iRate;
        pkSystem->m_fLife = fLife;
        pkSystem->m_kStartColour = NiRgba(1, 1, 1, 1);
        pkSystem->FinishLoad();
        m_kManager.Add(pkSystem);
        return pkSystem;
    }
    // Steps the shared clock by fStep.
    void Step(float fStep)
    {
        m_fTime += fStep;
        m_kManager.UpdateAll(m_fTime);
    }
    int m_iMade = 0;
    float m_fTime = 0.0f;
};

std::set<int> LiveIndices(const BaseParticleSystem& kSystem)
{
    std::set<int> kIndices;
    for (const Particle* p = kSystem.GetLiveHead(); p; p = p->m_pNext)
        kIndices.insert(p->m_iIndex);
    return kIndices;
}

} // namespace

TEST_F(ParticleSimulationTest, EmissionFollowsTheTimeGatheredOverPreviousFrames)
{
    BaseParticleSystem* s = Make(50, 10, 100.0f);
    s->StartEmitting();
    struct Frame {
        int m_iLive;
        float m_fGathered;
    } kFrames[] = {{0, 0.05f}, {0, 0.1f}, {1, 0.05f}, {1, 0.1f}, {2, 0.05f}};
    for (const Frame& f : kFrames) {
        Step(0.05f);
        EXPECT_EQ(s->GetLiveCount(), f.m_iLive);
        EXPECT_NEAR(s->GetEmissionTime(), f.m_fGathered, 1e-6f);
    }
    // A rate spread at or below the rate adds (rand % spread) × gathered time.
    BaseParticleSystem* pkSpread = Make(500, 100, 100.0f);
    pkSpread->m_iCreationRateSpread = 100;
    pkSpread->StartEmitting();
    Step(0.1f);
    const float fGathered = pkSpread->GetEmissionTime();
    CrtSrand(3);
    const int iDue = static_cast<int>(100.0 * fGathered) +
                     static_cast<int>(static_cast<double>(CrtRand() % 100) * fGathered);
    CrtSrand(3);
    Step(0.1f);
    EXPECT_EQ(pkSpread->GetLiveCount(), iDue);
    EXPECT_GT(iDue, 10);
}

TEST_F(ParticleSimulationTest, EmissionUnderLoadKeepsTheTunedRule)
{
    // With F free records and n due: n when n <= F, n - F when n < 2F, else nothing. This
    // is the rule the effects were tuned with (not min(n, F)); it is kept on purpose.
    struct Case {
        int m_iDue;
        int m_iEmitted;
    } kCases[] = {{4, 4}, {5, 5}, {6, 1}, {8, 3}, {9, 4}, {10, 0}, {40, 0}};
    for (const Case& c : kCases) {
        m_kManager.Clear();
        m_kManager.Init(m_spRoot);
        m_fTime = 0.0f;
        BaseParticleSystem* s = Make(5, c.m_iDue * 10, 100.0f);
        s->StartEmitting();
        Step(0.1f);  // gathers 0.1 s
        Step(0.1f);  // c.m_iDue are due
        EXPECT_EQ(s->GetLiveCount(), c.m_iEmitted) << c.m_iDue << " due";
        EXPECT_EQ(s->GetFreeCount(), 5 - c.m_iEmitted);
    }
}

TEST_F(ParticleSimulationTest, LifetimesCallbacksOneShotAndAutoDestroy)
{
    // A particle born without life leaves in the update that made it.
    BaseParticleSystem* pkNoLife = Make(10, 10, 0.0f);
    pkNoLife->StartEmitting();
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(pkNoLife->GetLiveCount(), 0);
    EXPECT_EQ(pkNoLife->GetFreeCount(), 10);

    // A death callback answering 0 keeps the particle, asked again at every update.
    static int s_iAsked = 0;
    BaseParticleSystem* pkKept = Make(10, 10, 0.15f);
    pkKept->SetDeathCallback([](BaseParticleSystem&, Particle&) {
        ++s_iAsked;
        return 0;
    });
    pkKept->StartEmitting();
    Step(0.1f);
    Step(0.1f);
    pkKept->StopEmitting();
    EXPECT_EQ(pkKept->GetLiveCount(), 1);
    Step(0.1f);  // life 0.05 after its first update -> -0.05
    EXPECT_EQ(s_iAsked, 0);
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(s_iAsked, 2);
    EXPECT_EQ(pkKept->GetLiveCount(), 1);

    // A one-shot system with a pool of 10 stops at the update that finds 9 live.
    m_kManager.Clear();
    BaseParticleSystem* pkShot = Make(10, 30, 100.0f);
    pkShot->m_iOneShot = 1;
    pkShot->StartEmitting();
    int iPeak = 0;
    for (int i = 0; i < 10 && pkShot->IsEmitting(); ++i) {
        Step(0.1f);
        iPeak = std::max(iPeak, pkShot->GetLiveCount());
    }
    EXPECT_FALSE(pkShot->IsEmitting());
    EXPECT_EQ(iPeak, 9);

    // An auto-destroy system whose first update emits nothing is removed by it.
    BaseParticleSystem* pkGone = Make(10, 10, 1.0f);
    pkGone->m_iAutoDestroy = 1;
    pkGone->StartEmitting();
    const unsigned uiBefore = m_kManager.GetSystemCount();
    Step(0.1f);
    EXPECT_EQ(m_kManager.GetSystemCount(), uiBefore - 1);
    EXPECT_EQ(m_kManager.FindByName("S4"), nullptr);
}

TEST_F(ParticleSimulationTest, KilledRecordsGoBackOnTheFreeStack)
{
    BaseParticleSystem* s = Make(20, 20, 5.0f);
    // The stack is last in, first out: the first particle ever is the pool's last record.
    s->StartEmitting();
    Step(0.05f);
    Step(0.05f);
    ASSERT_EQ(s->GetLiveCount(), 1);
    EXPECT_EQ(s->GetLiveHead()->m_iIndex, 19);

    // A thousand resets, as camera changes reset a kart's effects: nothing is lost.
    for (int i = 0; i < 1000; ++i) {
        s->StartEmitting();
        Step(0.05f);
        Step(0.05f);
        s->KillAll();
        ASSERT_EQ(s->GetFreeCount(), 20) << "reset " << i;
        EXPECT_FALSE(s->IsEmitting());
    }
    EXPECT_EQ(s->GetLiveHead(), nullptr);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s->GetRecord(i).m_iIndex, -1);
    // Every record is either live or free, once.
    s->m_iCreationRate = 100;
    s->StartEmitting();
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    EXPECT_GE(s->GetLiveCount(), 9);
    EXPECT_EQ(LiveIndices(*s).size(), static_cast<size_t>(s->GetLiveCount()));
    EXPECT_EQ(s->GetLiveCount() + s->GetFreeCount(), 20);
}

TEST_F(ParticleSimulationTest, OneClockMovesEverySystemExactlyAndStandsStillWhenPaused)
{
    // Two systems of the same particles, one stepped at 100 Hz and one at 10 Hz through
    // two managers, end at the same positions: motion is exact for any frame rate.
    auto Run = [this](ParticleSystemManager& kManager, float fStep) {
        kManager.Init(m_spRoot);
        auto* s = new ParticleSystem(kManager);  // sets the birth time and place
        s->m_iPoolSize = 1;
        s->m_iCreationRate = static_cast<int>(1.5f / fStep);  // one particle due
        s->m_fLife = 100.0f;
        s->m_fSpeed = 4.0f;
        s->m_fYaw = 0.5f;
        s->m_kGravity = NiVec3(0, -9.8f, 0);
        s->m_kWind = NiVec3(1, 0, 0);
        s->FinishLoad();
        kManager.Add(s);
        s->StartEmitting();
        kManager.UpdateAll(fStep);
        kManager.UpdateAll(2 * fStep);
        const float fBirth = 2 * fStep;
        for (float t = 3 * fStep; t <= 1.0f + fBirth + 1e-4f; t += fStep)
            kManager.UpdateAll(t);
        kManager.UpdateAll(1.0f + fBirth);
        return s;
    };
    ParticleSystemManager kOther;
    BaseParticleSystem* pkFast = Run(m_kManager, 0.01f);
    BaseParticleSystem* pkSlow = Run(kOther, 0.1f);
    ASSERT_EQ(pkFast->GetLiveCount(), 1);
    ASSERT_EQ(pkSlow->GetLiveCount(), 1);
    const Particle& a = *pkFast->GetLiveHead();
    const Particle& b = *pkSlow->GetLiveHead();
    const NiVec3 kExpected = a.m_kInitialVelocity * 1.0f + NiVec3(1, -9.8f, 0) * 0.5f;
    EXPECT_NEAR(a.m_kPosition.x, kExpected.x, 1e-3f);
    EXPECT_NEAR(a.m_kPosition.y, kExpected.y, 1e-3f);
    EXPECT_NEAR(b.m_kPosition.x, kExpected.x, 1e-3f);
    EXPECT_NEAR(b.m_kPosition.y, kExpected.y, 1e-3f);
    kOther.Clear();

    // Paused: the same time again is a step of 0, and nothing moves, fades or ages.
    const Particle kBefore = a;
    m_kManager.UpdateAll(m_kManager.GetClock().m_fTime);
    m_kManager.UpdateAll(m_kManager.GetClock().m_fTime);
    EXPECT_EQ(m_kManager.GetClock().m_fStep, 0.0f);
    EXPECT_EQ(a.m_kPosition, kBefore.m_kPosition);
    EXPECT_EQ(a.m_fLife, kBefore.m_fLife);
    EXPECT_EQ(a.m_fSize, kBefore.m_fSize);
    EXPECT_EQ(a.m_kColour.a, kBefore.m_kColour.a);
}

TEST_F(ParticleSimulationTest, BirthValuesDrawFromTheSharedGeneratorInOrder)
{
    BaseParticleSystem* s = Make(4, 10, 2.0f);
    s->m_fYaw = 0.3f;
    s->m_fYawSpread = 0.2f;
    s->m_fPitch = 1.0f;
    s->m_fPitchSpread = 0.5f;
    s->m_fSpeed = 3.0f;
    s->m_fSpeedSpread = 1.0f;
    s->m_fLifeSpread = 0.5f;
    s->m_kStartColour = NiRgba(0.5f, 0.5f, 0.5f, 0.9f);
    s->m_kStartColourSpread = NiRgba(0.1f, 0.1f, 0.1f, 0.5f);  // alpha may pass 1: clamped
    s->m_kEndColour = NiRgba(0, 0, 0, 0);
    s->m_fStartSize = 1.0f;
    s->m_fEndSize = 3.0f;
    CrtSrand(11);
    float r[14];
    for (float& f : r)
        f = static_cast<float>(CrtRand() - 16383) * 0.000061038882f;
    CrtSrand(11);
    Particle p;
    s->InitParticle(p);
    const float a = 0.3f + r[0] * 0.2f, b = 1.0f + r[1] * 0.5f, v = 3.0f + r[2];
    EXPECT_NEAR(p.m_kInitialVelocity.x, -std::cos(a) * std::sin(b) * v, 1e-5f);
    EXPECT_NEAR(p.m_kInitialVelocity.y, std::sin(a) * v, 1e-5f);
    EXPECT_NEAR(p.m_kInitialVelocity.z, std::cos(a) * std::cos(b) * v, 1e-5f);
    const float fLife = 2.0f + r[3] * 0.5f;
    EXPECT_NEAR(p.m_fLife, fLife, 1e-5f);
    EXPECT_NEAR(p.m_kColour.r, 0.5f + r[4] * 0.1f, 1e-5f);
    EXPECT_NEAR(p.m_kColour.a, std::min(0.9f + r[7] * 0.5f, 1.0f), 1e-5f);
    EXPECT_NEAR(p.m_kColourRate.r, -p.m_kColour.r / fLife, 1e-4f);
    EXPECT_NEAR(p.m_fSizeRate, 2.0f / fLife, 1e-4f);
    const int iNext = CrtRand();
    CrtSrand(11);
    for (int i = 0; i < 14; ++i)
        CrtRand();
    EXPECT_EQ(iNext, CrtRand()) << "fourteen draws per particle";

    // Colours stay within 0 and 1 whatever the rates and steps.
    p.m_kColourRate = NiRgba(50, -50, 1e30f, -1e30f);
    m_kManager.UpdateAll(m_fTime + 10.0f);
    MoveParticle(*s, p);
    for (float c : {p.m_kColour.r, p.m_kColour.g, p.m_kColour.b, p.m_kColour.a}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
}
