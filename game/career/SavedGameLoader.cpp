// Reading one slot of a saved-game archive into the current game. Every value is first read
// into a copy of what it replaces and checked; only a slot whose every count, index and
// number is within its range is applied, so a refused slot leaves the current game as it
// was. Everything past the first 200 bytes of the file is outside the checksum, so the
// checks are the only guard.
#include "game/career/SavedGameColumns.h"
#include "game/career/SavedGames.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/SaveArchive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

constexpr int WORKSHOP_KIND_COUNT = 9;
constexpr int AMATEUR_DIFFICULTY_MAX = 4;
constexpr int RACING_NUMBER_MAX = RACING_NUMBER_LIMIT - 1;
constexpr int CROWN_TEETH_MAX = 99;
// The "cc" groups a pool pilot may have: a class group or none.
constexpr int POOL_FLOW_ROWS = POOL_GROUP_COUNT * POOL_GROUP_SIZE;

// The first row of a part section's kart in a part id range.
struct PartRange {
    int iFirst;
    int iCount;
};
constexpr PartRange PART_RANGES[5] = {{PART_HARD_TIRES, TIRE_TYPE_COUNT},
                                      {PART_BRAKE_100, KART_CATEGORY_COUNT},
                                      {PART_ENGINE_100, KART_CATEGORY_COUNT},
                                      {PART_FRAME_100, KART_CATEGORY_COUNT},
                                      {PART_CROWN_78, CROWN_TYPE_COUNT}};

// What a slot holds, read over a copy of the current game's values.
struct StagedSlot {
    int iRaceStage = STAGE_NO_RUN;
    bool bEndRaceNormaly = false;
    int aiOrder[MAX_KARTS] = {};
    int aiChosenAmateur[MAX_KARTS] = {};
    std::string kScript;
    std::string kContainer;
    // Description.
    std::uint8_t aucRanking[MAX_KARTS] = {};
    int iRefTolerence = 0;
    int aiRewards[3] = {};
    int iCurrentCircuit = 0;
    std::vector<CircuitInstance> kCircuits;
    // Roster entries and their kart records, the first n.
    int iEntries = 0;
    std::vector<CPilotProfile> kEntries;
    std::vector<KartRecord> kRecords;
    // Arcade game type.
    bool bGameOver = false;
    int iSingle = 0;
    int iNbPlayer = MAX_KARTS;
    int iSelRace = -1;
    int iLastHighlighted = 0;
    bool abChosen[KART_CATEGORY_COUNT][ARCADE_LIST_ROWS] = {};
    // Career.
    bool bOfferDrawn = false;
    int iSelectedAmateur = 0;
    int iWorkshopKind = 0;
    CAmateurOffer kOffer;
    // AI pool.
    int aiClassToGroup[POOL_GROUP_COUNT] = {};
    int aaiLists[POOL_GROUP_COUNT][POOL_GROUP_SIZE] = {};
    std::vector<CAIPoolEntry> kPool;
};

// Reads the cells of the current row; the first value out of its range is kept as the
// reason the slot is refused.
class SlotReader {
public:
    explicit SlotReader(SaveArchive& kArchive) : m_kArchive(kArchive) {}

    bool Failed() const { return !m_kError.empty(); }
    const std::string& Error() const { return m_kError; }
    void Fail(const std::string& kWhat)
    {
        if (m_kError.empty())
            m_kError = m_kSection + ": " + kWhat;
    }

    bool Section(const char* pcName)
    {
        m_kSection = pcName;
        return m_kArchive.SelectSection(pcName);
    }
    // The section's row indices of the slot, in row order.
    std::vector<int> SlotRows(int iSlot)
    {
        std::vector<int> kRows;
        m_kArchive.FirstRow();
        for (int r = 0; r < m_kArchive.RowCount(); ++r) {
            std::int32_t iId = INT_MIN;
            m_kArchive.GetInt("Id", iId);
            if (iId == iSlot)
                kRows.push_back(r);
            m_kArchive.NextRow();
        }
        return kRows;
    }
    // Makes row r current (rows are visited in increasing order).
    void GoTo(int iRow)
    {
        if (iRow < m_iRow || m_iRow < 0) {
            m_kArchive.FirstRow();
            m_iRow = 0;
        }
        while (m_iRow < iRow) {
            m_kArchive.NextRow();
            ++m_iRow;
        }
    }
    void ResetPosition() { m_iRow = -1; }

    // An int of the row kept to [iMin, iMax].
    void Int(const char* pcColumn, int& iValue, int iMin, int iMax)
    {
        std::int32_t iRead = iValue;
        m_kArchive.GetInt(pcColumn, iRead);
        if (iRead < iMin || iRead > iMax)
            Fail(std::string(pcColumn) + " " + std::to_string(iRead) + " outside " + std::to_string(iMin) + "-" +
                 std::to_string(iMax));
        else
            iValue = iRead;
    }
    void Int(const std::string& kColumn, int& iValue, int iMin, int iMax) { Int(kColumn.c_str(), iValue, iMin, iMax); }
    void Float(const char* pcColumn, float& fValue)
    {
        float fRead = fValue;
        m_kArchive.GetFloat(pcColumn, fRead);
        if (!std::isfinite(fRead))
            Fail(std::string(pcColumn) + " is not a finite number");
        else
            fValue = fRead;
    }
    void Float(const std::string& kColumn, float& fValue) { Float(kColumn.c_str(), fValue); }
    void Bool(const char* pcColumn, bool& bValue)
    {
        std::uint8_t ucRead = bValue ? 1 : 0;
        m_kArchive.GetBool(pcColumn, ucRead);
        bValue = ucRead != 0;
    }
    void Byte(const std::string& kColumn, std::uint8_t& ucValue) { m_kArchive.GetByte(kColumn.c_str(), ucValue); }
    void Text(const char* pcColumn, std::string& kText) { m_kArchive.GetString(pcColumn, kText); }

private:
    SaveArchive& m_kArchive;
    std::string m_kError;
    std::string m_kSection;
    int m_iRow = -1;
};

// The slot's Main row: game type, description, arcade and career values.
void ReadMain(SlotReader& r, StagedSlot& k, bool bArcade, bool bArcadeType, bool bCareer, bool bPool)
{
    r.Int("RaceType", k.iRaceStage, 0, STAGE_NO_RUN);
    r.Bool("EndRaceNormaly", k.bEndRaceNormaly);
    const int iPilots = std::max(GetPilotCount(), 1);
    for (int i = 0; i < MAX_KARTS; ++i) {
        r.Int(IndexedColumn("Order", i), k.aiOrder[i], 0, MAX_KARTS - 1);
        r.Int(IndexedColumn("ChosenAmateur", i), k.aiChosenAmateur[i], 0, iPilots - 1);
        r.Byte(IndexedColumn("Ranking", i), k.aucRanking[i]);
        if (k.aucRanking[i] >= MAX_KARTS && k.aucRanking[i] != START_ORDER_UNSET)
            r.Fail(IndexedColumn("Ranking", i) + " " + std::to_string(k.aucRanking[i]) + " is no kart number");
    }
    r.Text("CurScript", k.kScript);
    r.Text("CurContainer", k.kContainer);
    if (!bArcade && bCareer) {
        r.Bool("AmateurValid", k.bOfferDrawn);
        r.Int("ChoiceAmateur", k.iSelectedAmateur, 0, MAX_AMATEUR_EVENTS - 1);
        int iKind = k.iWorkshopKind;
        r.Int("ChoicePartMode", iKind, INT_MIN, INT_MAX);
        const int iBase = iKind & ~WORKSHOP_REOPEN_MARK;
        if (iBase < 0 || iBase >= WORKSHOP_KIND_COUNT)
            r.Fail("ChoicePartMode " + std::to_string(iKind) + " is no workshop kind");
        else
            k.iWorkshopKind = iKind;
    }
    r.Int("RefTolerence", k.iRefTolerence, 0, 255);
    r.Int("Reward1st", k.aiRewards[0], INT16_MIN, INT16_MAX);
    r.Int("Reward2nd", k.aiRewards[1], INT16_MIN, INT16_MAX);
    r.Int("Reward3rd", k.aiRewards[2], INT16_MIN, INT16_MAX);
    r.Int("CurrentCircuit", k.iCurrentCircuit, 0, INT_MAX);
    if (bArcade && bArcadeType) {
        r.Bool("GameOver", k.bGameOver);
        r.Int("Single", k.iSingle, 0, 1);
        r.Int("LastHighlighted", k.iLastHighlighted, ARCADE_SCREEN_OPENED, ARCADE_LIST_ROWS - 1);
        if (k.iLastHighlighted < -1 && k.iLastHighlighted != ARCADE_SCREEN_OPENED)
            r.Fail("LastHighlighted " + std::to_string(k.iLastHighlighted) + " is no list row");
        r.Int("SelRace", k.iSelRace, -1, ARCADE_LIST_ROWS - 1);
    }
    // The number of entries of an arcade slot comes from the file: kept to 1-8 (refused
    // outside) before the roster is sized by it.
    if (bArcade)
        r.Int("NbPlayer", k.iNbPlayer, 1, MAX_KARTS);
    if (bPool)
        for (int i = 0; i < POOL_GROUP_COUNT; ++i)
            r.Int(IndexedColumn("Ref_", i), k.aiClassToGroup[i], 0, POOL_GROUP_COUNT - 1);
}

void ReadContestant(SlotReader& r, KartRecord& k)
{
    const int iPilots = std::max(GetPilotCount(), 1);
    r.Int("Points", k.Points, INT_MIN, INT_MAX);
    r.Int("QualifPos", k.QualifPos, 0, MAX_KARTS - 1);
    r.Float("MarketValue", k.MarketValue);
    r.Int("NbPole", k.NbPole, INT_MIN, INT_MAX);
    r.Int("NbFirstPos", k.NbFirstPos, INT_MIN, INT_MAX);
    r.Int("NbSecondPos", k.NbSecondPos, INT_MIN, INT_MAX);
    r.Int("NbThirdPos", k.NbThirdPos, INT_MIN, INT_MAX);
    r.Bool("IsPlayer", k.IsPlayer);
    r.Int("m_iIndexAIPlayer", k.m_iIndexAIPlayer, 0, iPilots - 1);
    r.Float("Agressivity", k.Agressivity);
    r.Float("Experience", k.Experience);
    for (int i = 0; i < SPONSOR_SLOT_COUNT; ++i)
        r.Bool(IndexedColumn("Sponsor_", i + 1).c_str(), k.Sponsor[i]);
    r.Int("Cash", k.Cash, INT_MIN, INT_MAX);
    r.Int("Activity", k.Activity, ACTIVITY_RACING, ACTIVITY_FINISHED);
    r.Bool("FrontTorsionPipe", k.FrontTorsionPipe);
    r.Bool("BackTorsionPipe", k.BackTorsionPipe);
    r.Int("BackFrontTorsionPipeCount", k.BackFrontTorsionPipeCount, 0, INT_MAX);
    r.Int("BackBackTorsionPipeCount", k.BackBackTorsionPipeCount, 0, INT_MAX);
    int iTexts = 0;
    int iAmounts = 0;
    r.Int("NumEarn", iTexts, 0, INT_MAX);
    r.Int("NumEarnInt", iAmounts, 0, INT_MAX);
    // At most 50 entries of each history were written; texts are cut to the statement's 99.
    k.EarningTexts.assign(static_cast<std::size_t>(std::min(iTexts, SAVED_EARNINGS_MAX)), std::string());
    k.EarningAmounts.assign(static_cast<std::size_t>(std::min(iAmounts, SAVED_EARNINGS_MAX)), 0);
    for (std::size_t d = 0; d < k.EarningTexts.size(); ++d) {
        r.Text(IndexedColumn("EarnStr", static_cast<int>(d)).c_str(), k.EarningTexts[d]);
        if (k.EarningTexts[d].size() > static_cast<std::size_t>(EARNING_TEXT_MAX))
            k.EarningTexts[d].resize(EARNING_TEXT_MAX);
    }
    for (std::size_t d = 0; d < k.EarningAmounts.size(); ++d)
        r.Int(IndexedColumn("EarnInt", static_cast<int>(d)), k.EarningAmounts[d], INT_MIN, INT_MAX);
}

void ReadPlayer(SlotReader& r, CPilotProfile& k)
{
    r.Bool("ReadyLoadGame", k.ReadyLoadGame);
    int iNumber = k.KartNumber;
    r.Int("KartNumber", iNumber, 0, RACING_NUMBER_MAX);
    k.KartNumber = static_cast<std::uint8_t>(iNumber);
    r.Int("TypeSkin", k.TypeSkin, 0, COLOUR_COUNT - 1);
    r.Text("Name", k.Name);
    int iKart = k.PlayerId;
    r.Int("PlayerId", iKart, 0, MAX_KARTS - 1);
    k.PlayerId = static_cast<std::uint8_t>(iKart);
}

void ReadCircuit(SlotReader& r, CircuitInstance& k)
{
    r.Int("KartCategory", k.KartCategory, 0, KART_CATEGORY_COUNT - 1);
    r.Int("TrackIndex", k.TrackIndex, 0, TRACK_COUNT - 1);
    r.Int("NbLapInRace", k.Laps, 1, INT_MAX);
    r.Int("LongTrack", k.LongTrack, 0, 1);
    r.Int("Climat", k.Weather, WEATHER_SUNNY, WEATHER_VARIABLE);
    r.Bool("Qualified", k.Qualified);
    r.Float("m_ftemperature", k.Temperature);
    r.Bool("Amateur", k.Amateur);
    for (int i = 0; i < MAX_KARTS; ++i)
        r.Float(IndexedColumn("TimeQualif", i), k.TimeQualif[i]);
}

// The values of one part row over a part of the kind; a part of the stock (bStock) must be
// of the section's kind, a fitted one may also be a record's never-fitted part (id 0).
void ReadPartValues(SlotReader& r, CKartPart& kPart, int iKind, bool bStock)
{
    const PartRange& kRange = PART_RANGES[iKind];
    int iId = kPart.KartPartId;
    r.Int("KartPartId", iId, INT_MIN, INT_MAX);
    bool bInRange = iId >= kRange.iFirst && iId < kRange.iFirst + kRange.iCount;
    if (!bInRange && (bStock || iId != 0))
        r.Fail("KartPartId " + std::to_string(iId) + " is not a part of this section");
    else
        kPart.KartPartId = iId;
    r.Int("RepairCost", kPart.RepairCost, INT_MIN, INT_MAX);
    r.Int("Price", kPart.Price, INT_MIN, INT_MAX);
    r.Float("Damage", kPart.Damage);
    switch (iKind) {
    case PART_SECTION_TIRES:
        r.Float("Pressure", static_cast<CTirePart&>(kPart).Pressure);
        break;
    case PART_SECTION_BRAKES:
        r.Float("Percent", static_cast<CBrakePart&>(kPart).Percent);
        break;
    case PART_SECTION_FRAME: {
        auto& kFrame = static_cast<CFramePart&>(kPart);
        r.Float("WheelSpacingFront", kFrame.WheelSpacingFront);
        r.Float("WheelSpacingBack", kFrame.WheelSpacingBack);
        r.Float("Percent", kFrame.Percent);
        r.Float("Rigidity", kFrame.Rigidity);
        r.Float("DefaultWheelSpaceFront", kFrame.DefaultWheelSpaceFront);
        r.Float("DefaultWheelSpaceRear", kFrame.DefaultWheelSpaceRear);
        break;
    }
    case PART_SECTION_CROWN:
        r.Int("NbTeeths", static_cast<CCrownPart&>(kPart).NbTeeths, 0, CROWN_TEETH_MAX);
        break;
    default:
        break;
    }
}

// A stock part: the catalogue's part of the row's id, then the row's values.
template <class Part>
Part StockPart(SlotReader& r, int iKind)
{
    Part kPart;
    ReadPartValues(r, kPart, iKind, true);
    if (const auto* pkPrototype = dynamic_cast<const Part*>(GetPartPrototype(kPart.KartPartId))) {
        Part kRead = kPart;
        kPart = *pkPrototype;
        static_cast<CKartPart&>(kPart) = static_cast<const CKartPart&>(kRead);
        if constexpr (std::is_same_v<Part, CTirePart>)
            kPart.Pressure = kRead.Pressure;
        if constexpr (std::is_same_v<Part, CBrakePart>)
            kPart.Percent = kRead.Percent;
        if constexpr (std::is_same_v<Part, CFramePart>) {
            kPart.WheelSpacingFront = kRead.WheelSpacingFront;
            kPart.WheelSpacingBack = kRead.WheelSpacingBack;
            kPart.Percent = kRead.Percent;
            kPart.Rigidity = kRead.Rigidity;
            kPart.DefaultWheelSpaceFront = kRead.DefaultWheelSpaceFront;
            kPart.DefaultWheelSpaceRear = kRead.DefaultWheelSpaceRear;
        }
        if constexpr (std::is_same_v<Part, CCrownPart>)
            kPart.NbTeeths = kRead.NbTeeths;
    }
    return kPart;
}

// One part section: for each kart, the first row of the slot and kart sets the fitted part;
// the rows right after it with the same slot and kart are its stock. A kart without a row
// ends the section: it and the karts after it keep their parts.
template <class Part>
void ReadParts(SlotReader& r, SaveArchive& a, StagedSlot& k, int iSlot, int iSection, Part KartRecord::*pFitted,
               std::vector<Part> KartRecord::*pStock)
{
    const char* pcName = SAVED_GAME_SECTIONS[FIRST_PART_SECTION + iSection];
    if (!r.Section(pcName))
        return;
    const int iKind = PartKindOfSection(iSection);
    // Slot and kart of every row.
    std::vector<std::pair<int, int>> kKeys;
    a.FirstRow();
    for (int i = 0; i < a.RowCount(); ++i) {
        std::int32_t iId = INT_MIN;
        std::int32_t iKart = INT_MIN;
        a.GetInt("Id", iId);
        a.GetInt("KartIndex", iKart);
        kKeys.emplace_back(iId, iKart);
        a.NextRow();
    }
    r.ResetPosition();
    for (int iKart = 0; iKart < k.iEntries; ++iKart) {
        auto it = std::find(kKeys.begin(), kKeys.end(), std::make_pair(iSlot, iKart));
        if (it == kKeys.end())
            break;
        KartRecord& kRecord = k.kRecords[static_cast<std::size_t>(iKart)];
        std::size_t uiRow = static_cast<std::size_t>(it - kKeys.begin());
        r.GoTo(static_cast<int>(uiRow));
        ReadPartValues(r, kRecord.*pFitted, iKind, false);
        std::vector<Part>& kStock = kRecord.*pStock;
        kStock.clear();
        for (++uiRow; uiRow < kKeys.size() && kKeys[uiRow] == kKeys[uiRow - 1]; ++uiRow) {
            r.GoTo(static_cast<int>(uiRow));
            kStock.push_back(StockPart<Part>(r, iKind));
        }
    }
}

bool ReadSlot(SaveArchive& a, int iSlot, bool bArcade, StagedSlot& k, std::string& kError)
{
    SlotReader r(a);
    CGameType& kType = *GetCurrentGameType();
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(&kType);
    auto* pkCareer = dynamic_cast<CCareerGameType*>(&kType);
    CAIContestantPool* pkPool = kType.m_pkAIPool.get();
    if (bArcade && !pkArcade) {
        kError = "an arcade saved game needs an arcade game";
        return false;
    }
    if (!r.Section(SECTION_MAIN)) {
        kError = "no section \"Main\"";
        return false;
    }
    if (iSlot >= a.RowCount()) {
        kError = "the file has " + std::to_string(a.RowCount()) + " slots";
        return false;
    }
    std::vector<int> kMain = r.SlotRows(iSlot);
    if (kMain.empty()) {
        kError = "no row of \"Main\" bears the slot's number";
        return false;
    }
    r.GoTo(kMain.front());
    ReadMain(r, k, bArcade, pkArcade != nullptr, pkCareer != nullptr, pkPool != nullptr);

    // The entries: as many as the slot's rows hold (the writer writes those the game has),
    // at most 8, or NbPlayer for an arcade slot.
    std::vector<int> kContestants = r.Section(SECTION_CONTESTANTS) ? r.SlotRows(iSlot) : std::vector<int>();
    std::vector<int> kPlayers = r.Section(SECTION_PLAYERS) ? r.SlotRows(iSlot) : std::vector<int>();
    if (kContestants.size() != kPlayers.size())
        r.Fail(std::to_string(kPlayers.size()) + " roster rows but " + std::to_string(kContestants.size()) +
               " contestant rows");
    k.iEntries = std::min({bArcade ? k.iNbPlayer : MAX_KARTS, static_cast<int>(kPlayers.size())});
    if (k.iEntries < 1)
        r.Fail("the slot has no roster entry");
    if (r.Failed()) {
        kError = r.Error();
        return false;
    }
    CMenuGame& kMenu = *GetCurrentMenuGame();
    for (int i = 0; i < k.iEntries; ++i) {
        const bool bHas = i < kMenu.GetRosterSize() && kMenu.GetEntry(i).m_pkKartRecord;
        k.kEntries.push_back(i < kMenu.GetRosterSize() ? kMenu.GetEntry(i) : CPilotProfile());
        k.kRecords.push_back(bHas ? *kMenu.GetEntry(i).m_pkKartRecord : KartRecord());
    }
    r.Section(SECTION_CONTESTANTS);
    r.ResetPosition();
    for (int i = 0; i < k.iEntries; ++i) {
        r.GoTo(kContestants[static_cast<std::size_t>(i)]);
        ReadContestant(r, k.kRecords[static_cast<std::size_t>(i)]);
    }
    r.Section(SECTION_PLAYERS);
    r.ResetPosition();
    bool abKart[MAX_KARTS] = {};
    for (int i = 0; i < k.iEntries; ++i) {
        r.GoTo(kPlayers[static_cast<std::size_t>(i)]);
        CPilotProfile& kEntry = k.kEntries[static_cast<std::size_t>(i)];
        ReadPlayer(r, kEntry);
        if (kEntry.PlayerId < MAX_KARTS && abKart[kEntry.PlayerId])
            r.Fail("kart number " + std::to_string(kEntry.PlayerId) + " stands twice");
        if (kEntry.PlayerId < MAX_KARTS)
            abKart[kEntry.PlayerId] = true;
    }
    if (!bArcade && pkCareer && r.Section(SECTION_AMATEURS)) {
        std::vector<int> kRows = r.SlotRows(iSlot);
        r.ResetPosition();
        for (std::size_t e = 0; e < kRows.size() && e < static_cast<std::size_t>(MAX_AMATEUR_EVENTS); ++e) {
            r.GoTo(kRows[e]);
            CAmateurEvent& kEvent = k.kOffer.Events[e];
            CAmateurTrack& kTrack = k.kOffer.Tracks[e];
            int aiPrize[3] = {kEvent.Prize[0], kEvent.Prize[1], kEvent.Prize[2]};
            int iCost = kEvent.Cost;
            int iWeight = kTrack.Weight;
            int iTrack = kTrack.Track;
            int iLaps = kTrack.Laps;
            int iCount = k.kOffer.Count;
            bool bShort = kTrack.ShortLayout != 0;
            r.Int("Difficulty", kEvent.Difficulty, 0, AMATEUR_DIFFICULTY_MAX);
            r.Int("Reward1st", aiPrize[0], INT16_MIN, INT16_MAX);
            r.Int("Reward2nd", aiPrize[1], INT16_MIN, INT16_MAX);
            r.Int("Reward3rd", aiPrize[2], INT16_MIN, INT16_MAX);
            r.Int("Cost", iCost, INT16_MIN, INT16_MAX);
            r.Int("Climat", kEvent.Weather, WEATHER_SUNNY, WEATHER_VARIABLE);
            r.Int("top", iWeight, INT16_MIN, INT16_MAX);
            r.Int("circuit", iTrack, 0, TRACK_COUNT - 1);
            r.Bool("shortVersion", bShort);
            r.Int("amateurs->num", iCount, 0, MAX_AMATEUR_EVENTS);
            r.Int("numLaps", iLaps, 0, INT16_MAX);
            for (int p = 0; p < 3; ++p)
                kEvent.Prize[p] = static_cast<std::int16_t>(aiPrize[p]);
            kEvent.Cost = static_cast<std::int16_t>(iCost);
            kTrack.Weight = static_cast<std::int16_t>(iWeight);
            kTrack.Track = static_cast<std::int16_t>(iTrack);
            kTrack.Laps = static_cast<std::int16_t>(iLaps);
            kTrack.ShortLayout = bShort ? 1 : 0;
            k.kOffer.Count = static_cast<std::int16_t>(iCount);
        }
        for (int e = 0; e < k.kOffer.Count; ++e)
            if (k.kOffer.Tracks[e].Laps < 1)
                r.Fail("an offered amateur event has no laps");
    }
    ReadParts(r, a, k, iSlot, 0, &KartRecord::FrontTires, &KartRecord::SpareFrontTires);
    ReadParts(r, a, k, iSlot, 1, &KartRecord::RearTires, &KartRecord::SpareRearTires);
    ReadParts(r, a, k, iSlot, 2, &KartRecord::FrontBrake, &KartRecord::SpareFrontBrakes);
    ReadParts(r, a, k, iSlot, 3, &KartRecord::RearBrake, &KartRecord::SpareRearBrakes);
    ReadParts(r, a, k, iSlot, 4, &KartRecord::Engine, &KartRecord::SpareEngines);
    ReadParts(r, a, k, iSlot, 5, &KartRecord::Frame, &KartRecord::SpareFrames);
    ReadParts(r, a, k, iSlot, 6, &KartRecord::Crown, &KartRecord::SpareCrowns);

    k.kCircuits.clear();
    if (r.Section(SECTION_CIRCUITS)) {
        std::vector<int> kRows = r.SlotRows(iSlot);
        r.ResetPosition();
        for (int iRow : kRows) {
            r.GoTo(iRow);
            k.kCircuits.emplace_back();
            ReadCircuit(r, k.kCircuits.back());
        }
    }
    if (k.iCurrentCircuit > static_cast<int>(k.kCircuits.size()))
        r.Fail("CurrentCircuit " + std::to_string(k.iCurrentCircuit) + " past the " +
               std::to_string(k.kCircuits.size()) + " circuits");
    if (bArcade && r.Section(SECTION_CHOSEN)) {
        std::vector<int> kRows = r.SlotRows(iSlot);
        r.ResetPosition();
        for (std::size_t i = 0; i < kRows.size() && i < static_cast<std::size_t>(ARCADE_LIST_ROWS); ++i) {
            r.GoTo(kRows[i]);
            for (int c = 0; c < KART_CATEGORY_COUNT; ++c) {
                int iChosen = k.abChosen[c][i] ? 1 : 0;
                r.Int(IndexedColumn("Col_", c), iChosen, 0, 1);
                k.abChosen[c][i] = iChosen != 0;
            }
        }
    }
    if (pkPool) {
        const int iPoolSize = pkPool->PilotCount();
        if (r.Section(SECTION_FLOW)) {
            std::vector<int> kRows = r.SlotRows(iSlot);
            r.ResetPosition();
            for (std::size_t i = 0; i < kRows.size() && i < static_cast<std::size_t>(POOL_FLOW_ROWS); ++i) {
                r.GoTo(kRows[i]);
                r.Int("FlowValue", k.aaiLists[i / POOL_GROUP_SIZE][i % POOL_GROUP_SIZE], 0, std::max(iPoolSize, 1) - 1);
            }
        }
        // One row per pilot of the pool; rows past the pool's size are not read.
        if (r.Section(SECTION_AI)) {
            std::vector<int> kRows = r.SlotRows(iSlot);
            r.ResetPosition();
            for (std::size_t i = 0; i < kRows.size() && i < k.kPool.size(); ++i) {
                r.GoTo(kRows[i]);
                int iGroup = k.kPool[i].m_ucGroup;
                r.Int("cc", iGroup, 0, POOL_OUTSIDE);
                if (iGroup >= POOL_GROUP_COUNT && iGroup != POOL_OUTSIDE)
                    r.Fail("cc " + std::to_string(iGroup) + " is no class group");
                k.kPool[i].m_ucGroup = static_cast<std::uint8_t>(iGroup);
                r.Float("experience", k.kPool[i].m_fExperience);
            }
        }
    }
    if (r.Failed()) {
        kError = r.Error();
        return false;
    }
    return true;
}

// The staged values start as the current game's, so that what the slot does not hold
// stays as it is.
void StageCurrentGame(StagedSlot& k)
{
    CGameType& kType = *GetCurrentGameType();
    CGameDescription& kDescription = *GetCurrentMenuGame()->GetDescription();
    k.iRaceStage = kType.GetRaceStage();
    k.bEndRaceNormaly = kType.EndRaceNormaly;
    std::copy(std::begin(kType.Order), std::end(kType.Order), k.aiOrder);
    std::copy(std::begin(kType.ChosenAmateur), std::end(kType.ChosenAmateur), k.aiChosenAmateur);
    std::copy(std::begin(kDescription.Ranking), std::end(kDescription.Ranking), k.aucRanking);
    k.iRefTolerence = kDescription.RefTolerence;
    k.aiRewards[0] = kDescription.Reward1st;
    k.aiRewards[1] = kDescription.Reward2nd;
    k.aiRewards[2] = kDescription.Reward3rd;
    k.iCurrentCircuit = kDescription.CurrentCircuit;
    if (auto* pkArcade = dynamic_cast<CArcadeGameType*>(&kType)) {
        k.bGameOver = pkArcade->GameOver;
        k.iSingle = pkArcade->Single;
        k.iNbPlayer = pkArcade->NbPlayer;
        k.iSelRace = pkArcade->SelRace;
        k.iLastHighlighted = pkArcade->LastHighlighted;
        std::copy(&pkArcade->CircuitsChosen[0][0], &pkArcade->CircuitsChosen[0][0] + KART_CATEGORY_COUNT * ARCADE_LIST_ROWS,
                  &k.abChosen[0][0]);
    }
    if (auto* pkCareer = dynamic_cast<CCareerGameType*>(&kType)) {
        k.bOfferDrawn = pkCareer->m_bOfferDrawn;
        k.iSelectedAmateur = pkCareer->m_iSelectedAmateur;
        k.iWorkshopKind = pkCareer->m_iWorkshopKind;
        k.kOffer = pkCareer->m_kAmateurOffer;
    }
    if (CAIContestantPool* pkPool = kType.m_pkAIPool.get()) {
        std::copy(std::begin(pkPool->m_aiClassToGroup), std::end(pkPool->m_aiClassToGroup), k.aiClassToGroup);
        std::copy(&pkPool->m_aaiGroupLists[0][0], &pkPool->m_aaiGroupLists[0][0] + POOL_FLOW_ROWS, &k.aaiLists[0][0]);
        k.kPool = pkPool->m_kEntries;
    }
}

void ApplySlot(StagedSlot& k)
{
    CGameType& kType = *GetCurrentGameType();
    CMenuGame& kMenu = *GetCurrentMenuGame();
    CGameDescription& kDescription = *kMenu.GetDescription();
    // A roster smaller than the slot's grows first (entries with new kart records).
    kMenu.GrowRoster(k.iEntries);
    for (int i = 0; i < k.iEntries && i < kMenu.GetRosterSize(); ++i) {
        CPilotProfile& kEntry = kMenu.GetEntry(i);
        const CPilotProfile& kRead = k.kEntries[static_cast<std::size_t>(i)];
        kEntry.Name = kRead.Name;
        kEntry.PlayerId = kRead.PlayerId;
        kEntry.ReadyLoadGame = kRead.ReadyLoadGame;
        kEntry.KartNumber = kRead.KartNumber;
        kEntry.TypeSkin = kRead.TypeSkin;
        if (kEntry.m_pkKartRecord)
            *kEntry.m_pkKartRecord = k.kRecords[static_cast<std::size_t>(i)];
    }
    kMenu.UpdateSlotTables();
    kDescription.Circuits = std::move(k.kCircuits);
    kDescription.CurrentCircuit = k.iCurrentCircuit;
    std::copy(std::begin(k.aucRanking), std::end(k.aucRanking), kDescription.Ranking);
    kDescription.RefTolerence = static_cast<std::uint8_t>(k.iRefTolerence);
    kDescription.Reward1st = static_cast<std::int16_t>(k.aiRewards[0]);
    kDescription.Reward2nd = static_cast<std::int16_t>(k.aiRewards[1]);
    kDescription.Reward3rd = static_cast<std::int16_t>(k.aiRewards[2]);
    kType.SetRaceStage(k.iRaceStage);
    kType.EndRaceNormaly = k.bEndRaceNormaly;
    std::copy(std::begin(k.aiOrder), std::end(k.aiOrder), kType.Order);
    std::copy(std::begin(k.aiChosenAmateur), std::end(k.aiChosenAmateur), kType.ChosenAmateur);
    if (auto* pkArcade = dynamic_cast<CArcadeGameType*>(&kType)) {
        pkArcade->GameOver = k.bGameOver;
        pkArcade->Single = k.iSingle;
        pkArcade->NbPlayer = k.iNbPlayer;
        pkArcade->SelRace = k.iSelRace;
        pkArcade->LastHighlighted = k.iLastHighlighted;
        std::copy(&k.abChosen[0][0], &k.abChosen[0][0] + KART_CATEGORY_COUNT * ARCADE_LIST_ROWS,
                  &pkArcade->CircuitsChosen[0][0]);
    }
    if (CAIContestantPool* pkPool = kType.m_pkAIPool.get()) {
        std::copy(std::begin(k.aiClassToGroup), std::end(k.aiClassToGroup), pkPool->m_aiClassToGroup);
        pkPool->m_kEntries = k.kPool;
        // The counts come from the groups; the lists as they were saved.
        pkPool->BuildGroupLists();
        std::copy(&k.aaiLists[0][0], &k.aaiLists[0][0] + POOL_FLOW_ROWS, &pkPool->m_aaiGroupLists[0][0]);
    }
    if (auto* pkCareer = dynamic_cast<CCareerGameType*>(&kType)) {
        pkCareer->m_bOfferDrawn = k.bOfferDrawn;
        pkCareer->m_iSelectedAmateur = k.iSelectedAmateur;
        pkCareer->m_iWorkshopKind = k.iWorkshopKind;
        pkCareer->m_kAmateurOffer = k.kOffer;
        pkCareer->RebuildCircuitRows();
    }
    // The screen the save screen was opened from.
    if (!k.kScript.empty())
        kType.ShowMenu(k.kScript, k.kContainer);
}

} // namespace

bool LoadSavedGameSlot(int iSlot, SaveArchive& kArchive, bool bArcade, std::string& kError)
{
    if (iSlot < 0) {
        kError = "no slot chosen";
        return false;
    }
    if (!GetCurrentGameType() || !GetCurrentMenuGame() || !GetCurrentMenuGame()->GetDescription()) {
        kError = "no game to load into";
        return false;
    }
    StagedSlot kSlot;
    StageCurrentGame(kSlot);
    if (!ReadSlot(kArchive, iSlot, bArcade, kSlot, kError))
        return false;
    ApplySlot(kSlot);
    return true;
}
