// Menu game, race game and contestants, and the roster operations.
#include "game/career/CGame.h"

#include "game/career/CGameType.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"

#include <algorithm>
#include <utility>

namespace {

CMenuGame* g_pkPublishedMenuGame = nullptr;
CRaceGame* g_pkPublishedRaceGame = nullptr;
int g_iPublishedContestantCount = 0;

// Kart records never change hands through these stores: the kept roster shares its
// records with the game, the backup holds copies by value.
std::vector<CPilotProfile>& KeptRoster()
{
    static std::vector<CPilotProfile> s_kEntries;
    return s_kEntries;
}

struct BackupEntry {
    CPilotProfile kEntry;
    bool bHasRecord = false;
    KartRecord kRecord;
};

// A record that leaves with its entry leaves the store of KeepRoster too: an entry stored
// with it keeps no pointer to it and is not restored.
void ForgetKeptRecord(const KartRecord* pkRecord)
{
    for (CPilotProfile& kEntry : KeptRoster())
        if (kEntry.m_pkKartRecord == pkRecord)
            kEntry.m_pkKartRecord = nullptr;
}

std::vector<BackupEntry>& BackedUpRoster()
{
    static std::vector<BackupEntry> s_kEntries;
    return s_kEntries;
}

} // namespace

CGame::~CGame() = default;

CircuitInstance* CGame::GetCurrentCircuit() const
{
    return m_pkDescription ? m_pkDescription->GetCurrentCircuit() : nullptr;
}

bool CGame::IsGameType(int iCode) const
{
    return m_pkDescription && m_pkDescription->GameType == iCode;
}

// ---- menu game -----------------------------------------------------------------------

CMenuGame::CMenuGame()
{
    m_bOwnsKartRecords = true;
    g_pkPublishedMenuGame = this;
}

CMenuGame::CMenuGame(CRaceGame& kRaceGame)
{
    m_pkDescription = std::move(kRaceGame.m_pkDescription);
    m_bOwnsKartRecords = kRaceGame.m_bOwnsKartRecords;
    kRaceGame.m_bOwnsKartRecords = false;
    // After an abandoned race nobody comes back; otherwise everybody whose player stayed.
    const bool bAbandoned = kRaceGame.EndState == END_ABANDONED;
    for (const auto& pkContestant : kRaceGame.m_kContestants) {
        const CPilotProfile& kPilot = pkContestant->m_kPilot;
        if (bAbandoned || kRaceGame.HasKartLeft(kPilot.PlayerId)) {
            ForgetKeptRecord(kPilot.m_pkKartRecord);
            if (m_bOwnsKartRecords)
                delete kPilot.m_pkKartRecord;
            continue;
        }
        CPilotProfile kEntry = kPilot;
        kEntry.ReadyLoadGame = false;
        m_kRoster.push_back(kEntry);
    }
    UpdateSlotTables();
    g_pkPublishedMenuGame = this;
}

CMenuGame::~CMenuGame()
{
    DeleteOwnedRecords();
    if (g_pkPublishedMenuGame == this)
        g_pkPublishedMenuGame = nullptr;
}

void CMenuGame::DeleteOwnedRecords()
{
    if (!m_bOwnsKartRecords)
        return;
    std::vector<KartRecord*> kDeleted;
    for (CPilotProfile& kEntry : m_kRoster) {
        kDeleted.push_back(kEntry.m_pkKartRecord);
        delete kEntry.m_pkKartRecord;
        kEntry.m_pkKartRecord = nullptr;
    }
    // Entries stored by KeepRoster while the roster is reduced own their records through
    // this game too.
    std::vector<CPilotProfile>& kKept = KeptRoster();
    for (CPilotProfile& kEntry : kKept)
        if (std::find(kDeleted.begin(), kDeleted.end(), kEntry.m_pkKartRecord) == kDeleted.end()) {
            kDeleted.push_back(kEntry.m_pkKartRecord);
            delete kEntry.m_pkKartRecord;
        }
    kKept.clear();
}

int CMenuGame::SlotOfKart(int iKartNumber) const
{
    for (std::size_t i = 0; i < m_kRoster.size(); ++i)
        if (m_kRoster[i].PlayerId == iKartNumber)
            return static_cast<int>(i);
    return -1;
}

int CMenuGame::KartOfSlot(int iSlot) const
{
    if (iSlot < 0 || iSlot >= GetRosterSize())
        return -1;
    return m_kRoster[static_cast<std::size_t>(iSlot)].PlayerId;
}

const std::vector<KartRecord*>& CMenuGame::KartRecordList()
{
    m_kKartRecords.clear();
    for (const CPilotProfile& kEntry : m_kRoster)
        m_kKartRecords.push_back(kEntry.m_pkKartRecord);
    return m_kKartRecords;
}

CPilotProfile* CMenuGame::LocalPlayerEntry()
{
    return m_kRoster.empty() ? nullptr : &m_kRoster.front();
}

CPilotProfile* CMenuGame::FindEntry(int iKartNumber)
{
    int iSlot = SlotOfKart(iKartNumber);
    return iSlot < 0 ? nullptr : &m_kRoster[static_cast<std::size_t>(iSlot)];
}

void CMenuGame::UpdateSlotTables() const
{
    std::fill(std::begin(SlotOfKartTable), std::end(SlotOfKartTable), std::uint8_t{255});
    for (int i = 0; i < MAX_KARTS; ++i) {
        if (i < GetRosterSize()) {
            std::uint8_t ucKart = m_kRoster[static_cast<std::size_t>(i)].PlayerId;
            KartOfSlotTable[i] = ucKart;
            if (ucKart < MAX_KARTS)
                SlotOfKartTable[ucKart] = static_cast<std::uint8_t>(i);
        } else {
            KartOfSlotTable[i] = 0;
        }
    }
    RosterCount = GetRosterSize();
}

void CMenuGame::NewGame(int iGameTypeCode)
{
    m_pkDescription = std::make_unique<CGameDescription>(
        iGameTypeCode == GAME_ARCADE_CHAMPIONSHIP ? GAME_ARCADE_SINGLE : iGameTypeCode);
    DeleteOwnedRecords();
    m_kRoster.clear();
    RosterCount = 0;
    if (iGameTypeCode != GAME_MULTIPLAYER) {
        const CPlayerProfile& kProfile = GetCurrentProfile();
        CPilotProfile kPlayer;
        kPlayer.Name = kProfile.UserName;
        kPlayer.TypeSkin = ClampColour(kProfile.PreferedSkin[0]);
        kPlayer.PlayerId = LOCAL_KART_NUMBER;
        kPlayer.KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(kProfile.KartNumber));
        kPlayer.ReadyLoadGame = false;
        kPlayer.m_pkKartRecord = new KartRecord();
        m_kRoster.push_back(kPlayer);
    }
    m_bOwnsKartRecords = true;
    UpdateSlotTables();
    ReplaceCurrentGameType(iGameTypeCode);
}

int CMenuGame::FreeKartNumber() const
{
    int iWanted = LOCAL_KART_NUMBER - GetRosterSize();
    if (iWanted >= 0 && SlotOfKart(iWanted) < 0)
        return iWanted;
    for (int iKart = MAX_KARTS - 1; iKart >= 0; --iKart)
        if (SlotOfKart(iKart) < 0)
            return iKart;
    return -1;
}

int CMenuGame::CategoryForNewKart() const
{
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    return pkCircuit ? pkCircuit->KartCategory : 0;
}

bool CMenuGame::AddAIPilot(int iPilotIndex)
{
    const CPilotTableEntry* pkPilot = GetPilot(iPilotIndex);
    int iKart = FreeKartNumber();
    if (!pkPilot || GetRosterSize() >= MAX_KARTS || iKart < 0)
        return false;
    CPilotProfile kEntry;
    kEntry.Name = pkPilot->Name;
    kEntry.PlayerId = static_cast<std::uint8_t>(iKart);
    kEntry.KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(pkPilot->KartNumber));
    kEntry.ReadyLoadGame = true;
    kEntry.TypeSkin = ClampColour(pkPilot->Colour);
    auto pkRecord = std::make_unique<KartRecord>();
    pkRecord->FitParts(CategoryForNewKart(), true);
    pkRecord->Experience = pkPilot->Experience;
    pkRecord->Agressivity = pkPilot->Agressivity;
    pkRecord->IsPlayer = false;
    pkRecord->m_iIndexAIPlayer = iPilotIndex;
    kEntry.m_pkKartRecord = pkRecord.release();
    m_kRoster.push_back(kEntry);
    UpdateSlotTables();
    return true;
}

void CMenuGame::GrowRoster(int iCount)
{
    while (GetRosterSize() < std::min(iCount, MAX_KARTS)) {
        int iKart = FreeKartNumber();
        if (iKart < 0)
            break;
        CPilotProfile kEntry;
        kEntry.PlayerId = static_cast<std::uint8_t>(iKart);
        kEntry.m_pkKartRecord = new KartRecord();
        m_kRoster.push_back(kEntry);
    }
    UpdateSlotTables();
}

bool CMenuGame::AddNetPlayer(const CPilotProfile& kPlayer, const std::uint8_t aucStats[5])
{
    if (kPlayer.PlayerId >= MAX_KARTS || SlotOfKart(kPlayer.PlayerId) >= 0 ||
        GetRosterSize() >= MAX_KARTS)
        return false;
    CPilotProfile kEntry = kPlayer;
    kEntry.KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(kPlayer.KartNumber));
    kEntry.TypeSkin = ClampColour(kPlayer.TypeSkin);
    auto pkRecord = std::make_unique<KartRecord>();
    pkRecord->FitParts(CategoryForNewKart(), true);
    pkRecord->NbPole = aucStats[0];
    pkRecord->NbFirstPos = aucStats[1];
    pkRecord->NbSecondPos = aucStats[2];
    pkRecord->NbThirdPos = aucStats[3];
    pkRecord->Points = aucStats[4];
    kEntry.m_pkKartRecord = pkRecord.release();
    m_kRoster.push_back(kEntry);
    UpdateSlotTables();
    return true;
}

void CMenuGame::RemoveEntry(int iKartNumber)
{
    int iSlot = SlotOfKart(iKartNumber);
    if (iSlot >= 0) {
        CPilotProfile& kEntry = m_kRoster[static_cast<std::size_t>(iSlot)];
        if (m_bOwnsKartRecords)
            delete kEntry.m_pkKartRecord;
        m_kRoster.erase(m_kRoster.begin() + iSlot);
    }
    UpdateSlotTables();
}

void CMenuGame::ResetToLocalPlayer()
{
    while (GetRosterSize() > 1) {
        if (m_bOwnsKartRecords)
            delete m_kRoster.back().m_pkKartRecord;
        m_kRoster.pop_back();
    }
    UpdateSlotTables();
}

void CMenuGame::KeepRoster(bool bKeep)
{
    std::vector<CPilotProfile>& kKept = KeptRoster();
    if (bKeep) {
        // A second keep before the restore keeps the first store: it holds the field the
        // player left. Entries added meanwhile join it rather than vanish with their records.
        if (kKept.empty())
            kKept = m_kRoster;
        else
            kKept.insert(kKept.end(), m_kRoster.begin() + std::min<std::size_t>(1, m_kRoster.size()), m_kRoster.end());
        if (m_kRoster.size() > 1)
            m_kRoster.resize(1);
    } else if (!kKept.empty()) {
        // The entries set aside come back behind the ones raced meanwhile (normally the
        // player alone). One whose kart number was taken meanwhile, or that no longer fits,
        // is dropped with its record, so no kart number is ever held twice.
        for (std::size_t i = 1; i < kKept.size(); ++i) {
            CPilotProfile& kEntry = kKept[i];
            if (!kEntry.m_pkKartRecord)
                continue;
            if (SlotOfKart(kEntry.PlayerId) < 0 && GetRosterSize() < MAX_KARTS) {
                m_kRoster.push_back(kEntry);
            } else if (m_bOwnsKartRecords) {
                delete kEntry.m_pkKartRecord;
            }
        }
        kKept.clear();
    }
    UpdateSlotTables();
}

void CMenuGame::BackupRoster()
{
    std::vector<BackupEntry>& kBackup = BackedUpRoster();
    kBackup.clear();
    for (const CPilotProfile& kEntry : m_kRoster) {
        BackupEntry kCopy;
        kCopy.kEntry = kEntry;
        kCopy.kEntry.m_pkKartRecord = nullptr;
        kCopy.bHasRecord = kEntry.m_pkKartRecord != nullptr;
        if (kCopy.bHasRecord)
            kCopy.kRecord = *kEntry.m_pkKartRecord;
        kBackup.push_back(std::move(kCopy));
    }
}

void CMenuGame::RestoreRoster(bool bIncludePlayer)
{
    const std::vector<BackupEntry>& kBackup = BackedUpRoster();
    std::size_t uiCount = std::min(kBackup.size(), m_kRoster.size());
    for (std::size_t i = bIncludePlayer ? 0 : 1; i < uiCount; ++i) {
        CPilotProfile& kEntry = m_kRoster[i];
        KartRecord* pkRecord = kEntry.m_pkKartRecord;
        std::uint8_t ucKart = kEntry.PlayerId;
        kEntry = kBackup[i].kEntry;
        kEntry.m_pkKartRecord = pkRecord;
        // A kart number another entry holds by now stays where it is.
        for (std::size_t j = 0; j < m_kRoster.size(); ++j)
            if (j != i && m_kRoster[j].PlayerId == kEntry.PlayerId)
                kEntry.PlayerId = ucKart;
        if (pkRecord && kBackup[i].bHasRecord)
            *pkRecord = kBackup[i].kRecord;
    }
    UpdateSlotTables();
}

void CMenuGame::MakeColoursUnique()
{
    bool abTaken[COLOUR_COUNT] = {};
    for (CPilotProfile& kEntry : m_kRoster) {
        int iColour = kEntry.TypeSkin;
        bool bInRange = iColour >= 0 && iColour < COLOUR_COUNT;
        if (bInRange && !abTaken[iColour]) {
            abTaken[iColour] = true;
            continue;
        }
        int iFound = -1;
        for (int c = bInRange ? iColour : COLOUR_COUNT; c < COLOUR_COUNT && iFound < 0; ++c)
            if (!abTaken[c])
                iFound = c;
        for (int c = 0; c < COLOUR_COUNT && iFound < 0; ++c)
            if (!abTaken[c])
                iFound = c;
        if (iFound >= 0) {
            kEntry.TypeSkin = iFound;
            abTaken[iFound] = true;
        }
    }
}

void CMenuGame::MakeNumbersUnique()
{
    bool abTaken[RACING_NUMBER_LIMIT] = {};
    for (CPilotProfile& kEntry : m_kRoster) {
        int iNumber = kEntry.KartNumber;
        bool bInRange = iNumber < RACING_NUMBER_LIMIT;
        if (bInRange && !abTaken[iNumber]) {
            abTaken[iNumber] = true;
            continue;
        }
        int iFound = -1;
        for (int n = bInRange ? iNumber + 1 : RACING_NUMBER_LIMIT; n < RACING_NUMBER_LIMIT && iFound < 0; ++n)
            if (!abTaken[n])
                iFound = n;
        // 0 is never handed out by the search.
        for (int n = 1; n < RACING_NUMBER_LIMIT && iFound < 0; ++n)
            if (!abTaken[n])
                iFound = n;
        if (iFound >= 0) {
            kEntry.KartNumber = static_cast<std::uint8_t>(iFound);
            abTaken[iFound] = true;
        }
    }
}

void CMenuGame::ListProfiles()
{
    m_kProfileNames = ListProfileNames();
}

// ---- race game -----------------------------------------------------------------------

float CRaceContestant::GetKartFactor1() const
{
    return GetKartRecord() ? GetKartRecord()->Agressivity : 0.0f;
}

void CRaceContestant::SetKartFactor1(float fValue)
{
    if (GetKartRecord())
        GetKartRecord()->Agressivity = fValue;
}

float CRaceContestant::GetKartFactor2() const
{
    return GetKartRecord() ? GetKartRecord()->RaceLevel : 0.0f;
}

void CRaceContestant::SetKartFactor2(float fValue)
{
    if (GetKartRecord())
        GetKartRecord()->RaceLevel = fValue;
}

CRaceGame::CRaceGame(CMenuGame& kMenuGame)
{
    m_pkDescription = std::move(kMenuGame.m_pkDescription);
    m_bOwnsKartRecords = kMenuGame.m_bOwnsKartRecords;
    kMenuGame.m_bOwnsKartRecords = false;
    std::fill(std::begin(m_aiKartToContestant), std::end(m_aiKartToContestant), -1);
    bool bMultiplayer = m_pkDescription && m_pkDescription->GameType == GAME_MULTIPLAYER;
    for (const CPilotProfile& kEntry : kMenuGame.m_kRoster) {
        int i = GetContestantCount();
        int iRole = i == 0 ? ROLE_LOCAL : (bMultiplayer ? ROLE_REMOTE : ROLE_COMPUTER);
        auto pkContestant = std::make_unique<CRaceContestant>(kEntry, iRole);
        if (KartRecord* pkRecord = pkContestant->GetKartRecord())
            pkRecord->Activity = ACTIVITY_RACING;
        pkContestant->m_kFrame.Reset();
        m_kContestants.push_back(std::move(pkContestant));
        if (kEntry.PlayerId < MAX_KARTS)
            m_aiKartToContestant[kEntry.PlayerId] = i;
    }
    // The menu game's roster is valid already; the tables stay as it wrote them.
    kMenuGame.UpdateSlotTables();
    g_pkPublishedRaceGame = this;
    g_iPublishedContestantCount = GetContestantCount();
}

CRaceGame::~CRaceGame()
{
    if (m_bOwnsKartRecords)
        for (const auto& pkContestant : m_kContestants)
            delete pkContestant->GetKartRecord();
    if (g_pkPublishedRaceGame == this) {
        g_pkPublishedRaceGame = nullptr;
        g_iPublishedContestantCount = 0;
    }
}

int CRaceGame::SlotOfKart(int iKartNumber) const
{
    if (iKartNumber < 0 || iKartNumber >= MAX_KARTS)
        return -1;
    return m_aiKartToContestant[iKartNumber];
}

int CRaceGame::KartOfSlot(int iSlot) const
{
    const CRaceContestant* pkContestant = GetContestant(iSlot);
    return pkContestant ? pkContestant->m_kPilot.PlayerId : -1;
}

const std::vector<KartRecord*>& CRaceGame::KartRecordList()
{
    m_kKartRecords.clear();
    for (const auto& pkContestant : m_kContestants)
        m_kKartRecords.push_back(pkContestant->GetKartRecord());
    return m_kKartRecords;
}

CPilotProfile* CRaceGame::LocalPlayerEntry()
{
    return m_kContestants.empty() ? nullptr : &m_kContestants.front()->m_kPilot;
}

CRaceContestant* CRaceGame::GetContestant(int iSlot) const
{
    if (iSlot < 0 || iSlot >= GetContestantCount())
        return nullptr;
    return m_kContestants[static_cast<std::size_t>(iSlot)].get();
}

CRaceContestant* CRaceGame::GetContestantByKart(int iKartNumber) const
{
    return GetContestant(SlotOfKart(iKartNumber));
}

KartRecord* CRaceGame::GetContestantValue(int iSlot) const
{
    const CRaceContestant* pkContestant = GetContestant(iSlot);
    return pkContestant ? pkContestant->GetKartRecord() : nullptr;
}

void CRaceGame::SetKartFrame(int iSlot, const CReplayFrame& kFrame)
{
    if (CRaceContestant* pkContestant = GetContestant(iSlot))
        pkContestant->m_kFrame = kFrame;
}

void CRaceGame::AdvanceClock(float fSeconds)
{
    if (m_bClockRunning)
        m_fRaceClock += fSeconds;
}

void CRaceGame::SetKartLeft(int iKartNumber, bool bLeft)
{
    if (iKartNumber >= 0 && iKartNumber < MAX_KARTS)
        m_abKartLeft[iKartNumber] = bLeft;
}

bool CRaceGame::HasKartLeft(int iKartNumber) const
{
    return iKartNumber >= 0 && iKartNumber < MAX_KARTS && m_abKartLeft[iKartNumber];
}

CMenuGame* GetPublishedMenuGame()
{
    return g_pkPublishedMenuGame;
}

CRaceGame* GetPublishedRaceGame()
{
    return g_pkPublishedRaceGame;
}

int GetPublishedContestantCount()
{
    return g_iPublishedContestantCount;
}

CRaceContestant* GetPlayerContestant()
{
    return GetRaceContestant(0);
}

CRaceContestant* GetRaceContestant(int iSlot)
{
    return g_pkPublishedRaceGame ? g_pkPublishedRaceGame->GetContestant(iSlot) : nullptr;
}
