// Game descriptions and circuits, the roster with its slot tables, and the menu and race
// game forms.
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/tests/CareerTestSupport.h"
#include "platform/win32/Crt.h"

#include <cmath>
#include <random>
#include <set>

using namespace career_test;

namespace {

// Records which game types were created and destroyed.
struct GameTypeLog {
    std::vector<int> kCreated;
    int iAlive = 0;
};

class TestGameType : public CGameType {
public:
    TestGameType(GameTypeLog& kLog, int iCode) : CGameType(false), m_kLog(kLog), m_iCode(iCode)
    {
        kLog.kCreated.push_back(iCode);
        ++kLog.iAlive;
    }
    ~TestGameType() override { --m_kLog.iAlive; }
    GameTypeLog& m_kLog;
    int m_iCode;
};

class GameObjectsTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        InitTrackTable();
        InitPartCatalogue();
        LoadPilots(24);
        GetCurrentProfile().SetDefaults();
        GetCurrentProfile().UserName = "Player";
        SetGameTypeFactory([this](int iCode) { return std::make_unique<TestGameType>(m_kLog, iCode); });
    }
    void TearDown() override
    {
        ReplaceCurrentGameType(GAME_NONE);
        SetGameTypeFactory(nullptr);
        GetCurrentProfile().SetDefaults();
        GetCurrentProfile().UserName.clear();
        CareerTest::TearDown();
    }

    // The slot tables and the roster agree: every slot maps to its kart number and back,
    // kart numbers are distinct and below 8, kart numbers not raced map to no slot, and
    // every entry has a record of its own.
    static void ExpectConsistent(const CMenuGame& kGame)
    {
        const std::vector<CPilotProfile>& kRoster = kGame.GetRoster();
        ASSERT_LE(kRoster.size(), 8u);
        ASSERT_EQ(RosterCount, static_cast<int>(kRoster.size()));
        std::set<int> kKarts;
        std::set<KartRecord*> kRecords;
        for (std::size_t i = 0; i < kRoster.size(); ++i) {
            int iKart = kRoster[i].PlayerId;
            ASSERT_LT(iKart, 8);
            EXPECT_TRUE(kKarts.insert(iKart).second);
            EXPECT_EQ(KartOfSlotTable[i], iKart);
            EXPECT_EQ(SlotOfKartTable[iKart], i);
            EXPECT_EQ(kGame.SlotOfKart(iKart), static_cast<int>(i));
            ASSERT_NE(kRoster[i].m_pkKartRecord, nullptr);
            EXPECT_TRUE(kRecords.insert(kRoster[i].m_pkKartRecord).second);
            EXPECT_LT(kRoster[i].TypeSkin, 8);
            EXPECT_LT(kRoster[i].KartNumber, 100);
        }
        for (std::size_t i = kRoster.size(); i < 8; ++i)
            EXPECT_EQ(KartOfSlotTable[i], 0);
        for (int k = 0; k < 8; ++k)
            if (!kKarts.count(k)) {
                EXPECT_EQ(SlotOfKartTable[k], 255);
            }
    }

    GameTypeLog m_kLog;
};

} // namespace

TEST_F(GameObjectsTest, WeatherResolution)
{
    struct Case {
        int iWeather, iTrack, iExpected;
    };
    const Case akCases[] = {{3, 9, 0}, {2, 9, 0}, {1, 9, 0}, {2, 8, 1}, {1, 8, 1}, {2, 0, 2},
                            {3, 2, 0}, {3, 6, 0}, {0, 4, 0}};
    for (const Case& kCase : akCases)
        EXPECT_EQ(ResolveWeather(kCase.iWeather, kCase.iTrack), kCase.iExpected)
            << kCase.iWeather << " on " << kCase.iTrack;
    // Variable weather draws sunny 3 in 5; rain never on track 8.
    CrtSrand(11);
    int aiCounts[3] = {};
    for (int i = 0; i < 5000; ++i)
        ++aiCounts[ResolveWeather(WEATHER_VARIABLE, 0)];
    EXPECT_NEAR(aiCounts[0] / 5000.0, 0.6, 0.03);
    EXPECT_NEAR(aiCounts[2] / 5000.0, 0.2, 0.03);
    for (int i = 0; i < 500; ++i)
        EXPECT_NE(ResolveWeather(WEATHER_VARIABLE, 8), WEATHER_RAINY);
}

TEST_F(GameObjectsTest, QualifyingTimeSlotsAndDraws)
{
    struct Case {
        float fLevel;
        int iBand;
    };
    const Case akCases[] = {{1.0f, 3}, {0.99f, 3}, {0.5f, 2}, {0.0f, 0}, {0.26f, 1},
                            {7.0f, 3}, {-0.5f, 0}, {NAN, 0}};
    for (const Case& kCase : akCases)
        EXPECT_EQ(GetAIQualifBand(kCase.fLevel), kCase.iBand) << kCase.fLevel;
    CircuitInstance kCircuit;
    kCircuit.TrackIndex = 4;
    kCircuit.LongTrack = 1;
    kCircuit.KartCategory = 2;
    float* pfSlot = kCircuit.GetAIQualifSlot(2.0f, true);
    ASSERT_EQ(pfSlot, &GetTrackInfo(4)->AIRefTime[2][1][3]);
    std::string kStamp = GetTrackInfo(4)->AIRefStamp[2][1][3];
    EXPECT_NE(kStamp, AI_STAMP_DEFAULT);
    EXPECT_EQ(kStamp.find_first_of(" \n"), std::string::npos);
    EXPECT_LE(kStamp.size(), 29u);
    *pfSlot = 60.0f;
    for (int iWeather : {0, 1, 2}) {
        kCircuit.Weather = iWeather;
        CrtSrand(3);
        float fTime = kCircuit.ComputeAIQualifTime(1.0f);
        CrtSrand(3);
        int r = CrtRand() % 100;
        float fExpected = 60.0f * (1.0f + 0.02f * static_cast<float>(std::pow(60.0, 0.25)) + 0.001f * r);
        fExpected *= iWeather == 1 ? 1.05f : (iWeather == 2 ? 1.2f : 1.0f);
        EXPECT_FLOAT_EQ(fTime, fExpected) << iWeather;
    }
    kCircuit.KartCategory = 3;
    EXPECT_EQ(kCircuit.GetAIQualifSlot(0.5f, true), nullptr);
    EXPECT_GT(kCircuit.ComputeAIQualifTime(0.5f), AI_REF_TIME_DEFAULT);
}

TEST_F(GameObjectsTest, DescriptionsAndCircuits)
{
    CircuitInstance kDefault;
    EXPECT_EQ(kDefault.KartCategory, 0);
    EXPECT_TRUE(kDefault.Qualified);
    EXPECT_EQ(kDefault.TimeQualif[0], 20.0f);
    EXPECT_EQ(kDefault.TimeQualif[7], 13.0f);
    EXPECT_STREQ(kDefault.GetTrackFileName(), "typique-court");
    for (int i = 0; i < 40; ++i)
        kDefault.RaiseFactor();
    EXPECT_EQ(kDefault.LapFactor, 1.0f);
    CGameDescription kDescription(GAME_ARCADE_SINGLE);
    EXPECT_EQ(kDescription.Ranking[0], START_ORDER_UNSET);
    EXPECT_EQ(kDescription.GetCurrentCircuit(), nullptr);
    kDescription.AddCircuits({{9, 1}, {8, 0}, {0, 1}}, 1, WEATHER_RAINY, 5);
    ASSERT_EQ(kDescription.CircuitCount(), 3);
    EXPECT_EQ(kDescription.Circuits[0].Weather, WEATHER_SUNNY);
    EXPECT_EQ(kDescription.Circuits[1].Weather, WEATHER_MODERATE);
    EXPECT_EQ(kDescription.Circuits[2].Weather, WEATHER_RAINY);
    EXPECT_STREQ(kDescription.Circuits[2].GetTrackFileName(), "typique-long");
    EXPECT_EQ(kDescription.Circuits[2].Laps, 5);
    kDescription.CurrentCircuit = 2;
    kDescription.AddCircuits({{1, 0}}, 1, WEATHER_SUNNY, 3);
    EXPECT_EQ(kDescription.CurrentCircuit, 2);
    kDescription.AddCircuit(kDefault);
    EXPECT_EQ(kDescription.CurrentCircuit, 0);
    // Past the end: the last circuit.
    kDescription.CurrentCircuit = 99;
    EXPECT_EQ(kDescription.GetCurrentCircuit(), &kDescription.Circuits.back());
}

TEST_F(GameObjectsTest, NewGameResetsTheRosterAndTheGameType)
{
    struct Case {
        int iCode, iStored, iRoster;
        bool bGameType;
    };
    const Case akCases[] = {{0, 0, 1, true}, {1, 1, 1, true}, {2, 2, 1, true}, {3, 3, 0, true},
                            {4, 4, 1, false}, {5, 1, 1, true}, {6, 6, 1, true}, {7, 7, 1, true},
                            {9, 9, 1, false}};
    GetCurrentProfile().PreferedSkin[0] = 6;
    GetCurrentProfile().KartNumber = 21;
    CMenuGame kGame;
    for (const Case& kCase : akCases) {
        m_kLog.kCreated.clear();
        kGame.AddAIPilot(0);
        kGame.NewGame(kCase.iCode);
        EXPECT_EQ(kGame.GetDescription()->GameType, kCase.iStored) << kCase.iCode;
        EXPECT_EQ(kGame.GetRosterSize(), kCase.iRoster) << kCase.iCode;
        EXPECT_EQ(RosterCount, kCase.iRoster) << kCase.iCode;
        EXPECT_EQ(GetCurrentGameType() != nullptr, kCase.bGameType) << kCase.iCode;
        EXPECT_EQ(m_kLog.iAlive, kCase.bGameType ? 1 : 0) << kCase.iCode;
        ExpectConsistent(kGame);
    }
    kGame.NewGame(GAME_ARCADE_CHAMPIONSHIP);
    EXPECT_EQ(m_kLog.kCreated.back(), GAME_ARCADE_CHAMPIONSHIP);
    EXPECT_TRUE(kGame.IsGameType(GAME_ARCADE_SINGLE));
    const CPilotProfile* pkPlayer = kGame.LocalPlayerEntry();
    ASSERT_NE(pkPlayer, nullptr);
    EXPECT_EQ(pkPlayer->Name, "Player");
    EXPECT_EQ(pkPlayer->PlayerId, 7);
    EXPECT_EQ(pkPlayer->KartNumber, 21);
    EXPECT_EQ(pkPlayer->TypeSkin, 6);
    EXPECT_FALSE(pkPlayer->ReadyLoadGame);
    EXPECT_EQ(KartOfSlotTable[0], 7);
    EXPECT_EQ(SlotOfKartTable[7], 0);
}

TEST_F(GameObjectsTest, RaceGameAndBackKeepEveryRecord)
{
    auto pkMenu = std::make_unique<CMenuGame>();
    pkMenu->NewGame(GAME_ARCADE_SINGLE);
    ASSERT_TRUE(pkMenu->AddAIPilot(3));
    ASSERT_TRUE(pkMenu->AddAIPilot(4));
    std::vector<KartRecord*> kRecords = pkMenu->KartRecordList();
    kRecords[1]->Points = 17;
    auto pkRace = std::make_unique<CRaceGame>(*pkMenu);
    pkMenu.reset();
    EXPECT_EQ(GetPublishedRaceGame(), pkRace.get());
    EXPECT_EQ(GetPublishedContestantCount(), 3);
    EXPECT_EQ(pkRace->GetContestant(0)->m_iRole, ROLE_LOCAL);
    EXPECT_EQ(pkRace->GetContestant(2)->m_iRole, ROLE_COMPUTER);
    EXPECT_EQ(pkRace->GetContestantByKart(5), pkRace->GetContestant(2));
    EXPECT_EQ(pkRace->SlotOfKart(0), -1);
    EXPECT_EQ(pkRace->GetContestantByKart(0), nullptr);
    EXPECT_EQ(pkRace->GetContestantValue(1)->Activity, ACTIVITY_RACING);
    EXPECT_EQ(pkRace->m_fRaceClock, CRaceGame::START_CLOCK);
    pkRace->AdvanceClock(1.0f);
    EXPECT_EQ(pkRace->m_fRaceClock, CRaceGame::START_CLOCK);
    pkRace->m_bClockRunning = true;
    pkRace->AdvanceClock(1.5f);
    EXPECT_EQ(pkRace->m_fRaceClock, CRaceGame::START_CLOCK + 1.5f);
    CReplayFrame kFrame;
    kFrame.m_fSpeed = 12.0f;
    pkRace->SetKartFrame(1, kFrame);
    pkRace->SetKartFrame(9, kFrame);
    EXPECT_EQ(pkRace->GetContestant(1)->m_kFrame.m_fSpeed, 12.0f);
    pkRace->GetContestant(1)->SetKartFactor2(0.7f);
    EXPECT_EQ(kRecords[1]->RaceLevel, 0.7f);

    // A race with its results brings every entry back with its record.
    pkRace->EndState = END_RESULTS;
    pkMenu = std::make_unique<CMenuGame>(*pkRace);
    pkRace.reset();
    EXPECT_EQ(GetPublishedRaceGame(), nullptr);
    ASSERT_EQ(pkMenu->GetRosterSize(), 3);
    EXPECT_EQ(pkMenu->KartRecordList(), kRecords);
    EXPECT_EQ(kRecords[1]->Points, 17);
    EXPECT_FALSE(pkMenu->GetEntry(2).ReadyLoadGame);
    ExpectConsistent(*pkMenu);
}

TEST_F(GameObjectsTest, AnAbandonedRaceBringsNobodyBack)
{
    // Also while the roster is set aside (qualifying): the player's entry leaves the store
    // with the race, the field set aside comes back when the store is restored, and no
    // record is lost or freed twice.
    for (bool bKept : {false, true}) {
        auto pkMenu = std::make_unique<CMenuGame>();
        pkMenu->NewGame(GAME_ARCADE_SINGLE);
        ASSERT_TRUE(pkMenu->AddAIPilot(3));
        ASSERT_TRUE(pkMenu->AddAIPilot(4));
        if (bKept)
            pkMenu->KeepRoster(true);
        auto pkRace = std::make_unique<CRaceGame>(*pkMenu);
        pkMenu.reset();
        pkRace->EndState = END_ABANDONED;
        pkMenu = std::make_unique<CMenuGame>(*pkRace);
        pkRace.reset();
        EXPECT_EQ(pkMenu->GetRosterSize(), 0) << bKept;
        EXPECT_EQ(RosterCount, 0) << bKept;
        EXPECT_EQ(pkMenu->LocalPlayerEntry(), nullptr) << bKept;
        ExpectConsistent(*pkMenu);
        if (!bKept)
            continue;
        pkMenu->KeepRoster(false);
        EXPECT_EQ(pkMenu->GetRosterSize(), 2);
        EXPECT_EQ(pkMenu->SlotOfKart(LOCAL_KART_NUMBER), -1);
        ExpectConsistent(*pkMenu);
    }
}

TEST_F(GameObjectsTest, PlayersWhoLeftAreDroppedAfterTheRace)
{
    CMenuGame kMenu;
    kMenu.NewGame(GAME_MULTIPLAYER);
    const std::uint8_t aucStats[5] = {1, 2, 3, 4, 5};
    for (int iKart : {7, 6, 5, 4}) {
        CPilotProfile kPlayer;
        kPlayer.Name = "P" + std::to_string(iKart);
        kPlayer.PlayerId = static_cast<std::uint8_t>(iKart);
        kPlayer.KartNumber = static_cast<std::uint8_t>(40 + iKart);
        kPlayer.TypeSkin = 20;
        ASSERT_TRUE(kMenu.AddNetPlayer(kPlayer, aucStats));
    }
    EXPECT_EQ(kMenu.GetEntry(1).TypeSkin, 7);
    EXPECT_EQ(kMenu.GetEntry(1).m_pkKartRecord->Points, 5);
    EXPECT_EQ(kMenu.GetEntry(1).m_pkKartRecord->NbPole, 1);
    CRaceGame kRace(kMenu);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(kRace.GetContestant(i)->m_iRole, ROLE_REMOTE);
    kRace.SetKartLeft(6, true);
    kRace.EndState = END_RESULTS;
    CMenuGame kAfter(kRace);
    ASSERT_EQ(kAfter.GetRosterSize(), 3);
    EXPECT_EQ(kAfter.GetEntry(1).Name, "P5");
    EXPECT_EQ(kAfter.GetEntry(2).Name, "P4");
    ExpectConsistent(kAfter);
}

TEST_F(GameObjectsTest, KartNumbersEnteringTheRosterAreChecked)
{
    CMenuGame kMenu;
    kMenu.NewGame(GAME_MULTIPLAYER);
    const std::uint8_t aucStats[5] = {};
    CPilotProfile kPlayer;
    for (int iKart : {8, 200}) {
        kPlayer.PlayerId = static_cast<std::uint8_t>(iKart);
        EXPECT_FALSE(kMenu.AddNetPlayer(kPlayer, aucStats)) << iKart;
    }
    kPlayer.PlayerId = 3;
    kPlayer.KartNumber = 250;
    EXPECT_TRUE(kMenu.AddNetPlayer(kPlayer, aucStats));
    EXPECT_EQ(kMenu.GetEntry(0).KartNumber, 99);
    EXPECT_FALSE(kMenu.AddNetPlayer(kPlayer, aucStats));
    for (int iKart = 0; iKart < 8; ++iKart) {
        kPlayer.PlayerId = static_cast<std::uint8_t>(iKart);
        kMenu.AddNetPlayer(kPlayer, aucStats);
    }
    EXPECT_EQ(kMenu.GetRosterSize(), 8);
    EXPECT_FALSE(kMenu.AddAIPilot(0));
    ExpectConsistent(kMenu);
    // A computer pilot whose usual number is taken gets the highest free one.
    kMenu.NewGame(GAME_ARCADE_SINGLE);
    kMenu.AddAIPilot(0);
    kMenu.AddAIPilot(1);
    kMenu.RemoveEntry(6);
    ASSERT_TRUE(kMenu.AddAIPilot(2));
    EXPECT_EQ(kMenu.GetEntry(2).PlayerId, 6);
    EXPECT_FALSE(kMenu.AddAIPilot(24));
    ExpectConsistent(kMenu);
}

TEST_F(GameObjectsTest, RandomRosterOperationsKeepTheTablesConsistent)
{
    for (unsigned uiSeed : {1234u, 7u, 99u, 2026u}) {
        std::mt19937 kRandom(uiSeed);
        auto kPick = [&](int iCount) { return static_cast<int>(kRandom() % static_cast<unsigned>(iCount)); };
        auto pkMenu = std::make_unique<CMenuGame>();
        pkMenu->NewGame(GAME_ARCADE_SINGLE);
        bool bKept = false;
        for (int iStep = 0; iStep < 3000; ++iStep) {
            const std::uint8_t aucStats[5] = {};
            CPilotProfile kPlayer;
            switch (kPick(11)) {
            case 0:
            case 1:
                pkMenu->AddAIPilot(kPick(30));
                break;
            case 2:
                kPlayer.PlayerId = static_cast<std::uint8_t>(kPick(10));
                kPlayer.KartNumber = static_cast<std::uint8_t>(kPick(256));
                kPlayer.TypeSkin = kPick(12);
                pkMenu->AddNetPlayer(kPlayer, aucStats);
                break;
            case 3:
                pkMenu->RemoveEntry(kPick(9));
                break;
            case 4:
                if (kPick(4) == 0)
                    pkMenu->ResetToLocalPlayer();
                break;
            case 5:
                // Kept and restored in pairs, as the practice runs do.
                pkMenu->KeepRoster(!bKept);
                bKept = !bKept;
                break;
            case 6:
                pkMenu->BackupRoster();
                break;
            case 7:
                pkMenu->RestoreRoster(kPick(2) == 0);
                break;
            case 8:
                pkMenu->MakeColoursUnique();
                pkMenu->MakeNumbersUnique();
                break;
            case 9: {
                auto pkRace = std::make_unique<CRaceGame>(*pkMenu);
                pkMenu.reset();
                for (int k = 0; k < 8; ++k)
                    if (kPick(6) == 0 && pkRace->SlotOfKart(k) > 0)
                        pkRace->SetKartLeft(k, true);
                pkRace->EndState = kPick(3);
                pkMenu = std::make_unique<CMenuGame>(*pkRace);
                break;
            }
            default:
                if (kPick(20) == 0 && !bKept)
                    pkMenu->NewGame(kPick(2) ? GAME_ARCADE_SINGLE : GAME_MULTIPLAYER);
                break;
            }
            ExpectConsistent(*pkMenu);
            if (HasFailure()) {
                ADD_FAILURE() << "after step " << iStep << " of seed " << uiSeed;
                return;
            }
        }
    }
}

TEST_F(GameObjectsTest, ColoursAndNumbersMadeUnique)
{
    CMenuGame kMenu;
    kMenu.NewGame(GAME_MULTIPLAYER);
    const std::uint8_t aucStats[5] = {};
    for (int i = 0; i < 8; ++i) {
        CPilotProfile kPlayer;
        kPlayer.PlayerId = static_cast<std::uint8_t>(7 - i);
        kPlayer.TypeSkin = 7;
        kPlayer.KartNumber = i < 2 ? 99 : 0;
        kMenu.AddNetPlayer(kPlayer, aucStats);
    }
    kMenu.GetEntry(7).TypeSkin = 40;
    kMenu.MakeColoursUnique();
    kMenu.MakeNumbersUnique();
    std::vector<int> kColours;
    std::vector<int> kNumbers;
    for (const CPilotProfile& kEntry : kMenu.GetRoster()) {
        kColours.push_back(kEntry.TypeSkin);
        kNumbers.push_back(kEntry.KartNumber);
    }
    EXPECT_EQ(kColours, (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(kNumbers, (std::vector<int>{99, 1, 0, 2, 3, 4, 5, 6}));
}

TEST_F(GameObjectsTest, KeepBackupAndRestore)
{
    CMenuGame kMenu;
    kMenu.NewGame(GAME_CAREER);
    kMenu.AddAIPilot(0);
    kMenu.AddAIPilot(1);
    KartRecord* pkPilotRecord = kMenu.GetEntry(2).m_pkKartRecord;
    kMenu.KeepRoster(true);
    EXPECT_EQ(kMenu.GetRosterSize(), 1);
    EXPECT_EQ(RosterCount, 1);
    kMenu.GetEntry(0).m_pkKartRecord->Cash = 500;
    kMenu.KeepRoster(false);
    ASSERT_EQ(kMenu.GetRosterSize(), 3);
    EXPECT_EQ(kMenu.GetEntry(0).m_pkKartRecord->Cash, 500);
    EXPECT_EQ(kMenu.GetEntry(2).m_pkKartRecord, pkPilotRecord);
    // Restoring without a stored roster changes nothing.
    kMenu.KeepRoster(false);
    EXPECT_EQ(kMenu.GetRosterSize(), 3);
    // Kept twice before the restore (practice, then qualifying): the first store stands.
    kMenu.KeepRoster(true);
    kMenu.KeepRoster(true);
    EXPECT_EQ(kMenu.GetRosterSize(), 1);
    kMenu.KeepRoster(false);
    ASSERT_EQ(kMenu.GetRosterSize(), 3);
    EXPECT_EQ(kMenu.GetEntry(2).m_pkKartRecord, pkPilotRecord);
    EXPECT_EQ(RosterCount, 3);

    kMenu.BackupRoster();
    kMenu.GetEntry(0).m_pkKartRecord->Cash = 0;
    pkPilotRecord->Points = 30;
    pkPilotRecord->SpareEngines.push_back(GetEnginePrototype(2));
    kMenu.GetEntry(2).Name = "changed";
    kMenu.RestoreRoster(false);
    EXPECT_EQ(kMenu.GetEntry(0).m_pkKartRecord->Cash, 0);
    EXPECT_EQ(kMenu.GetEntry(2).m_pkKartRecord, pkPilotRecord);
    EXPECT_EQ(pkPilotRecord->Points, 0);
    EXPECT_TRUE(pkPilotRecord->SpareEngines.empty());
    EXPECT_NE(kMenu.GetEntry(2).Name, "changed");
    kMenu.RestoreRoster(true);
    EXPECT_EQ(kMenu.GetEntry(0).m_pkKartRecord->Cash, 500);
    ExpectConsistent(kMenu);
}

TEST_F(GameObjectsTest, SkinsColoursAndModels)
{
    CPilotProfile kEntry;
    kEntry.TypeSkin = 2;
    EXPECT_EQ(kEntry.GetKartSkinPath(0), "Data\\kart\\k_skin_100_jaune.TGA");
    EXPECT_EQ(kEntry.GetKartSkinPath(1), "Data\\kart\\k_skin_125_jaune.TGA");
    EXPECT_EQ(kEntry.GetKartSkinPath(2), "Data\\kart\\k_skin_250_snake.tga");
    EXPECT_EQ(kEntry.GetKartSkinPath(3), "");
    EXPECT_EQ(kEntry.GetPilotSkinPath(2), "Data\\kart\\p_skin_pilote_snake.tga");
    EXPECT_EQ(kEntry.GetPilotSkinPath(-1), "");
    RgbaColour kColour{9, 9, 9, 9};
    kEntry.GetColourRgb(kColour, 5);
    EXPECT_EQ(kColour.r, 9.0f);
    kEntry.GetColourRgb(kColour, 2);
    EXPECT_EQ(kColour.r, 0.8f);
    EXPECT_EQ(kColour.g, 0.4f);
    kEntry.TypeSkin = 0;
    kEntry.PrevColour();
    EXPECT_EQ(kEntry.TypeSkin, 7);
    kEntry.NextColour();
    EXPECT_EQ(kEntry.TypeSkin, 0);
    EXPECT_EQ(GetKartModelPath(2, 1), "Data\\kart\\ckart_250cc_med.nif");
}
