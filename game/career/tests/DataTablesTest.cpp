// Track table with the reference-times file, pilot table, prebuilt karts, unit
// conversions and the part catalogue.
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/career/KartRecord.h"
#include "game/career/Units.h"
#include "game/career/tests/CareerTestSupport.h"
#include "game/shell/GlobalScriptManager.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

using namespace career_test;

namespace {

class DataTablesTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        InitTrackTable();
        InitPartCatalogue();
    }
};

int CountLines(const std::string& kText)
{
    return static_cast<int>(std::count(kText.begin(), kText.end(), '\n'));
}

} // namespace

TEST_F(DataTablesTest, TrackTableHoldsTheTenSites)
{
    const CTrackInfo* pkTable = GetTrackTable();
    int aiInCategory[3] = {};
    for (int i = 0; i < TRACK_COUNT; ++i)
        for (int c = 0; c < 3; ++c)
            aiInCategory[c] += pkTable[i].InCategory[c];
    EXPECT_EQ(aiInCategory[0], 7);
    EXPECT_EQ(aiInCategory[1], 7);
    EXPECT_EQ(aiInCategory[2], 3);
    EXPECT_STREQ(pkTable[2].ShortStem, "desert-court");
    EXPECT_EQ(pkTable[1].GroundKind, 10);
    EXPECT_EQ(pkTable[9].NameTextId, 759);
    EXPECT_EQ(GetTrackInfo(10), nullptr);
}

TEST_F(DataTablesTest, FirstStartWritesTheDefaultFile)
{
    LoadAIQualifs();
    std::string kText = ReadFile(AI_QUALIFS_PATH);
    EXPECT_EQ(CountLines(kText), 382);
    EXPECT_EQ(kText.rfind("VERSION_1.0 \n\n\n", 0), 0u);
    // Every non-empty line ends with a space.
    std::istringstream kLines(kText);
    std::string kLine;
    int iTimes = 0;
    while (std::getline(kLines, kLine)) {
        if (!kLine.empty()) {
            EXPECT_EQ(kLine.back(), ' ') << kLine;
        }
        if (kLine.find("9999999.000000 !DEFAULT! ") != std::string::npos)
            ++iTimes;
    }
    EXPECT_EQ(iTimes, 240);
    EXPECT_NE(kText.find("0-25\t 9999999.000000 !DEFAULT! \n"), std::string::npos);
    EXPECT_EQ(GetTrackInfo(5)->AIRefTime[2][1][3], AI_REF_TIME_DEFAULT);
}

TEST_F(DataTablesTest, ReadingIgnoresLabelsAndKeepsTheRestOfASave)
{
    // Site 2's name breaks its line (a backslash and an n in the string table) and holds a
    // tab: written as they are, they would split the label into two tokens.
    LoadStrings("750,Old Quarry\n751,Old Quarry\n752,Red\\nDunes\tEast\n");
    GetTrackInfo(0)->AIRefTime[0][0][0] = 61.5f;
    GetTrackInfo(9)->AIRefTime[2][1][3] = 80.25f;
    std::strcpy(GetTrackInfo(9)->AIRefStamp[2][1][3], "Mon_Dec_14_10:00:00_2026");
    ASSERT_TRUE(SaveAIQualifs());
    std::string kText = ReadFile(AI_QUALIFS_PATH);
    // Spaces in a name become underscores; two sites of one name change nothing.
    EXPECT_EQ(std::count(kText.begin(), kText.end(), 'Q'), 2);
    EXPECT_NE(kText.find("TRACK_Old_Quarry \n"), std::string::npos);
    EXPECT_NE(kText.find("TRACK_Red_Dunes_East \n"), std::string::npos);
    // The same file under other labels reads the same.
    std::string kRenamed = kText;
    for (std::size_t uiAt = kRenamed.find("CATEGORY_"); uiAt != std::string::npos;
         uiAt = kRenamed.find("CATEGORY_", uiAt))
        kRenamed.replace(uiAt, 9, "KLASSE___");
    WriteFile(AI_QUALIFS_PATH, kRenamed);
    LoadStrings("");
    LoadAIQualifs();
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], 61.5f);
    EXPECT_EQ(GetTrackInfo(9)->AIRefTime[2][1][3], 80.25f);
    EXPECT_STREQ(GetTrackInfo(9)->AIRefStamp[2][1][3], "Mon_Dec_14_10:00:00_2026");
    // An improved time saved again keeps every other slot.
    GetTrackInfo(3)->AIRefTime[1][0][2] = 70.0f;
    ASSERT_TRUE(SaveAIQualifs());
    LoadAIQualifs();
    EXPECT_EQ(GetTrackInfo(3)->AIRefTime[1][0][2], 70.0f);
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], 61.5f);
    EXPECT_EQ(GetTrackInfo(9)->AIRefTime[2][1][3], 80.25f);
}

TEST_F(DataTablesTest, DamagedFilesFillWhatTheyReach)
{
    GetTrackInfo(0)->AIRefTime[0][0][0] = 50.0f;
    GetTrackInfo(0)->AIRefTime[0][0][1] = 51.0f;
    GetTrackInfo(4)->AIRefTime[0][0][0] = 52.0f;
    ASSERT_TRUE(SaveAIQualifs());
    std::string kText = ReadFile(AI_QUALIFS_PATH);
    // Cut inside site 0's second band: the first slot is read, the rest stay defaults.
    std::size_t uiCut = kText.find("51.000000");
    WriteFile(AI_QUALIFS_PATH, kText.substr(0, uiCut));
    LoadAIQualifs();
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], 50.0f);
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][1], AI_REF_TIME_DEFAULT);
    EXPECT_EQ(GetTrackInfo(4)->AIRefTime[0][0][0], AI_REF_TIME_DEFAULT);
    // A wrong version leaves every default and the file as it is.
    WriteFile(AI_QUALIFS_PATH, "VERSION_2.0 " + kText.substr(12));
    LoadAIQualifs();
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], AI_REF_TIME_DEFAULT);
    EXPECT_EQ(ReadFile(AI_QUALIFS_PATH).substr(0, 11), "VERSION_2.0");
    // A stamp longer than a slot holds is cut to 29 characters.
    std::string kLong = kText;
    kLong.replace(kLong.find("!DEFAULT!"), 9, std::string(60, 'x'));
    WriteFile(AI_QUALIFS_PATH, kLong);
    LoadAIQualifs();
    EXPECT_EQ(std::string(GetTrackInfo(0)->AIRefStamp[0][0][0]), std::string(29, 'x'));
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][1], 51.0f);
    // A time that is not a finite number keeps its default; reading goes on.
    std::string kNan = kText;
    kNan.replace(kNan.find("50.000000"), 9, "nan");
    WriteFile(AI_QUALIFS_PATH, kNan);
    LoadAIQualifs();
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], AI_REF_TIME_DEFAULT);
    EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][1], 51.0f);
    // Nor does a time that is not above zero: a negative one gave qualifying times of NaN.
    for (const char* pcTime : {"-50.000000", "0.000000"}) {
        std::string kNegative = kText;
        kNegative.replace(kNegative.find("50.000000"), 9, pcTime);
        WriteFile(AI_QUALIFS_PATH, kNegative);
        LoadAIQualifs();
        EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], AI_REF_TIME_DEFAULT) << pcTime;
        EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][1], 51.0f) << pcTime;
    }
}

namespace {

// Every reference time and stamp of the table.
struct QualifsSnapshot {
    std::vector<float> kTimes;
    std::vector<std::string> kStamps;
    bool operator==(const QualifsSnapshot&) const = default;
};

QualifsSnapshot TakeQualifs()
{
    QualifsSnapshot kSnapshot;
    for (int i = 0; i < TRACK_COUNT; ++i)
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int l = 0; l < TRACK_LAYOUT_COUNT; ++l)
                for (int b = 0; b < AI_BAND_COUNT; ++b) {
                    kSnapshot.kTimes.push_back(GetTrackInfo(i)->AIRefTime[c][l][b]);
                    kSnapshot.kStamps.emplace_back(GetTrackInfo(i)->AIRefStamp[c][l][b]);
                }
    return kSnapshot;
}

} // namespace

TEST_F(DataTablesTest, WhatIsReadIsWrittenBackSoThatItReadsTheSame)
{
    GetTrackInfo(0)->AIRefTime[0][0][0] = 50.0f;
    GetTrackInfo(0)->AIRefTime[0][0][1] = 51.0f;
    const char* pcSaved = "Mon_Dec_14_10:00:00_2026";
    std::strcpy(GetTrackInfo(0)->AIRefStamp[0][0][0], pcSaved);
    GetTrackInfo(9)->AIRefTime[2][1][3] = 80.25f;
    ASSERT_TRUE(SaveAIQualifs());
    const std::string kText = ReadFile(AI_QUALIFS_PATH);
    // One token of site 0's first slot replaced. A damaged token leaves that slot at its
    // default and the rest of the file in step; a good one reads as the text a save writes.
    struct Case {
        const char* pcName;
        const char* pcOld;
        std::string kToken;
        float fTime;
        const char* pcStamp;
    };
    const Case aCases[] = {
        {"stamp starting with a NUL byte", pcSaved, std::string("\0Mon_Dec_14", 11), 50.0f, AI_STAMP_DEFAULT},
        {"stamp with a NUL byte inside", pcSaved, std::string("Mon\0Dec_14", 11), 50.0f, AI_STAMP_DEFAULT},
        {"time written as 0.000000", "50.000000", "0.0000001", AI_REF_TIME_DEFAULT, pcSaved},
        {"time just below what six decimals keep", "50.000000", "4.9e-7", AI_REF_TIME_DEFAULT,
         pcSaved},
        {"number with junk after it", "50.000000", "35.8x", AI_REF_TIME_DEFAULT, pcSaved},
        {"time that is no number", "50.000000", "fast", AI_REF_TIME_DEFAULT, pcSaved},
        {"smallest time six decimals keep", "50.000000", "0.000001", 0.000001f, pcSaved},
        {"more decimals than a save writes", "50.000000", "1.2345678", 1.234568f, pcSaved},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        std::string kDamaged = kText;
        kDamaged.replace(kDamaged.find(c.pcOld), std::strlen(c.pcOld), c.kToken);
        WriteFile(AI_QUALIFS_PATH, kDamaged);
        LoadAIQualifs();
        EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][0], c.fTime);
        EXPECT_STREQ(GetTrackInfo(0)->AIRefStamp[0][0][0], c.pcStamp);
        EXPECT_EQ(GetTrackInfo(0)->AIRefTime[0][0][1], 51.0f);
        EXPECT_EQ(GetTrackInfo(9)->AIRefTime[2][1][3], 80.25f);
        const QualifsSnapshot kRead = TakeQualifs();
        ASSERT_TRUE(SaveAIQualifs());
        LoadAIQualifs();
        EXPECT_TRUE(TakeQualifs() == kRead);
    }
}

TEST_F(DataTablesTest, PilotTableFromASmallFile)
{
    LoadStrings("800,Ada\n802," + std::string(70, 'n') + "\n");
    std::string kText = PilotFileText(23);
    // Pilot 1: number and colour out of range.
    kText.replace(kText.find("11 nb 0 0 0 u 1 c"), 17, "150 nb 1 2 3 u 9 c");
    WriteFile(PILOT_TABLE_PATH, kText);
    ASSERT_TRUE(ReadPilotTable());
    ASSERT_EQ(GetPilotCount(), 23);
    EXPECT_EQ(GetPilot(0)->Name, "Ada");
    EXPECT_EQ(GetPilot(1)->Name, "");
    EXPECT_EQ(GetPilot(2)->Name.size(), 51u);
    EXPECT_FLOAT_EQ(GetPilot(22)->Experience, 0.22f);
    EXPECT_EQ(GetPilot(1)->KartNumber, 99);
    EXPECT_EQ(GetPilot(1)->Colour, 7);
    EXPECT_EQ(GetPilot(1)->Unused[2], 3);
    EXPECT_EQ(GetPilot(23), nullptr);
}

TEST_F(DataTablesTest, PilotTableRefusesFilesThatCannotFillThePool)
{
    struct Case {
        const char* pcWhat;
        std::string kText;
    };
    std::string kShort = PilotFileText(23);
    kShort.resize(kShort.rfind("22 "));
    const Case akCases[] = {
        {"too few pilots", PilotFileText(22)},
        {"fewer records than the count", kShort},
        {"negative count", "PILOTS -5\n"},
        {"huge count", "PILOTS 2000000000\n"},
        {"not a number", "PILOTS many\n"},
    };
    for (const Case& kCase : akCases) {
        WriteFile(PILOT_TABLE_PATH, kCase.kText);
        EXPECT_FALSE(ReadPilotTable()) << kCase.pcWhat;
        EXPECT_EQ(GetPilotCount(), 0) << kCase.pcWhat;
    }
    std::remove(PILOT_TABLE_PATH);
    EXPECT_FALSE(ReadPilotTable());
}

TEST_F(DataTablesTest, PrebuiltKartsFromTheShortestList)
{
    WriteFile(PREBUILT_KARTS_PATH, "accelere (80,55,65)\nfreins (1,2,3)\nvitesse (4,5,6)\nadhere (7,8,9)\n"
                                   "sous_virage (10,11,12)\nsur_virage (13,14,15)\nrigidite (16,17,18)\n");
    ASSERT_EQ(ReadPrebuiltKarts(), 0);
    ASSERT_EQ(PrebuiltKartCount(), 3);
    EXPECT_EQ(GetPrebuiltKart(2)->accelere, 65);
    EXPECT_EQ(GetPrebuiltKart(2)->rigidite, 18);
    // A shorter list bounds the table instead of being read past its end.
    WriteFile(PREBUILT_KARTS_PATH, "accelere (80,55,65)\nfreins (1,2)\n");
    ASSERT_EQ(ReadPrebuiltKarts(), 0);
    EXPECT_EQ(PrebuiltKartCount(), 0);
    // A bad line keeps the table as it was.
    WriteFile(PREBUILT_KARTS_PATH, "accelere (1)\nfreins (1)\nvitesse (1)\nadhere (1)\nsous_virage (1)\n"
                                   "sur_virage (1)\nrigidite (1)\n");
    ASSERT_EQ(ReadPrebuiltKarts(), 0);
    WriteFile(PREBUILT_KARTS_PATH, "accelere (1,2)\nunknown (3)\n");
    EXPECT_EQ(ReadPrebuiltKarts(), SCRIPT_FILE_PARSE_ERROR);
    EXPECT_EQ(PrebuiltKartCount(), 1);
    ClearPrebuiltKarts();
}

TEST_F(DataTablesTest, UnitConversionsFollowTheSetting)
{
    LoadStrings("15,bar\n16,mm\n26,psi\n28,km/h\n29,mph\n");
    int iSystem = 0;
    GetGlobalScriptManager()->AddProperty("MeasurementSystem", ScriptBinding::BindInt(&iSystem));
    struct Case {
        int iSystem;
        float fSpeed, fPressure, fWidth;
        const char *pcSpeed, *pcPressure;
    };
    const Case akCases[] = {{0, 100.0f, 1.0f, 1070.0f, "km/h", "bar"},
                            {1, 62.5f, 14.5f, 1070.0f, "mph", "psi"},
                            {2, 62.5f, 14.5f, 1070.0f, "mph", "psi"}};
    for (const Case& kCase : akCases) {
        iSystem = kCase.iSystem;
        EXPECT_FLOAT_EQ(ToDisplaySpeed(100.0f), kCase.fSpeed);
        EXPECT_FLOAT_EQ(ToDisplayPressure(1.0f), kCase.fPressure);
        EXPECT_FLOAT_EQ(ToDisplayWidth(1070.0f), kCase.fWidth);
        EXPECT_STREQ(GetSpeedUnitText(), kCase.pcSpeed);
        EXPECT_STREQ(GetPressureUnitText(), kCase.pcPressure);
        EXPECT_STREQ(GetWidthUnitText(), "mm");
    }
    GetGlobalScriptManager()->RemoveProperty("MeasurementSystem");
    EXPECT_FALSE(IsImperial());
}

TEST_F(DataTablesTest, RepairCostRoundsUpToFive)
{
    WriteFile("data/championnat/parts.txt", "BASE_REPAIR_COST 3.0\n");
    ASSERT_EQ(ReadPartCosts(), 0);
    struct Case {
        float fDamage;
        int iCost;
    };
    const Case akCases[] = {{0.0f, 0}, {12.0f, 150}, {12.5f, 155}, {12.6f, 160}};
    CEnginePart kEngine = GetEnginePrototype(0);
    for (const Case& kCase : akCases) {
        kEngine.Damage = kCase.fDamage;
        EXPECT_EQ(kEngine.GetRepairCost(), kCase.iCost) << kCase.fDamage;
    }
    kEngine.Damage = 12.0f;
    EXPECT_TRUE(kEngine.NeedsRepair());
    EXPECT_EQ(kEngine.Repair(), 150);
    EXPECT_EQ(kEngine.Damage, 0.0f);
    CCrownPart kCrown = GetCrownPrototype(0);
    kCrown.Damage = 40.0f;
    EXPECT_FALSE(kCrown.NeedsRepair());
    EXPECT_EQ(kCrown.Repair(), 0);
    // A repair factor from data that would overflow stays at the largest cost.
    kEngine.RepairCost = 2000000000;
    kEngine.Damage = 50.0f;
    EXPECT_EQ(kEngine.GetRepairCost(), 2147483645);
}

TEST_F(DataTablesTest, CatalogueAndItsCostsFile)
{
    EXPECT_EQ(GetPartPrototype(0)->Price, 99240);
    EXPECT_EQ(GetFramePrototype(2).RepairCost, 9915);
    EXPECT_EQ(GetCrownPrototype(3).NbTeeths, 81);
    EXPECT_EQ(GetPartPrototype(22), nullptr);
    EXPECT_STREQ(GetPartPrototype(5)->GetWornModel(), "data/menus/moteur_250cc_sale_03.NIF");
    CTirePart kOdd = GetTirePrototype(0);
    kOdd.KartPartId = 7;
    EXPECT_STREQ(kOdd.GetNewModel(), PLACEHOLDER_PART_MODEL);
    EXPECT_FALSE(GetPartPrototype(12)->ShowsWear());
    EXPECT_TRUE(GetPartPrototype(1)->ShowsWear());
    // Every one of the 28 keys is accepted, in any order.
    std::string kText = "BASE_REPAIR_COST 1.5\n";
    for (int i = PART_COST_KEY_COUNT - 1; i >= 0; --i)
        kText += std::string(GetPartCostKey(i)) + " " + std::to_string(1000 + i) + "\n";
    WriteFile(PART_COSTS_PATH, kText);
    ASSERT_EQ(ReadPartCosts(), 0);
    EXPECT_EQ(GetTirePrototype(0).Price, 1000);
    EXPECT_EQ(GetEnginePrototype(0).RepairCost, 1006);
    EXPECT_EQ(GetFramePrototype(2).RepairCost, 1017);
    EXPECT_EQ(GetCrownPrototype(7).Price, 1025);
    EXPECT_EQ(GetPipePrototype(1).Price, 1027);
    EXPECT_FLOAT_EQ(GetBaseRepairCost(), 1.5f);
    // An unknown key stops the load; what came before stays.
    WriteFile(PART_COSTS_PATH, "HARD_TIRE_COST 5\nCROWN_86_COST 7\nSOFT_TIRE_COST 9\n");
    EXPECT_EQ(ReadPartCosts(), SCRIPT_FILE_PARSE_ERROR);
    EXPECT_EQ(GetTirePrototype(0).Price, 5);
    EXPECT_EQ(GetTirePrototype(1).Price, 1001);
}

TEST_F(DataTablesTest, SpareListsSortByTypeThenWholeWear)
{
    KartRecord kRecord;
    auto kTire = [](int iId, float fDamage, int iPrice) {
        CTirePart kPart = GetTirePrototype(iId);
        kPart.Damage = fDamage;
        kPart.Price = iPrice;
        return kPart;
    };
    kRecord.SpareFrontTires = {kTire(1, 30.0f, 1), kTire(0, 80.0f, 2), kTire(0, 10.0f, 3),
                               kTire(0, 10.9f, 4), kTire(0, 10.2f, 5)};
    SortSpareParts(kRecord);
    std::vector<int> kOrder;
    for (const CTirePart& kPart : kRecord.SpareFrontTires)
        kOrder.push_back(kPart.Price);
    EXPECT_EQ(kOrder, (std::vector<int>{3, 4, 5, 2, 1}));
}

TEST_F(DataTablesTest, SampleDataFilesLoad)
{
    const std::filesystem::path kData = std::filesystem::path(KART_SOURCE_DIR) / "data";
    for (const char* pcFile : {"scripts/local.txt", "scripts/AIqualifs.txt", "championnat/pilots.txt",
                               "championnat/prefaits.txt", "championnat/parts.txt"}) {
        std::filesystem::create_directories((std::filesystem::path("data") / pcFile).parent_path());
        std::filesystem::remove(std::filesystem::path("data") / pcFile);
        std::filesystem::copy_file(kData / pcFile, std::filesystem::path("data") / pcFile);
    }
    ASSERT_TRUE(StringTable::GetInstance().Load("data/scripts/local.txt"));
    ASSERT_TRUE(ReadPilotTable());
    EXPECT_GE(GetPilotCount(), MIN_PILOT_COUNT);
    EXPECT_FALSE(GetPilot(0)->Name.empty());
    EXPECT_EQ(ReadPrebuiltKarts(), 0);
    EXPECT_EQ(PrebuiltKartCount(), 3);
    EXPECT_EQ(ReadPartCosts(), 0);
    LoadAIQualifs();
    // The reference times are measured for every class a site is raced in, on both layouts
    // and in every band; the other classes keep the default.
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite)
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int l = 0; l < TRACK_LAYOUT_COUNT; ++l)
                for (int b = 0; b < AI_BAND_COUNT; ++b) {
                    const float fTime = GetTrackInfo(iSite)->AIRefTime[c][l][b];
                    SCOPED_TRACE(((iSite * 10 + c) * 10 + l) * 10 + b);
                    if (GetTrackInfo(iSite)->InCategory[c]) {
                        EXPECT_GT(fTime, 15.0f);
                        EXPECT_LT(fTime, 300.0f);
                    } else {
                        EXPECT_EQ(fTime, AI_REF_TIME_DEFAULT);
                    }
                }
    EXPECT_STRNE(GetTrackInfo(3)->GetDisplayName(), "");
    EXPECT_FALSE(GetPartPrototype(20)->GetNameText().empty());
    ClearPrebuiltKarts();
}
