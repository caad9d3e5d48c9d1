// Saved games: slots and their numbering, round trips of each game type, damaged files and
// out-of-range values refused without touching the current game or the other file, and
// processes killed in the middle of a write.
#include "game/career/tests/SavedGameTestSupport.h"

#include <chrono>
#include <csignal>
#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

using namespace career_test;

namespace {

std::string TrackName(int iTrack)
{
    return GetTrackInfo(iTrack)->GetDisplayName();
}

std::string Entry(int iTrack, const char* pcClass)
{
    return TrackName(iTrack) + "|" + pcClass + "|" + SAVE_DATE;
}

// Ids of a section's rows, in row order.
std::vector<int> SectionIds(const std::string& kPath, const char* pcSection)
{
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Load(kPath.c_str());
    std::vector<int> kIds;
    if (kArchive.SelectSection(pcSection)) {
        kArchive.FirstRow();
        for (int r = 0; r < kArchive.RowCount(); ++r) {
            std::int32_t iId = -99;
            kArchive.GetInt("Id", iId);
            kIds.push_back(iId);
            kArchive.NextRow();
        }
    }
    kArchive.Close();
    return kIds;
}

// Changes one cell of the file through the archive (which writes a sound header and
// checksum): the iNth row of the section whose Id is iSlot.
void EditCell(const std::string& kPath, const char* pcSection, int iSlot, int iNth,
              const std::function<void(SaveArchive&)>& kEdit)
{
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Load(kPath.c_str());
    ASSERT_FALSE(kArchive.IsInvalid());
    ASSERT_TRUE(kArchive.SelectSection(pcSection)) << pcSection;
    kArchive.FirstRow();
    int iSeen = 0;
    for (int r = 0; r < kArchive.RowCount(); ++r) {
        std::int32_t iId = -99;
        kArchive.GetInt("Id", iId);
        if (iId == iSlot && iSeen++ == iNth) {
            kEdit(kArchive);
            break;
        }
        kArchive.NextRow();
    }
    ASSERT_TRUE(kArchive.Close());
}

// The notes of file trouble queued for the menus, oldest first (the queue is emptied).
std::vector<std::string> TakeTrouble()
{
    std::vector<std::string> kNotes;
    FileTroubleNote kNote;
    while (TakeFileTrouble(kNote))
        kNotes.push_back(std::to_string(static_cast<int>(kNote.eKind)) + " " + kNote.kFile + " " + kNote.kKeptAs);
    return kNotes;
}

std::string Note(FileTrouble eKind, const std::string& kFile, const std::string& kKeptAs = std::string())
{
    return std::to_string(static_cast<int>(eKind)) + " " + kFile + " " + kKeptAs;
}

} // namespace

TEST_F(SavedGameTest, SlotsAreNumberedWithoutGapsThroughDeletesAndOverwrites)
{
    const std::string kPath = GetSavedGamesPath(true);
    for (int iTrack : {0, 5, 9}) {
        NewChampionship({{iTrack, 0, 0}});
        ASSERT_TRUE(SaveArcadeGame(-1));
    }
    EXPECT_EQ(ListArcadeSaves(), (std::vector<std::string>{Entry(0, "100cc"), Entry(5, "100cc"), Entry(9, "100cc")}));
    EXPECT_EQ(Menu().ArcadeSaves().size(), 3u);
    EXPECT_EQ(SavedGameExists(true), 3);

    // Deleting slot 1 renumbers the former slot 2; the next save takes 2.
    ASSERT_TRUE(DeleteArcadeSave(1, false));
    EXPECT_EQ(ListArcadeSaves(), (std::vector<std::string>{Entry(0, "100cc"), Entry(9, "100cc")}));
    NewChampionship({{3, 0, 1}});
    ASSERT_TRUE(SaveArcadeGame(-1));
    EXPECT_EQ(ListArcadeSaves(), (std::vector<std::string>{Entry(0, "100cc"), Entry(9, "100cc"), Entry(3, "125cc")}));

    // Overwriting slot 0 keeps three slots in list order; its rows are now the last ones.
    NewChampionship({{7, 1, 2}});
    ASSERT_TRUE(SaveArcadeGame(0));
    EXPECT_EQ(ListArcadeSaves(), (std::vector<std::string>{Entry(7, "250cc"), Entry(9, "100cc"), Entry(3, "125cc")}));
    EXPECT_EQ(SectionIds(kPath, "Main"), (std::vector<int>{1, 2, 0}));
    std::vector<int> kPlayers = SectionIds(kPath, "PlayerInfo");
    ASSERT_EQ(kPlayers.size(), 24u);
    EXPECT_EQ(std::vector<int>(kPlayers.end() - 8, kPlayers.end()), std::vector<int>(8, 0));
    EXPECT_EQ(SectionIds(kPath, "CircuitsChosen").back(), 0);

    // A slot the file does not have is not written, nor is a number below -1.
    const std::vector<unsigned char> kBytes = ReadBytes(kPath);
    EXPECT_FALSE(SaveArcadeGame(3));
    EXPECT_FALSE(SaveArcadeGame(-2));
    EXPECT_EQ(ReadBytes(kPath), kBytes);

    // The championship file names the classes without "cc".
    NewChampionship({{3, 0, 1}});
    ASSERT_TRUE(SaveChampionshipGame(-1));
    EXPECT_EQ(ListChampionshipSaves(), std::vector<std::string>{Entry(3, "125")});
}

TEST_F(SavedGameTest, AListEndsAtTheFirstNumberNoSlotBears)
{
    for (int iTrack : {0, 5}) {
        NewChampionship({{iTrack, 0, 0}});
        ASSERT_TRUE(SaveArcadeGame(-1));
    }
    EditCell(GetSavedGamesPath(true), "Main", 1, 0, [](SaveArchive& a) { a.PutInt("Id", 2); });
    EXPECT_EQ(ListArcadeSaves(), std::vector<std::string>{Entry(0, "100cc")});
    EXPECT_EQ(SavedGameExists(true), 2);
    // The next new save fills the gap.
    ASSERT_TRUE(SaveArcadeGame(-1));
    EXPECT_EQ(ListArcadeSaves().size(), 3u);
}

// The list and the next free slot take one pass over the rows of "Main": a file of many
// slots whose rows stand from the last slot down is listed at once (searching each slot
// from the first row took n * n / 2 reads).
TEST_F(SavedGameTest, AFileOfManySlotsIsListedInOnePass)
{
    constexpr int SLOTS = 20000;
    std::filesystem::create_directories(SAVED_GAMES_FOLDER);
    {
        SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        ASSERT_TRUE(kArchive.Create(GetSavedGamesPath(true).c_str()));
        kArchive.AddSection("Main");
        kArchive.AddColumn(CELL_INT, "Id");
        kArchive.AddColumn(CELL_STRING, "TrackName");
        // Slot 0 stands twice: the first row of it counts.
        for (int r = 0; r <= SLOTS; ++r) {
            kArchive.AddRow();
            kArchive.PutInt("Id", r == SLOTS ? 0 : SLOTS - 1 - r);
            kArchive.PutString("TrackName", r == SLOTS ? "later" : "first");
        }
        ASSERT_TRUE(kArchive.Close());
    }
    const auto kStart = std::chrono::steady_clock::now();
    const std::vector<std::string> kList = ListArcadeSaves();
    ASSERT_EQ(kList.size(), static_cast<std::size_t>(SLOTS));
    EXPECT_EQ(kList[0].substr(0, 6), "first|");
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Load(GetSavedGamesPath(true).c_str());
    EXPECT_EQ(NextFreeSlot(kArchive), SLOTS);
    kArchive.Close();
    // Generous for a sanitizer build on a busy machine; the search from the first row took
    // minutes there.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count(), 5.0);
}

TEST_F(SavedGameTest, NoFileNoSelectionOrNoNameChangesNothing)
{
    const std::string kPath = GetSavedGamesPath(true);
    NewChampionship({{0, 0, 0}});
    const std::string kGame = DumpGame();
    EXPECT_TRUE(ListArcadeSaves().empty());
    EXPECT_EQ(SavedGameExists(true), 0);
    EXPECT_FALSE(LoadArcadeGame(0));
    EXPECT_FALSE(DeleteArcadeSave(0, false));
    EXPECT_FALSE(SaveArcadeGame(0));
    EXPECT_FALSE(std::filesystem::exists(kPath));
    EXPECT_TRUE(Type().Unsaved);

    ASSERT_TRUE(SaveArcadeGame(-1));
    EXPECT_FALSE(Type().Unsaved);
    const std::vector<unsigned char> kBytes = ReadBytes(kPath);
    // Slot -1 is what the menus pass without a selection.
    Type().Unsaved = true;
    EXPECT_FALSE(LoadArcadeGame(-1));
    EXPECT_FALSE(DeleteArcadeSave(-1, false));
    EXPECT_EQ(ReadBytes(kPath), kBytes);
    EXPECT_TRUE(Type().Unsaved);
    EXPECT_EQ(DumpGame(), kGame);

    GetCurrentProfile().UserName.clear();
    EXPECT_EQ(SavedGameExists(true), 0);
    EXPECT_TRUE(ListArcadeSaves().empty());
    EXPECT_FALSE(SaveArcadeGame(-1));
    EXPECT_FALSE(DeleteArcadeSave(0, false));
    EXPECT_FALSE(LoadArcadeGame(0));
    EXPECT_EQ(ReadBytes(kPath), kBytes);
}

// The longest profile name still names saved-game files whose every write goes through.
TEST_F(SavedGameTest, TheLongestProfileNameSavesItsGames)
{
    GetCurrentProfile().UserName = std::string(PROFILE_NAME_MAX, 'n');
    NewChampionship({{0, 0, 0}});
    for (int iSave = 0; iSave < 2; ++iSave) {
        EXPECT_TRUE(SaveArcadeGame(-1));
        EXPECT_TRUE(SaveChampionshipGame(-1));
    }
    EXPECT_TRUE(SaveArcadeGame(0));
    EXPECT_EQ(ListArcadeSaves().size(), 2u);
    EXPECT_EQ(SavedGameExists(false), 2);
    EXPECT_TRUE(DeleteChampionshipSave(0, false));
    EXPECT_EQ(SavedGameExists(false), 1);
}

TEST_F(SavedGameTest, ArcadeChampionshipComesBackWithEveryValue)
{
    NewChampionship({{0, 0, 0}, {5, 1, 0}, {9, 0, 2}});
    CGameDescription& d = Description();
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    Type().EndRaceNormaly = true;
    for (int i = 0; i < MAX_KARTS; ++i) {
        Type().Order[i] = 7 - i;
        Type().ChosenAmateur[i] = i + 2;
        d.Ranking[i] = static_cast<std::uint8_t>((i + 3) % 8);
    }
    d.RefTolerence = 40;
    d.Reward1st = 900;
    d.Reward2nd = -5;
    d.Reward3rd = 300;
    d.CurrentCircuit = 1;
    d.Circuits[0].Qualified = true;
    d.Circuits[0].Weather = WEATHER_RAINY;
    d.Circuits[0].Temperature = 21.5f;
    d.Circuits[2].Laps = 7;
    d.Circuits[2].Amateur = true;
    for (int i = 0; i < MAX_KARTS; ++i)
        d.Circuits[1].TimeQualif[i] = 60.25f + static_cast<float>(i);
    for (int i = 0; i < MAX_KARTS; ++i) {
        Menu().GetEntry(i).TypeSkin = (i + 5) % 8;
        Menu().GetEntry(i).KartNumber = static_cast<std::uint8_t>(20 + i);
        KartRecord& r = Record(i);
        r.Points = 3 * i;
        r.QualifPos = 7 - i;
        r.MarketValue = 0.5f * static_cast<float>(i);
        r.NbPole = i;
        r.NbThirdPos = 1;
        r.Activity = ACTIVITY_FINISHED;
        r.FrontTires.Damage = 12.5f;
        r.RearTires.Pressure = 1.3f;
        r.Frame.Rigidity = 61.0f;
        r.Crown = GetCrownPrototype(6);
    }
    Record(2).StoreTires(true, false);
    Record(2).StoreTires(true, false);
    Record(2).SpareFrontTires[1].Damage = 40.0f;
    Arcade().GameOver = true;
    Arcade().SelRace = 3;
    Arcade().LastHighlighted = 5;
    Arcade().CircuitsChosen[0][0] = true;
    Arcade().CircuitsChosen[2][19] = true;
    Type().m_pkAIPool->m_aiClassToGroup[0] = 2;
    Type().m_pkAIPool->m_aiClassToGroup[2] = 0;
    Type().m_pkAIPool->m_kEntries[3].m_ucGroup = POOL_OUTSIDE;
    Type().m_pkAIPool->m_kEntries[4].m_fExperience = 0.75f;
    // The save screen was opened from the championship screen.
    m_kMenus.RequestScript("menu_arcade_championnat.txt", "container_arcade_champ", false);
    m_kMenus.RequestScript("menu_principal.txt", "container_general_sauver_charger", false);
    const std::string kSaved = DumpGame();
    ASSERT_TRUE(SaveArcadeGame(-1));
    EXPECT_FALSE(Type().Unsaved);

    FreshGameFor(true);
    ASSERT_NE(DumpGame(), kSaved);
    m_kMenus.ClearCalls();
    ASSERT_TRUE(LoadArcadeGame(0)) << m_kLog;
    EXPECT_EQ(DumpGame(), kSaved);
    EXPECT_FALSE(Type().Unsaved);
    EXPECT_EQ(m_kMenus.GetRequestedScript(), "menu_arcade_championnat.txt");
    EXPECT_EQ(m_kMenus.GetRequestedContainer(), "container_arcade_champ");
    EXPECT_TRUE(Logged("RefreshPreviewKartSkin()"));
    EXPECT_TRUE(Logged("RefreshPreviewKartNumber()"));
    // A two-spare kart has three front-tyre rows, the fitted one first.
    const std::vector<int> kTires = SectionIds(GetSavedGamesPath(true), "FrontTires");
    EXPECT_EQ(kTires.size(), 10u);

    // The columns that are not written keep their defaults in the file.
    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Load(GetSavedGamesPath(true).c_str());
    const std::pair<const char*, const char*> kUnwritten[] = {
        {"FrontTires", "Temperature"}, {"Engine", "Lubrification"}, {"Frame", "WheelAngle"}, {"Crown", "Damage"}};
    for (const auto& [pcSection, pcFloat] : kUnwritten) {
        ASSERT_TRUE(kArchive.SelectSection(pcSection));
        kArchive.FirstRow();
        for (int r = 0; r < kArchive.RowCount(); ++r) {
            std::string kName = "x";
            float fTemperature = 0.0f;
            std::int32_t iPoint = 1;
            kArchive.GetString("Name", kName);
            if (std::string(pcSection) != "Crown") {
                fTemperature = 1.0f;
                kArchive.GetFloat(pcFloat, fTemperature);
            }
            kArchive.GetInt("RepairPoint", iPoint);
            EXPECT_EQ(kName, "") << pcSection;
            EXPECT_EQ(fTemperature, 0.0f) << pcSection;
            EXPECT_EQ(iPoint, 0) << pcSection;
            kArchive.NextRow();
        }
    }
    ASSERT_TRUE(kArchive.SelectSection("Main"));
    std::uint8_t ucValid = 1;
    std::int32_t iCount = 0;
    kArchive.GetBool("AmateurValid", ucValid);
    kArchive.GetInt("CircuitCount", iCount);
    EXPECT_EQ(ucValid, 0);
    EXPECT_EQ(iCount, 3);
    // The arcade file keeps the amateur section's default row only.
    ASSERT_TRUE(kArchive.SelectSection("AmateurCarreer"));
    EXPECT_EQ(kArchive.RowCount(), 1);
    kArchive.Close();
}

TEST_F(SavedGameTest, CareerInMidSeasonComesBackWithEveryValue)
{
    NewCareer();
    Qualify();
    Race(0);
    Career().FillAmateurEventList();
    ASSERT_GT(Career().m_kAmateurOffer.Count, 0);
    Career().m_iSelectedAmateur = 1;
    Career().m_iWorkshopKind = SHOP_CROWN | WORKSHOP_REOPEN_MARK;
    Description().Circuits.resize(3);
    Career().RebuildCircuitRows();
    const std::vector<std::int16_t> kRows = Career().m_kCircuitRows;
    KartRecord& p = Player();
    p.Sponsor[1] = true;
    p.Sponsor[4] = true;
    p.StoreTires(true, true);
    p.StoreEngine();
    p.SpareCrowns.push_back(GetCrownPrototype(5));
    p.SpareFrames.push_back(GetFramePrototype(2));
    p.SpareFrames.back().Damage = 33.0f;
    p.FrontTorsionPipe = true;
    p.BackFrontTorsionPipeCount = 2;
    p.BackBackTorsionPipeCount = 1;
    p.ClearEarnings();
    const std::string kLong(150, 'x');
    for (int i = 0; i < 60; ++i)
        p.AddEarning(i, i == 3 ? kLong : "line " + std::to_string(i));
    ASSERT_EQ(p.EarningTexts.size(), 60u);
    ASSERT_TRUE(SaveChampionshipGame(-1)) << m_kLog;
    // 50 lines of each history come back.
    p.EarningTexts.resize(SAVED_EARNINGS_MAX);
    p.EarningAmounts.resize(SAVED_EARNINGS_MAX);
    const std::string kSaved = DumpGame();

    FreshGameFor(false);
    ASSERT_NE(DumpGame(), kSaved);
    ASSERT_TRUE(LoadChampionshipGame(0)) << m_kLog;
    EXPECT_EQ(DumpGame(), kSaved);
    EXPECT_EQ(Description().CircuitCount(), 3);
    EXPECT_EQ(Career().m_kCircuitRows, kRows);
    EXPECT_EQ(Player().EarningTexts[3].size(), static_cast<std::size_t>(EARNING_TEXT_MAX));

    SaveArchive kArchive(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
    kArchive.Load(GetSavedGamesPath(false).c_str());
    ASSERT_TRUE(kArchive.SelectSection("ChampionshipContestent"));
    std::int32_t iTexts = 0;
    kArchive.GetInt("NumEarn", iTexts);
    EXPECT_EQ(iTexts, 60);
    // The championship file keeps the chosen-circuits section's default row only.
    ASSERT_TRUE(kArchive.SelectSection("CircuitsChosen"));
    EXPECT_EQ(kArchive.RowCount(), 1);
    kArchive.Close();
}

TEST_F(SavedGameTest, EntriesOfTheSlotOnlyAreFilledAndASmallRosterGrows)
{
    // An arcade slot of four players: four records, four entries and four karts' parts are
    // read; the other entries keep their values.
    NewGame(GAME_ARCADE_SINGLE);
    AddCircuits({{2, 0, 0}});
    FillRoster(4);
    Arcade().NbPlayer = 4;
    for (int i = 0; i < 4; ++i) {
        Record(i).Points = 100 + i;
        Record(i).Engine.Damage = 5.0f * static_cast<float>(i);
        Menu().GetEntry(i).Name = "Saved " + std::to_string(i);
    }
    std::vector<std::string> kSaved;
    for (int i = 0; i < 4; ++i)
        kSaved.push_back(Menu().GetEntry(i).Name + DumpRecord(Record(i)));
    ASSERT_TRUE(SaveArcadeGame(-1));

    FreshGameFor(true);
    std::vector<std::string> kOthers;
    for (int i = 4; i < MAX_KARTS; ++i)
        kOthers.push_back(Menu().GetEntry(i).Name + DumpRecord(Record(i)));
    ASSERT_TRUE(LoadArcadeGame(0)) << m_kLog;
    ASSERT_EQ(Menu().GetRosterSize(), MAX_KARTS);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Menu().GetEntry(i).Name + DumpRecord(Record(i)), kSaved[static_cast<std::size_t>(i)]);
    for (int i = 4; i < MAX_KARTS; ++i)
        EXPECT_EQ(Menu().GetEntry(i).Name + DumpRecord(Record(i)), kOthers[static_cast<std::size_t>(i - 4)]);

    // A game whose roster was reduced writes the entries it has.
    NewCareer();
    Menu().KeepRoster(true);
    ASSERT_EQ(Menu().GetRosterSize(), 1);
    Player().Cash = 4321;
    ASSERT_TRUE(SaveChampionshipGame(-1));
    EXPECT_EQ(SectionIds(GetSavedGamesPath(false), "PlayerInfo").size(), 1u);

    // An eight-entry slot loaded into a game of one entry grows its roster first.
    NewChampionship({{4, 1, 0}});
    const std::string kEight = DumpGame();
    ASSERT_TRUE(SaveArcadeGame(-1));
    NewGame(GAME_ARCADE_SINGLE);
    ASSERT_EQ(Menu().GetRosterSize(), 1);
    ASSERT_TRUE(LoadArcadeGame(1)) << m_kLog;
    EXPECT_EQ(DumpGame(), kEight);
    EXPECT_EQ(RosterCount, MAX_KARTS);
}

TEST_F(SavedGameTest, ADamagedFileIsKeptAsideBeforeANewOneStarts)
{
    NewChampionship({{0, 0, 0}});
    ASSERT_TRUE(SaveArcadeGame(-1));
    ASSERT_TRUE(SaveChampionshipGame(-1));
    const std::string kArcade = GetSavedGamesPath(true);
    const std::vector<unsigned char> kChampionship = ReadBytes(GetSavedGamesPath(false));
    std::vector<unsigned char> kDamaged = ReadBytes(kArcade);
    kDamaged[100] ^= 0x5A;
    WriteBytes(kArcade, kDamaged);

    // The first look at it (the load screen's list) sets it aside whole; then there is no
    // file: nothing to load, overwrite or delete.
    EXPECT_EQ(SavedGameExists(true), 0);
    EXPECT_TRUE(ListArcadeSaves().empty());
    EXPECT_FALSE(std::filesystem::exists(kArcade));
    EXPECT_EQ(ReadBytes(kArcade + DAMAGED_SAVES_SUFFIX), kDamaged);
    EXPECT_NE(m_kLog.find("kept as " + kArcade + DAMAGED_SAVES_SUFFIX), std::string::npos) << m_kLog;
    EXPECT_FALSE(SaveArcadeGame(0));
    EXPECT_FALSE(LoadArcadeGame(0));
    EXPECT_FALSE(DeleteArcadeSave(0, false));
    EXPECT_EQ(ReadBytes(kArcade + DAMAGED_SAVES_SUFFIX), kDamaged);

    NewChampionship({{6, 0, 0}});
    ASSERT_TRUE(SaveArcadeGame(-1));
    EXPECT_EQ(ListArcadeSaves(), std::vector<std::string>{Entry(6, "100cc")});
    EXPECT_EQ(ReadBytes(GetSavedGamesPath(false)), kChampionship);

    // A second damaged file goes beside the first, also when a save finds it.
    WriteBytes(kArcade, kDamaged);
    ASSERT_TRUE(SaveArcadeGame(-1));
    EXPECT_EQ(ReadBytes(kArcade + DAMAGED_SAVES_SUFFIX + "1"), kDamaged);
    EXPECT_EQ(ReadBytes(kArcade + DAMAGED_SAVES_SUFFIX), kDamaged);

    // A sound archive without the saved-game sections is neither written into nor loaded.
    {
        SaveArchive kForeign(SAVED_GAME_SIGNATURE, SAVED_GAME_CHECKSUM_CAPACITY);
        ASSERT_TRUE(kForeign.Create(kArcade.c_str()));
        kForeign.AddSection("Main");
        kForeign.AddColumn(CELL_INT, "Id");
        kForeign.AddRow();
        ASSERT_TRUE(kForeign.Close());
    }
    const std::vector<unsigned char> kForeign = ReadBytes(kArcade);
    const std::string kGame = DumpGame();
    EXPECT_FALSE(SaveArcadeGame(-1));
    EXPECT_FALSE(SaveArcadeGame(0));
    EXPECT_FALSE(LoadArcadeGame(0));
    EXPECT_EQ(ReadBytes(kArcade), kForeign);
    EXPECT_EQ(DumpGame(), kGame);
}

TEST_F(SavedGameTest, OutOfRangeValuesRefuseTheSlotAndTouchNothing)
{
    const std::string kPath = GetSavedGamesPath(true);
    NewChampionship({{0, 0, 0}});
    ASSERT_TRUE(SaveArcadeGame(-1));
    ASSERT_TRUE(SaveChampionshipGame(-1));
    const std::vector<unsigned char> kGood = ReadBytes(kPath);
    const std::vector<unsigned char> kChampionship = ReadBytes(GetSavedGamesPath(false));
    NewChampionship({{8, 1, 1}});
    const std::string kGame = DumpGame();

    struct Case {
        const char* pcSection;
        int iNth;
        std::function<void(SaveArchive&)> kEdit;
        const char* pcReason;
    };
    const Case kCases[] = {
        {"Main", 0, [](SaveArchive& a) { a.PutInt("NbPlayer", 9); }, "NbPlayer 9 outside 1-8"},
        {"Main", 0, [](SaveArchive& a) { a.PutInt("NbPlayer", 0); }, "NbPlayer 0 outside"},
        {"Main", 0, [](SaveArchive& a) { a.PutInt("CurrentCircuit", 2); }, "CurrentCircuit 2 past the 1 circuits"},
        {"Main", 0, [](SaveArchive& a) { a.PutInt("Order3", 8); }, "Order3 8 outside"},
        {"Main", 0, [](SaveArchive& a) { a.PutByte("Ranking2", 9); }, "Ranking2 9 is no kart number"},
        {"Main", 0, [](SaveArchive& a) { a.PutInt("Ref_1", 3); }, "Ref_1 3 outside"},
        {"Main", 0, [](SaveArchive& a) { a.PutInt("RaceType", 8); }, "RaceType 8 outside"},
        {"Main", 0, [](SaveArchive& a) { a.PutInt("SelRace", 20); }, "SelRace 20 outside"},
        {"CircuitInstance", 0, [](SaveArchive& a) { a.PutInt("TrackIndex", 10); }, "TrackIndex 10 outside 0-9"},
        {"CircuitInstance", 0, [](SaveArchive& a) { a.PutInt("KartCategory", 3); }, "KartCategory 3 outside"},
        {"CircuitInstance", 0, [](SaveArchive& a) { a.PutInt("Climat", -1); }, "Climat -1 outside"},
        {"CircuitInstance", 0, [](SaveArchive& a) { a.PutFloat("TimeQualif4", NAN); }, "TimeQualif4 is not a finite"},
        {"AIDetails", 5, [](SaveArchive& a) { a.PutInt("cc", 3); }, "cc 3 is no class group"},
        {"AIDetails", 5, [](SaveArchive& a) { a.PutInt("cc", 256); }, "cc 256 outside"},
        {"FlowPerCategory", 2, [](SaveArchive& a) { a.PutInt("FlowValue", 24); }, "FlowValue 24 outside"},
        {"PlayerInfo", 3, [](SaveArchive& a) { a.PutInt("TypeSkin", 8); }, "TypeSkin 8 outside"},
        {"PlayerInfo", 3, [](SaveArchive& a) { a.PutInt("KartNumber", 100); }, "KartNumber 100 outside"},
        {"PlayerInfo", 3, [](SaveArchive& a) { a.PutInt("PlayerId", 8); }, "PlayerId 8 outside"},
        {"PlayerInfo", 3, [](SaveArchive& a) { a.PutInt("PlayerId", 7); }, "kart number 7 stands twice"},
        {"PlayerInfo", 7, [](SaveArchive& a) { a.PutInt("Id", 5); }, "7 roster rows but 8 contestant rows"},
        {"ChampionshipContestent", 1, [](SaveArchive& a) { a.PutInt("QualifPos", 8); }, "QualifPos 8 outside"},
        {"ChampionshipContestent", 1, [](SaveArchive& a) { a.PutInt("m_iIndexAIPlayer", 24); },
         "m_iIndexAIPlayer 24 outside"},
        {"ChampionshipContestent", 1, [](SaveArchive& a) { a.PutInt("NumEarn", -1); }, "NumEarn -1 outside"},
        {"FrontTires", 0, [](SaveArchive& a) { a.PutInt("KartPartId", PART_BRAKE_100); },
         "KartPartId 6 is not a part of this section"},
        {"Frame", 2, [](SaveArchive& a) { a.PutFloat("Damage", INFINITY); }, "Damage is not a finite number"},
        {"Crown", 2, [](SaveArchive& a) { a.PutInt("NbTeeths", -4); }, "NbTeeths -4 outside"},
    };
    for (const Case& c : kCases) {
        WriteBytes(kPath, kGood);
        EditCell(kPath, c.pcSection, 0, c.iNth, c.kEdit);
        m_kLog.clear();
        EXPECT_FALSE(LoadArcadeGame(0)) << c.pcReason;
        EXPECT_NE(m_kLog.find(c.pcReason), std::string::npos) << c.pcReason << "\n" << m_kLog;
        EXPECT_EQ(DumpGame(), kGame) << c.pcReason;
    }
    // A slot number beyond the rows, a wrong signature, a row count beyond the rows.
    WriteBytes(kPath, kGood);
    EXPECT_FALSE(LoadArcadeGame(1));
    EXPECT_NE(m_kLog.find("the file has 1 slots"), std::string::npos);
    std::vector<unsigned char> kBad = kGood;
    kBad[0] = 'X';
    WriteBytes(kPath, kBad);
    EXPECT_FALSE(LoadArcadeGame(0));
    // The blob of "PlayerInfo" lies past the checksummed bytes: its row count is raised.
    kBad = kGood;
    std::size_t uiOffsets = 16 + kPath.size() + 2;
    std::size_t uiBlob = kBad[uiOffsets + 8] | (kBad[uiOffsets + 9] << 8) | (kBad[uiOffsets + 10] << 16);
    ASSERT_GT(uiBlob, 200u);
    kBad[uiBlob + 2] += 3;
    WriteBytes(kPath, kBad);
    EXPECT_FALSE(LoadArcadeGame(0));
    EXPECT_EQ(DumpGame(), kGame);
    EXPECT_EQ(ReadBytes(GetSavedGamesPath(false)), kChampionship);
}

TEST_F(SavedGameTest, EveryCutOfASmallSaveIsRefused)
{
    // A small save: the player alone on one circuit.
    NewGame(GAME_ARCADE_SINGLE);
    AddCircuits({{1, 0, 0}});
    ASSERT_TRUE(SaveArcadeGame(-1));
    ASSERT_TRUE(SaveChampionshipGame(-1));
    const std::string kPath = GetSavedGamesPath(true);
    const std::vector<unsigned char> kGood = ReadBytes(kPath);
    const std::vector<unsigned char> kChampionship = ReadBytes(GetSavedGamesPath(false));
    Record(0).Cash = 777;
    const std::string kGame = DumpGame();
    int iLoaded = 0;
    // Shortened a byte at a time, from the whole file down to nothing; each cut is set
    // aside whole.
    for (std::size_t n = kGood.size(); n-- > 0;) {
        const std::vector<unsigned char> kCut(kGood.begin(), kGood.begin() + static_cast<std::ptrdiff_t>(n));
        WriteBytes(kPath, kCut);
        iLoaded += LoadArcadeGame(0);
        ASSERT_EQ(ReadBytes(kPath + DAMAGED_SAVES_SUFFIX), kCut) << n;
        std::filesystem::remove(kPath + DAMAGED_SAVES_SUFFIX);
    }
    EXPECT_EQ(iLoaded, 0);
    EXPECT_EQ(DumpGame(), kGame);
    EXPECT_EQ(ReadBytes(GetSavedGamesPath(false)), kChampionship);
    WriteBytes(kPath, kGood);
    EXPECT_TRUE(LoadArcadeGame(0));
    EXPECT_EQ(Record(0).Cash, 0);
}

// Each trouble with a saved-game file queues one alert naming the file for the menus; a
// file that cannot be read is renamed aside whole, never hidden behind an empty list and
// never deleted.
TEST_F(SavedGameTest, FileTroubleIsToldNamingTheFileAndAnUnreadableFileGoesAside)
{
    NewChampionship({{0, 0, 0}});
    ASSERT_TRUE(SaveArcadeGame(-1));
    const std::string kPath = GetSavedGamesPath(true);
    const std::string kAside = std::filesystem::path(kPath).filename().string() + DAMAGED_SAVES_SUFFIX;
    const std::vector<unsigned char> kGood = ReadBytes(kPath);
    std::vector<unsigned char> kDamaged = kGood;
    kDamaged[100] ^= 0x5A;
    const std::string kGame = DumpGame();
    auto Damage = [&] { WriteBytes(kPath, kDamaged); };
    struct Case {
        const char* pcName;
        std::function<void()> kPrepare;
        std::function<bool()> kRun;
        std::vector<std::string> kNotes;
        bool bSetAside;
    };
    const Case kCases[] = {
        {"list of a damaged file", Damage, [] { return !ListArcadeSaves().empty(); },
         {Note(FileTrouble::SET_ASIDE, kPath, kAside)}, true},
        {"load from a damaged file", Damage, [] { return LoadArcadeGame(0); },
         {Note(FileTrouble::SET_ASIDE, kPath, kAside)}, true},
        {"overwrite in a damaged file", Damage, [] { return SaveArcadeGame(0); },
         {Note(FileTrouble::SET_ASIDE, kPath, kAside), Note(FileTrouble::NOT_SAVED, kPath)}, true},
        {"load of a slot holding a value out of range",
         [&] {
             WriteBytes(kPath, kGood);
             EditCell(kPath, "Main", 0, 0, [](SaveArchive& a) { a.PutInt("NbPlayer", 9); });
         },
         [] { return LoadArcadeGame(0); }, {Note(FileTrouble::NOT_LOADED, kPath)}, false},
        {"save where no file can be written",
         [&] {
             std::filesystem::remove_all(SAVED_GAMES_FOLDER);
             WriteFile("Save/Games", "not a folder");
         },
         [] { return SaveArcadeGame(-1); }, {Note(FileTrouble::NOT_SAVED, kPath)}, false},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove_all(SAVED_GAMES_FOLDER);
        std::filesystem::create_directories(SAVED_GAMES_FOLDER);
        c.kPrepare();
        const bool bExisted = std::filesystem::exists(kPath);
        const std::vector<unsigned char> kBefore = bExisted ? ReadBytes(kPath) : std::vector<unsigned char>();
        ClearFileTrouble();
        EXPECT_FALSE(c.kRun()) << c.pcName;
        EXPECT_EQ(TakeTrouble(), c.kNotes) << c.pcName;
        EXPECT_EQ(DumpGame(), kGame) << c.pcName;
        if (c.bSetAside) {
            EXPECT_FALSE(std::filesystem::exists(kPath)) << c.pcName;
            EXPECT_EQ(ReadBytes(std::string(SAVED_GAMES_FOLDER) + kAside), kBefore) << c.pcName;
        } else if (bExisted) {
            EXPECT_EQ(ReadBytes(kPath), kBefore) << c.pcName;
        }
    }
    std::filesystem::remove("Save/Games");
}

TEST_F(SavedGameTest, AProcessKilledInTheMiddleOfAWriteLeavesEverySlot)
{
    const std::string kPath = GetSavedGamesPath(true);
    for (int iTrack : {0, 5, 9}) {
        NewChampionship({{iTrack, 0, 0}});
        ASSERT_TRUE(SaveArcadeGame(-1));
    }
    NewChampionship({{7, 0, 0}});
    struct Step {
        const char* pcName;
        std::function<bool()> kRun;
        std::vector<std::string> kAfter;
    };
    const std::vector<std::string> kBefore = ListArcadeSaves();
    const Step kSteps[] = {
        {"new slot", [] { return SaveArcadeGame(-1); }, {kBefore[0], kBefore[1], kBefore[2], Entry(7, "100cc")}},
        {"overwrite", [] { return SaveArcadeGame(1); }, {kBefore[0], Entry(7, "100cc"), kBefore[2]}},
        {"delete", [] { return DeleteArcadeSave(1, false); }, {kBefore[0], kBefore[2]}},
        {"damaged file", [] { return SaveArcadeGame(-1); }, {Entry(7, "100cc")}},
    };
    const std::vector<unsigned char> kGood = ReadBytes(kPath);
    for (const Step& s : kSteps) {
        WriteBytes(kPath, kGood);
        std::vector<unsigned char> kStart = kGood;
        if (std::string(s.pcName) == "damaged file") {
            kStart[20] ^= 1;
            WriteBytes(kPath, kStart);
        }
        std::fflush(nullptr);
        pid_t iChild = fork();
        ASSERT_GE(iChild, 0);
        if (iChild == 0) {
            SetArchiveBeforeRenameHook([] { std::raise(SIGKILL); });
            s.kRun();
            _exit(0);
        }
        int iStatus = 0;
        ASSERT_EQ(waitpid(iChild, &iStatus, 0), iChild);
        ASSERT_TRUE(WIFSIGNALED(iStatus)) << s.pcName;
        // The file is the one before, whole: every slot loads. A damaged file is already
        // beside, whole, when the new one did not come.
        if (kStart == kGood) {
            EXPECT_EQ(ReadBytes(kPath), kStart) << s.pcName;
        } else {
            EXPECT_EQ(ReadBytes(kPath + DAMAGED_SAVES_SUFFIX), kStart);
            EXPECT_FALSE(std::filesystem::exists(kPath));
        }
        if (kStart == kGood)
            for (int iSlot = 0; iSlot < 3; ++iSlot) {
                EXPECT_TRUE(LoadArcadeGame(iSlot)) << s.pcName;
                NewChampionship({{7, 0, 0}});
            }
        // Done again without the kill, the step gives the slots of after.
        ASSERT_TRUE(s.kRun()) << s.pcName;
        EXPECT_EQ(ListArcadeSaves(), s.kAfter) << s.pcName;
        std::filesystem::remove(kPath + DAMAGED_SAVES_SUFFIX);
    }
}
