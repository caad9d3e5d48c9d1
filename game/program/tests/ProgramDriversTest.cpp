// The program's eight drivers: the real physics, pilot animation, sound and input drivers
// made in index order with the faces the game flow and the event router use; kart
// handles driving the physics karts; a race loaded at shut-down ending cleanly; and a
// race on a generated track run through the render driver and the race scene on the GL
// back end with its effects, its intro fly-by ending by itself.
#include "engine/animation/NiEngineRegistration.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/program/CGamePhysicsDriver.h"
#include "game/program/CGamePilotAnimator.h"
#include "game/program/CRaceSceneLink.h"
#include "game/program/KartProgram.h"
#include "game/io/CKartInputDriver.h"
#include "game/io/CSoundDriver.h"
#include "game/race/tests/RaceTrackFixture.h"
#include "game/scene/CKartVisual.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/tests/KartTestSupport.h"
#include "game/scene/tests/SampleRaceFixture.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/tests/RenderDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using L = std::vector<std::string>;

std::unique_ptr<CDriverSet> MakeDrivers(KartProgram& kProgram) {
    return std::make_unique<CDriverSet>([&kProgram](int i) { return kProgram.CreateDriver(i); });
}

TEST(ProgramDriversTest, RealDriversAreMadeInOrderWithTheFacesTheGameUses) {
    KartSetDebugOutputSink([](const char*) {});
    KartProgram kProgram;
    auto pkDrivers = MakeDrivers(kProgram);
    L kNames;
    for (int i = 0; i < CDriverSet::COUNT; ++i) {
        ASSERT_NE(nullptr, pkDrivers->Get(i)) << i;
        kNames.push_back(pkDrivers->Get(i)->GetName());
    }
    EXPECT_EQ((L{"CRenderDriver", "CMenuDriver", "CKartInputDriver", "CAIDriver", "CSoundDriver", "PilotAnimator",
                 "CPhysicsDriver", "CNetworkDriver"}),
              kNames);
    EXPECT_NE(nullptr, dynamic_cast<CKartInputDriver*>(pkDrivers->Get(CDriverSet::INPUT)));
    EXPECT_NE(nullptr, pkDrivers->GetInput());
    EXPECT_NE(nullptr, dynamic_cast<CSoundDriver*>(pkDrivers->Get(CDriverSet::SOUND)));
    EXPECT_NE(nullptr, pkDrivers->GetSound());
    auto* pkPhysics = dynamic_cast<CGamePhysicsDriver*>(pkDrivers->Get(CDriverSet::PHYSICS));
    ASSERT_NE(nullptr, pkPhysics);
    EXPECT_EQ(pkPhysics, pkDrivers->GetPhysics());
    auto* pkPilots = dynamic_cast<CGamePilotAnimator*>(pkDrivers->Get(CDriverSet::PILOT));
    ASSERT_NE(nullptr, pkPilots);
    ASSERT_NE(nullptr, pkDrivers->GetPilot());
    EXPECT_EQ(static_cast<IPilotActionListener*>(pkPilots), pkDrivers->GetPilot()->GetPilotActionListener());
    // The race scene behind the render driver reaches the other drivers.
    CRaceSceneLink* pkScene = kProgram.GetRaceScene();
    ASSERT_NE(nullptr, pkScene);
    EXPECT_EQ(static_cast<IRaceSceneLink*>(pkScene), pkDrivers->GetRenderDriver()->GetScene());
    EXPECT_EQ(&pkDrivers->GetRenderDriver()->GetSettings(), &pkScene->GetRenderSettings());
    pkScene->InstallSceneParts();
    EXPECT_EQ(pkPilots, pkScene->GetKartLinks().pkPilotAnimator);
    EXPECT_EQ(&pkDrivers->GetRenderDriver()->GetSettings(), pkScene->GetKartLinks().pkSettings);
    EXPECT_TRUE(pkDrivers->InitAll());
    // Without a race there are no karts to control and nothing is frozen.
    EXPECT_EQ(nullptr, pkPhysics->GetKartControl(0));
    EXPECT_FALSE(pkScene->GetKartLinks().pkPhysics->IsKartFrozen(0));

    // The sound driver's sound points: only as many as every list of the track's settings
    // has entries for.
    CTrackEnvironment& kEnvironment = pkScene->GetScene().GetEnvironment();
    ScriptVec3 kAt;
    kAt[0] = 1.0f;
    kAt[1] = 2.0f;
    kAt[2] = 3.0f;
    kEnvironment.m_kSoundPositions.Add(kAt);
    kEnvironment.m_kSoundPositions.Add(kAt);
    kEnvironment.m_kSoundScales.Add(0.5f);
    kEnvironment.m_kSoundIndices.Add(42);
    kEnvironment.m_kSoundIndices.Add(43);
    kEnvironment.m_kSoundStyles.Add(1);
    kEnvironment.m_kSoundStyles.Add(2);
    ISoundGameContext& kSounds = kProgram;
    EXPECT_EQ(1, kSounds.GetSoundPointCount());
    SoundPoint kPoint;
    ASSERT_TRUE(kSounds.GetSoundPoint(0, kPoint));
    EXPECT_EQ(NiVec3(1.0f, 2.0f, 3.0f), kPoint.kPosition);
    EXPECT_EQ(42, kPoint.iSampleId);
    EXPECT_EQ(1, kPoint.iStyle);
    EXPECT_FALSE(kSounds.GetSoundPoint(1, kPoint));
    EXPECT_FALSE(kSounds.GetSoundPoint(-1, kPoint));
    pkDrivers.reset();
    KartSetDebugOutputSink(nullptr);
}

TEST(ProgramDriversTest, KartHandlesDriveThePhysicsKartsAndARaceLoadedAtShutDownEnds) {
    KartSetDebugOutputSink([](const char*) {});
    KartProgram kProgram;
    auto pkDrivers = MakeDrivers(kProgram);
    auto* pkPhysics = dynamic_cast<CGamePhysicsDriver*>(pkDrivers->Get(CDriverSet::PHYSICS));
    ASSERT_NE(nullptr, pkPhysics);
    race_fixture::TrackFixture kTrack(2);
    pkPhysics->SetRaceSetup(kTrack.kSetup);
    ASSERT_TRUE(pkPhysics->Start()) << pkPhysics->GetLastError();
    ASSERT_TRUE(pkPhysics->Load()) << pkPhysics->GetLastError();
    // The sound driver hears the physics karts.
    ISoundGameContext& kSounds = kProgram;
    EXPECT_EQ(2, kSounds.GetKartCount());
    SoundKartFrame kSound;
    EXPECT_TRUE(kSounds.GetKartFrame(1, kSound));
    EXPECT_FALSE(kSounds.GetKartFrame(2, kSound));
    // The pose record holds twice the speed; the sounds hear metres per second.
    pkPhysics->GetKart(1)->GetFrame().m_fSpeed = 40.0f;
    ASSERT_TRUE(kSounds.GetKartFrame(1, kSound));
    EXPECT_FLOAT_EQ(20.0f, kSound.fSpeed);
    pkPhysics->GetKart(1)->GetFrame().m_fSpeed = 0.0f;

    {
        CDriverLinker kLinker(*pkDrivers);
        kLinker.CreateKartHandles(2);
        CDriverLinker::CKartHandle* pkHandle = kLinker.GetKartHandle(1);
        ASSERT_NE(nullptr, pkHandle->GetController());
        EXPECT_EQ(pkPhysics->GetKartControl(1), pkHandle->GetController());
        EXPECT_EQ(nullptr, pkPhysics->GetKartControl(2));
        EXPECT_EQ(nullptr, pkPhysics->GetKartControl(-1));

        // A reset puts the kart where the frame says; a frozen kart is what the karts'
        // visuals ask the physics about.
        CReplayFrame kFrame = pkPhysics->GetKart(1)->GetFrame();
        kFrame.m_kPosition.x += 3.0f;
        pkHandle->Notify(kFrame, true);
        pkPhysics->Update(CPhysicsDriver::STEP);
        EXPECT_NEAR(kFrame.m_kPosition.x, pkPhysics->GetKart(1)->GetFrame().m_kPosition.x, 0.05f);
        pkHandle->SetState(CKartPhysics::STATE_FROZEN);
        EXPECT_TRUE(kProgram.GetRaceScene()->GetKartLinks().pkPhysics->IsKartFrozen(1));
        pkHandle->SetState(CKartPhysics::STATE_DRIVEN);
        EXPECT_FALSE(pkPhysics->IsKartFrozen(1));
        // A kart that left the race lets go of its controls.
        pkHandle->SetState(CDriverLinker::STATE_LEFT);
        EXPECT_EQ(nullptr, pkHandle->GetController());
        for (int i = 0; i < 10; ++i) pkPhysics->Update(CPhysicsDriver::STEP);
    }
    // The set deletes the input driver before the physics, whose race still holds it.
    pkDrivers.reset();
    KartSetDebugOutputSink(nullptr);
}

TEST(ProgramDriversTest, RaceSceneReadsTheRaceItWasGiven) {
    CRaceSceneLink kScene;
    struct Case {
        int weather;
        int track;
        bool wet;
    };
    for (const Case& c : {Case{2, 3, true}, Case{2, CRaceSceneLink::TRACK_INDOOR, false}, Case{1, 3, false}}) {
        RaceSceneSetup kSetup;
        kSetup.iWeather = c.weather;
        kSetup.iTrackIndex = c.track;
        kScene.SetRaceSetup(kSetup);
        EXPECT_EQ(c.wet, kScene.IsTrackWet()) << c.weather << " " << c.track;
        EXPECT_EQ(c.weather, kScene.GetWeather());
    }
    // More karts than the scene has slots are cut to its slots; no renderer, no race.
    RaceSceneSetup kSetup;
    kSetup.kKarts.resize(10);
    kScene.SetRaceSetup(kSetup);
    EXPECT_EQ(CRaceScene::KART_SLOTS, kScene.GetRaceKartCount());
    EXPECT_FALSE(kScene.LoadRace(0));
    kScene.ClearRaceSetup();
    EXPECT_EQ(0, kScene.GetRaceKartCount());
    EXPECT_FALSE(kScene.IsTrackWet());
    // Queries on karts before any race answer nothing.
    NiVec3 akFour[4];
    EXPECT_FALSE(kScene.GetKartWheelPositions(0, akFour));
    EXPECT_EQ(nullptr, kScene.GetCurrentCamera());
    EXPECT_EQ(1.0f, kScene.GetFlightProgress(nullptr));
    EXPECT_EQ(nullptr, kScene.CreateGhostKart());
    float x = 0.0f, z = 0.0f;
    EXPECT_FALSE(kScene.GetGhostKartPosition(x, z));
}

class ProgramRaceTest : public racetest::SampleRaceTest {
protected:
    static constexpr const char* KART_MODEL = "data/kart/race_kart.nif";
    void SetUp() override {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        MakeSampleRace("program_race_");
        if (HasFatalFailure()) return;
        karttest::WriteModel(KART_MODEL, karttest::MakeKartModel());
        d3d7::SetBackend(d3d7::Backend::OpenGL);
        NiD3DRender::ResetDeviceList();
    }
    // The render driver's device in a 64 x 48 window of 32 bits.
    bool CreateSmallDevice(CRenderDriver* pkRender) {
        CRenderSettings& kSettings = pkRender->GetSettings();
        kSettings.m_iWidth = 64;
        kSettings.m_iHeight = 48;
        kSettings.m_bFullScreen = false;
        kSettings.m_b32Bits = true;
        return pkRender->CreateRenderDevice(m_hWnd);
    }
};

TEST_F(ProgramRaceTest, RaceRunsThroughTheRenderDriverAndItsIntroFlightEndsByItself) {
    KartProgram kProgram;
    auto pkDrivers = MakeDrivers(kProgram);
    CRenderDriver* pkRender = pkDrivers->GetRenderDriver();
    ASSERT_TRUE(CreateSmallDevice(pkRender));
    ASSERT_NE(nullptr, pkRender->GetRenderer());

    CRaceSceneLink* pkScene = kProgram.GetRaceScene();
    // No race given yet: nothing loads.
    EXPECT_FALSE(pkRender->Start());
    pkRender->Stop();
    RaceSceneSetup kSetup;
    kSetup.kTrackFile = "data/circuits/test";
    kSetup.kKarts.resize(1);
    kSetup.kKarts[0].kModel = KART_MODEL;
    kSetup.kKarts[0].iNumber = 7;
    kSetup.iWeather = 2;
    kSetup.iTrackIndex = 3;
    pkScene->SetRaceSetup(kSetup);
    ASSERT_TRUE(pkRender->Start());
    EXPECT_TRUE(pkRender->IsTrackWet());
    // The effects installed with the scene's parts bring the rain of a wet race.
    EXPECT_NE(nullptr, pkScene->GetScene().GetRain());
    ASSERT_TRUE(pkRender->Load());
    // The kart set installed with the scene's parts built the kart on the grid.
    ASSERT_EQ(1, pkScene->GetKartCount());
    ASSERT_NE(nullptr, pkScene->GetScene().GetKartNode(0));

    RecordingRaceEvents kEvents;
    SetRaceEvents(&kEvents);
    pkRender->StartIntroFlight();
    EXPECT_EQ(CCameraEntry::FLY_BY, pkScene->GetScene().GetCameraManager()->GetCurrentGroup());
    pkRender->Update(0.05f);
    // The flight watches the fly-by camera, which is half-way after 1.5 s of race clock.
    ASSERT_NE(nullptr, pkRender->GetIntroFlight());
    ASSERT_NE(nullptr, pkRender->GetIntroFlight()->m_pkCamera);
    float fSeconds = 0.05f;
    while (pkRender->GetIntroFlight() && fSeconds < 10.0f) {
        pkRender->Update(0.25f);
        fSeconds += 0.25f;
    }
    EXPECT_EQ(nullptr, pkRender->GetIntroFlight());
    EXPECT_EQ(1, kEvents.ready);
    EXPECT_GT(fSeconds, 2.5f);
    EXPECT_LT(fSeconds, 4.0f);
    SetRaceEvents(nullptr);

    // The cameras follow the one kart; the replay view hands them to the trackside group.
    pkRender->UseKartCameras();
    EXPECT_EQ(CCameraEntry::KART, pkScene->GetScene().GetCameraManager()->GetCurrentGroup());
    pkRender->SetCameraTarget(0);
    EXPECT_EQ(0, pkScene->GetScene().GetCameraManager()->GetTargetKart());
    // The model's wheels, relative to the kart.
    NiVec3 akWheels[4];
    EXPECT_TRUE(pkRender->GetKartWheelPositions(0, akWheels));
    EXPECT_NEAR(0.5f, std::fabs(akWheels[0].x), 1e-4f);
    EXPECT_NEAR(0.6f, std::fabs(akWheels[3].z), 1e-4f);
    EXPECT_FALSE(pkRender->GetKartWheelPositions(1, akWheels));
    // The time trial's ghost from the kart's model, hidden and shown by its state.
    CKartVisual* pkGhost = pkRender->CreateGhostKart();
    ASSERT_NE(nullptr, pkGhost);
    EXPECT_EQ(pkGhost, pkRender->CreateGhostKart());
    pkRender->SetGhostKartState(1, 0);
    EXPECT_FALSE(pkGhost->IsVisible());
    pkRender->SetGhostKartState(1, 1);
    EXPECT_TRUE(pkGhost->IsVisible());
    float x = 100.0f, z = 100.0f;
    EXPECT_TRUE(pkRender->GetGhostKartPosition(x, z));
    pkRender->SetKartShadowEnabled(0, false);
    pkRender->WithdrawKart(0);
    pkRender->EnterReplayView();
    pkRender->Update(0.05f);

    pkRender->Stop();
    EXPECT_FALSE(pkRender->IsRaceLoaded());
    pkDrivers.reset();
}

TEST_F(ProgramRaceTest, ARaceLoadThatFailsPartWayLeavesNothingBuilt) {
    KartProgram kProgram;
    auto pkDrivers = MakeDrivers(kProgram);
    CRenderDriver* pkRender = pkDrivers->GetRenderDriver();
    ASSERT_TRUE(CreateSmallDevice(pkRender));
    CRaceSceneLink* pkScene = kProgram.GetRaceScene();
    CRaceScene& kRace = pkScene->GetScene();
    RaceSceneSetup kSetup;
    kSetup.kTrackFile = "data/circuits/test";
    kSetup.kKarts.resize(1);
    kSetup.iWeather = 2;
    kSetup.iTrackIndex = 3;
    // The track, sky and rain are built before the kart, whose model is missing.
    kSetup.kKarts[0].kModel = "data/kart/missing.nif";
    pkScene->SetRaceSetup(kSetup);
    EXPECT_FALSE(pkRender->Start());
    EXPECT_TRUE(kRace.GetTrack()->GetSectionNodes().empty());
    EXPECT_EQ(nullptr, kRace.GetRain());
    pkRender->Stop();

    // The next load starts from nothing.
    kSetup.kKarts[0].kModel = KART_MODEL;
    pkScene->SetRaceSetup(kSetup);
    ASSERT_TRUE(pkRender->Start());
    EXPECT_FALSE(kRace.GetTrack()->GetSectionNodes().empty());
    EXPECT_NE(nullptr, kRace.GetRain());
    ASSERT_TRUE(pkRender->Load());
    EXPECT_EQ(1, pkScene->GetKartCount());
    pkRender->Stop();
    EXPECT_TRUE(kRace.GetTrack()->GetSectionNodes().empty());
    pkDrivers.reset();
}

}  // namespace
