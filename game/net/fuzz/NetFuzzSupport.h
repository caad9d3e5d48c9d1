// What the network fuzz targets share: a machine of a networked game with its own game
// objects (a link that uses what the network hands the race: kart states, race ends, laps,
// results), and the checks of what arrived in the game.
#pragma once

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CurrentGame.h"
#include "game/career/CNetRaceResults.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/net/CMultiSession.h"
#include "game/net/CNetClient.h"
#include "game/net/CNetServer.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/ILobbyView.h"
#include "game/net/INetGameLink.h"
#include "game/net/NetAddress.h"
#include "game/net/NetGameMessages.h"

#include <cmath>
#include <memory>
#include <string>

// A broken promise of the network code: the fuzzer reports it as a crash.
#define NET_FUZZ_CHECK(condition) \
    do {                          \
        if (!(condition))         \
            __builtin_trap();     \
    } while (0)

namespace netfuzz {

inline bool IsFinite(const NiVec3& k)
{
    return std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z);
}

class FuzzLink : public INetGameLink {
public:
    // The application's game object, so that the game type works on it too.
    CGame* GetGame() override { return GetCurrentGame(); }
    float GetTopSpeedScale() override { return 90.0f; }
    CPlayerProfile& GetPlayerProfile() override { return m_kProfile; }
    void TakeProfileFromLocalPlayer() override {}
    ILobbyListener* GetApplicationLobbyListener() override { return nullptr; }

    // A state moves a kart of this race other than the local one; it blends into the kart's
    // frame as a remote kart's controller would.
    void SetKartControls(int iSlot, const CReplayFrame& kFrame) override
    {
        CRaceContestant* pkContestant = RaceSlot(iSlot);
        NET_FUZZ_CHECK(iSlot != 0);
        NET_FUZZ_CHECK(IsFinite(kFrame.m_kPosition) && std::isfinite(kFrame.m_kRotation.w) &&
                       std::isfinite(kFrame.m_kRotation.x) && std::isfinite(kFrame.m_kRotation.y) &&
                       std::isfinite(kFrame.m_kRotation.z));
        CReplayFrame kBlend;
        kBlend.Interpolate(0.5f, pkContestant->m_kFrame, kFrame);
        GetCurrentRaceGame()->SetKartFrame(iSlot, kBlend);
        NET_FUZZ_CHECK(IsFinite(pkContestant->m_kFrame.m_kPosition));
    }
    void OnKartStatus(int iSlot, int iCode) override
    {
        RaceSlot(iSlot);
        NET_FUZZ_CHECK(iCode == 2 || iCode == 3);
    }
    void OnNetKartEnd(int iKartNumber) override
    {
        NET_FUZZ_CHECK(GetCurrentRaceGame() && GetCurrentRaceGame()->GetContestantByKart(iKartNumber));
    }
    void OnKartLap(int iSlot, int iLap, float fLapTime, bool) override
    {
        CRaceContestant* pkContestant = RaceSlot(iSlot);
        NET_FUZZ_CHECK(std::isfinite(fLapTime));
        pkContestant->m_iLapCount = iLap;
    }
    void OnRaceResults(const CNetRaceResults& kResults) override
    {
        for (int i = 0; i < MAX_KARTS; ++i)
            NET_FUZZ_CHECK(std::isfinite(kResults.m_afSpeed[i]) && std::isfinite(kResults.m_afBestLap[i]) &&
                           std::isfinite(kResults.m_afRaceTime[i]));
        m_kResults = kResults;
        m_bHasResults = true;
        // As the game flow does: the game type keeps them until the menus come back.
        if (CGameType* pkType = GetCurrentGameType())
            pkType->StoreRaceResults(kResults);
        if (m_pkDriver)
            m_pkDriver->EnterRaceOver(&kResults);
    }
    void OnPilotEvent(int iSlot, int) override { RaceSlot(iSlot); }
    void OnPilotSignal(int iSlot) override { RaceSlot(iSlot); }
    void SetAspiration(int iSlot, bool) override { RaceSlot(iSlot); }
    int GetRaceState() override { return m_iRaceState; }
    void OnStartSignal() override
    {
        CRaceGame* pkRace = GetCurrentRaceGame();
        NET_FUZZ_CHECK(pkRace != nullptr);
        pkRace->m_bClockRunning = true;
        pkRace->m_fRaceClock = -10000.0f;
    }
    void OnCountdown(float fRaceClock) override
    {
        NET_FUZZ_CHECK(std::isfinite(fRaceClock));
        if (fRaceClock > 0.0f)
            m_iRaceState = 1;
    }
    void OnKartRaceEnd(int iKartNumber, int iEndStatus) override
    {
        NET_FUZZ_CHECK(GetCurrentRaceGame() && GetCurrentRaceGame()->GetContestantByKart(iKartNumber));
        NET_FUZZ_CHECK(iEndStatus >= 1 && iEndStatus <= 3);
    }
    void RequestMenu() override { m_bMenuPending = true; }
    // The game type draws the grid and starts the run (its loading screen is this flag).
    void SetStartOrder() override
    {
        if (CGameType* pkType = GetCurrentGameType())
            pkType->SetStartOrder();
    }
    void StartRace() override
    {
        if (CGameType* pkType = GetCurrentGameType())
            pkType->StartRun(RUN_RACE, false);
        m_bLoadPending = true;
    }

    CNetworkDriver* m_pkDriver = nullptr;
    CPlayerProfile m_kProfile;
    CNetRaceResults m_kResults;
    bool m_bHasResults = false;
    int m_iRaceState = 0;
    bool m_bLoadPending = false;
    bool m_bMenuPending = false;

private:
    // The contestant of a slot this race holds; anything else is a fault of the caller.
    CRaceContestant* RaceSlot(int iSlot)
    {
        CRaceGame* pkRace = GetCurrentRaceGame();
        NET_FUZZ_CHECK(pkRace != nullptr);
        CRaceContestant* pkContestant = pkRace->GetContestant(iSlot);
        NET_FUZZ_CHECK(pkContestant != nullptr);
        return pkContestant;
    }
};

struct FuzzMachine {
    explicit FuzzMachine(const char* pcName, int iCircuits)
    {
        SetNetSearchBroadcast(kNetLoopbackBroadcast);
        DeleteCurrentGame();
        SwitchToMenuGame().NewGame(GAME_MULTIPLAYER);
        for (int i = 0; i < iCircuits; ++i) {
            CircuitInstance kCircuit;
            kCircuit.Laps = 2;
            kCircuit.TrackIndex = 3 + i;
            GetCurrentGame()->GetDescription()->Circuits.push_back(kCircuit);
        }
        m_kLink.m_pkDriver = &m_kDriver;
        m_kLink.m_kProfile.UserName = pcName;
        m_kDriver.SetLink(&m_kLink);
        m_kDriver.SetLobbyView(&m_kView);
        m_kDriver.Start();
        Session().SetLocalPlayer();
    }
    ~FuzzMachine()
    {
        m_kDriver.Stop();
        ReplaceCurrentGameType(GAME_NONE);
        DeleteCurrentGame();
    }
    CMultiSession& Session() { return *m_kDriver.GetSessionController(); }

    // Back to the menus as the game flow goes: the menu game, then the game type's results.
    void ToMenus()
    {
        SwitchToMenuGame();
        if (CGameType* pkType = GetCurrentGameType())
            pkType->ProcessRaceResults();
    }

    void Step(float fElapsed)
    {
        m_kDriver.Receive(fElapsed);
        if (m_kLink.m_bLoadPending && GetCurrentMenuGame()) {
            m_kLink.m_bLoadPending = false;
            SwitchToRaceGame();
            Session().OnRaceStart();
        }
        if (CRaceGame* pkRace = GetCurrentRaceGame())
            if (pkRace->m_bClockRunning)
                pkRace->m_fRaceClock += fElapsed;
        if (m_kLink.m_bMenuPending && GetCurrentRaceGame()) {
            m_kLink.m_bMenuPending = false;
            ToMenus();
            if (Session().GetRole() != 0)
                Session().ReturnToLobby();
        }
        m_kDriver.Send(fElapsed);
    }

    FuzzLink m_kLink;
    CRecordingLobbyView m_kView;
    CNetworkDriver m_kDriver;
};

// A name as it may stand in a list: short, without control characters or the column mark.
inline void CheckName(const std::string& kName)
{
    NET_FUZZ_CHECK(kName.size() <= kNetNameLength);
    for (char c : kName)
        NET_FUZZ_CHECK(c != '|' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

// Uses what the network left in a game: the roster, its colours and numbers, the circuits
// and the start order.
inline void UseGame(CGame* pkGame)
{
    if (!pkGame)
        return;
    std::vector<CPilotProfile> kRoster;
    if (auto* pkMenu = dynamic_cast<CMenuGame*>(pkGame)) {
        kRoster = pkMenu->GetRoster();
        NET_FUZZ_CHECK(pkMenu->GetRosterSize() <= MAX_KARTS);
        pkMenu->MakeColoursUnique();
        pkMenu->MakeNumbersUnique();
    } else if (auto* pkRace = dynamic_cast<CRaceGame*>(pkGame)) {
        for (int i = 0; i < pkRace->GetContestantCount(); ++i) {
            kRoster.push_back(pkRace->GetContestant(i)->m_kPilot);
            NET_FUZZ_CHECK(IsFinite(pkRace->GetContestant(i)->m_kFrame.m_kPosition));
        }
    }
    bool abSeen[MAX_KARTS] = {};
    for (const CPilotProfile& kEntry : kRoster) {
        NET_FUZZ_CHECK(kEntry.PlayerId < MAX_KARTS && !abSeen[kEntry.PlayerId]);
        abSeen[kEntry.PlayerId] = true;
        NET_FUZZ_CHECK(kEntry.TypeSkin >= 0 && kEntry.TypeSkin < COLOUR_COUNT);
        NET_FUZZ_CHECK(kEntry.KartNumber < RACING_NUMBER_LIMIT);
        CheckName(kEntry.Name);
        RgbaColour kColour;
        kEntry.GetColourRgb(kColour, 2);
        NET_FUZZ_CHECK(!kEntry.GetKartSkinPath(1).empty());
    }
    const CGameDescription* pkDescription = pkGame->GetDescription();
    if (!pkDescription)
        return;
    for (const CircuitInstance& kCircuit : pkDescription->Circuits) {
        NET_FUZZ_CHECK(kCircuit.GetTrackInfo() != nullptr);
        NET_FUZZ_CHECK(kCircuit.GetTrackFileName()[0] != '\0');
        NET_FUZZ_CHECK(kCircuit.KartCategory >= 0 && kCircuit.KartCategory < KART_CATEGORY_COUNT);
        NET_FUZZ_CHECK(kCircuit.Weather >= 0 && kCircuit.Weather <= 3 && kCircuit.Laps >= 1);
    }
    if (!pkDescription->Circuits.empty())
        NET_FUZZ_CHECK(pkGame->GetCurrentCircuit() != nullptr);
    // The grid as the race sets it: each player's position in the start order.
    for (const CPilotProfile& kEntry : kRoster) {
        int iGrid = -1;
        for (int i = 0; i < MAX_KARTS && iGrid < 0; ++i)
            if (pkDescription->Ranking[i] == kEntry.PlayerId)
                iGrid = i;
        NET_FUZZ_CHECK(iGrid < MAX_KARTS);
    }
}

// Uses the session controller's lobby: its chat box and server rows.
inline void UseLobby(FuzzMachine& kMachine)
{
    kMachine.Session().RefreshChatBox();
    for (const ILobbyView::ChatRow& kRow : kMachine.m_kView.m_kChatRows)
        NET_FUZZ_CHECK(!kRow.kText.empty());
    for (const auto& kLine : kMachine.Session().GetChatLines())
        NET_FUZZ_CHECK(kLine.iSender >= -1 && kLine.iSender < MAX_KARTS);
}

} // namespace netfuzz
