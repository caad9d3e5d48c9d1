// CNetGameSettings: the race settings copied from and into a game description.
#include "game/net/CNetGameSettings.h"

#include "game/career/CGame.h"
#include "game/career/CTrackInfo.h"

void CNetGameSettings::FillFromRace(CGame& kGame)
{
    m_kCircuits.clear();
    m_iKartCategory = 0;
    const CGameDescription* pkDescription = kGame.GetDescription();
    if (!pkDescription)
        return;
    m_iDescriptionHead = pkDescription->RefTolerence;
    m_iCurrentCircuit = pkDescription->CurrentCircuit;
    for (const CircuitInstance& kCircuit : pkDescription->Circuits) {
        CircuitEntry kEntry;
        kEntry.ucLaps = static_cast<std::uint8_t>(kCircuit.Laps);
        kEntry.ucLong = static_cast<std::uint8_t>(kCircuit.LongTrack);
        kEntry.iWeather = kCircuit.Weather;
        kEntry.ucTrack = static_cast<std::uint8_t>(kCircuit.TrackIndex);
        m_kCircuits.push_back(kEntry);
    }
    if (!pkDescription->Circuits.empty())
        m_iKartCategory = pkDescription->Circuits.front().KartCategory;
}

void CNetGameSettings::ApplyToRace(CGame& kGame) const
{
    CGameDescription* pkDescription = kGame.GetDescription();
    if (!pkDescription || !IsValid())
        return;
    pkDescription->Circuits.clear();
    for (const CircuitEntry& kEntry : m_kCircuits) {
        CircuitInstance kCircuit;
        kCircuit.InitFromNetSetup(kEntry.ucLaps, kEntry.ucLong, kEntry.iWeather, kEntry.ucTrack);
        kCircuit.KartCategory = m_iKartCategory;
        kCircuit.Qualified = true;
        kCircuit.Amateur = false;
        pkDescription->Circuits.push_back(kCircuit);
    }
    pkDescription->CurrentCircuit = m_iCurrentCircuit;
    pkDescription->RefTolerence = static_cast<std::uint8_t>(m_iDescriptionHead);
}

bool CNetGameSettings::IsValid() const
{
    if (m_kCircuits.empty() || m_iKartCategory < 0 || m_iKartCategory >= KART_CATEGORY_COUNT ||
        m_iCurrentCircuit < 0 || m_iCurrentCircuit >= static_cast<int>(m_kCircuits.size()))
        return false;
    for (const CircuitEntry& kEntry : m_kCircuits)
        if (kEntry.ucLaps == 0 || kEntry.ucLong >= TRACK_LAYOUT_COUNT || kEntry.iWeather < 0 ||
            kEntry.iWeather > 3 || kEntry.ucTrack >= TRACK_COUNT)
            return false;
    return true;
}
