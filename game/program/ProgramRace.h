// The program's part of each race: the race game of its current game, the race entry that
// gives the race scene, the physics and the pilots their race, the player's key maps and
// force feedback, the karts' state records, and the replay and in-game dialogs.
#pragma once

#include "game/program/CRaceGameLink.h"
#include "game/shell/CDriver.h"
#include "game/shell/CGameFlow.h"
#include "game/shell/GameLinks.h"
#include "game/shell/RenderLinks.h"
#include "game/gui/HudDialogs.h"
#include "game/race/CPhysicsDriver.h"
#include "game/shell/RaceModeLinks.h"

#include <functional>

class CAIDriver;
class CKartInputDriver;
class CGamePhysicsDriver;
class CPilotRaceContext;
class CRaceGame;
class CRaceSceneLink;
class CRenderDriver;

// The drivers and the game the race entry reaches; each may be null.
struct ProgramRaceParts {
    std::function<CRaceGame*()> kRaceGame;
    CRaceSceneLink* pkScene = nullptr;
    CRenderDriver* pkRender = nullptr;
    CGamePhysicsDriver* pkPhysics = nullptr;
    CKartInputDriver* pkInput = nullptr;
    CPilotRaceContext* pkPilots = nullptr;
    // The pilot animator (the replay plays the pilots' animations back).
    IPilotLink* pkPilotLink = nullptr;
    CAIDriver* pkAI = nullptr;
};

class CProgramRace : public IRaceModeServices {
public:
    void SetParts(const ProgramRaceParts& kParts) { m_kParts = kParts; }

    IRaceGameLink* GetRaceGame() override;
    void PrepareRace() override;
    void InstallRaceKeyMaps() override;
    void SetupForceFeedback() override;
    void StopForceFeedback() override;
    void ReleaseForceFeedback() override;
    void ConnectKartStates() override;
    std::unique_ptr<IReplayLink> CreateReplayRecorder() override;
    IInGameDialogs* GetInGameDialogs() override { return &m_kDialogs; }

    // The physics' setup of the race, from the race game and the loaded race scene.
    void BuildPhysicsSetup(CPhysicsRaceSetup& kSetup);

private:
    // The physics' kart frames go into the race game's kart states.
    class CKartStates : public KartStateListener {
    public:
        void OnKartState(int iSlot, const CReplayFrame& kFrame) override;
        CRaceGame* m_pkRaceGame = nullptr;
    };

    CRaceGame* RaceGame() const { return m_kParts.kRaceGame ? m_kParts.kRaceGame() : nullptr; }

    ProgramRaceParts m_kParts;
    CRaceGameLink m_kLink;
    CKartStates m_kStates;
    CHudDialogs m_kDialogs;
};
