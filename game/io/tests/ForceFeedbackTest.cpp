// Force feedback from the kart input driver to a recording haptic device: the effect set
// loaded from the game's effect project, levels, collisions, kerbs, skids and the engine.
#include "game/io/tests/InputTestSupport.h"

#include <cstdio>
#include <fstream>

namespace {

ImmRecordingBackend* g_pkRecording = nullptr;
std::vector<ImmEffectParams::Type> g_kRefused;

std::unique_ptr<ImmHapticBackend> MakeRecording() {
    auto pkBackend = std::make_unique<ImmRecordingBackend>();
    pkBackend->kRefused = g_kRefused;
    g_pkRecording = pkBackend.get();
    return pkBackend;
}

const std::string kProject = std::string(KART_SOURCE_DIR) + "/data/kart/karteffects.ifr";

// The iterations of the last run of a slot, or 0.
std::uint32_t LastRun(int iSlot) {
    std::uint32_t uiIterations = 0;
    for (const auto& kCall : g_pkRecording->Calls())
        if (kCall.eOp == ImmRecordingBackend::OpRun && kCall.iSlot == iSlot)
            uiIterations = kCall.uiIterations;
    return uiIterations;
}

int Count(ImmRecordingBackend::Op eOp, int iSlot) {
    int iCount = 0;
    for (const auto& kCall : g_pkRecording->Calls())
        if (kCall.eOp == eOp && kCall.iSlot == iSlot)
            ++iCount;
    return iCount;
}

class ForceFeedbackTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        g_kRefused.clear();
        ImmSetBackendFactory(MakeRecording);
        DInputTestPretendForceFeedback(true);
    }
    void TearDown() override {
        InputFixture::TearDown();
        ImmSetBackendFactory(nullptr);
        g_pkRecording = nullptr;
    }

    // A force-feedback joystick (a wheel or a game controller), selected, with the game's
    // effect project loaded as a race does it.
    void StartRace(bool bWheel, const std::string& kEffects = kProject) {
        ASSERT_GE(DInputTestAttachJoystick(bWheel ? 1 : 0, 3, 8), 0);
        StartDriver();
        m_pkDriver->SetEffectProject(kEffects);
        ASSERT_TRUE(m_pkDriver->SelectJoystick(0));
        ASSERT_TRUE(m_pkDriver->HasForceFeedback());
        m_pkDriver->CreateForceFeedback();
    }

    ForceFeedbackEffects& Effects() { return *m_pkDriver->GetEffects(); }
};

TEST(ForceFeedbackArithmetic, CollisionDirectionFactorAndMagnitude) {
    struct Case {
        std::int32_t iSide;
        float fSpeed;
        std::uint32_t uiLevel;
        std::int32_t iDirection;
        std::uint32_t uiFactor;
        std::uint32_t uiMagnitude;
    };
    const Case kCases[] = {
        {0, 4.9f, 100, 18000, 5000, 5000},   {1, 5.0f, 100, 27000, 7000, 7000},
        {2, 29.9f, 100, 0, 7000, 7000},      {3, 30.0f, 100, 9000, 10000, 10000},
        {0, 40.0f, 50, 18000, 10000, 5000},  {3, 0.6f, 0, 9000, 5000, 0},
        {-1, 60.0f, 33, 9000, 10000, 3300},  // a side outside 0..3 still gives a direction in range
    };
    for (const Case& kCase : kCases) {
        EXPECT_EQ(ForceFeedbackEffects::CollisionDirection(kCase.iSide), kCase.iDirection) << kCase.iSide;
        EXPECT_EQ(ForceFeedbackEffects::CollisionFactor(kCase.fSpeed), kCase.uiFactor) << kCase.fSpeed;
        EXPECT_EQ(ForceFeedbackEffects::CollisionMagnitude(kCase.uiLevel, kCase.fSpeed), kCase.uiMagnitude);
    }
}

TEST(ForceFeedbackArithmetic, KerbAndEngineMagnitudes) {
    struct Case {
        float fValue;
        std::uint32_t uiLevel;
        std::uint32_t uiBumper;
        std::uint32_t uiEngine;
    };
    const Case kCases[] = {
        {0.3f, 100, 6000, 7900},   {0.3f, 50, 3000, 3950},    {-0.3f, 100, 6000, 6100},
        {1.0f, 100, 10000, 10000}, {0.75f, 100, 10000, 9250}, {0.0f, 100, 0, 7000},
        {-5.0f, 100, 10000, 0},    // a negative engine level far below zero gives no vibration
    };
    for (const Case& kCase : kCases) {
        EXPECT_EQ(ForceFeedbackEffects::BumperMagnitude(kCase.uiLevel, kCase.fValue), kCase.uiBumper) << kCase.fValue;
        EXPECT_EQ(ForceFeedbackEffects::EngineMagnitude(kCase.uiLevel, kCase.fValue), kCase.uiEngine) << kCase.fValue;
    }
}

TEST_F(ForceFeedbackTest, ARaceStartsTheSpringWithAutoCentreOffAndLevelsAt100) {
    StartRace(false);
    ASSERT_NE(m_pkDriver->GetEffects(), nullptr);
    ASSERT_TRUE(Effects().IsLoaded());
    EXPECT_EQ(Effects().GetCollisionWheels(), nullptr);  // not a wheel
    EXPECT_FALSE(m_pkDriver->GetSelectedJoystickDevice()->GetAutoCenter());
    int iSpring = Effects().GetSprings()->GetSlot();
    EXPECT_TRUE(g_pkRecording->IsRunning(iSpring));
    EXPECT_EQ(LastRun(iSpring), IMM_INFINITE);
    EXPECT_EQ(Effects().GetKerbLevel(), 100u);
    EXPECT_EQ(Effects().GetCollisionLevel(), 100u);
    EXPECT_EQ(Effects().GetEngineLevel(), 100u);
    // Leaving the race gives the joystick its auto-centre back.
    m_pkDriver->ReleaseForceFeedback();
    EXPECT_EQ(m_pkDriver->GetEffects(), nullptr);
    EXPECT_TRUE(m_pkDriver->GetSelectedJoystickDevice()->GetAutoCenter());
    // So does stopping the driver at the end of the game.
    m_pkDriver->CreateForceFeedback();
    JoystickDevice* pkJoystick = m_pkDriver->GetSelectedJoystickDevice();
    EXPECT_FALSE(pkJoystick->GetAutoCenter());
    m_pkDriver->Stop();
    EXPECT_EQ(m_pkDriver->GetEffects(), nullptr);
    EXPECT_TRUE(pkJoystick->GetAutoCenter());
}

TEST_F(ForceFeedbackTest, LevelsFromThePlayersOptions) {
    StartRace(false);
    m_pkDriver->SetForceFeedbackLevel(CKartInputDriver::LEVEL_GAIN, 80);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_SPRING, 70);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_KERBS, 50);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_COLLISION, 40);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_DAMPER, 30);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_ENGINE, 20);
    m_pkDriver->SetForceFeedbackLevel(9, 99);  // unknown types do nothing
    DIPROPDWORD kGain{};
    kGain.diph = DIPROPHEADER{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    ASSERT_EQ(m_pkDriver->GetSelectedJoystickDevice()->GetInterface()->GetProperty(DIPROP_FFGAIN, &kGain.diph), DI_OK);
    EXPECT_EQ(kGain.dwData, 8000u);
    EXPECT_EQ(g_pkRecording->Current(Effects().GetSprings()->GetSlot())->iNegativeCoefficient, 7000);
    EXPECT_EQ(g_pkRecording->Current(Effects().GetSkidding()->GetSlot())->iNegativeCoefficient, -3000);
    EXPECT_EQ(Effects().GetKerbLevel(), 50u);
    EXPECT_EQ(Effects().GetCollisionLevel(), 40u);
    EXPECT_EQ(Effects().GetEngineLevel(), 20u);
}

TEST_F(ForceFeedbackTest, OnlyTheLocalKartsHitsWhileActivePlayACollision) {
    StartRace(false);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_COLLISION, 50);
    int iSlot = Effects().GetCollision()->GetSlot();
    KartCollisionRecord kHit;
    kHit.iDirection = 3;
    kHit.fStrength = 40.0f;
    for (int iKart = 1; iKart < 8; ++iKart)
        m_pkDriver->OnKartCollision(iKart, kHit);
    m_bActive = false;
    m_pkDriver->OnKartCollision(0, kHit);
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iSlot), 0);
    m_bActive = true;
    m_pkDriver->OnKartCollision(0, kHit);
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iSlot), 1);
    EXPECT_EQ(LastRun(iSlot), ForceFeedbackEffects::COLLISION_ITERATIONS);
    EXPECT_EQ(g_pkRecording->Current(iSlot)->iMagnitude, 5000);
    EXPECT_EQ(g_pkRecording->Current(iSlot)->iDirection, 9000);
    // Level 0: no collision at all.
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_COLLISION, 0);
    m_pkDriver->OnKartCollision(0, kHit);
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iSlot), 1);
}

TEST_F(ForceFeedbackTest, KerbsSkidsAndTheEngine) {
    StartRace(false);
    int iBumpers = Effects().GetBumpers()->GetSlot();
    int iSprings = Effects().GetSprings()->GetSlot();
    int iSkid = Effects().GetSkidding()->GetSlot();
    int iEngine = Effects().GetEngine()->GetSlot();
    KartWheelContactRecord kKerb{0.3f, 0.3f, 1, 2, 5};
    m_pkDriver->OnKartBumper(0, kKerb);
    EXPECT_EQ(g_pkRecording->Current(iBumpers)->iMagnitude, 6000);
    EXPECT_EQ(LastRun(iBumpers), 1u);
    m_pkDriver->SetForceFeedbackLevel(ForceFeedbackEffects::LEVEL_KERBS, 50);
    m_pkDriver->OnKartBumper(0, kKerb);
    EXPECT_EQ(g_pkRecording->Current(iBumpers)->iMagnitude, 3000);

    // Skidding twice changes nothing the second time.
    KartWheelContactRecord kSkid{0.5f, 0.2f, 1, 0, 4};
    m_pkDriver->OnKartSkid(0, kSkid);
    m_pkDriver->OnKartSkid(0, kSkid);
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iSkid), 1);
    EXPECT_FALSE(g_pkRecording->IsRunning(iSprings));
    kSkid.iSlipping = 0;
    m_pkDriver->OnKartSkid(0, kSkid);
    EXPECT_FALSE(g_pkRecording->IsRunning(iSkid));
    EXPECT_TRUE(g_pkRecording->IsRunning(iSprings));

    // The engine starts once and then only changes its magnitude.
    m_pkDriver->SetEngineVibration(true, 1.0f);
    EXPECT_EQ(g_pkRecording->Current(iEngine)->iMagnitude, 10000);
    m_pkDriver->SetEngineVibration(true, 0.5f);
    EXPECT_EQ(g_pkRecording->Current(iEngine)->iMagnitude, 8500);
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iEngine), 1);
    EXPECT_TRUE(Effects().IsEngineOn());

    // Pausing stops everything but the spring.
    m_pkDriver->OnKartSkid(0, KartWheelContactRecord{0.5f, 0.2f, 1, 0, 4});
    m_pkDriver->StopForceFeedback();
    EXPECT_FALSE(g_pkRecording->IsRunning(iSkid));
    EXPECT_FALSE(g_pkRecording->IsRunning(iEngine));
    EXPECT_FALSE(Effects().IsSkidding());
    EXPECT_FALSE(Effects().IsEngineOn());
}

TEST_F(ForceFeedbackTest, WheelsShakeOnFrontAndRearHitsAndPushOnSideHits) {
    StartRace(true);
    EXPECT_EQ(m_pkDriver->GetJoystickType(), 2);
    CImmCompoundEffect* pkShake = Effects().GetCollisionWheels();
    ASSERT_NE(pkShake, nullptr);
    ASSERT_EQ(pkShake->GetNumberOfContainedEffects(), 2);
    KartCollisionRecord kHit;
    kHit.iDirection = 2;
    kHit.fStrength = 10.0f;
    m_pkDriver->OnKartCollision(0, kHit);
    for (int i = 0; i < 2; ++i) {
        int iSlot = pkShake->GetContainedEffect(i)->GetSlot();
        EXPECT_EQ(g_pkRecording->Current(iSlot)->iMagnitude, 7000);
        EXPECT_EQ(LastRun(iSlot), ForceFeedbackEffects::COLLISION_ITERATIONS);
    }
    int iCollision = Effects().GetCollision()->GetSlot();
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iCollision), 0);
    kHit.iDirection = 1;
    m_pkDriver->OnKartCollision(0, kHit);
    EXPECT_EQ(Count(ImmRecordingBackend::OpRun, iCollision), 1);
    EXPECT_EQ(g_pkRecording->Current(iCollision)->iDirection, 27000);
}

TEST_F(ForceFeedbackTest, AProjectThatCannotBeUsedLeavesTheRaceWithoutForceFeedback) {
    std::string kShort = ::testing::TempDir() + "karteffects_short.ifr";
    {
        // Every effect but "Engine".
        std::ifstream kIn(kProject);
        std::ofstream kOut(kShort);
        std::string kLine;
        bool bSkip = false;
        while (std::getline(kIn, kLine)) {
            if (kLine.rfind("effect Engine", 0) == 0)
                bSkip = true;
            if (!bSkip)
                kOut << kLine << "\n";
            if (bSkip && kLine == "end")
                bSkip = false;
        }
    }
    struct Case {
        std::string kPath;
        std::vector<ImmEffectParams::Type> kRefused;
    };
    const Case kCases[] = {
        {"data/kart/no_such_file.ifr", {}},
        {kShort, {}},
        {kProject, {ImmEffectParams::Damper}},  // the device cannot hold a damper
    };
    for (const Case& kCase : kCases) {
        g_kRefused = kCase.kRefused;
        StartRace(false, kCase.kPath);
        ASSERT_NE(m_pkDriver->GetEffects(), nullptr);
        EXPECT_FALSE(Effects().IsLoaded()) << kCase.kPath;
        // Every operation is then a no-op.
        KartCollisionRecord kHit;
        m_pkDriver->OnKartCollision(0, kHit);
        m_pkDriver->SetEngineVibration(true, 1.0f);
        EXPECT_FALSE(Effects().IsEngineOn());
        TearDown();
        SetUp();
    }
    std::remove(kShort.c_str());
}

}  // namespace
