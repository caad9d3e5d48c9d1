// A one-slot saved-game file written by the game against bytes built here from the file
// format (sections, columns and their types, written and unwritten columns), independently
// of the saved-game code; and those bytes loaded back with every value.
#include "game/career/tests/SavedGameTestSupport.h"

#include <cstring>
#include <map>
#include <variant>

using namespace career_test;

namespace {

using Bytes = std::vector<unsigned char>;
using Value = std::variant<std::int32_t, float, std::string>;
using Cells = std::map<std::string, Value>;

struct Col {
    int iType;
    std::string kName;
};

void PutInt(Bytes& k, std::int32_t i)
{
    for (int b = 0; b < 4; ++b)
        k.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(i) >> (8 * b)));
}
void PutText(Bytes& k, const std::string& kText)
{
    k.insert(k.end(), kText.begin(), kText.end());
    k.push_back(0xFF);
}

std::vector<Col> Indexed(int iType, const std::string& kStem, int iFirst, int iCount)
{
    std::vector<Col> k;
    for (int i = iFirst; i < iFirst + iCount; ++i)
        k.push_back({iType, kStem + std::to_string(i)});
    return k;
}

std::vector<Col> Join(std::initializer_list<std::vector<Col>> kParts)
{
    std::vector<Col> k = {{4, "Del"}};
    for (const std::vector<Col>& kPart : kParts)
        k.insert(k.end(), kPart.begin(), kPart.end());
    return k;
}

// The fifteen sections of a saved-game file, columns in file order with their type codes.
std::vector<std::pair<std::string, std::vector<Col>>> Layout()
{
    std::vector<Col> kEarnings;
    for (int d = 0; d < 50; ++d) {
        kEarnings.push_back({0, "EarnStr" + std::to_string(d)});
        kEarnings.push_back({1, "EarnInt" + std::to_string(d)});
    }
    const std::vector<Col> kTail = {{1, "RepairCost"}, {1, "RepairPoint"}, {2, "Damage"}, {0, "Name"}, {1, "Price"}};
    const std::vector<Col> kTires = Join({{{1, "Id"}, {1, "KartIndex"}, {1, "KartPartId"}, {2, "Temperature"},
                                           {2, "Pressure"}, {2, "DamageResistance"}},
                                          kTail});
    const std::vector<Col> kBrakes =
        Join({{{1, "Id"}, {1, "KartIndex"}, {2, "Temperature"}, {2, "Percent"}, {2, "DamageResistance"}},
              kTail,
              {{1, "KartPartId"}}});
    return {
        {"Main", Join({{{1, "Id"}, {1, "RaceType"}, {4, "EndRaceNormaly"}},
                       Indexed(1, "Order", 0, 8),
                       Indexed(1, "ChosenAmateur", 0, 8),
                       Indexed(3, "Ranking", 0, 8),
                       {{0, "TrackName"}, {0, "CurScript"}, {0, "CurContainer"}, {1, "CategoryId"}, {0, "SavedDate"},
                        {4, "AmateurValid"}, {1, "ChoiceAmateur"}, {1, "ChoicePartMode"}, {1, "CircuitCount"},
                        {1, "RefTolerence"}, {1, "Reward1st"}, {1, "Reward2nd"}, {1, "Reward3rd"},
                        {1, "CurrentCircuit"}, {4, "GameOver"}, {1, "Single"}, {1, "NbPlayer"}, {1, "SelRace"},
                        {1, "LastHighlighted"}, {1, "Ref_0"}, {1, "Ref_1"}, {1, "Ref_2"}}})},
        {"ChampionshipContestent",
         Join({{{1, "Id"}, {1, "Points"}, {1, "QualifPos"}, {2, "MarketValue"}, {1, "NbPole"}, {1, "NbFirstPos"},
                {1, "NbSecondPos"}, {1, "NbThirdPos"}, {4, "IsPlayer"}, {1, "m_iIndexAIPlayer"}, {2, "Agressivity"},
                {2, "Experience"}},
               Indexed(4, "Sponsor_", 1, 5),
               {{1, "Cash"}, {1, "Activity"}, {4, "FrontTorsionPipe"}, {4, "BackTorsionPipe"},
                {1, "BackFrontTorsionPipeCount"}, {1, "BackBackTorsionPipeCount"}, {1, "NumEarn"}, {1, "NumEarnInt"}},
               kEarnings})},
        {"PlayerInfo",
         Join({{{1, "Id"}, {4, "ReadyLoadGame"}, {1, "KartNumber"}, {1, "TypeSkin"}, {0, "Name"}, {1, "PlayerId"}}})},
        {"CircuitInstance",
         Join({{{1, "Id"}, {1, "KartCategory"}, {1, "TrackIndex"}, {1, "CircuitId"}, {1, "NbLapInRace"},
                {1, "LongTrack"}, {1, "Climat"}, {4, "Qualified"}, {2, "m_ftemperature"}, {4, "Amateur"}},
               Indexed(2, "TimeQualif", 0, 8)})},
        {"FrontTires", kTires},
        {"RearTires", kTires},
        {"FrontBrake", kBrakes},
        {"RearBrake", kBrakes},
        {"Engine", Join({{{1, "Id"}, {1, "KartIndex"}, {2, "Tuning"}, {2, "Lubrification"}, {2, "Temperature"}},
                         kTail,
                         {{1, "KartPartId"}}})},
        {"Frame", Join({{{1, "Id"}, {1, "KartIndex"}, {2, "WheelSpacingFront"}, {2, "WheelSpacingBack"}, {2, "Percent"},
                         {2, "Rigidity"}, {2, "DefaultWheelSpaceFront"}, {2, "DefaultWheelSpaceRear"},
                         {2, "WheelAngle"}, {2, "DamageResistance"}, {2, "Empatement"}},
                        kTail,
                        {{1, "KartPartId"}}})},
        {"Crown", Join({{{1, "Id"}, {1, "KartIndex"}, {1, "NbTeeths"}}, kTail, {{1, "KartPartId"}}})},
        {"CircuitsChosen", Join({{{1, "Id"}, {1, "Col_0"}, {1, "Col_1"}, {1, "Col_2"}}})},
        {"FlowPerCategory", Join({{{1, "Id"}, {1, "FlowValue"}}})},
        {"AIDetails", Join({{{1, "Id"}, {1, "cc"}, {2, "experience"}}})},
        {"AmateurCarreer", Join({{{1, "Id"}, {1, "Difficulty"}, {1, "Reward1st"}, {1, "Reward2nd"}, {1, "Reward3rd"},
                                  {1, "Cost"}, {1, "Climat"}, {1, "top"}, {1, "circuit"}, {4, "shortVersion"},
                                  {1, "amateurs->num"}, {1, "numLaps"}}})},
    };
}

// One row's cells: the given values, every other column at its default.
Bytes Row(const std::vector<Col>& kColumns, const Cells& kCells)
{
    Bytes k;
    for (const Col& c : kColumns) {
        auto it = kCells.find(c.kName);
        switch (c.iType) {
        case 0:
            PutText(k, it == kCells.end() ? std::string() : std::get<std::string>(it->second));
            break;
        case 2: {
            float f = it == kCells.end() ? 0.0f : std::get<float>(it->second);
            std::int32_t i;
            std::memcpy(&i, &f, 4);
            PutInt(k, i);
            break;
        }
        case 1:
            PutInt(k, it == kCells.end() ? 0 : std::get<std::int32_t>(it->second));
            break;
        default:
            k.push_back(static_cast<unsigned char>(it == kCells.end() ? 0 : std::get<std::int32_t>(it->second)));
            break;
        }
    }
    return k;
}

Bytes Blob(const std::string& kName, const std::vector<Col>& kColumns, const std::vector<Cells>& kRows)
{
    Bytes k = {0, 0};
    PutInt(k, static_cast<std::int32_t>(kRows.size()));
    PutInt(k, static_cast<std::int32_t>(kColumns.size()));
    PutInt(k, 0);
    PutInt(k, -1);
    PutInt(k, 0);
    PutInt(k, 0);
    PutText(k, kName);
    for (const Col& c : kColumns) {
        PutInt(k, c.iType);
        PutText(k, c.kName);
    }
    for (std::size_t r = 0; r < kRows.size(); ++r)
        PutInt(k, static_cast<std::int32_t>(r));
    PutInt(k, static_cast<std::int32_t>(k.size() + 4));
    for (const Cells& kRow : kRows) {
        Bytes kCells = Row(kColumns, kRow);
        k.insert(k.end(), kCells.begin(), kCells.end());
    }
    return k;
}

Bytes File(const std::string& kPath, const std::vector<Bytes>& kBlobs)
{
    Bytes k = {'S', 'A', 'V', ' ', '1', '.', '0', '0'};
    PutInt(k, 0);
    PutInt(k, static_cast<std::int32_t>(kBlobs.size()));
    PutText(k, kPath);
    PutText(k, "");
    const std::size_t uiOffsets = k.size();
    for (std::size_t i = 0; i < kBlobs.size(); ++i)
        PutInt(k, 0);
    PutInt(k, static_cast<std::int32_t>(k.size() + 4));
    for (std::size_t i = 0; i < kBlobs.size(); ++i) {
        Bytes kOffset;
        PutInt(kOffset, static_cast<std::int32_t>(k.size()));
        std::copy(kOffset.begin(), kOffset.end(), k.begin() + static_cast<long>(uiOffsets + 4 * i));
        k.insert(k.end(), kBlobs[i].begin(), kBlobs[i].end());
    }
    // Signed byte sum from offset 12 over the first 200 bytes.
    std::int32_t iSum = 0;
    for (std::size_t i = 12; i < std::min<std::size_t>(200, k.size()); ++i)
        iSum = static_cast<std::int32_t>(static_cast<std::uint32_t>(iSum) +
                                         static_cast<std::uint32_t>(static_cast<signed char>(k[i])));
    Bytes kSum;
    PutInt(kSum, iSum);
    std::copy(kSum.begin(), kSum.end(), k.begin() + 8);
    return k;
}

Cells PartCells(const CKartPart& kPart, int iKart)
{
    Cells k = {{"Id", 0}, {"KartIndex", iKart}, {"KartPartId", kPart.KartPartId}, {"RepairCost", kPart.RepairCost},
               {"Price", kPart.Price}, {"Damage", kPart.Damage}};
    if (auto* t = dynamic_cast<const CTirePart*>(&kPart))
        k["Pressure"] = t->Pressure;
    if (auto* b = dynamic_cast<const CBrakePart*>(&kPart))
        k["Percent"] = b->Percent;
    if (auto* f = dynamic_cast<const CFramePart*>(&kPart)) {
        k["WheelSpacingFront"] = f->WheelSpacingFront;
        k["WheelSpacingBack"] = f->WheelSpacingBack;
        k["Percent"] = f->Percent;
        k["Rigidity"] = f->Rigidity;
        k["DefaultWheelSpaceFront"] = f->DefaultWheelSpaceFront;
        k["DefaultWheelSpaceRear"] = f->DefaultWheelSpaceRear;
    }
    if (auto* c = dynamic_cast<const CCrownPart*>(&kPart))
        k["NbTeeths"] = c->NbTeeths;
    return k;
}

template <class Part>
std::vector<Cells> PartRows(const std::vector<KartRecord*>& kRecords, Part KartRecord::*pFitted,
                            std::vector<Part> KartRecord::*pStock)
{
    std::vector<Cells> k;
    for (std::size_t i = 0; i < kRecords.size(); ++i) {
        k.push_back(PartCells(kRecords[i]->*pFitted, static_cast<int>(i)));
        for (const Part& kSpare : kRecords[i]->*pStock)
            k.push_back(PartCells(kSpare, static_cast<int>(i)));
    }
    return k;
}

} // namespace

TEST_F(SavedGameTest, AOneSlotFileIsTheFormatByteForByteAndLoadsWithEveryValue)
{
    // A single race of two karts on one circuit, every saved value set to a known one.
    NewGame(GAME_ARCADE_SINGLE);
    AddCircuits({{4, 1, 1}});
    FillRoster(2);
    CGameType& t = Type();
    CGameDescription& d = Description();
    t.SetRaceStage(STAGE_SINGLE_RACE);
    t.EndRaceNormaly = true;
    for (int i = 0; i < MAX_KARTS; ++i) {
        t.Order[i] = (i + 1) % 8;
        t.ChosenAmateur[i] = i;
        d.Ranking[i] = static_cast<std::uint8_t>(7 - i);
    }
    d.Reward1st = 500;
    d.Reward2nd = 250;
    d.Reward3rd = 125;
    CircuitInstance& c = d.Circuits[0];
    c.Laps = 5;
    c.Weather = WEATHER_MODERATE;
    c.Temperature = 18.5f;
    for (int i = 0; i < MAX_KARTS; ++i)
        c.TimeQualif[i] = 70.0f + 0.5f * static_cast<float>(i);
    Arcade().SelRace = 6;
    Arcade().LastHighlighted = 2;
    Arcade().CircuitsChosen[1][6] = true;
    Menu().GetEntry(0).Name = "Ann";
    Record(0).Cash = 1500;
    Record(0).Sponsor[2] = true;
    Record(0).AddEarning(-200, "Fee");
    Record(0).StoreTires(false, true);
    Record(1).Points = 6;
    Record(1).QualifPos = 1;
    Record(1).Activity = ACTIVITY_FINISHED;
    CAIContestantPool& p = *t.m_pkAIPool;
    p.BuildGroupLists();
    m_kMenus.RequestScript("menu_arcade.txt", "container_arcade_course_simple", false);
    m_kMenus.RequestScript("menu_principal.txt", "container_general_sauver_charger", false);
    const std::string kGame = DumpGame();
    ASSERT_TRUE(SaveArcadeGame(-1));
    const std::string kPath = GetSavedGamesPath(true);

    std::vector<KartRecord*> kRecords = Menu().KartRecordList();
    std::map<std::string, std::vector<Cells>> kRows;
    Cells kMain = {{"Id", 0},
                   {"RaceType", STAGE_SINGLE_RACE},
                   {"EndRaceNormaly", 1},
                   {"TrackName", std::string(GetTrackInfo(4)->GetDisplayName())},
                   {"CurScript", std::string("menu_arcade.txt")},
                   {"CurContainer", std::string("container_arcade_course_simple")},
                   {"CategoryId", 1},
                   {"SavedDate", std::string(SAVE_DATE)},
                   {"CircuitCount", 1},
                   {"RefTolerence", ARCADE_TRACK_TOLERANCE},
                   {"Reward1st", 500},
                   {"Reward2nd", 250},
                   {"Reward3rd", 125},
                   {"CurrentCircuit", 0},
                   {"GameOver", 0},
                   {"Single", 1},
                   {"NbPlayer", Arcade().NbPlayer},
                   {"SelRace", 6},
                   {"LastHighlighted", 2},
                   {"Ref_0", 0},
                   {"Ref_1", 1},
                   {"Ref_2", 2}};
    for (int i = 0; i < MAX_KARTS; ++i) {
        kMain["Order" + std::to_string(i)] = (i + 1) % 8;
        kMain["ChosenAmateur" + std::to_string(i)] = i;
        kMain["Ranking" + std::to_string(i)] = 7 - i;
    }
    kRows["Main"] = {kMain};
    for (std::size_t k = 0; k < kRecords.size(); ++k) {
        const KartRecord& r = *kRecords[k];
        Cells kCells = {{"Id", 0},
                        {"Points", r.Points},
                        {"QualifPos", r.QualifPos},
                        {"MarketValue", r.MarketValue},
                        {"IsPlayer", r.IsPlayer ? 1 : 0},
                        {"m_iIndexAIPlayer", r.m_iIndexAIPlayer},
                        {"Agressivity", r.Agressivity},
                        {"Experience", r.Experience},
                        {"Cash", r.Cash},
                        {"Activity", r.Activity},
                        {"NumEarn", static_cast<std::int32_t>(r.EarningTexts.size())},
                        {"NumEarnInt", static_cast<std::int32_t>(r.EarningAmounts.size())}};
        for (int s = 0; s < 5; ++s)
            kCells["Sponsor_" + std::to_string(s + 1)] = r.Sponsor[s] ? 1 : 0;
        for (std::size_t e = 0; e < r.EarningTexts.size(); ++e)
            kCells["EarnStr" + std::to_string(e)] = r.EarningTexts[e];
        for (std::size_t e = 0; e < r.EarningAmounts.size(); ++e)
            kCells["EarnInt" + std::to_string(e)] = r.EarningAmounts[e];
        kRows["ChampionshipContestent"].push_back(kCells);
        const CPilotProfile& e = Menu().GetEntry(static_cast<int>(k));
        kRows["PlayerInfo"].push_back({{"Id", 0},
                                       {"ReadyLoadGame", e.ReadyLoadGame ? 1 : 0},
                                       {"KartNumber", e.KartNumber},
                                       {"TypeSkin", e.TypeSkin},
                                       {"Name", e.Name},
                                       {"PlayerId", e.PlayerId}});
    }
    Cells kCircuit = {{"Id", 0},          {"KartCategory", 1}, {"TrackIndex", 4},   {"NbLapInRace", 5},
                      {"LongTrack", 1},   {"Climat", 1},       {"Qualified", 1},    {"m_ftemperature", 18.5f},
                      {"Amateur", 0}};
    for (int i = 0; i < MAX_KARTS; ++i)
        kCircuit["TimeQualif" + std::to_string(i)] = 70.0f + 0.5f * static_cast<float>(i);
    kRows["CircuitInstance"] = {kCircuit};
    kRows["FrontTires"] = PartRows(kRecords, &KartRecord::FrontTires, &KartRecord::SpareFrontTires);
    kRows["RearTires"] = PartRows(kRecords, &KartRecord::RearTires, &KartRecord::SpareRearTires);
    kRows["FrontBrake"] = PartRows(kRecords, &KartRecord::FrontBrake, &KartRecord::SpareFrontBrakes);
    kRows["RearBrake"] = PartRows(kRecords, &KartRecord::RearBrake, &KartRecord::SpareRearBrakes);
    kRows["Engine"] = PartRows(kRecords, &KartRecord::Engine, &KartRecord::SpareEngines);
    kRows["Frame"] = PartRows(kRecords, &KartRecord::Frame, &KartRecord::SpareFrames);
    kRows["Crown"] = PartRows(kRecords, &KartRecord::Crown, &KartRecord::SpareCrowns);
    for (int r = 0; r < 20; ++r)
        kRows["CircuitsChosen"].push_back({{"Id", 0}, {"Col_1", r == 6 ? 1 : 0}});
    for (int i = 0; i < 24; ++i)
        kRows["FlowPerCategory"].push_back({{"Id", 0}, {"FlowValue", p.m_aaiGroupLists[i / 8][i % 8]}});
    for (const CAIPoolEntry& e : p.m_kEntries)
        kRows["AIDetails"].push_back({{"Id", 0}, {"cc", e.m_ucGroup}, {"experience", e.m_fExperience}});
    // The arcade file's amateur section keeps the default row of a fresh file.
    kRows["AmateurCarreer"] = {{}};

    std::vector<Bytes> kBlobs;
    for (const auto& [kName, kColumns] : Layout())
        kBlobs.push_back(Blob(kName, kColumns, kRows[kName]));
    const Bytes kExpected = File(kPath, kBlobs);
    const Bytes kWritten = ReadBytes(kPath);
    ASSERT_EQ(kWritten.size(), kExpected.size());
    for (std::size_t i = 0; i < kExpected.size(); ++i)
        ASSERT_EQ(kWritten[i], kExpected[i]) << "first difference at byte " << i << ": " << std::string(kWritten.begin() + static_cast<long>(i) - 60, kWritten.begin() + static_cast<long>(i) + 4);

    // The built bytes load with every value.
    std::filesystem::remove(kPath);
    WriteBytes(kPath, kExpected);
    FreshGameFor(true);
    ASSERT_NE(DumpGame(), kGame);
    ASSERT_TRUE(LoadArcadeGame(0)) << m_kLog;
    // The fresh game's roster had eight entries: the two of the slot are loaded.
    const std::string kLoaded = DumpGame();
    EXPECT_EQ(kLoaded.substr(0, kLoaded.find("entry 2 ")), kGame.substr(0, kGame.find("arcade ")));
    EXPECT_EQ(kLoaded.substr(kLoaded.find("arcade ")), kGame.substr(kGame.find("arcade ")));
}
