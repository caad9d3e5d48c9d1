// The career game type: seasons, the race settlement, amateur events and the shop list.
#include "game/career/CCareerGameType.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/ShopLayout.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/GameLinks.h"
#include "game/shell/IGameContext.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"

#include <algorithm>

namespace {

int g_iCashRegisterCount = 0;

// Lap factors of the runs.
constexpr float QUALIFYING_FACTOR = 0.3f;
constexpr float RACE_FACTOR = 0.6f;
constexpr float PRACTICE_FACTOR = 0.5f;
constexpr int AMATEUR_OPPONENTS = 7;

} // namespace

void PlayCashRegister()
{
    ++g_iCashRegisterCount;
    IGameContext* pkContext = GetGameContext();
    CDriverSet* pkDrivers = pkContext ? pkContext->GetDriverSet() : nullptr;
    if (IGameSound* pkSound = pkDrivers ? pkDrivers->GetSound() : nullptr)
        pkSound->PlayCashRegister();
}

int GetCashRegisterCount()
{
    return g_iCashRegisterCount;
}

CCareerGameType* GetCareerGameType()
{
    return dynamic_cast<CCareerGameType*>(GetCurrentGameType());
}

void SellSelectedCareerPart()
{
    if (CCareerGameType* pkCareer = GetCareerGameType())
        pkCareer->SellSelectedPart();
}

void MarkCareerSaleAnswered()
{
    if (CCareerGameType* pkCareer = GetCareerGameType())
        pkCareer->MarkSaleAnswered();
}

// ---- creation ----------------------------------------------------------------------------

CCareerGameType::CCareerGameType(bool bNewGame) : CSoloGameType(bNewGame)
{
    EnsureCareerTables();
    m_pkSponsors = std::make_unique<CSponsorTable>();
    m_pkSponsors->ReadSponsors();
    m_pkAmateurs = std::make_unique<CAmateurEventGenerator>();
    ReadShopLayout();
    BuildCircuitRows(bNewGame);
    if (!bNewGame)
        return;
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    for (int p = 0; p < AMATEUR_OPPONENTS; ++p)
        pkMenu->AddAIPilot(p);
    for (int i = 0; i < RosterSize(); ++i)
        if (KartRecord* pkRecord = GetKartRecord(i))
            pkRecord->Cash = GetCareerTables().StartingCash;
    RebuildRoster(GetCurrentCategory());
    CheckCategoryChange(false);
    m_kAmateurOffer.Count = 0;
    Unsaved = false;
}

CCareerGameType::~CCareerGameType() = default;

void CCareerGameType::BuildCircuitRows(bool bAddCircuits)
{
    m_kCircuitRows.clear();
    CGame* pkGame = GetGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    for (int c = 0; c < 3; ++c) {
        const std::vector<CareerRaceRow>& kRaces = GetCareerTables().Races[c];
        for (std::size_t r = 0; r < kRaces.size() && kRaces[r].EndOfSeason == 0; ++r) {
            m_kCircuitRows.push_back(static_cast<std::int16_t>(r));
            if (!bAddCircuits || !pkDescription)
                continue;
            CircuitInstance kCircuit;
            kCircuit.TrackIndex = kRaces[r].Track;
            kCircuit.LongTrack = kRaces[r].ShortLayout == 0 ? 1 : 0;
            kCircuit.Laps = kRaces[r].Laps;
            kCircuit.Weather = WEATHER_VARIABLE;
            kCircuit.ResolveWeather();
            kCircuit.KartCategory = c;
            kCircuit.Qualified = false;
            pkDescription->Circuits.push_back(kCircuit);
        }
    }
    if (bAddCircuits && pkDescription)
        pkDescription->CurrentCircuit = 0;
}

void CCareerGameType::RebuildCircuitRows()
{
    m_kCircuitRows.clear();
    CGame* pkGame = GetGame();
    if (!pkGame || !pkGame->GetDescription())
        return;
    const std::vector<CircuitInstance>& kCircuits = pkGame->GetDescription()->Circuits;
    int aiNext[3] = {0, 0, 0};
    auto kMatches = [](const CircuitInstance& kCircuit, const CareerRaceRow* pkRow) {
        return pkRow && pkRow->EndOfSeason == 0 && pkRow->Track == kCircuit.TrackIndex &&
               (pkRow->ShortLayout == 0) == (kCircuit.LongTrack != 0);
    };
    for (std::size_t i = 0; i < kCircuits.size(); ++i) {
        int iRow = -1;
        int c = kCircuits[i].KartCategory;
        const CareerRaceRow* pkRow = c >= 0 && c < 3 ? GetCareerRaceRow(c, aiNext[c]) : nullptr;
        // An amateur circuit on the same layout as the race after it stands in front of it.
        bool bNextToo = i + 1 < kCircuits.size() && kCircuits[i + 1].KartCategory == c && kMatches(kCircuits[i + 1], pkRow);
        if (kMatches(kCircuits[i], pkRow) && !bNextToo)
            iRow = aiNext[c]++;
        m_kCircuitRows.push_back(static_cast<std::int16_t>(iRow));
    }
}

// ---- circuits and money -------------------------------------------------------------------

KartRecord* CCareerGameType::GetPlayerRecord()
{
    return GetKartRecord(0);
}

const CareerRaceRow* CCareerGameType::GetCurrentRaceRow() const
{
    int iCircuit = CurrentCircuitIndex();
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkCircuit || iCircuit < 0 || iCircuit >= static_cast<int>(m_kCircuitRows.size()))
        return nullptr;
    return GetCareerRaceRow(pkCircuit->KartCategory, m_kCircuitRows[static_cast<std::size_t>(iCircuit)]);
}

bool CCareerGameType::IsLastRaceOfSeason() const
{
    int iCircuit = CurrentCircuitIndex();
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (!pkCircuit || iCircuit < 0 || iCircuit >= static_cast<int>(m_kCircuitRows.size()))
        return false;
    const CareerRaceRow* pkNext =
        GetCareerRaceRow(pkCircuit->KartCategory, m_kCircuitRows[static_cast<std::size_t>(iCircuit)] + 1);
    return pkNext && pkNext->EndOfSeason != 0;
}

void CCareerGameType::EraseCurrentCircuit()
{
    CGame* pkGame = GetGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkDescription)
        return;
    int iCircuit = pkDescription->CurrentCircuit;
    if (iCircuit < 0 || iCircuit >= pkDescription->CircuitCount())
        return;
    pkDescription->Circuits.erase(pkDescription->Circuits.begin() + iCircuit);
    if (iCircuit < static_cast<int>(m_kCircuitRows.size()))
        m_kCircuitRows.erase(m_kCircuitRows.begin() + iCircuit);
}

void CCareerGameType::InsertAmateurCircuit()
{
    CGame* pkGame = GetGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkDescription || m_kAmateurOffer.Count <= 0)
        return;
    int iEvent = std::clamp(m_iSelectedAmateur, 0, m_kAmateurOffer.Count - 1);
    const CAmateurEvent& kEvent = m_kAmateurOffer.Events[iEvent];
    const CAmateurTrack& kTrack = m_kAmateurOffer.Tracks[iEvent];
    CircuitInstance kCircuit;
    kCircuit.Laps = kTrack.Laps;
    kCircuit.TrackIndex = kTrack.Track;
    kCircuit.LongTrack = kTrack.ShortLayout ? 0 : 1;
    kCircuit.Weather = kEvent.Weather;
    kCircuit.KartCategory = std::clamp(GetCurrentCategory(), 0, 2);
    pkDescription->Reward1st = kEvent.Prize[0];
    pkDescription->Reward2nd = kEvent.Prize[1];
    pkDescription->Reward3rd = kEvent.Prize[2];
    int iAt = std::clamp(pkDescription->CurrentCircuit, 0, pkDescription->CircuitCount());
    if (iAt < pkDescription->CircuitCount())
        pkDescription->Circuits[static_cast<std::size_t>(iAt)].Amateur = true;
    pkDescription->Circuits.insert(pkDescription->Circuits.begin() + iAt, kCircuit);
    pkDescription->CurrentCircuit = iAt;
    int iRowAt = std::min(iAt, static_cast<int>(m_kCircuitRows.size()));
    m_kCircuitRows.insert(m_kCircuitRows.begin() + iRowAt, static_cast<std::int16_t>(-1));
}

void CCareerGameType::ClearAllStatements()
{
    for (int i = 0; i < RosterSize(); ++i)
        if (KartRecord* pkRecord = GetKartRecord(i))
            pkRecord->ClearEarnings();
}

bool CCareerGameType::CanAffordEntryFee() const
{
    const KartRecord* pkPlayer = GetPlayerRecord();
    const CareerRaceRow* pkRow = GetCurrentRaceRow();
    if (!pkPlayer)
        return false;
    return static_cast<long long>(pkPlayer->Cash) - (pkRow ? pkRow->EntryFee : 0) >= 0;
}

void CCareerGameType::AddFiftyCash()
{
    if (KartRecord* pkPlayer = GetPlayerRecord())
        pkPlayer->AddCash(50);
}

void CCareerGameType::ToggleSponsor(int iSlot)
{
    KartRecord* pkPlayer = GetPlayerRecord();
    if (pkPlayer && iSlot >= 0 && iSlot < m_pkSponsors->GetSponsorCount(GetCurrentCategory()))
        pkPlayer->Sponsor[iSlot] = !pkPlayer->Sponsor[iSlot];
}

void CCareerGameType::ToggleAutoWin()
{
    SetAutoWin(!IsAutoWinOn());
    if (IsAutoWinOn())
        PlayCashRegister();
}

int CCareerGameType::GetNotQualifiedAlertCode() const
{
    return RaceType == STAGE_CHAMPIONSHIP_RACE ? 1003 : 1002;
}

// ---- runs ----------------------------------------------------------------------------------

void CCareerGameType::StartRun(int iRunKind, bool bKeepStage)
{
    (void)bKeepStage;
    CircuitInstance* pkCircuit = GetCurrentCircuit();
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkCircuit || !pkMenu)
        return;
    const CTrackInfo* pkTrack = pkCircuit->GetTrackInfo();
    m_kLastTrackName = pkTrack ? pkTrack->GetDisplayName() : "";
    AdvanceRaceStage(iRunKind);
    GetCurrentProfile().TakeFromLocalPlayer();
    KartRecord* pkPlayer = GetPlayerRecord();
    const CareerRaceRow* pkRow = GetCurrentRaceRow();
    int iFee = pkRow ? pkRow->EntryFee : 0;
    switch (RaceType) {
    case STAGE_CHAMPIONSHIP_QUALIFYING:
        pkCircuit->LapFactor = QUALIFYING_FACTOR;
        ClearAllStatements();
        if (pkPlayer)
            pkPlayer->AddEarning(ChargeOf(iFee), GetLocalString(TEXT_ENTRY_FEE));
        break;
    case STAGE_CHAMPIONSHIP_RACE:
        if (!pkCircuit->Qualified && pkPlayer && static_cast<long long>(pkPlayer->Cash) - iFee < 0) {
            if (IMenuServices* pkMenus = GetMenuServices())
                pkMenus->ShowWarningAlert();
            return;
        }
        pkCircuit->LapFactor = RACE_FACTOR;
        FitDefaultParts(false);
        break;
    case STAGE_SINGLE_QUALIFYING: pkCircuit->LapFactor = QUALIFYING_FACTOR; break;
    case STAGE_SINGLE_RACE:
        pkCircuit->LapFactor = RACE_FACTOR;
        if (pkCircuit->Qualified) {
            pkMenu->BackupRoster();
            PutAmateurField();
            pkMenu->MakeNumbersUnique();
            pkMenu->MakeColoursUnique();
            FitDefaultParts(false);
        }
        break;
    case STAGE_SINGLE_PRACTICE:
    case STAGE_CHAMPIONSHIP_PRACTICE: pkCircuit->LapFactor = pkCircuit->Qualified ? 0.0f : PRACTICE_FACTOR; break;
    default: break;
    }
    // Qualifying and practice are driven alone.
    if (RaceType == STAGE_CHAMPIONSHIP_QUALIFYING || RaceType == STAGE_SINGLE_QUALIFYING ||
        RaceType == STAGE_SINGLE_PRACTICE || RaceType == STAGE_CHAMPIONSHIP_PRACTICE)
        pkMenu->KeepRoster(true);
    CSoloGameType::StartRun(iRunKind, true);
}

void CCareerGameType::FinishRace(bool bCompleted)
{
    if (bCompleted) {
        ClearAllStatements();
        if (RaceType < STAGE_SINGLE_BETWEEN_RUNS || RaceType > STAGE_SINGLE_PRACTICE) {
            const CareerRaceRow* pkRow = GetCurrentRaceRow();
            if (KartRecord* pkPlayer = GetPlayerRecord())
                pkPlayer->AddEarning(ChargeOf(pkRow ? pkRow->EntryFee : 0), GetLocalString(TEXT_ENTRY_FEE));
        }
    }
    CSoloGameType::FinishRace(bCompleted);
}

void CCareerGameType::BuildGridFromQualifying()
{
    if (RaceType == STAGE_SINGLE_PRACTICE || RaceType == STAGE_CHAMPIONSHIP_PRACTICE)
        return;
    m_pkSponsors->Pending = false;
    CSoloGameType::BuildGridFromQualifying();
    if (RaceType == STAGE_SINGLE_QUALIFYING)
        return;
    for (int i = 0; i < RosterSize(); ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (pkRecord && pkRecord->QualifPos == 0)
            m_pkSponsors->PayPolePosition(*pkRecord, GetCurrentCategory());
    }
}

int CCareerGameType::FinishingPlace(const CNetRaceResults& kResults, int iSlot) const
{
    int iCount = std::min(RosterSize(), MAX_KARTS);
    int iKart = KartOfSlot(iSlot);
    for (int j = 0; j < iCount; ++j)
        if (kResults.m_aucOrder[j] == iKart)
            return j;
    // A kart missing from the order counts as last.
    return std::max(iCount - 1, 0);
}

void CCareerGameType::UpdateAIQualifyingTimes(const CNetRaceResults& kResults)
{
    int iClass = GetCurrentCategory();
    if (RaceType == STAGE_CHAMPIONSHIP_RACE && m_pkAIPool) {
        m_pkAIPool->BuildGroupLists();
        m_pkAIPool->GrowExperience(iClass, GetExperienceGain());
        for (int i = 0; i < RosterSize(); ++i) {
            KartRecord* pkRecord = GetKartRecord(i);
            if (pkRecord && !pkRecord->IsPlayer && pkRecord->m_iIndexAIPlayer >= 0 &&
                pkRecord->m_iIndexAIPlayer < m_pkAIPool->PilotCount())
                pkRecord->Experience =
                    m_pkAIPool->m_kEntries[static_cast<std::size_t>(pkRecord->m_iIndexAIPlayer)].m_fExperience;
        }
    }
    m_pkSponsors->Pending = false;
    const CareerRaceRow* pkRow = GetCurrentRaceRow();
    bool bLast = IsLastRaceOfSeason();
    const CareerTables& kTables = GetCareerTables();
    for (int i = 0; i < RosterSize(); ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (!pkRecord)
            continue;
        int iPlace = FinishingPlace(kResults, i);
        bool bPlayer = pkRecord->IsPlayer;
        if (bPlayer && iPlace < PRIZE_PLACES && pkRow)
            pkRecord->AddEarning(pkRow->Prize[iPlace], GetLocalString(TEXT_FIRST_PLACE + iPlace));
        if (bPlayer && iPlace < MARKET_VALUE_PLACES)
            pkRecord->MarketValue += kTables.MarketValueGain[iPlace];
        if (!bLast && pkRow) {
            if (pkRow->SponsorRace != 0) {
                if (iPlace == 0 && !pkRecord->Sponsor[0]) {
                    pkRecord->Sponsor[0] = true;
                    if (bPlayer)
                        m_pkSponsors->QueueOffer(0, iClass);
                }
            } else if (bPlayer) {
                m_pkSponsors->Review(*pkRecord, iClass, true);
            }
        }
        if (bPlayer)
            m_pkSponsors->PayForPlace(*pkRecord, iClass, iPlace);
    }
    CSoloGameType::UpdateAIQualifyingTimes(kResults);
}

void CCareerGameType::CheckCategoryChange(bool bFlag)
{
    m_bKeepPlayerParts = bFlag;
    CSoloGameType::CheckCategoryChange(bFlag);
    m_bKeepPlayerParts = false;
    int iClass = GetCurrentCategory();
    for (int i = 0; i < RosterSize(); ++i) {
        KartRecord* pkRecord = GetKartRecord(i);
        if (!pkRecord)
            continue;
        std::fill(std::begin(pkRecord->Sponsor), std::end(pkRecord->Sponsor), false);
        pkRecord->SpareFrontTires.clear();
        pkRecord->SpareRearTires.clear();
        pkRecord->SpareFrontBrakes.clear();
        pkRecord->SpareRearBrakes.clear();
        pkRecord->SpareEngines.clear();
        pkRecord->SpareFrames.clear();
        pkRecord->SpareCrowns.clear();
        pkRecord->BackFrontTorsionPipeCount = 0;
        pkRecord->BackBackTorsionPipeCount = 0;
        if (pkRecord->IsPlayer)
            pkRecord->FitParts(iClass, true);
    }
    if (iClass != CATEGORY_PAST_END) {
        DrawAmateurOffer();
        m_iSelectedAmateur = 0;
    }
}

// ---- amateur events ------------------------------------------------------------------------

void CCareerGameType::DrawAmateurOffer()
{
    m_pkAmateurs->Generate(m_kAmateurOffer, std::clamp(GetCurrentCategory(), 0, 2));
}

void CCareerGameType::PutAmateurField()
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    int iClass = std::clamp(GetCurrentCategory(), 0, 2);
    int iCount = std::min(pkMenu->GetRosterSize(), AMATEUR_OPPONENTS + 1);
    for (int i = 1; i < iCount; ++i) {
        int iPilot = ChosenAmateur[i - 1];
        const CPilotTableEntry* pkPilot = GetPilot(iPilot);
        CPilotProfile& kEntry = pkMenu->GetEntry(i);
        KartRecord* pkRecord = kEntry.m_pkKartRecord;
        if (!pkPilot || !pkRecord)
            continue;
        kEntry.Name = pkPilot->Name;
        kEntry.KartNumber = static_cast<std::uint8_t>(std::clamp(pkPilot->KartNumber, 0, RACING_NUMBER_LIMIT - 1));
        kEntry.TypeSkin = std::clamp(pkPilot->Colour, 0, COLOUR_COUNT - 1);
        pkRecord->Experience = pkPilot->Experience;
        pkRecord->Agressivity = pkPilot->Agressivity;
        pkRecord->m_iIndexAIPlayer = iPilot;
        pkRecord->FitParts(iClass, true);
        if (m_pkAIPool && iPilot < m_pkAIPool->PilotCount())
            pkRecord->Experience = m_pkAIPool->m_kEntries[static_cast<std::size_t>(iPilot)].m_fExperience;
    }
}

void CCareerGameType::CopyFinalLists()
{
    for (int i = 0; i < RosterSize(); ++i) {
        if (KartRecord* pkRecord = GetKartRecord(i))
            m_kFinalRecords.push_back(*pkRecord);
        if (CPilotProfile* pkEntry = GetRosterEntry(i))
            m_kFinalRoster.push_back(*pkEntry);
    }
}

void CCareerGameType::RecordQualifyingTimes(const CNetRaceResults& kResults)
{
    CMenuGame* pkMenu = GetMenuGame();
    if (RaceType != STAGE_SINGLE_QUALIFYING || !pkMenu) {
        CSoloGameType::RecordQualifyingTimes(kResults);
        return;
    }
    pkMenu->BackupRoster();
    PutAmateurField();
    pkMenu->MakeNumbersUnique();
    pkMenu->MakeColoursUnique();
    CSoloGameType::RecordQualifyingTimes(kResults);
    CopyFinalLists();
    pkMenu->RestoreRoster(false);
}

void CCareerGameType::OnSingleRaceResults(const CNetRaceResults& kResults)
{
    m_pkSponsors->Pending = false;
    m_bOfferDrawn = false;
    CGame* pkGame = GetGame();
    KartRecord* pkPlayer = GetPlayerRecord();
    if (pkGame && pkPlayer) {
        int iPlace = FinishingPlace(kResults, 0);
        const CGameDescription& kDescription = *pkGame->GetDescription();
        const int aiPrize[3] = {kDescription.Reward1st, kDescription.Reward2nd, kDescription.Reward3rd};
        if (iPlace < 3)
            pkPlayer->AddEarning(aiPrize[iPlace], GetLocalString(TEXT_FIRST_PLACE + iPlace));
    }
    EraseCurrentCircuit();
    CopyFinalLists();
    if (CMenuGame* pkMenu = GetMenuGame())
        pkMenu->RestoreRoster(false);
    DrawAmateurOffer();
    m_iSelectedAmateur = 0;
    RaceType = STAGE_SINGLE_RACE;
}

// ---- shop list -----------------------------------------------------------------------------

void CCareerGameType::AddShopItem(const CKartPart* pkPart, int iKind)
{
    m_kShopParts.push_back(pkPart);
    m_kShopKinds.push_back(iKind);
}

void CCareerGameType::BuildShopList()
{
    m_kShopParts.clear();
    m_kShopKinds.clear();
    int iClass = std::clamp(GetCurrentCategory(), 0, 2);
    for (int iKind : {SHOP_FRONT_TIRES, SHOP_REAR_TIRES})
        for (int t = 0; t < TIRE_TYPE_COUNT; ++t)
            AddShopItem(&GetTirePrototype(t), iKind);
    AddShopItem(&GetBrakePrototype(iClass), SHOP_FRONT_BRAKE);
    AddShopItem(&GetBrakePrototype(iClass), SHOP_REAR_BRAKE);
    AddShopItem(&GetPipePrototype(0), SHOP_FRONT_PIPE);
    AddShopItem(&GetPipePrototype(1), SHOP_BACK_PIPE);
    for (int c = 0; c < CROWN_TYPE_COUNT; ++c)
        AddShopItem(&GetCrownPrototype(c), SHOP_CROWN);
    AddShopItem(&GetEnginePrototype(iClass), SHOP_ENGINE);
    AddShopItem(&GetFramePrototype(iClass), SHOP_FRAME);
}

const CKartPart* CCareerGameType::GetShopPart(int iShopIndex) const
{
    if (iShopIndex < 0 || iShopIndex >= ShopListSize())
        return nullptr;
    return m_kShopParts[static_cast<std::size_t>(iShopIndex)];
}

int CCareerGameType::GetShopKind(int iShopIndex) const
{
    if (iShopIndex < 0 || iShopIndex >= ShopListSize())
        return -1;
    return m_kShopKinds[static_cast<std::size_t>(iShopIndex)];
}

bool CCareerGameType::CanAfford(int iShopIndex) const
{
    const CKartPart* pkPart = GetShopPart(iShopIndex);
    const KartRecord* pkPlayer = GetPlayerRecord();
    return pkPart && pkPlayer && static_cast<long long>(pkPlayer->Cash) - pkPart->Price >= 0;
}

void CCareerGameType::BuyPart(int iShopIndex)
{
    const CKartPart* pkPart = GetShopPart(iShopIndex);
    KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkPart || !pkPlayer)
        return;
    switch (GetShopKind(iShopIndex)) {
    case SHOP_FRONT_TIRES: pkPlayer->SpareFrontTires.push_back(static_cast<const CTirePart&>(*pkPart)); break;
    case SHOP_REAR_TIRES: pkPlayer->SpareRearTires.push_back(static_cast<const CTirePart&>(*pkPart)); break;
    case SHOP_FRONT_BRAKE: pkPlayer->SpareFrontBrakes.push_back(static_cast<const CBrakePart&>(*pkPart)); break;
    case SHOP_REAR_BRAKE: pkPlayer->SpareRearBrakes.push_back(static_cast<const CBrakePart&>(*pkPart)); break;
    case SHOP_FRONT_PIPE: ++pkPlayer->BackFrontTorsionPipeCount; break;
    case SHOP_BACK_PIPE: ++pkPlayer->BackBackTorsionPipeCount; break;
    case SHOP_CROWN: pkPlayer->SpareCrowns.push_back(static_cast<const CCrownPart&>(*pkPart)); break;
    case SHOP_ENGINE: pkPlayer->SpareEngines.push_back(static_cast<const CEnginePart&>(*pkPart)); break;
    case SHOP_FRAME: pkPlayer->SpareFrames.push_back(static_cast<const CFramePart&>(*pkPart)); break;
    default: return;
    }
    pkPlayer->AddCash(-static_cast<long long>(pkPart->Price));
}

namespace {

// The fitted part goes to the stock before the spare leaves it: an exchange.
template <class Part, class Install>
void Exchange(std::vector<Part>& kSpares, Part& kFitted, int iIndex, Install kInstall)
{
    if (iIndex < 0 || iIndex >= static_cast<int>(kSpares.size()))
        return;
    Part kSpare = kSpares[static_cast<std::size_t>(iIndex)];
    kSpares.push_back(kFitted);
    kInstall(kSpare);
    kSpares.erase(kSpares.begin() + iIndex);
}

void SwitchPipe(bool& bFitted, int& iSpares, int iIndex)
{
    if (iIndex == iSpares) {
        if (bFitted) {
            bFitted = false;
            ++iSpares;
        }
        return;
    }
    if (iIndex < 0 || iIndex > iSpares)
        return;
    if (!bFitted) {
        --iSpares;
        bFitted = true;
    }
}

} // namespace

void CCareerGameType::InstallSparePart(int iKind, int iSpareIndex)
{
    KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkPlayer)
        return;
    KartRecord& k = *pkPlayer;
    switch (iKind) {
    case SHOP_FRONT_TIRES:
        Exchange(k.SpareFrontTires, k.FrontTires, iSpareIndex, [&](const CTirePart& p) { k.CopySetup(p, true, false); });
        break;
    case SHOP_REAR_TIRES:
        Exchange(k.SpareRearTires, k.RearTires, iSpareIndex, [&](const CTirePart& p) { k.CopySetup(p, false, true); });
        break;
    case SHOP_FRONT_BRAKE:
        Exchange(k.SpareFrontBrakes, k.FrontBrake, iSpareIndex,
                 [&](const CBrakePart& p) { k.InstallBrakes(p, true, false); });
        break;
    case SHOP_REAR_BRAKE:
        Exchange(k.SpareRearBrakes, k.RearBrake, iSpareIndex,
                 [&](const CBrakePart& p) { k.InstallBrakes(p, false, true); });
        break;
    case SHOP_FRONT_PIPE: SwitchPipe(k.FrontTorsionPipe, k.BackFrontTorsionPipeCount, iSpareIndex); break;
    case SHOP_BACK_PIPE: SwitchPipe(k.BackTorsionPipe, k.BackBackTorsionPipeCount, iSpareIndex); break;
    case SHOP_CROWN: Exchange(k.SpareCrowns, k.Crown, iSpareIndex, [&](const CCrownPart& p) { k.Crown = p; }); break;
    case SHOP_ENGINE: Exchange(k.SpareEngines, k.Engine, iSpareIndex, [&](const CEnginePart& p) { k.Engine = p; }); break;
    case SHOP_FRAME: Exchange(k.SpareFrames, k.Frame, iSpareIndex, [&](const CFramePart& p) { k.InstallFrame(p); }); break;
    default: break;
    }
}

IOptionSelector* CCareerGameType::GetSelector(int i)
{
    if (i < 0 || i >= CAREER_SELECTOR_COUNT)
        return nullptr;
    if (!m_apkSelectors[i])
        if (IMenuServices* pkMenus = GetMenuServices())
            m_apkSelectors[i] = pkMenus->CreateOptionSelector();
    return m_apkSelectors[i].get();
}
