// The career's economy: the earnings statement, the career tables, a new career, entry
// fees, the race settlement with prizes, market value and sponsors, and the sponsor table.
#include "game/career/tests/CareerGameTestSupport.h"

#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace career_test;

namespace {

// Collects the debug output while it lives.
class DebugCapture {
public:
    DebugCapture()
    {
        m_kPrevious = KartSetDebugOutputSink([this](const char* pcText) { m_kText += pcText; });
    }
    ~DebugCapture() { KartSetDebugOutputSink(m_kPrevious); }
    const std::string& Text() const { return m_kText; }

private:
    std::string m_kText;
    KartDebugSink m_kPrevious;
};

using Lines = std::vector<std::string>;

} // namespace

TEST(EarningsStatementTest, GroupsUnderOneHeaderAndSingleLinesWithoutDetail)
{
    KartRecord kKart;
    kKart.Cash = 1000;
    kKart.AddEarning(-100, "Entry fee");
    kKart.AddEarning(300, "Acme", "1st");
    kKart.AddEarning(50, "Bolt", "Pole position");
    kKart.AddEarning(40, "Acme", "Pole", " bonus");
    kKart.AddEarning(500, "1st");
    EXPECT_EQ(kKart.EarningTexts, (Lines{"Entry fee", "Acme:", "     - 1st", "     - Pole bonus", "Bolt:",
                                         "     - Pole position", "1st"}));
    // One amount per single line and sub-line, in line order (headers carry none).
    EXPECT_EQ(kKart.EarningAmounts, (std::vector<int>{-100, 300, 40, 50, 500}));
    EXPECT_EQ(kKart.Cash, 1790);
    kKart.ClearEarnings();
    EXPECT_TRUE(kKart.EarningTexts.empty());
    EXPECT_TRUE(kKart.EarningAmounts.empty());
    EXPECT_EQ(kKart.Cash, 1790);
}

TEST(EarningsStatementTest, LongTextsAreCut)
{
    KartRecord kKart;
    kKart.AddEarning(1, std::string(300, 'x'), std::string(300, 'y').c_str());
    ASSERT_EQ(kKart.EarningTexts.size(), 2u);
    for (const std::string& kLine : kKart.EarningTexts)
        EXPECT_EQ(kLine.size(), static_cast<std::size_t>(EARNING_TEXT_MAX));
}

TEST_F(CareerGameTest, CareerTablesReadEachClassUpToItsEndRow)
{
    ASSERT_TRUE(ReadCareerTables());
    const CareerTables& kTables = GetCareerTables();
    EXPECT_EQ(kTables.StartingCash, 1000);
    EXPECT_FLOAT_EQ(kTables.MarketValueGain[7], -0.2f);
    ASSERT_EQ(kTables.Races[0].size(), 4u);
    EXPECT_EQ(kTables.Races[0][1].Track, 6);
    EXPECT_EQ(kTables.Races[0][1].SponsorRace, 1);
    EXPECT_EQ(kTables.Races[0][3].EndOfSeason, 1);
    EXPECT_EQ(kTables.Races[2][0].Prize[3], 350);
    EXPECT_EQ(kTables.AmateurLaps[9], 2);
}

TEST_F(CareerGameTest, DamagedCareerFilesEndWithALogLineAndEveryClassStillEnds)
{
    struct Case {
        const char* pcName;
        std::string kText;
        std::size_t auRows[3];
        int iCash;
    };
    const Case akCases[] = {
        // The file ends before the 100cc end row: the reading stops there.
        {"no end row", "S C 500\nM V 1 1 1 1 1 1 1 1\na b c d e f g\n0 1 10 3 1 1 1 1 0 0\n", {2, 1, 1}, 500},
        // A word where a number stands ends the file.
        {"word", "S C 500\nM V 1 1 1 1 1 1 1 1\na b c d e f g\n0 1 10 3 1 1 1 1 0 0\n6 x\n", {2, 1, 1}, 500},
        // A race on no known site is dropped; laps below 1 become 1.
        {"bad track", "S C 5\nM V 1 1 1 1 1 1 1 1\na b c d e f g\n12 1 10 3 1 1 1 1 0 0\n0 1 10 0 1 1 1 1 0 0\n"
                      "0 0 0 0 0 0 0 0 0 1\n0 0 0 0 0 0 0 0 0 1\n0 0 0 0 0 0 0 0 0 1\nA L 1 1 1 1 1 1 1 1 1 1\n",
         {2, 1, 1}, 5},
        {"missing", "", {1, 1, 1}, 0}};
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(kCase.pcName);
        if (kCase.kText.empty())
            std::remove(CAREER_TABLES_PATH);
        else
            WriteFile(CAREER_TABLES_PATH, kCase.kText);
        DebugCapture kLog;
        bool bComplete = ReadCareerTables();
        const CareerTables& kTables = GetCareerTables();
        EXPECT_EQ(bComplete, std::string(kCase.pcName) == "bad track");
        EXPECT_NE(kLog.Text().find("LOAD ERROR: data/championnat/carriere.txt"), std::string::npos);
        EXPECT_EQ(kTables.StartingCash, kCase.iCash);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(kTables.Races[c].size(), kCase.auRows[c]);
            EXPECT_NE(kTables.Races[c].back().EndOfSeason, 0);
            for (const CareerRaceRow& kRow : kTables.Races[c])
                EXPECT_GE(kRow.Laps, kRow.EndOfSeason ? 0 : 1);
        }
        for (int iLaps : kTables.AmateurLaps)
            EXPECT_GE(iLaps, 1);
    }
}

TEST_F(CareerGameTest, NewCareerPlansTheSeasonsAndEquipsTheField)
{
    NewCareer();
    ASSERT_EQ(Description().CircuitCount(), 5);
    const int aiTracks[5] = {0, 6, 3, 1, 7};
    const int aiClasses[5] = {0, 0, 0, 1, 2};
    for (int c = 0; c < 5; ++c) {
        const CircuitInstance& kCircuit = Description().Circuits[static_cast<std::size_t>(c)];
        EXPECT_EQ(kCircuit.TrackIndex, aiTracks[c]);
        EXPECT_EQ(kCircuit.KartCategory, aiClasses[c]);
        EXPECT_FALSE(kCircuit.Qualified);
        EXPECT_LT(kCircuit.Weather, WEATHER_VARIABLE);
    }
    EXPECT_EQ(Description().Circuits[3].LongTrack, 1);
    EXPECT_EQ(Menu().GetRosterSize(), MAX_KARTS);
    for (int i = 0; i < MAX_KARTS; ++i)
        EXPECT_EQ(Record(i).Cash, 1000);
    EXPECT_TRUE(Player().IsPlayer);
    EXPECT_EQ(Player().RearBrake.Percent, 100.0f);
    EXPECT_EQ(Career().m_kAmateurOffer.Count, 0);
    EXPECT_FALSE(Career().Unsaved);
    EXPECT_TRUE(Career().IsCareerGame());
}

TEST_F(CareerGameTest, EntryFeeIsChargedOnceWithOrWithoutQualifying)
{
    // Qualifying charges the fee and clears the statement first.
    NewCareer();
    Player().AddEarning(5, "old");
    Career().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    Career().StartRun(RUN_QUALIFYING, false);
    EXPECT_EQ(Career().GetRaceStage(), STAGE_CHAMPIONSHIP_QUALIFYING);
    EXPECT_EQ(Player().EarningTexts, Lines{"Entry fee"});
    EXPECT_EQ(Player().Cash, 905);
    EXPECT_FLOAT_EQ(Description().Circuits[0].LapFactor, 0.3f);

    // Without qualifying and without the cash: the warning alert, no run.
    NewCareer();
    Player().Cash = 50;
    Career().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    EXPECT_FALSE(Career().CanAffordEntryFee());
    m_kMenus.ClearCalls();
    Career().StartRun(RUN_RACE, false);
    EXPECT_TRUE(Logged("ShowWarningAlert()"));
    EXPECT_FALSE(Logged(LOADING_REQUEST));

    // With the cash: the not-qualified alert of the championship race; answering it
    // charges the fee and starts the race.
    Player().Cash = 100;
    EXPECT_TRUE(Career().CanAffordEntryFee());
    m_kMenus.ClearCalls();
    Career().StartRun(RUN_RACE, false);
    EXPECT_TRUE(Logged("ShowContinueCancelAlert(1003)"));
    Career().FinishRace(true);
    EXPECT_EQ(Player().Cash, 0);
    EXPECT_TRUE(Logged(LOADING_REQUEST));

    // Qualified: the race starts whatever the cash.
    NewCareer();
    Qualify();
    Player().Cash = -500;
    m_kMenus.ClearCalls();
    Career().StartRun(RUN_RACE, false);
    EXPECT_TRUE(Logged(LOADING_REQUEST));
    EXPECT_FLOAT_EQ(Description().Circuits[0].LapFactor, 0.6f);
}

TEST_F(CareerGameTest, SettlementPaysPrizesAndMarketValueToThePlayerAlone)
{
    struct Case {
        int iPlace;
        int iPrize;
        float fMarketValue;
    };
    // First race of 100cc: prizes 1000, 600, 300, 100; the fifth to eighth get none.
    const Case akCases[] = {{0, 1000, 0.30f}, {3, 100, 0.05f}, {4, 0, 0.01f}, {7, 0, -0.2f}};
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(kCase.iPlace);
        CrtSrand(7);
        NewCareer();
        Qualify();
        int iAfterQualifying = Player().Cash;
        // No sponsor may come: the review draws below the market value only.
        Career().m_pkSponsors->SetSponsorCount(0, 0);
        Race(kCase.iPlace);
        EXPECT_EQ(Player().Cash, iAfterQualifying + kCase.iPrize);
        EXPECT_FLOAT_EQ(Player().MarketValue, kCase.fMarketValue);
        if (kCase.iPrize > 0) {
            EXPECT_EQ(Player().EarningTexts.back(), GetLocalString(511 + kCase.iPlace));
        }
        for (int i = 1; i < MAX_KARTS; ++i) {
            EXPECT_EQ(Record(i).Cash, 1000);
            EXPECT_EQ(Record(i).MarketValue, 0.0f);
        }
        EXPECT_EQ(Description().CurrentCircuit, 1);
    }
}

TEST_F(CareerGameTest, KartMissingFromTheOrderCountsAsLast)
{
    NewCareer();
    Qualify();
    Career().StartRun(RUN_RACE, false);
    CNetRaceResults kResults;
    // Only seven karts listed; the player is not among them.
    for (int j = 0; j < MAX_KARTS; ++j)
        kResults.m_aucOrder[j] = static_cast<std::uint8_t>(j == 7 ? 0 : j);
    SwitchToRaceGame();
    Career().StoreRaceResults(kResults);
    SwitchToMenuGame();
    float fBefore = Player().MarketValue;
    Career().UpdateAIQualifyingTimes(kResults);
    EXPECT_FLOAT_EQ(Player().MarketValue, fBefore - 0.2f);
}

TEST_F(CareerGameTest, SponsorRaceAndLastRaceOfTheSeason)
{
    NewCareer();
    Qualify();
    Race(2);
    // The second race is the sponsor race and the second last of 100cc: winning it brings
    // sponsor 0 without a random review.
    EXPECT_EQ(Description().CurrentCircuit, 1);
    Player().MarketValue = -1.0f;
    Qualify();
    Race(0);
    EXPECT_TRUE(Player().Sponsor[0]);
    EXPECT_TRUE(Career().m_pkSponsors->Pending);
    EXPECT_EQ(Career().m_pkSponsors->ContainerName, SPONSOR_OFFER_CONTAINER);
    ASSERT_EQ(Career().m_pkSponsors->QueueCount, 1);
    EXPECT_EQ(Career().m_pkSponsors->Queue[0]->Name, "S860");
    // The new sponsor pays for the win at once.
    EXPECT_EQ(Player().EarningTexts.back(), "     - 1st");

    // The last race: no review even with a negative market value, only payments.
    Player().MarketValue = -1.0f;
    Qualify();
    int iBefore = Player().Cash;
    Race(0);
    EXPECT_FALSE(Career().m_pkSponsors->Pending);
    // The season is over: the class change lets every sponsor go.
    EXPECT_FALSE(Player().Sponsor[0]);
    // Prize 1200 and sponsor 0's pay for a win (103).
    EXPECT_EQ(Player().Cash, iBefore + 1200 + 103);
    EXPECT_EQ(Player().EarningTexts, (Lines{"Entry fee", "S860:", "     - Pole position", "     - 1st", "1st"}));
}

TEST_F(CareerGameTest, ComputerKartsGetOnlyTheSponsorRaceSponsorAndItsPoleBonus)
{
    NewCareer();
    Qualify();
    Race(2);
    Qualify();
    Race(1);
    // The winner of the sponsor race is roster entry 1.
    KartRecord& kWinner = Record(1);
    EXPECT_TRUE(kWinner.Sponsor[0]);
    EXPECT_EQ(kWinner.Cash, 1000);
    EXPECT_FALSE(Career().m_pkSponsors->Pending);
    // From pole it earns the bonus of its sponsor.
    kWinner.QualifPos = 0;
    Career().m_pkSponsors->PayPolePosition(kWinner, 0);
    EXPECT_EQ(kWinner.Cash, 1100);
    EXPECT_EQ(kWinner.EarningTexts, (Lines{"S860:", "     - Pole position"}));
}

TEST_F(CareerGameTest, SeasonEndChangesClassAndClearsSponsorsAndStock)
{
    NewCareer();
    for (int r = 0; r < 3; ++r) {
        Qualify();
        if (r == 2) {
            Player().Sponsor[1] = true;
            Player().SpareCrowns.push_back(GetCrownPrototype(0));
            Player().BackFrontTorsionPipeCount = 2;
        }
        Race(0);
    }
    EXPECT_EQ(CGameType::GetCurrentCategory(), 1);
    EXPECT_TRUE(Career().m_bNextScreenPending);
    for (bool bSponsor : Player().Sponsor)
        EXPECT_FALSE(bSponsor);
    EXPECT_TRUE(Player().SpareCrowns.empty());
    EXPECT_EQ(Player().BackFrontTorsionPipeCount, 0);
    EXPECT_EQ(Player().Engine.KartPartId, GetEnginePrototype(1).KartPartId);
    EXPECT_GE(Career().m_kAmateurOffer.Count, 2);
}

// ---- sponsors ------------------------------------------------------------------------------

TEST_F(CareerGameTest, SponsorOffersAndWithdrawalsChooseSlotsFromTheDraw)
{
    CSponsorTable kTable;
    WriteFile(SPONSORS_PATH, "A B 3\n" + std::string(4, ' ') + "p 1 p 2 p 3 p 4 n 860\np 1 p 2 p 3 p 4 n 861\n"
                             "p 1 p 2 p 3 p 4 n 862\np 0 p 0 p 0 p 0 n 863\n"
                             "A B 4\np 1 p 2 p 3 p 4 n 864\np 1 p 2 p 3 p 4 n 865\np 1 p 2 p 3 p 4 n 866\n"
                             "p 1 p 2 p 3 p 4 n 867\np 0 p 0 p 0 p 0 n 868\n"
                             "A B 5\np 1 p 2 p 3 p 4 n 869\np 1 p 2 p 3 p 4 n 870\np 1 p 2 p 3 p 4 n 871\n"
                             "p 1 p 2 p 3 p 4 n 872\np 1 p 2 p 3 p 4 n 873\np 0 p 0 p 0 p 0 n 874\n");
    ASSERT_TRUE(kTable.ReadSponsors());
    struct Case {
        int iClass;
        float fDraw;
        int iOfferSlot;
        int iWithdrawSlot;
    };
    const Case akCases[] = {{0, 0.0f, 0, 2}, {0, 0.5f, 0, 0},  {0, 0.75f, 1, 0}, {0, 0.99f, 2, 0},
                            {1, 0.1f, 0, 3}, {1, 0.85f, 2, 0}, {1, 0.9f, 3, 0},  {2, 0.18f, 0, 3},
                            {2, 0.32f, 1, 1}, {2, 0.9f, 3, 0}, {2, 0.95f, 4, 0}};
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(std::to_string(kCase.iClass) + " " + std::to_string(kCase.fDraw));
        KartRecord kKart;
        kKart.MarketValue = 0.5f;
        kTable.Offer(kCase.fDraw, kCase.iClass, kKart, true);
        for (int s = 0; s < SPONSOR_SLOT_COUNT; ++s)
            EXPECT_EQ(kKart.Sponsor[s], s == kCase.iOfferSlot);
        EXPECT_EQ(kKart.MarketValue, 0.0f);
        EXPECT_EQ(kTable.ContainerName, SPONSOR_OFFER_CONTAINER);
        // With every sponsor backing, the draw names the slot that leaves.
        std::fill(std::begin(kKart.Sponsor), std::end(kKart.Sponsor), true);
        kTable.Withdraw(kCase.fDraw, kCase.iClass, kKart, false);
        for (int s = 0; s < kTable.GetSponsorCount(kCase.iClass); ++s)
            EXPECT_EQ(kKart.Sponsor[s], s != kCase.iWithdrawSlot);
    }
    // A taken slot passes to the first free one below, then above.
    KartRecord kKart;
    kKart.Sponsor[0] = true;
    kKart.Sponsor[1] = true;
    kTable.Offer(0.6f, 0, kKart, false);
    EXPECT_TRUE(kKart.Sponsor[2]);
    kKart = KartRecord();
    kKart.Sponsor[0] = true;
    kTable.Withdraw(0.0f, 2, kKart, false);
    EXPECT_FALSE(kKart.Sponsor[0]);
}

TEST_F(CareerGameTest, SponsorReviewFollowsTheMarketValue)
{
    CSponsorTable kTable;
    ASSERT_TRUE(kTable.ReadSponsors());
    for (unsigned uiSeed = 1; uiSeed <= 200; ++uiSeed) {
        CrtSrand(uiSeed);
        // Market value 0: nothing ever happens.
        KartRecord kNone;
        kTable.Review(kNone, 0, true);
        EXPECT_EQ(std::count(std::begin(kNone.Sponsor), std::end(kNone.Sponsor), true), 0);
        // 0.05: only the draws 0-0.04 offer, always the first free slot.
        KartRecord kLow;
        kLow.MarketValue = 0.05f;
        kLow.Sponsor[0] = uiSeed % 2 == 0;
        kTable.Review(kLow, 1, true);
        if (kLow.MarketValue == 0.0f) {
            EXPECT_TRUE(kLow.Sponsor[0]);
            EXPECT_EQ(kLow.Sponsor[1], uiSeed % 2 == 0);
        }
        // Negative: one sponsor always leaves.
        KartRecord kFalling;
        kFalling.MarketValue = -0.1f;
        kFalling.Sponsor[2] = true;
        kTable.Review(kFalling, 2, true);
        EXPECT_FALSE(kFalling.Sponsor[2]);
        EXPECT_EQ(kFalling.MarketValue, 0.0f);
        EXPECT_EQ(kTable.ContainerName, SPONSOR_WITHDRAWAL_CONTAINER);
        // Every sponsor backing: the value keeps growing.
        KartRecord kFull;
        kFull.MarketValue = 2.0f;
        std::fill(kFull.Sponsor, kFull.Sponsor + 3, true);
        kTable.Review(kFull, 0, false);
        EXPECT_EQ(kFull.MarketValue, 2.0f);
    }
}

TEST_F(CareerGameTest, TwoSponsorsPayThePoleBonusUnderTheirOwnGroups)
{
    CSponsorTable kTable;
    ASSERT_TRUE(kTable.ReadSponsors());
    KartRecord kKart;
    kKart.Sponsor[0] = true;
    kKart.Sponsor[2] = true;
    kTable.PayPolePosition(kKart, 1);
    kTable.PayForPlace(kKart, 1, 1);
    kTable.PayForPlace(kKart, 1, 3);
    EXPECT_EQ(kKart.EarningTexts,
              (Lines{"S864:", "     - Pole position", "     - 2nd", "S866:", "     - Pole position", "     - 2nd"}));
    EXPECT_EQ(kKart.EarningAmounts, (std::vector<int>{200, 202, 220, 222}));
}

TEST_F(CareerGameTest, SponsorFilesThatAreMissingOrDamaged)
{
    CSponsorTable kTable;
    std::remove(SPONSORS_PATH);
    {
        DebugCapture kLog;
        EXPECT_FALSE(kTable.ReadSponsors());
        EXPECT_NE(kLog.Text().find("LOAD ERROR"), std::string::npos);
    }
    KartRecord kKart;
    kKart.MarketValue = 5.0f;
    kTable.Offer(0.1f, 0, kKart, true);
    kTable.PayPolePosition(kKart, 0);
    EXPECT_EQ(std::count(std::begin(kKart.Sponsor), std::end(kKart.Sponsor), true), 0);
    EXPECT_TRUE(kKart.EarningTexts.empty());

    // A count above five keeps five (the records beyond are read and dropped).
    WriteFile(SPONSORS_PATH, SponsorFile(7));
    DebugCapture kLog;
    EXPECT_TRUE(kTable.ReadSponsors());
    EXPECT_NE(kLog.Text().find("sponsor count outside 0-5"), std::string::npos);
    EXPECT_EQ(kTable.GetSponsorCount(0), MAX_SPONSORS_PER_CLASS);
    ASSERT_NE(kTable.GetSponsor(0, 1), nullptr);
    EXPECT_EQ(kTable.GetSponsor(0, 1)->Name, "S868");
    // A negative count gives none; a record cut short ends the file.
    WriteFile(SPONSORS_PATH, "A B -3\np 1 p 2 p 3 p 4 n 860\nA B 2\np 1 p 2");
    EXPECT_FALSE(kTable.ReadSponsors());
    EXPECT_EQ(kTable.GetSponsorCount(0), 0);
    EXPECT_EQ(kTable.GetSponsorCount(1), 0);
}

TEST_F(CareerGameTest, SmallRequestsOfTheCareerScreens)
{
    NewCareer();
    Career().AddFiftyCash();
    EXPECT_EQ(Player().Cash, 1050);
    EXPECT_TRUE(Player().EarningTexts.empty());
    Career().ToggleSponsor(2);
    EXPECT_TRUE(Player().Sponsor[2]);
    Career().ToggleSponsor(3);
    EXPECT_FALSE(Player().Sponsor[3]);
    int iSounds = GetCashRegisterCount();
    Career().ToggleAutoWin();
    EXPECT_TRUE(IsAutoWinOn());
    Career().ToggleAutoWin();
    EXPECT_FALSE(IsAutoWinOn());
    EXPECT_EQ(GetCashRegisterCount(), iSounds + 1);
    EXPECT_EQ(Career().GetNotQualifiedAlertCode(), 1002);
}

// Money read from a file may lie at either end of its range; every change of it, and the
// negation of a fee, stops at that end instead of wrapping.
TEST_F(CareerGameTest, MoneyAtTheEndsOfItsRangeStaysThere)
{
    // A fee of INT_MIN pays what money can hold at most.
    std::string kCareer = SMALL_CAREER;
    kCareer.replace(kCareer.find("0 1 100 3"), 9, "0 1 -2147483648 3");
    WriteFile(CAREER_TABLES_PATH, kCareer);
    ResetCareerTables();
    NewCareer();
    Career().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    Career().StartRun(RUN_QUALIFYING, false);
    EXPECT_EQ(Player().Cash, INT_MAX);
    EXPECT_EQ(Player().EarningAmounts, std::vector<int>{INT_MAX});
    Career().FinishRace(true);
    EXPECT_EQ(Player().Cash, INT_MAX);

    auto kSellWornEngine = [&] {
        ChooseWornSpareEngine();
        Career().HandleShopRequest(7004);
        ASSERT_GT(Career().m_iPendingSalePrice, 0);
        SellSelectedCareerPart();
    };
    auto kRepairWornEngine = [&] {
        ChooseWornSpareEngine();
        Career().HandleShopRequest(7005);
        EXPECT_EQ(Player().SpareEngines[0].Damage, 0.0f);
    };
    struct Case {
        const char* pcName;
        int iCash;
        std::function<void()> kChange;
        int iExpected;
    };
    const Case akCases[] = {
        {"request 1014", INT_MAX, [] { Career().AddFiftyCash(); }, INT_MAX},
        {"prize", INT_MAX, [this] { Race(0); }, INT_MAX},
        {"sale", INT_MAX, kSellWornEngine, INT_MAX},
        {"purchase", INT_MIN, [] { Career().BuildShopList(); Career().BuyPart(18); }, INT_MIN},
        {"repair", INT_MIN, kRepairWornEngine, INT_MIN},
        {"statement line", INT_MIN + 1, [] { Player().AddEarning(ChargeOf(5), "fee"); }, INT_MIN},
    };
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(kCase.pcName);
        WriteFile(CAREER_TABLES_PATH, SMALL_CAREER);
        ResetCareerTables();
        NewCareer();
        if (std::string(kCase.pcName) == "prize")
            Qualify();
        Player().Cash = kCase.iCash;
        kCase.kChange();
        EXPECT_EQ(Player().Cash, kCase.iExpected);
    }
}

TEST_F(CareerGameTest, CommittedCareerFilesReadWhole)
{
    const std::string kData = std::string(KART_SOURCE_DIR) + "/data/";
    ASSERT_TRUE(ReadCareerTables((kData + "championnat/carriere.txt").c_str()));
    const CareerTables& kTables = GetCareerTables();
    // Three seasons over the twenty layouts, each race on a site raced in its class.
    int iRaces = 0;
    for (int c = 0; c < 3; ++c)
        for (const CareerRaceRow& kRow : kTables.Races[c]) {
            if (kRow.EndOfSeason)
                continue;
            ++iRaces;
            EXPECT_TRUE(GetTrackInfo(kRow.Track)->InCategory[c]) << c << " " << kRow.Track;
        }
    EXPECT_EQ(iRaces, 20);
    CSponsorTable kSponsors;
    EXPECT_TRUE(kSponsors.ReadSponsors((kData + "championnat/sponsors.txt").c_str()));
    EXPECT_EQ(kSponsors.GetSponsorCount(0), 3);
    EXPECT_EQ(kSponsors.GetSponsorCount(1), 4);
    EXPECT_EQ(kSponsors.GetSponsorCount(2), 5);
    CAmateurEventGenerator kAmateurs(nullptr);
    EXPECT_TRUE(kAmateurs.ReadAmateurs((kData + "championnat/amateurs.txt").c_str()));
    EXPECT_TRUE(ReadShopLayout((kData + "scripts/shop.txt").c_str()));
}
