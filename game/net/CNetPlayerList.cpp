// CNetPlayerList: the race setup's players and start order.
#include "game/net/CNetPlayerList.h"

#include "game/career/CGame.h"

#include <algorithm>

CNetPlayerList::CNetPlayerList()
{
    std::fill(std::begin(m_aucStartOrder), std::end(m_aucStartOrder), START_ORDER_UNSET);
}

void CNetPlayerList::FillFromGame(CMenuGame& kGame)
{
    m_kPlayers.clear();
    for (const CPilotProfile& kEntry : kGame.GetRoster()) {
        CPilotProfile kCopy = kEntry;
        kCopy.m_pkKartRecord = nullptr; // the record stays with the game
        m_kPlayers.push_back(kCopy);
    }
    if (const CGameDescription* pkDescription = kGame.GetDescription())
        std::copy(std::begin(pkDescription->Ranking), std::end(pkDescription->Ranking), m_aucStartOrder);
}

void CNetPlayerList::ApplyToGame(CMenuGame& kGame) const
{
    for (const CPilotProfile& kPlayer : m_kPlayers) {
        CPilotProfile* pkEntry = kGame.FindEntry(kPlayer.PlayerId);
        if (!pkEntry)
            continue;
        pkEntry->TypeSkin = ClampColour(kPlayer.TypeSkin);
        pkEntry->KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(kPlayer.KartNumber));
    }
    if (CGameDescription* pkDescription = kGame.GetDescription())
        std::copy(std::begin(m_aucStartOrder), std::end(m_aucStartOrder), pkDescription->Ranking);
}

bool CNetPlayerList::IsValid() const
{
    if (m_kPlayers.size() > static_cast<std::size_t>(MAX_KARTS))
        return false;
    bool abSeen[MAX_KARTS] = {};
    for (std::size_t i = 0; i < m_kPlayers.size(); ++i) {
        const CPilotProfile& kPlayer = m_kPlayers[i];
        if (kPlayer.PlayerId >= MAX_KARTS || abSeen[kPlayer.PlayerId] || kPlayer.TypeSkin < 0 ||
            kPlayer.TypeSkin >= COLOUR_COUNT || kPlayer.KartNumber >= RACING_NUMBER_LIMIT ||
            m_aucStartOrder[i] >= MAX_KARTS)
            return false;
        abSeen[kPlayer.PlayerId] = true;
    }
    return true;
}
