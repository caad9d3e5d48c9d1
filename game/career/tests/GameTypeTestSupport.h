// Fixture of the game-type tests: a working folder with a string table, 24 pilots, the
// recording menus installed, and the application's game object; helpers that play a run
// through the same switches the game flow makes (race game, results, menu game).
#pragma once

#include "game/career/CAIContestantPool.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CKartPart.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CSoloGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/tests/CareerTestSupport.h"
#include "game/shell/CRecordingMenuServices.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <string>
#include <vector>

namespace career_test {

// The texts the screens use.
inline std::string GameTypeStrings()
{
    return "18,short\n19,long\n28,km/h\n29,mph\n100,100cc\n101,125cc\n102,250cc\n400,sun\n401,cloud\n"
           "402,rain\n403,variable\n410,disq\n411,left\n412,dnf\n434,laps\n435,lap\n500,Place\n501,Grid\n"
           "511,1st\n512,2nd\n513,3rd\n514,4th\n515,5th\n516,6th\n517,7th\n518,8th\n750,Quarry\n751,Autumn\n"
           "752,Desert\n753,Old Town\n754,Seacoast\n755,Tokyo\n756,Egypt\n757,Road\n758,Alps\n759,Stadium\n";
}

// What one kart did in a run.
struct KartRun {
    int iKart = 0;
    int iActivity = ACTIVITY_FINISHED;
    float fBestLap = NO_TIME;
    float fRaceTime = 0.0f;
    float fSpeed = 0.0f;
};

class GameTypeTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        LoadStrings(GameTypeStrings());
        InitTrackTable();
        InitPartCatalogue();
        LoadPilots(24);
        GetCurrentProfile().SetDefaults();
        GetCurrentProfile().UserName = "Player";
        GetCurrentProfile().KartNumber = 1;
        SetGameTypeFactory(nullptr);
        SetGeneralSettings(2, 0.05f);
        ClearCategoryThresholds();
        SetAutoWin(false);
        SetMenuServices(&m_kMenus);
        CrtSrand(1);
        SwitchToMenuGame();
    }
    void TearDown() override
    {
        ReplaceCurrentGameType(GAME_NONE);
        DeleteCurrentGame();
        SetMenuServices(nullptr);
        SetAutoWin(false);
        ClearCategoryThresholds();
        SetGeneralSettings(0, 0.0f);
        GetCurrentProfile().SetDefaults();
        GetCurrentProfile().UserName.clear();
        CareerTest::TearDown();
    }

    static CMenuGame& Menu() { return *GetCurrentMenuGame(); }
    static CGameDescription& Description() { return *GetCurrentGame()->GetDescription(); }
    static CGameType& Type() { return *GetCurrentGameType(); }
    static KartRecord& Record(int iSlot) { return *GetCurrentGame()->KartRecordList()[static_cast<std::size_t>(iSlot)]; }

    // A new game of a code whose type is made by the game (or none, code 4).
    void NewGame(int iCode) { Menu().NewGame(iCode); }

    // Circuits of (track, layout, class), laps 3, sunny, qualified as asked.
    static void AddCircuits(const std::vector<std::vector<int>>& kCircuits, bool bQualified = true)
    {
        for (const std::vector<int>& kOne : kCircuits) {
            CircuitInstance kCircuit;
            kCircuit.TrackIndex = kOne[0];
            kCircuit.LongTrack = kOne[1];
            kCircuit.KartCategory = kOne[2];
            kCircuit.Qualified = bQualified;
            Description().Circuits.push_back(kCircuit);
        }
    }

    // Fills the roster up to iCount karts with pilots 0, 1, ...
    static void FillRoster(int iCount)
    {
        for (int p = 0; Menu().GetRosterSize() < iCount; ++p)
            Menu().AddAIPilot(p);
    }

    // The results of a run as the game flow delivers them: the race game is made, each
    // kart's end is written, the results are stored, the menu game comes back (without the
    // karts of players who left) and the game type processes them. Karts not listed finish
    // in roster order behind.
    static CNetRaceResults PlayRun(const std::vector<KartRun>& kKarts, bool bWithResults = true,
                                   const std::vector<int>& kLeft = {})
    {
        CRaceGame* pkRace = SwitchToRaceGame();
        for (int iKart : kLeft)
            pkRace->SetKartLeft(iKart, true);
        CNetRaceResults kResults;
        std::vector<int> kOrder;
        for (const KartRun& kKart : kKarts) {
            kOrder.push_back(kKart.iKart);
            kResults.m_afBestLap[kKart.iKart] = kKart.fBestLap;
            kResults.m_afRaceTime[kKart.iKart] = kKart.fRaceTime;
            kResults.m_afSpeed[kKart.iKart] = kKart.fSpeed;
            if (CRaceContestant* pkContestant = pkRace->GetContestantByKart(kKart.iKart))
                pkContestant->GetKartRecord()->Activity = kKart.iActivity;
        }
        for (int i = 0; i < pkRace->GetContestantCount(); ++i) {
            int iKart = pkRace->KartOfSlot(i);
            if (std::find(kOrder.begin(), kOrder.end(), iKart) == kOrder.end()) {
                kOrder.push_back(iKart);
                pkRace->GetContestantValue(i)->Activity = ACTIVITY_FINISHED;
                kResults.m_afBestLap[iKart] = 60.0f + static_cast<float>(i);
            }
        }
        for (std::size_t j = 0; j < kOrder.size() && j < MAX_KARTS; ++j)
            kResults.m_aucOrder[j] = static_cast<std::uint8_t>(kOrder[j]);
        if (bWithResults)
            GetCurrentGameType()->StoreRaceResults(kResults);
        SwitchToMenuGame();
        GetCurrentGameType()->ProcessRaceResults();
        return kResults;
    }

    // Kart numbers in roster order.
    static std::vector<int> RosterKarts()
    {
        std::vector<int> kKarts;
        for (int i = 0; i < Menu().GetRosterSize(); ++i)
            kKarts.push_back(Menu().KartOfSlot(i));
        return kKarts;
    }

    bool Logged(const std::string& kLine) const
    {
        const std::vector<std::string>& kCalls = m_kMenus.Calls();
        return std::find(kCalls.begin(), kCalls.end(), kLine) != kCalls.end();
    }

    CRecordingMenuServices m_kMenus;
};

constexpr const char* LOADING_REQUEST = "RequestScript(menu_loading.txt, base_container, fade)";

} // namespace career_test
