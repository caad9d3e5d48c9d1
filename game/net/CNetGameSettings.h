// CNetGameSettings: the race settings the host gives a joining player: the kart category,
// the description's head, its circuits and the current circuit.
#pragma once

#include <cstdint>
#include <vector>

class CGame;

class CNetGameSettings {
public:
    struct CircuitEntry {
        std::uint8_t ucLaps = 0;
        std::uint8_t ucLong = 0;
        std::int32_t iWeather = 0;
        std::uint8_t ucTrack = 0;
    };

    virtual ~CNetGameSettings() = default;

    // The description's head and current circuit index, one entry per circuit, and the
    // first circuit's kart category (0 without circuits).
    void FillFromRace(CGame& kGame);
    // The description takes the current circuit index and head, and the received circuits
    // in place of its own (the index names a circuit of the host's list), each with the
    // kart category, qualified and not amateur. Nothing happens for settings that are not
    // valid.
    void ApplyToRace(CGame& kGame) const;
    // One circuit or more, each on a known track and layout with a known weather and at
    // least one lap, a known kart category, and a current index inside the list.
    bool IsValid() const;

    std::int32_t m_iKartCategory = 0;
    std::int32_t m_iDescriptionHead = 0;
    std::vector<CircuitEntry> m_kCircuits;
    std::int32_t m_iCurrentCircuit = 0;
};
