// CNetRaceResults: the results record of a race, by kart number: each kart's top speed,
// best lap and race time, and the finishing order (the kart number at each place). The AI
// makes it when the race ends; the game flow, the game types and the network keep it.
#pragma once

#include "game/career/CLapTimes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// The byte of a place that no kart holds (the places behind the race's karts).
constexpr std::uint8_t NO_KART_IN_PLACE = 255;

// Makes the first iPlaces bytes of a finishing order list each of the race's karts (the
// kart numbers given) exactly once: the order's own entries that are karts of the race, each
// where it first stands, then the race's karts it lacked, in the order given; the places
// behind them hold NO_KART_IN_PLACE. An order that already lists every kart of the race once
// keeps its places.
void ListEachRaceKartOnce(std::uint8_t* pucOrder, int iPlaces, const std::vector<int>& kRaceKarts);

class CNetRaceResults {
public:
    // Until a race's results fill it, no place holds a kart (not kart 0 in every place).
    CNetRaceResults() { std::fill(std::begin(m_aucOrder), std::end(m_aucOrder), NO_KART_IN_PLACE); }
    virtual ~CNetRaceResults() = default;

    // Copies the table's top speeds, best lap times and finish times, and the eight order
    // bytes (kart numbers, first place first).
    void FillFromLapTimes(const CLapTimes& kTimes, const std::uint8_t aucOrder[MAX_KARTS]);
    // The finishing order lists each of the race's karts exactly once (see above).
    void ListEachKartOnce(const std::vector<int>& kRaceKarts) { ListEachRaceKartOnce(m_aucOrder, MAX_KARTS, kRaceKarts); }

    // True when some place holds a kart: a record nobody filled lists none.
    bool ListsAnyKart() const
    {
        return std::any_of(std::begin(m_aucOrder), std::end(m_aucOrder), [](std::uint8_t uc) { return uc < MAX_KARTS; });
    }

    float m_afSpeed[MAX_KARTS] = {};     // m/s
    float m_afBestLap[MAX_KARTS] = {};   // seconds
    float m_afRaceTime[MAX_KARTS] = {};  // seconds; 0 when the kart has none
    std::uint8_t m_aucOrder[MAX_KARTS];
};
