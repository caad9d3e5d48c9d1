// Sponsors: reading, offers, withdrawals and payments.
#include "game/career/CSponsorTable.h"

#include "game/career/DataTokenReader.h"
#include "game/career/KartRecord.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <algorithm>

namespace {

// The 1-based slot an offer draw chooses, by class (the first bound the draw lies under).
constexpr float OFFER_BOUNDS[SPONSOR_CLASS_COUNT][4] = {
    {0.5f, 0.75f, 2.0f, 2.0f}, {0.4f, 0.7f, 0.85f, 2.0f}, {0.3f, 0.6f, 0.75f, 0.9f}};
constexpr int OFFER_SLOTS[SPONSOR_CLASS_COUNT] = {3, 4, 5};
// Withdrawal draws choose from the highest slot down.
constexpr float WITHDRAW_BOUNDS[SPONSOR_CLASS_COUNT][4] = {
    {0.1f, 0.25f, -1.0f, -1.0f}, {0.1f, 0.2f, 0.3f, -1.0f}, {0.1f, 0.18f, 0.25f, 0.32f}};

bool ReadRecord(DataTokenReader& kReader, CSponsorRecord& kRecord)
{
    int aiValues[5];
    for (int& iValue : aiValues)
        if (!kReader.Skip() || !kReader.NextInt(iValue))
            return false;
    kRecord.Pay[0] = aiValues[0];
    kRecord.Pay[1] = aiValues[1];
    kRecord.Pay[2] = aiValues[2];
    kRecord.PoleBonus = aiValues[3];
    kRecord.Name = GetLocalString(aiValues[4]);
    return true;
}

bool Backs(const KartRecord& kKart, int iSlot)
{
    return iSlot >= 0 && iSlot < SPONSOR_SLOT_COUNT && kKart.Sponsor[iSlot];
}

} // namespace

bool CSponsorTable::ReadSponsors(const char* pcPath)
{
    for (CSponsorRecord& kRecord : m_akRecords)
        kRecord = CSponsorRecord();
    std::fill(std::begin(m_aiCount), std::end(m_aiCount), 0);
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    if (!pkFile) {
        OutputDebugStringA((std::string("LOAD ERROR: ") + pcPath + ": cannot open\n").c_str());
        return false;
    }
    DataTokenReader kReader(pkFile);
    bool bComplete = true;
    for (int c = 0; c < SPONSOR_CLASS_COUNT && bComplete; ++c) {
        int iCount = 0;
        if (!kReader.Skip() || !kReader.Skip() || !kReader.NextInt(iCount)) {
            bComplete = false;
            break;
        }
        if (iCount < 0 || iCount > MAX_SPONSORS_PER_CLASS)
            OutputDebugStringA((std::string("LOAD ERROR: ") + pcPath + ": sponsor count outside 0-5\n").c_str());
        for (int i = 0; i < iCount; ++i) {
            CSponsorRecord kRecord;
            if (!ReadRecord(kReader, kRecord)) {
                bComplete = false;
                break;
            }
            if (i < MAX_SPONSORS_PER_CLASS) {
                m_akRecords[3 * i + c] = kRecord;
                m_aiCount[c] = i + 1;
            }
        }
        if (bComplete && !ReadRecord(kReader, m_akRecords[MAX_SPONSORS_PER_CLASS * SPONSOR_CLASS_COUNT + c]))
            bComplete = false;
    }
    std::fclose(pkFile);
    if (!bComplete)
        OutputDebugStringA((std::string("LOAD ERROR: ") + pcPath + ": file ends inside a sponsor\n").c_str());
    return bComplete;
}

int CSponsorTable::GetSponsorCount(int iClass) const
{
    return iClass >= 0 && iClass < SPONSOR_CLASS_COUNT ? m_aiCount[iClass] : 0;
}

const CSponsorRecord* CSponsorTable::GetSponsor(int iSlot, int iClass) const
{
    if (iSlot < 0 || iSlot >= GetSponsorCount(iClass))
        return nullptr;
    return &m_akRecords[3 * iSlot + iClass];
}

void CSponsorTable::SetSponsor(int iSlot, int iClass, const CSponsorRecord& kRecord)
{
    if (iSlot >= 0 && iSlot < MAX_SPONSORS_PER_CLASS && iClass >= 0 && iClass < SPONSOR_CLASS_COUNT)
        m_akRecords[3 * iSlot + iClass] = kRecord;
}

void CSponsorTable::SetSponsorCount(int iClass, int iCount)
{
    if (iClass >= 0 && iClass < SPONSOR_CLASS_COUNT)
        m_aiCount[iClass] = std::clamp(iCount, 0, MAX_SPONSORS_PER_CLASS);
}

void CSponsorTable::ClearQueue()
{
    Pending = false;
    QueueCount = 0;
    QueuePosition = 0;
}

void CSponsorTable::Enqueue(const char* pcContainer, const CSponsorRecord* pkRecord)
{
    ContainerName = pcContainer;
    Pending = true;
    if (QueueCount < SPONSOR_QUEUE_SIZE)
        Queue[QueueCount++] = pkRecord;
}

void CSponsorTable::Review(KartRecord& kKart, int iClass, bool bPlayer)
{
    if (bPlayer)
        ClearQueue();
    float fDraw = static_cast<float>(CrtRand() % 100) * 0.01f;
    if (kKart.MarketValue < 0.0f)
        Withdraw(fDraw, iClass, kKart, bPlayer);
    else if (fDraw < kKart.MarketValue)
        Offer(fDraw, iClass, kKart, bPlayer);
}

void CSponsorTable::Offer(float fDraw, int iClass, KartRecord& kKart, bool bPlayer)
{
    int n = GetSponsorCount(iClass);
    int iBacking = 0;
    for (int i = 0; i < n; ++i)
        iBacking += Backs(kKart, i) ? 1 : 0;
    if (n == 0 || iBacking == n)
        return;
    int s = OFFER_SLOTS[iClass];
    for (int k = 0; k < 4; ++k)
        if (fDraw <= OFFER_BOUNDS[iClass][k]) {
            s = k + 1;
            break;
        }
    int iSlot = s - 1;
    if (Backs(kKart, iSlot)) {
        int iFound = -1;
        for (int j = iSlot - 1; j >= 0 && iFound < 0; --j)
            if (!Backs(kKart, j))
                iFound = j;
        for (int j = iSlot + 1; j < n && iFound < 0; ++j)
            if (!Backs(kKart, j))
                iFound = j;
        if (iFound >= 0)
            iSlot = iFound;
    }
    // A slot beyond the class's count is flagged but never pays (too few sponsors in the
    // file for the class's offer table).
    kKart.Sponsor[iSlot] = true;
    if (bPlayer)
        Enqueue(SPONSOR_OFFER_CONTAINER, &m_akRecords[3 * iSlot + iClass]);
    kKart.MarketValue = 0.0f;
}

void CSponsorTable::Withdraw(float fDraw, int iClass, KartRecord& kKart, bool bPlayer)
{
    int n = GetSponsorCount(iClass);
    bool bAny = false;
    for (int i = 0; i < n; ++i)
        bAny = bAny || Backs(kKart, i);
    if (!bAny)
        return;
    // s counts down from the class's highest slot.
    int s = 1;
    for (int k = 0; k < 4; ++k)
        if (fDraw <= WITHDRAW_BOUNDS[iClass][k]) {
            s = OFFER_SLOTS[iClass] - k;
            break;
        }
    int iSlot = s - 1;
    if (!Backs(kKart, iSlot)) {
        int iFound = -1;
        for (int j = iSlot + 1; j < n && iFound < 0; ++j)
            if (Backs(kKart, j))
                iFound = j;
        for (int j = iSlot - 1; j >= 0 && iFound < 0; --j)
            if (Backs(kKart, j))
                iFound = j;
        if (iFound >= 0)
            iSlot = iFound;
    }
    kKart.Sponsor[iSlot] = false;
    if (bPlayer)
        Enqueue(SPONSOR_WITHDRAWAL_CONTAINER, &m_akRecords[3 * iSlot + iClass]);
    kKart.MarketValue = 0.0f;
}

void CSponsorTable::QueueOffer(int iSlot, int iClass)
{
    if (iSlot < 0 || iSlot >= MAX_SPONSORS_PER_CLASS || iClass < 0 || iClass >= SPONSOR_CLASS_COUNT)
        return;
    Enqueue(SPONSOR_OFFER_CONTAINER, &m_akRecords[3 * iSlot + iClass]);
}

void CSponsorTable::PayForPlace(KartRecord& kKart, int iClass, int iPlace) const
{
    if (iPlace < 0 || iPlace > 2)
        return;
    std::string kText = GetLocalString(511 + iPlace);
    for (int i = 0; i < GetSponsorCount(iClass); ++i)
        if (Backs(kKart, i)) {
            const CSponsorRecord& kRecord = m_akRecords[3 * i + iClass];
            kKart.AddEarning(kRecord.Pay[iPlace], kRecord.Name, kText.c_str(), nullptr, -1);
        }
}

void CSponsorTable::PayPolePosition(KartRecord& kKart, int iClass) const
{
    for (int i = 0; i < GetSponsorCount(iClass); ++i)
        if (Backs(kKart, i)) {
            const CSponsorRecord& kRecord = m_akRecords[3 * i + iClass];
            kKart.AddEarning(kRecord.PoleBonus, kRecord.Name, POLE_POSITION_TEXT, nullptr, -1);
        }
}

std::vector<const CSponsorRecord*> CSponsorTable::ListSponsors(int iClass) const
{
    std::vector<const CSponsorRecord*> kList;
    for (int i = 0; i < GetSponsorCount(iClass); ++i)
        kList.push_back(&m_akRecords[3 * i + iClass]);
    return kList;
}
