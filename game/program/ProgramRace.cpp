// The race entry and the race's program-side services.
// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/program/CRaceSceneLink.h"

#include "game/program/ProgramRace.h"

#include "game/program/CGamePhysicsDriver.h"
#include "game/program/CGamePilotAnimator.h"
#include "game/career/CGame.h"
#include "game/race/CAIDriver.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/race/ReplayRecorder.h"
#include "game/scene/RaceKartSet.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRenderDriver.h"
#include "game/io/CKartInputDriver.h"

#include <array>

namespace {

// The force-feedback level types of the profile's six values, in the profile's order.
constexpr int FORCE_FEEDBACK_TYPES[FORCE_FEEDBACK_VALUE_COUNT] = {5, 0, 2, 1, 3, 4};

// A circuit's weather as the race uses it (0 sunny, 1 moderate, 2 rainy); a weather
// still variable is raced sunny.
int RaceWeather(const CircuitInstance* pkCircuit) {
    const int iWeather = pkCircuit ? pkCircuit->Weather : WEATHER_SUNNY;
    return iWeather >= WEATHER_SUNNY && iWeather <= WEATHER_RAINY ? iWeather : WEATHER_SUNNY;
}

}  // namespace

IRaceGameLink* CProgramRace::GetRaceGame() {
    CRaceGame* pkRaceGame = RaceGame();
    m_kLink.SetRaceGame(pkRaceGame);
    return pkRaceGame ? &m_kLink : nullptr;
}

void CProgramRace::PrepareRace() {
    CRaceGame* pkRaceGame = RaceGame();
    m_kLink.SetRaceGame(pkRaceGame);
    if (m_kParts.pkScene) m_kLink.SetScene(&m_kParts.pkScene->GetScene());
    if (m_kParts.pkPilots) m_kParts.pkPilots->SetRaceGame(pkRaceGame ? &m_kLink : nullptr);
    if (m_kParts.pkPhysics)
        m_kParts.pkPhysics->SetRaceSetupSource([this](CPhysicsRaceSetup& kSetup) { BuildPhysicsSetup(kSetup); });
    if (!pkRaceGame || !m_kParts.pkScene) return;

    const CircuitInstance* pkCircuit = pkRaceGame->GetCurrentCircuit();
    const CGameDescription* pkDescription = pkRaceGame->GetDescription();
    RaceSceneSetup kSetup;
    kSetup.kTrackFile = pkCircuit ? pkCircuit->GetTrackFileName() : "";
    kSetup.iKartClass = pkCircuit ? pkCircuit->KartCategory : 0;
    kSetup.iWeather = RaceWeather(pkCircuit);
    kSetup.iTrackIndex = pkCircuit ? pkCircuit->TrackIndex : 0;
    kSetup.bLongLayout = pkCircuit && pkCircuit->LongTrack != 0;
    kSetup.iGameType = pkDescription ? pkDescription->GameType : GAME_NONE;
    const int iResolution = m_kParts.pkRender ? m_kParts.pkRender->GetSettings().m_iKartResolution : 0;
    for (int i = 0; i < pkRaceGame->GetContestantCount(); ++i) {
        const CPilotProfile& kPilot = pkRaceGame->GetContestant(i)->m_kPilot;
        RaceSceneSetup::Kart kKart;
        kKart.kModel = GetKartModelPath(kSetup.iKartClass, iResolution);
        kKart.kKartSkin = kPilot.GetKartSkinPath(kSetup.iKartClass);
        kKart.kPilotSkin = kPilot.GetPilotSkinPath(kSetup.iKartClass);
        kKart.iNumber = kPilot.KartNumber;
        kSetup.kKarts.push_back(kKart);
    }
    m_kParts.pkScene->SetRaceSetup(kSetup);
}

void CProgramRace::BuildPhysicsSetup(CPhysicsRaceSetup& kSetup) {
    CRaceGame* pkRaceGame = RaceGame();
    CRaceSceneLink* pkScene = m_kParts.pkScene;
    if (!pkRaceGame || !pkScene) return;
    const CircuitInstance* pkCircuit = pkRaceGame->GetCurrentCircuit();
    const CGameDescription* pkDescription = pkRaceGame->GetDescription();
    CRaceScene& kScene = pkScene->GetScene();
    const int iTrack = pkCircuit ? pkCircuit->TrackIndex : 0;
    kSetup.m_pkSceneRoot = pkScene->GetSceneRoot();
    kSetup.m_iKartCount = pkRaceGame->GetContestantCount();
    kSetup.m_iWeather = RaceWeather(pkCircuit);
    kSetup.m_iTrackIndex = iTrack;
    kSetup.m_bLongLayout = pkCircuit && pkCircuit->LongTrack != 0;
    if (const CTrackInfo* pkInfo = iTrack >= 0 && iTrack < TRACK_COUNT ? GetTrackInfo(iTrack) : nullptr)
        kSetup.m_iGroundKind = pkInfo->GroundKind;
    kSetup.m_iCategory = pkCircuit ? pkCircuit->KartCategory : 0;
    kSetup.m_iGameType = pkDescription ? pkDescription->GameType : GAME_NONE;
    CDriverSet* pkDrivers = CGameRoot::GetCurrentDriverSet();
    kSetup.m_iNetworkRole = pkDrivers ? pkDrivers->GetNetworkRole() : 0;
    kSetup.m_kTrackPath = std::string(pkScene->GetTracksFolder()) + (pkCircuit ? pkCircuit->GetTrackFileName() : "");
    kSetup.m_kShadowLight = kScene.GetSunPosition();
    const CPlayerProfile& kProfile = GetCurrentProfile();
    kSetup.m_iJoystickType = kProfile.JoystickType;
    if (kSetup.m_iCategory >= 0 && kSetup.m_iCategory < PROFILE_SKIN_COUNT)
        kSetup.m_iPreferredPrebuilt = kProfile.PreferredPrebuiltKart[kSetup.m_iCategory];
    auto* pkKarts = dynamic_cast<CRaceKartSet*>(kScene.GetKartSet());
    // A computer pilot drives the local kart in the unattended game types and when the AI
    // drives it for the player: its physics then takes the pilot's controls.
    const bool bLocalByAI = kSetup.m_iGameType == GAME_MAIN_MENU || kSetup.m_iGameType == GAME_BATCH ||
                            (m_kParts.pkAI && m_kParts.pkAI->IsPlayerAutopilot());
    for (int i = 0; i < kSetup.m_iKartCount; ++i) {
        kSetup.m_kKartRecords.push_back(pkRaceGame->GetContestantValue(i));
        kSetup.m_kAI.push_back(pkRaceGame->GetContestant(i)->m_iRole == ROLE_COMPUTER || (i == 0 && bLocalByAI));
        kSetup.m_kShadowQuads.push_back(pkKarts ? pkKarts->GetShadowQuad(i) : nullptr);
    }
    // The kart models' wheels, while every kart has them (else the physics' own).
    for (int i = 0; i < kSetup.m_iKartCount; ++i) {
        std::array<NiVec3, 4> akWheels;
        if (!pkScene->GetKartWheelPositions(i, akWheels.data())) break;
        bool bAny = false;
        for (const NiVec3& v : akWheels) bAny = bAny || v.SqrLength() > 0.0f;
        if (!bAny) break;
        kSetup.m_kWheelPositions.push_back(akWheels);
    }
}

void CProgramRace::InstallRaceKeyMaps() {
    if (!m_kParts.pkInput) return;
    const CPlayerProfile& kProfile = GetCurrentProfile();
    m_kParts.pkInput->SetKeyMap(InputKeyMap(kProfile.KeyBindings.begin(), kProfile.KeyBindings.end()),
                                InputEvent::KIND_KEYBOARD_1);
    m_kParts.pkInput->SetKeyMap(InputKeyMap(kProfile.JoyBindings.begin(), kProfile.JoyBindings.end()),
                                InputEvent::KIND_JOYSTICK);
}

void CProgramRace::SetupForceFeedback() {
    CKartInputDriver* pkInput = m_kParts.pkInput;
    if (!pkInput) return;
    const CPlayerProfile& kProfile = GetCurrentProfile();
    if (kProfile.ForceFeedback && kProfile.ActiveJoystick != -1 && pkInput->HasForceFeedback()) {
        pkInput->CreateForceFeedback();
        for (int i = 0; i < FORCE_FEEDBACK_VALUE_COUNT; ++i)
            pkInput->SetForceFeedbackLevel(FORCE_FEEDBACK_TYPES[i],
                                           static_cast<std::uint32_t>(kProfile.ForceFeedbackValue[i]));
    } else {
        pkInput->ReleaseForceFeedback();
    }
}

void CProgramRace::StopForceFeedback() {
    if (CKartInputDriver* pkInput = m_kParts.pkInput) pkInput->StopForceFeedback();
}

void CProgramRace::ReleaseForceFeedback() {
    if (CKartInputDriver* pkInput = m_kParts.pkInput)
        pkInput->ReleaseForceFeedback();
}

void CProgramRace::ConnectKartStates() {
    m_kStates.m_pkRaceGame = RaceGame();
    if (m_kParts.pkPhysics) m_kParts.pkPhysics->SetKartStateListener(&m_kStates);
}

void CProgramRace::CKartStates::OnKartState(int iSlot, const CReplayFrame& kFrame) {
    if (m_pkRaceGame) m_pkRaceGame->SetKartFrame(iSlot, kFrame);
}

std::unique_ptr<IReplayLink> CProgramRace::CreateReplayRecorder() {
    auto pkRecorder = std::make_unique<ReplayRecorder>();
    pkRecorder->SetServices(m_kParts.pkRender, m_kParts.pkPilotLink);
    return pkRecorder;
}
