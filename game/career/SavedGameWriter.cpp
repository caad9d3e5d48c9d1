// The saved-game layout (fifteen sections and their columns) and the writing of one slot.
#include "game/career/SavedGameColumns.h"
#include "game/career/SavedGames.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/SaveArchive.h"

#include <algorithm>

const char* const SAVED_GAME_SECTIONS[SAVED_GAME_SECTION_COUNT] = {
    SECTION_MAIN,        SECTION_CONTESTANTS, SECTION_PLAYERS,  SECTION_CIRCUITS, SECTION_FRONT_TIRES,
    SECTION_REAR_TIRES,  SECTION_FRONT_BRAKE, SECTION_REAR_BRAKE, SECTION_ENGINE,  SECTION_FRAME,
    SECTION_CROWN,       SECTION_CHOSEN,      SECTION_FLOW,     SECTION_AI,       SECTION_AMATEURS};

std::string IndexedColumn(const char* pcStem, int i)
{
    return std::string(pcStem) + std::to_string(i);
}

namespace {

using Columns = std::vector<std::pair<int, std::string>>;

Columns MainColumns()
{
    Columns k = {{CELL_INT, "Id"}, {CELL_INT, "RaceType"}, {CELL_BOOL, "EndRaceNormaly"}};
    for (int i = 0; i < MAX_KARTS; ++i)
        k.push_back({CELL_INT, IndexedColumn("Order", i)});
    for (int i = 0; i < MAX_KARTS; ++i)
        k.push_back({CELL_INT, IndexedColumn("ChosenAmateur", i)});
    for (int i = 0; i < MAX_KARTS; ++i)
        k.push_back({CELL_BYTE, IndexedColumn("Ranking", i)});
    Columns kRest = {{CELL_STRING, "TrackName"},     {CELL_STRING, "CurScript"},    {CELL_STRING, "CurContainer"},
                     {CELL_INT, "CategoryId"},       {CELL_STRING, "SavedDate"},    {CELL_BOOL, "AmateurValid"},
                     {CELL_INT, "ChoiceAmateur"},    {CELL_INT, "ChoicePartMode"}, {CELL_INT, "CircuitCount"},
                     {CELL_INT, "RefTolerence"},     {CELL_INT, "Reward1st"},      {CELL_INT, "Reward2nd"},
                     {CELL_INT, "Reward3rd"},        {CELL_INT, "CurrentCircuit"}, {CELL_BOOL, "GameOver"},
                     {CELL_INT, "Single"},           {CELL_INT, "NbPlayer"},       {CELL_INT, "SelRace"},
                     {CELL_INT, "LastHighlighted"},  {CELL_INT, "Ref_0"},          {CELL_INT, "Ref_1"},
                     {CELL_INT, "Ref_2"}};
    k.insert(k.end(), kRest.begin(), kRest.end());
    return k;
}

Columns ContestantColumns()
{
    Columns k = {{CELL_INT, "Id"},          {CELL_INT, "Points"},      {CELL_INT, "QualifPos"},
                 {CELL_FLOAT, "MarketValue"}, {CELL_INT, "NbPole"},      {CELL_INT, "NbFirstPos"},
                 {CELL_INT, "NbSecondPos"}, {CELL_INT, "NbThirdPos"},  {CELL_BOOL, "IsPlayer"},
                 {CELL_INT, "m_iIndexAIPlayer"}, {CELL_FLOAT, "Agressivity"}, {CELL_FLOAT, "Experience"}};
    for (int i = 1; i <= SPONSOR_SLOT_COUNT; ++i)
        k.push_back({CELL_BOOL, IndexedColumn("Sponsor_", i)});
    Columns kRest = {{CELL_INT, "Cash"},
                     {CELL_INT, "Activity"},
                     {CELL_BOOL, "FrontTorsionPipe"},
                     {CELL_BOOL, "BackTorsionPipe"},
                     {CELL_INT, "BackFrontTorsionPipeCount"},
                     {CELL_INT, "BackBackTorsionPipeCount"},
                     {CELL_INT, "NumEarn"},
                     {CELL_INT, "NumEarnInt"}};
    k.insert(k.end(), kRest.begin(), kRest.end());
    for (int d = 0; d < SAVED_EARNINGS_MAX; ++d) {
        k.push_back({CELL_STRING, IndexedColumn("EarnStr", d)});
        k.push_back({CELL_INT, IndexedColumn("EarnInt", d)});
    }
    return k;
}

Columns PartColumns(int iKind)
{
    const Columns kTail = {{CELL_INT, "RepairCost"}, {CELL_INT, "RepairPoint"}, {CELL_FLOAT, "Damage"},
                           {CELL_STRING, "Name"},    {CELL_INT, "Price"}};
    Columns k = {{CELL_INT, "Id"}, {CELL_INT, "KartIndex"}};
    switch (iKind) {
    case PART_SECTION_TIRES:
        k.insert(k.end(), {{CELL_INT, "KartPartId"}, {CELL_FLOAT, "Temperature"}, {CELL_FLOAT, "Pressure"},
                           {CELL_FLOAT, "DamageResistance"}});
        break;
    case PART_SECTION_BRAKES:
        k.insert(k.end(), {{CELL_FLOAT, "Temperature"}, {CELL_FLOAT, "Percent"}, {CELL_FLOAT, "DamageResistance"}});
        break;
    case PART_SECTION_ENGINE:
        k.insert(k.end(), {{CELL_FLOAT, "Tuning"}, {CELL_FLOAT, "Lubrification"}, {CELL_FLOAT, "Temperature"}});
        break;
    case PART_SECTION_FRAME:
        k.insert(k.end(), {{CELL_FLOAT, "WheelSpacingFront"}, {CELL_FLOAT, "WheelSpacingBack"},
                           {CELL_FLOAT, "Percent"}, {CELL_FLOAT, "Rigidity"}, {CELL_FLOAT, "DefaultWheelSpaceFront"},
                           {CELL_FLOAT, "DefaultWheelSpaceRear"}, {CELL_FLOAT, "WheelAngle"},
                           {CELL_FLOAT, "DamageResistance"}, {CELL_FLOAT, "Empatement"}});
        break;
    default:
        k.push_back({CELL_INT, "NbTeeths"});
        break;
    }
    k.insert(k.end(), kTail.begin(), kTail.end());
    if (iKind != PART_SECTION_TIRES)
        k.push_back({CELL_INT, "KartPartId"});
    return k;
}

Columns SectionColumns(int iSection)
{
    switch (iSection) {
    case 0:
        return MainColumns();
    case 1:
        return ContestantColumns();
    case 2:
        return {{CELL_INT, "Id"},
                {CELL_BOOL, "ReadyLoadGame"},
                {CELL_INT, "KartNumber"},
                {CELL_INT, "TypeSkin"},
                {CELL_STRING, "Name"},
                {CELL_INT, "PlayerId"}};
    case 3: {
        Columns k = {{CELL_INT, "Id"},       {CELL_INT, "KartCategory"}, {CELL_INT, "TrackIndex"},
                     {CELL_INT, "CircuitId"}, {CELL_INT, "NbLapInRace"}, {CELL_INT, "LongTrack"},
                     {CELL_INT, "Climat"},   {CELL_BOOL, "Qualified"},   {CELL_FLOAT, "m_ftemperature"},
                     {CELL_BOOL, "Amateur"}};
        for (int i = 0; i < MAX_KARTS; ++i)
            k.push_back({CELL_FLOAT, IndexedColumn("TimeQualif", i)});
        return k;
    }
    case 11:
        return {{CELL_INT, "Id"}, {CELL_INT, "Col_0"}, {CELL_INT, "Col_1"}, {CELL_INT, "Col_2"}};
    case 12:
        return {{CELL_INT, "Id"}, {CELL_INT, "FlowValue"}};
    case 13:
        return {{CELL_INT, "Id"}, {CELL_INT, "cc"}, {CELL_FLOAT, "experience"}};
    case 14:
        return {{CELL_INT, "Id"},           {CELL_INT, "Difficulty"}, {CELL_INT, "Reward1st"},
                {CELL_INT, "Reward2nd"},    {CELL_INT, "Reward3rd"},  {CELL_INT, "Cost"},
                {CELL_INT, "Climat"},       {CELL_INT, "top"},        {CELL_INT, "circuit"},
                {CELL_BOOL, "shortVersion"}, {CELL_INT, "amateurs->num"}, {CELL_INT, "numLaps"}};
    default:
        return PartColumns(PartKindOfSection(iSection - FIRST_PART_SECTION));
    }
}

// Appends a row for the slot, or takes a fresh file's default row for a section's first.
class RowWriter {
public:
    RowWriter(SaveArchive& kArchive, int iId, bool bFresh) : m_kArchive(kArchive), m_iId(iId), m_bFresh(bFresh) {}

    bool Section(const char* pcName)
    {
        m_bFirst = true;
        return m_kArchive.SelectSection(pcName);
    }
    void Row()
    {
        if (m_bFresh && m_bFirst && m_kArchive.RowCount() > 0)
            m_kArchive.FirstRow();
        else
            m_kArchive.AddRow();
        m_bFirst = false;
        m_kArchive.PutBool(ARCHIVE_DELETE_COLUMN, 0);
        m_kArchive.PutInt("Id", m_iId);
    }

private:
    SaveArchive& m_kArchive;
    int m_iId;
    bool m_bFresh;
    bool m_bFirst = true;
};

void PutCommon(SaveArchive& a, const CKartPart& kPart, int iKart)
{
    a.PutInt("KartIndex", iKart);
    a.PutInt("KartPartId", kPart.KartPartId);
    a.PutInt("RepairCost", kPart.RepairCost);
    a.PutInt("Price", kPart.Price);
    a.PutFloat("Damage", kPart.Damage);
}

void PutPart(SaveArchive& a, const CTirePart& k, int iKart)
{
    PutCommon(a, k, iKart);
    a.PutFloat("Pressure", k.Pressure);
}
void PutPart(SaveArchive& a, const CBrakePart& k, int iKart)
{
    PutCommon(a, k, iKart);
    a.PutFloat("Percent", k.Percent);
}
void PutPart(SaveArchive& a, const CEnginePart& k, int iKart)
{
    PutCommon(a, k, iKart);
}
void PutPart(SaveArchive& a, const CFramePart& k, int iKart)
{
    PutCommon(a, k, iKart);
    a.PutFloat("WheelSpacingFront", k.WheelSpacingFront);
    a.PutFloat("WheelSpacingBack", k.WheelSpacingBack);
    a.PutFloat("Percent", k.Percent);
    a.PutFloat("Rigidity", k.Rigidity);
    a.PutFloat("DefaultWheelSpaceFront", k.DefaultWheelSpaceFront);
    a.PutFloat("DefaultWheelSpaceRear", k.DefaultWheelSpaceRear);
}
void PutPart(SaveArchive& a, const CCrownPart& k, int iKart)
{
    PutCommon(a, k, iKart);
    a.PutInt("NbTeeths", k.NbTeeths);
}

// The fitted part of a kind, then its stock, of every kart written.
template <class Part>
void WriteParts(RowWriter& kRows, SaveArchive& a, const char* pcSection, const std::vector<KartRecord*>& kRecords,
                Part KartRecord::*pFitted, std::vector<Part> KartRecord::*pStock)
{
    kRows.Section(pcSection);
    for (std::size_t k = 0; k < kRecords.size(); ++k) {
        kRows.Row();
        PutPart(a, kRecords[k]->*pFitted, static_cast<int>(k));
        for (const Part& kSpare : kRecords[k]->*pStock) {
            kRows.Row();
            PutPart(a, kSpare, static_cast<int>(k));
        }
    }
}

void WriteMain(RowWriter& kRows, SaveArchive& a, bool bArcade, CGameType& kType, CGameDescription& kDescription)
{
    kRows.Section(SECTION_MAIN);
    kRows.Row();
    a.PutInt("RaceType", kType.GetRaceStage());
    a.PutBool("EndRaceNormaly", kType.EndRaceNormaly ? 1 : 0);
    for (int i = 0; i < MAX_KARTS; ++i) {
        a.PutInt(IndexedColumn("Order", i).c_str(), kType.Order[i]);
        a.PutInt(IndexedColumn("ChosenAmateur", i).c_str(), kType.ChosenAmateur[i]);
        a.PutByte(IndexedColumn("Ranking", i).c_str(), kDescription.Ranking[i]);
    }
    const CircuitInstance* pkCircuit = kDescription.GetCurrentCircuit();
    const CTrackInfo* pkTrack = pkCircuit ? pkCircuit->GetTrackInfo() : nullptr;
    a.PutString("TrackName", pkTrack ? pkTrack->GetDisplayName() : "");
    std::string kScript;
    std::string kContainer;
    kType.GetCurrentMenu(kScript, kContainer);
    a.PutString("CurScript", kScript.c_str());
    a.PutString("CurContainer", kContainer.c_str());
    a.PutInt("CategoryId", pkCircuit ? pkCircuit->KartCategory : 0);
    a.PutString("SavedDate", SavedGameDate().c_str());
    if (!bArcade)
        if (auto* pkCareer = dynamic_cast<CCareerGameType*>(&kType)) {
            a.PutBool("AmateurValid", pkCareer->m_bOfferDrawn ? 1 : 0);
            a.PutInt("ChoiceAmateur", pkCareer->m_iSelectedAmateur);
            a.PutInt("ChoicePartMode", pkCareer->m_iWorkshopKind);
        }
    a.PutInt("CircuitCount", kDescription.CircuitCount());
    a.PutInt("RefTolerence", kDescription.RefTolerence);
    a.PutInt("Reward1st", kDescription.Reward1st);
    a.PutInt("Reward2nd", kDescription.Reward2nd);
    a.PutInt("Reward3rd", kDescription.Reward3rd);
    a.PutInt("CurrentCircuit", kDescription.CurrentCircuit);
    if (bArcade)
        if (auto* pkArcade = dynamic_cast<CArcadeGameType*>(&kType)) {
            a.PutBool("GameOver", pkArcade->GameOver ? 1 : 0);
            a.PutInt("Single", pkArcade->Single);
            a.PutInt("NbPlayer", pkArcade->NbPlayer);
            a.PutInt("SelRace", pkArcade->SelRace);
            a.PutInt("LastHighlighted", pkArcade->LastHighlighted);
        }
    if (kType.m_pkAIPool)
        for (int i = 0; i < POOL_GROUP_COUNT; ++i)
            a.PutInt(IndexedColumn("Ref_", i).c_str(), kType.m_pkAIPool->m_aiClassToGroup[i]);
}

void WriteContestants(RowWriter& kRows, SaveArchive& a, const std::vector<KartRecord*>& kRecords)
{
    kRows.Section(SECTION_CONTESTANTS);
    for (const KartRecord* pk : kRecords) {
        kRows.Row();
        a.PutInt("Points", pk->Points);
        a.PutInt("QualifPos", pk->QualifPos);
        a.PutFloat("MarketValue", pk->MarketValue);
        a.PutInt("NbPole", pk->NbPole);
        a.PutInt("NbFirstPos", pk->NbFirstPos);
        a.PutInt("NbSecondPos", pk->NbSecondPos);
        a.PutInt("NbThirdPos", pk->NbThirdPos);
        a.PutBool("IsPlayer", pk->IsPlayer ? 1 : 0);
        a.PutInt("m_iIndexAIPlayer", pk->m_iIndexAIPlayer);
        a.PutFloat("Agressivity", pk->Agressivity);
        a.PutFloat("Experience", pk->Experience);
        for (int i = 0; i < SPONSOR_SLOT_COUNT; ++i)
            a.PutBool(IndexedColumn("Sponsor_", i + 1).c_str(), pk->Sponsor[i] ? 1 : 0);
        a.PutInt("Cash", pk->Cash);
        a.PutInt("Activity", pk->Activity);
        a.PutBool("FrontTorsionPipe", pk->FrontTorsionPipe ? 1 : 0);
        a.PutBool("BackTorsionPipe", pk->BackTorsionPipe ? 1 : 0);
        a.PutInt("BackFrontTorsionPipeCount", pk->BackFrontTorsionPipeCount);
        a.PutInt("BackBackTorsionPipeCount", pk->BackBackTorsionPipeCount);
        a.PutInt("NumEarn", static_cast<int>(pk->EarningTexts.size()));
        a.PutInt("NumEarnInt", static_cast<int>(pk->EarningAmounts.size()));
        for (int d = 0; d < SAVED_EARNINGS_MAX; ++d) {
            if (d < static_cast<int>(pk->EarningTexts.size())) {
                std::string kText = pk->EarningTexts[static_cast<std::size_t>(d)].substr(0, EARNING_TEXT_MAX);
                a.PutString(IndexedColumn("EarnStr", d).c_str(), kText.c_str());
            }
            if (d < static_cast<int>(pk->EarningAmounts.size()))
                a.PutInt(IndexedColumn("EarnInt", d).c_str(), pk->EarningAmounts[static_cast<std::size_t>(d)]);
        }
    }
}

void WritePlayers(RowWriter& kRows, SaveArchive& a, const std::vector<CPilotProfile>& kRoster, std::size_t uiCount)
{
    kRows.Section(SECTION_PLAYERS);
    for (std::size_t i = 0; i < uiCount; ++i) {
        const CPilotProfile& kEntry = kRoster[i];
        kRows.Row();
        a.PutBool("ReadyLoadGame", kEntry.ReadyLoadGame ? 1 : 0);
        a.PutInt("KartNumber", kEntry.KartNumber);
        a.PutInt("TypeSkin", kEntry.TypeSkin);
        a.PutString("Name", kEntry.Name.c_str());
        a.PutInt("PlayerId", kEntry.PlayerId);
    }
}

void WriteCircuits(RowWriter& kRows, SaveArchive& a, const CGameDescription& kDescription)
{
    kRows.Section(SECTION_CIRCUITS);
    for (const CircuitInstance& kCircuit : kDescription.Circuits) {
        kRows.Row();
        a.PutInt("KartCategory", kCircuit.KartCategory);
        a.PutInt("TrackIndex", kCircuit.TrackIndex);
        a.PutInt("NbLapInRace", kCircuit.Laps);
        a.PutInt("LongTrack", kCircuit.LongTrack);
        a.PutInt("Climat", kCircuit.Weather);
        a.PutBool("Qualified", kCircuit.Qualified ? 1 : 0);
        a.PutFloat("m_ftemperature", kCircuit.Temperature);
        a.PutBool("Amateur", kCircuit.Amateur ? 1 : 0);
        for (int i = 0; i < MAX_KARTS; ++i)
            a.PutFloat(IndexedColumn("TimeQualif", i).c_str(), kCircuit.TimeQualif[i]);
    }
}

void WritePool(RowWriter& kRows, SaveArchive& a, const CAIContestantPool& kPool)
{
    kRows.Section(SECTION_FLOW);
    for (int c = 0; c < POOL_GROUP_COUNT; ++c)
        for (int i = 0; i < POOL_GROUP_SIZE; ++i) {
            kRows.Row();
            a.PutInt("FlowValue", kPool.m_aaiGroupLists[c][i]);
        }
    kRows.Section(SECTION_AI);
    for (const CAIPoolEntry& kEntry : kPool.m_kEntries) {
        kRows.Row();
        a.PutInt("cc", kEntry.m_ucGroup);
        a.PutFloat("experience", kEntry.m_fExperience);
    }
}

void WriteAmateurs(RowWriter& kRows, SaveArchive& a, const CAmateurOffer& kOffer)
{
    kRows.Section(SECTION_AMATEURS);
    for (int e = 0; e < MAX_AMATEUR_EVENTS; ++e) {
        const CAmateurEvent& kEvent = kOffer.Events[e];
        const CAmateurTrack& kTrack = kOffer.Tracks[e];
        kRows.Row();
        a.PutInt("Difficulty", kEvent.Difficulty);
        a.PutInt("Reward1st", kEvent.Prize[0]);
        a.PutInt("Reward2nd", kEvent.Prize[1]);
        a.PutInt("Reward3rd", kEvent.Prize[2]);
        a.PutInt("Cost", kEvent.Cost);
        a.PutInt("Climat", kEvent.Weather);
        a.PutInt("top", kTrack.Weight);
        a.PutInt("circuit", kTrack.Track);
        a.PutBool("shortVersion", kTrack.ShortLayout ? 1 : 0);
        a.PutInt("amateurs->num", kOffer.Count);
        a.PutInt("numLaps", kTrack.Laps);
    }
}

} // namespace

void CreateSaveLayout(SaveArchive& kArchive)
{
    for (int s = 0; s < SAVED_GAME_SECTION_COUNT; ++s) {
        kArchive.AddSection(SAVED_GAME_SECTIONS[s]);
        kArchive.AddRow();
        for (const auto& [iType, kName] : SectionColumns(s))
            kArchive.AddColumn(iType, kName.c_str());
    }
}

bool WriteSavedGameSlot(int iSlot, SaveArchive& kArchive, bool bArcade, int iId, bool bFresh)
{
    CGameType* pkType = GetCurrentGameType();
    CMenuGame* pkMenu = GetCurrentMenuGame();
    CGameDescription* pkDescription = pkMenu ? pkMenu->GetDescription() : nullptr;
    if (!pkType || !pkDescription || pkMenu->GetRosterSize() == 0)
        return false;
    // Only the entries the game has (eight at most) are written; their rows count them.
    const std::size_t uiCount = static_cast<std::size_t>(std::min(pkMenu->GetRosterSize(), MAX_KARTS));
    std::vector<KartRecord*> kRecords = pkMenu->KartRecordList();
    kRecords.resize(std::min(kRecords.size(), uiCount));
    kRecords.erase(std::remove(kRecords.begin(), kRecords.end(), nullptr), kRecords.end());
    if (kRecords.size() != uiCount)
        return false;
    // An archive without the saved-game sections is not written into.
    for (const char* pcSection : SAVED_GAME_SECTIONS)
        if (!kArchive.SelectSection(pcSection))
            return false;
    // Everything is checked before the archive changes: a refused write leaves it as it was.
    if (iSlot != -1) {
        // The slot's rows go (numbers kept) and come back at the end of every section.
        if (!DeleteSlotRows(kArchive, iSlot, true))
            return false;
        iId = iSlot;
        bFresh = false;
    }

    RowWriter kRows(kArchive, iId, bFresh);
    WriteMain(kRows, kArchive, bArcade, *pkType, *pkDescription);
    WriteContestants(kRows, kArchive, kRecords);
    WritePlayers(kRows, kArchive, pkMenu->GetRoster(), uiCount);
    WriteCircuits(kRows, kArchive, *pkDescription);
    WriteParts(kRows, kArchive, SECTION_FRONT_TIRES, kRecords, &KartRecord::FrontTires, &KartRecord::SpareFrontTires);
    WriteParts(kRows, kArchive, SECTION_REAR_TIRES, kRecords, &KartRecord::RearTires, &KartRecord::SpareRearTires);
    WriteParts(kRows, kArchive, SECTION_FRONT_BRAKE, kRecords, &KartRecord::FrontBrake, &KartRecord::SpareFrontBrakes);
    WriteParts(kRows, kArchive, SECTION_REAR_BRAKE, kRecords, &KartRecord::RearBrake, &KartRecord::SpareRearBrakes);
    WriteParts(kRows, kArchive, SECTION_ENGINE, kRecords, &KartRecord::Engine, &KartRecord::SpareEngines);
    WriteParts(kRows, kArchive, SECTION_FRAME, kRecords, &KartRecord::Frame, &KartRecord::SpareFrames);
    WriteParts(kRows, kArchive, SECTION_CROWN, kRecords, &KartRecord::Crown, &KartRecord::SpareCrowns);
    if (bArcade)
        if (auto* pkArcade = dynamic_cast<CArcadeGameType*>(pkType)) {
            kRows.Section(SECTION_CHOSEN);
            for (int i = 0; i < ARCADE_LIST_ROWS; ++i) {
                kRows.Row();
                for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
                    kArchive.PutInt(IndexedColumn("Col_", c).c_str(), pkArcade->CircuitsChosen[c][i] ? 1 : 0);
            }
        }
    if (pkType->m_pkAIPool)
        WritePool(kRows, kArchive, *pkType->m_pkAIPool);
    if (!bArcade)
        if (auto* pkCareer = dynamic_cast<CCareerGameType*>(pkType))
            WriteAmateurs(kRows, kArchive, pkCareer->m_kAmateurOffer);
    return true;
}
