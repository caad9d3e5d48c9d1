// The solo game type: threshold files and race levels, the reverse start order, reference
// times after a run, the class change and the repeat of a class; the general settings file.
#include "game/career/CArcadeGameType.h"
#include "game/career/CBatchGameType.h"
#include "game/career/tests/GameTypeTestSupport.h"

#include <filesystem>
#include <set>

using namespace career_test;

namespace {

class SoloGameTypeTest : public GameTypeTest {
protected:
    void StartSolo(int iCode, int iKarts)
    {
        SetGameTypeFactory([](int) { return std::make_unique<CSoloGameType>(true); });
        NewGame(iCode);
        FillRoster(iKarts);
    }
};

TEST_F(SoloGameTypeTest, ThresholdFilesReadTheirRows)
{
    const std::string kLongWord(5000, 'w');
    struct Case {
        const char* pcName;
        std::string kText;
        // Track, weather, expected value.
        std::vector<std::tuple<int, int, float>> kExpected;
    };
    const Case akCases[] = {
        {"rows", "SEUIL AR 100 cc\n0 0.1 0.2 0.3\n9 -0.5 0 0.5\n", {{0, 0, 0.1f}, {0, 2, 0.3f}, {9, 0, -0.5f}, {9, 2, 0.5f}}},
        {"rows outside the table", "a b c d\n12 1 1 1\n-1 1 1 1\n4 0.25 0.25 0.25\n", {{4, 1, 0.25f}, {2, 0, 0.0f}}},
        {"not finite", "a b c d\n1 nan inf 0.5\n", {{1, 0, 0.0f}, {1, 1, 0.0f}, {1, 2, 0.5f}}},
        {"short file", "a b c d\n3 0.75\n", {{3, 0, 0.75f}, {3, 1, 0.0f}, {5, 0, 0.0f}}},
        {"a word for a number ends the file", "a b c d\n3 0.75 x 0.5\n4 1 1 1\n", {{3, 0, 0.75f}, {3, 2, 0.0f}, {4, 0, 0.0f}}},
        {"long header word", kLongWord + " b c d\n2 0.5 0.5 0.5\n", {{2, 1, 0.5f}}},
        {"empty", "", {{0, 0, 0.0f}}},
    };
    for (const Case& kCase : akCases) {
        ClearCategoryThresholds();
        WriteFile("data/championnat/seuilAR125.txt", kCase.kText);
        LoadCategoryThresholds();
        for (const auto& [iTrack, iWeather, fValue] : kCase.kExpected)
            EXPECT_FLOAT_EQ(GetCategoryThreshold(1, iTrack, iWeather), fValue) << kCase.pcName << " " << iTrack;
        EXPECT_FLOAT_EQ(GetCategoryThreshold(0, 0, 0), 0.0f) << "missing file";
    }
    EXPECT_EQ(GetCategoryThresholdPath(5), "data/championnat/seuilCA250.txt");
}

TEST_F(SoloGameTypeTest, RaceLevelsFollowTheThresholds)
{
    WriteFile("data/championnat/seuilAR100.txt", "h h h h\n3 0.5 -0.5 0\n");
    WriteFile("data/championnat/seuilCA100.txt", "h h h h\n3 0.25 0.25 0.25\n");
    LoadCategoryThresholds();
    struct Case {
        int iCode, iWeather, iCircuit;
        float fExperience, fLevel;
    };
    const Case akCases[] = {
        {GAME_ARCADE_SINGLE, 0, 0, 0.0f, 0.5f},  {GAME_ARCADE_SINGLE, 0, 0, 1.0f, 1.0f},
        {GAME_ARCADE_SINGLE, 1, 0, 1.0f, 0.5f},  {GAME_ARCADE_SINGLE, 1, 0, 0.4f, 0.2f},
        {GAME_ARCADE_SINGLE, 2, 0, 0.3f, 0.3f},  {GAME_CAREER, 0, 0, 0.0f, 0.25f},
        // Weather not resolved, or past the last circuit: the pilot's own experience.
        {GAME_ARCADE_SINGLE, 3, 0, 0.3f, 0.3f},  {GAME_ARCADE_SINGLE, 0, 1, 0.3f, 0.3f},
    };
    for (const Case& kCase : akCases) {
        StartSolo(kCase.iCode, 3);
        AddCircuits({{3, 0, 0}});
        Description().Circuits[0].Weather = kCase.iWeather;
        Description().CurrentCircuit = kCase.iCircuit;
        Record(0).Experience = 0.9f;
        Record(2).Experience = kCase.fExperience;
        Type().ApplyRaceLevels();
        EXPECT_FLOAT_EQ(Record(2).RaceLevel, kCase.fLevel) << kCase.iCode << " " << kCase.iWeather;
        EXPECT_FLOAT_EQ(Record(0).RaceLevel, 0.0f);
    }
}

TEST_F(SoloGameTypeTest, StartOrderReversesTheRoster)
{
    StartSolo(GAME_ARCADE_SINGLE, 6);
    Type().SetStartOrder();
    // Karts 7 (player), 6, 5, 4, 3, 2.
    EXPECT_EQ(std::vector<int>(Description().Ranking, Description().Ranking + 6), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Record(0).QualifPos, 5);
    EXPECT_EQ(Record(5).QualifPos, 0);
}

TEST_F(SoloGameTypeTest, OnlyTheBatchRunKeepsFasterReferenceTimes)
{
    struct Case {
        int iCode;
        float fLap;
        bool bChanged;
    };
    const Case akCases[] = {
        {GAME_BATCH, 45.0f, true},      {GAME_BATCH, 50.0f, false},           {GAME_BATCH, 55.0f, false},
        {GAME_BATCH, NO_TIME, false},   {GAME_ARCADE_CHAMPIONSHIP, 45.0f, false},
    };
    for (const Case& kCase : akCases) {
        std::filesystem::remove(AI_QUALIFS_PATH);
        InitTrackTable();
        SetGameTypeFactory(nullptr);
        NewGame(kCase.iCode);
        if (kCase.iCode != GAME_BATCH) {
            AddCircuits({{4, 0, 2}});
            FillRoster(2);
            Record(1).Experience = 1.0f;
        }
        float& fReference = GetTrackInfo(4)->AIRefTime[2][0][3];
        fReference = 50.0f;
        Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        Type().StartRun(RUN_RACE, false);
        int iKart = kCase.iCode == GAME_BATCH ? 7 : 6;
        PlayRun({{iKart, ACTIVITY_FINISHED, kCase.fLap}});
        // The lap is printed as it is: NO_TIME does not fit an int.
        SCOPED_TRACE(testing::Message() << "game " << kCase.iCode << ", lap " << kCase.fLap);
        EXPECT_FLOAT_EQ(fReference, kCase.bChanged ? kCase.fLap : 50.0f);
        EXPECT_EQ(std::filesystem::exists(AI_QUALIFS_PATH), kCase.bChanged);
        EXPECT_EQ(std::string(GetTrackInfo(4)->AIRefStamp[2][0][3]) == AI_STAMP_DEFAULT, !kCase.bChanged);
    }
}

TEST_F(SoloGameTypeTest, ClassChangeBringsTheNewGroupAndClearsTheCounters)
{
    // Every pilot with the same number and colour: the rebuilt field must make them unique.
    std::string kPilots = "PILOTS\n24\n";
    for (int i = 0; i < 24; ++i)
        kPilots += std::to_string(i) + " 0.5 xp 0.5 ag 12 nb 0 0 0 u 3 c\n";
    WriteFile("data/championnat/pilots.txt", kPilots);
    ASSERT_TRUE(ReadPilotTable());
    NewGame(GAME_ARCADE_CHAMPIONSHIP);
    auto& kArcade = static_cast<CArcadeGameType&>(Type());
    kArcade.CircuitsChosen[0][0] = true;
    kArcade.CircuitsChosen[2][1] = true;
    kArcade.StartChampionship(false);
    ASSERT_EQ(Menu().GetRosterSize(), 8);
    for (int i = 0; i < 8; ++i) {
        Record(i).Points = 5;
        Record(i).NbFirstPos = 1;
    }
    Record(0).Points = 40;
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    PlayRun({{7}});
    EXPECT_EQ(Type().m_kNextScreen, CHANGE_CATEGORY_CONTAINER);
    CAIContestantPool& kPool = *Type().m_pkAIPool;
    kPool.BuildGroupLists();
    std::set<int> kNumbers;
    std::set<int> kColours;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Record(i).Points, 0);
        EXPECT_EQ(Record(i).NbFirstPos, 0);
        EXPECT_EQ(Record(i).NbPole, 0);
        kNumbers.insert(Menu().GetEntry(i).KartNumber);
        kColours.insert(Menu().GetEntry(i).TypeSkin);
        if (i > 0) {
            EXPECT_EQ(Record(i).m_iIndexAIPlayer, kPool.m_aaiGroupLists[2][i - 1]) << i;
        }
    }
    EXPECT_EQ(kNumbers.size(), 8u);
    EXPECT_EQ(kColours.size(), 8u);
    EXPECT_TRUE(Record(0).IsPlayer);
}

TEST_F(SoloGameTypeTest, StayingInAClassRewindsToItsFirstCircuit)
{
    struct Case {
        std::vector<std::vector<int>> kCircuits;
        int iRaced, iRewound;
    };
    const Case akCases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 2}, {4, 0, 2}}, 3, 2},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 2}}, 1, 0},
    };
    for (const Case& kCase : akCases) {
        NewGame(GAME_ARCADE_CHAMPIONSHIP);
        AddCircuits(kCase.kCircuits);
        FillRoster(8);
        for (int i = 1; i < 8; ++i)
            Record(i).Points = 30;
        Description().CurrentCircuit = kCase.iRaced;
        Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        PlayRun({{7, ACTIVITY_OUT}});
        EXPECT_EQ(Type().m_kNextScreen, STAY_CATEGORY_CONTAINER);
        EXPECT_EQ(GetStayFlag(), 0);
        EXPECT_EQ(Description().CurrentCircuit, kCase.iRewound);
        // The circuits of the series must be qualified again.
        for (int c = 0; c < static_cast<int>(kCase.kCircuits.size()); ++c)
            EXPECT_EQ(Description().Circuits[c].Qualified, c < kCase.iRewound || c > kCase.iRaced) << c;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Record(i).Points, 0);
    }
}

TEST_F(SoloGameTypeTest, GeneralSettingsKeepWhatDoesNotParse)
{
    struct Case {
        const char* pcText;
        int iLaps;
        float fGain;
    };
    const Case akCases[] = {
        {"QUALIF 3\nGAIN 0.07\n", 3, 0.07f},
        {"QUALIF x\nGAIN nan\n", 2, 0.05f},
        {"QUALIF 4\n", 4, 0.05f},
        {nullptr, 2, 0.05f},
    };
    for (const Case& kCase : akCases) {
        SetGeneralSettings(2, 0.05f);
        std::filesystem::remove(GENERAL_SETTINGS_PATH);
        if (kCase.pcText)
            WriteFile(GENERAL_SETTINGS_PATH, kCase.pcText);
        LoadGeneralSettings();
        EXPECT_EQ(GetQualifyingLapCount(), kCase.iLaps);
        EXPECT_FLOAT_EQ(GetExperienceGain(), kCase.fGain);
    }
}

} // namespace
