// Fixture of the career tests: the game-type fixture with the career's data files (a small
// carriere.txt of two races a class, three sponsors a class, amateur prizes and the
// committed shop layout) and the texts the career shows.
#pragma once

#include "game/career/CCareerGameType.h"
#include "game/career/ShopLayout.h"
#include "game/career/tests/GameTypeTestSupport.h"

namespace career_test {

// Two 100cc races (the second a sponsor race), one 125cc race, one 250cc race.
constexpr const char* SMALL_CAREER =
    "STARTING CASH 1000\n"
    "MARKET VALUE 0.30 0.20 0.10 0.05 0.01 -0.05 -0.10 -0.20\n"
    "TRACK SHORT FEE LAPS PRIZES SPONSOR END\n"
    "0 1 100 3 1000 600 300 100 0 0\n"
    "6 1 100 3 1100 700 400 200 1 0\n"
    "3 1 100 3 1200 800 500 300 0 0\n"
    "0 0 0 0 0 0 0 0 0 1\n"
    "1 0 200 4 2000 1000 500 250 0 0\n"
    "0 0 0 0 0 0 0 0 0 1\n"
    "7 1 300 4 3000 1500 700 350 0 0\n"
    "0 0 0 0 0 0 0 0 0 1\n"
    "AMATEUR LAPS 2 2 2 2 2 2 2 2 2 2\n";

inline std::string SponsorFile(int iCount100)
{
    std::string kText;
    int iName = 860;
    for (int c = 0; c < 3; ++c) {
        int n = c == 0 ? iCount100 : 3;
        kText += "CLASS COUNT " + std::to_string(n) + "\n";
        for (int i = 0; i <= n; ++i) {
            int iBase = 100 * (c + 1) + 10 * i;
            kText += "P " + std::to_string(iBase + 3) + " P " + std::to_string(iBase + 2) + " P " +
                     std::to_string(iBase + 1) + " POLE " + std::to_string(iBase) + " N " + std::to_string(iName++) + "\n";
        }
    }
    return kText;
}

inline std::string CareerStrings()
{
    std::string kText = GameTypeStrings();
    kText += "7,Nobody\n300,No money\n301,Worthless\n302,Nobody pays\n303,Sell the\n304,Sell for\n305,None\n"
             "306,Install\n307,Remove\n310,FT\n311,RT\n312,FB\n313,RB\n314,FP\n315,BP\n316,Crowns\n317,Engine\n"
             "318,Frame\n320,Tyres\n321,Brakes\n322,Pipes\n324,Engines\n325,Frames\n420,Amateur fee\n421,Total\n"
             "525,Entry fee\n";
    for (int i = 0; i < 22; ++i)
        kText += std::to_string(600 + 5 * i) + ",part" + std::to_string(i) + "\n" + std::to_string(601 + 5 * i) +
                 ",sale" + std::to_string(i) + "\n";
    for (int i = 860; i < 880; ++i)
        kText += std::to_string(i) + ",S" + std::to_string(i) + "\n";
    return kText;
}

class CareerGameTest : public GameTypeTest {
protected:
    void SetUp() override
    {
        GameTypeTest::SetUp();
        LoadStrings(CareerStrings());
        WriteFile(CAREER_TABLES_PATH, SMALL_CAREER);
        WriteFile(SPONSORS_PATH, SponsorFile(3));
        WriteFile(AMATEURS_PATH, "A B C D\n100 50 20 10\n200 100 50 20\n300 150 70 30\n400 200 90 40\n500 250 100 50\n"
                                 "A B C D\n110 0 0 0\n120 0 0 0\n130 0 0 0\n140 0 0 0\n150 0 0 0\n"
                                 "A B C D\n210 0 0 0\n220 0 0 0\n230 0 0 0\n240 0 0 0\n250 0 0 0\n");
        WriteFile(SHOP_LAYOUT_PATH, ReadFile(std::string(KART_SOURCE_DIR) + "/data/scripts/shop.txt"));
        ResetCareerTables();
        DeclareControls();
    }
    void TearDown() override
    {
        ResetCareerTables();
        GameTypeTest::TearDown();
    }

    // The kinds of the career screens' controls (the recording menus make a control of the
    // kind first asked for otherwise).
    void DeclareControls()
    {
        using R = CRecordingMenuServices;
        for (const char* pcButton :
             {"Installer", "Vendre", "Reparer", "piton_career_acheter", "carriere_pieces_montant_argent",
              "carriere_magasin_montant_argent", "carriere_ajustement_montant_argent",
              "carriere_course_amateur_montant_argent", "carriere_montant_argent"})
            m_kMenus.AddControl(pcButton, R::KIND_BUTTON);
        for (const char* pcList : {"carriere_course_amateur_champ_liste", "career_pieces_list", "piece_selectionnee_liste",
                                   "renumerations_race_career_list", "mp_comandites_list"})
            m_kMenus.AddControl(pcList, R::KIND_LIST);
        m_kMenus.AddControl("mesh", R::KIND_MODEL_VIEW);
        for (int h = 0; h < 8; ++h) {
            m_kMenus.AddControl("choix" + std::to_string(h), R::KIND_BUTTON);
            for (const char* pcText : {"description", "cout", "autre"})
                m_kMenus.AddControl(pcText + std::to_string(h), R::KIND_TEXT);
        }
    }

    static CCareerGameType& Career() { return *GetCareerGameType(); }
    static KartRecord& Player() { return Record(0); }

    void NewCareer()
    {
        NewGame(GAME_CAREER);
        ASSERT_NE(GetCareerGameType(), nullptr);
    }

    // A spare engine of the first model, worn 40 %, bought for 1000.
    static CEnginePart WornEngine()
    {
        CEnginePart kWorn = GetEnginePrototype(0);
        kWorn.Damage = 40.0f;
        kWorn.Price = 1000;
        return kWorn;
    }

    // A worn engine (WornEngine) added to the player's spares and chosen in the workshop:
    // the kind selector on engines (its kind 7), the first spare selected.
    void ChooseWornSpareEngine()
    {
        Player().SpareEngines.push_back(WornEngine());
        Career().FillCareerPartsList();
        Career().HandleShopRequest(5000);
        Career().HandleShopRequest(5000);
        Career().UpdateWorkshopSelection();
        m_kMenus.FindList("career_pieces_list")->SelectRow(0);
        Career().UpdateWorkshopSelection();
    }

    // Qualifying alone (the player's best lap), as the career screen starts it.
    void Qualify(float fPlayerLap = 50.0f)
    {
        Career().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        Career().StartRun(RUN_QUALIFYING, false);
        PlayRun({{LOCAL_KART_NUMBER, ACTIVITY_FINISHED, fPlayerLap}});
    }

    // The race with the player at a place (0-based), the others in roster order.
    void Race(int iPlayerPlace)
    {
        Career().StartRun(RUN_RACE, false);
        std::vector<KartRun> kOrder;
        for (int i = 1; i < Menu().GetRosterSize(); ++i)
            kOrder.push_back({Menu().KartOfSlot(i)});
        kOrder.insert(kOrder.begin() + iPlayerPlace, KartRun{LOCAL_KART_NUMBER});
        PlayRun(kOrder);
    }
};

} // namespace career_test
