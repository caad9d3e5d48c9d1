// CNetPlayerList: the race setup the host sends to every player: each player of the race in
// roster order and the start order of the grid.
#pragma once

#include "game/career/CPilotProfile.h"

#include <cstdint>
#include <vector>

class CMenuGame;

class CNetPlayerList {
public:
    CNetPlayerList();
    virtual ~CNetPlayerList() = default;

    // Every roster entry of the game in order, and the description's start order.
    void FillFromGame(CMenuGame& kGame);
    // The roster entry of each player's kart number takes the player's colour and racing
    // number (players without an entry are skipped); the description's start order becomes
    // the list's.
    void ApplyToGame(CMenuGame& kGame) const;
    // True when the list can be applied: at most eight players with distinct kart numbers
    // 0-7, colours 0-7, racing numbers 0-99, and grid bytes that are kart numbers.
    bool IsValid() const;

    std::vector<CPilotProfile> m_kPlayers;
    // Kart number at each grid position; positions without a player hold 255.
    std::uint8_t m_aucStartOrder[MAX_KARTS];
};
