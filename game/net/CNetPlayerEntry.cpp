// CNetPlayerEntry: one joined player and its counters.
#include "game/net/CNetPlayerEntry.h"

#include "game/career/CGame.h"

void CNetPlayerEntry::Assign(const CPilotProfile& kProfile, CGame* pkGame)
{
    m_kProfile = CPilotProfile();
    m_kProfile.TypeSkin = kProfile.TypeSkin;
    m_kProfile.PlayerId = kProfile.PlayerId;
    m_kProfile.Name = kProfile.Name;
    m_kProfile.KartNumber = kProfile.KartNumber;
    m_ucPoles = m_ucWins = m_ucSeconds = m_ucThirds = m_ucPoints = 0;
    if (!pkGame)
        return;
    const int iSlot = pkGame->SlotOfKart(kProfile.PlayerId);
    if (iSlot < 0)
        return;
    const std::vector<KartRecord*>& kRecords = pkGame->KartRecordList();
    if (static_cast<std::size_t>(iSlot) >= kRecords.size() || !kRecords[static_cast<std::size_t>(iSlot)])
        return;
    const KartRecord& kRecord = *kRecords[static_cast<std::size_t>(iSlot)];
    m_ucPoles = static_cast<std::uint8_t>(kRecord.NbPole);
    m_ucWins = static_cast<std::uint8_t>(kRecord.NbFirstPos);
    m_ucSeconds = static_cast<std::uint8_t>(kRecord.NbSecondPos);
    m_ucThirds = static_cast<std::uint8_t>(kRecord.NbThirdPos);
    m_ucPoints = static_cast<std::uint8_t>(kRecord.Points);
}

void CNetPlayerEntry::GetStats(std::uint8_t aucStats[5]) const
{
    aucStats[0] = m_ucPoles;
    aucStats[1] = m_ucWins;
    aucStats[2] = m_ucSeconds;
    aucStats[3] = m_ucThirds;
    aucStats[4] = m_ucPoints;
}
