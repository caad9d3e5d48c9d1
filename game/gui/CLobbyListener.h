// CLobbyListener: the application's one lobby listener, through which the network tells
// the game about its lobby. Every event goes on to the session controller's own handling;
// a server found on the local network is also appended to the join screen's server list,
// its name made safe for a row first (it comes from any machine on the network).
#pragma once

#include <string>

#include "game/shell/LobbyListener.h"

struct SessionServer;

class CLobbyListener : public ILobbyListener {
public:
    // Characters kept of a server name in its row.
    static constexpr int NAME_LIMIT = 32;

    void OnNetworkFailure() override;
    void OnServerFound(const CNetServerInfo& kInfo) override;
    void OnConnectionFailed() override;
    void OnReserved() override {}
    void OnConnectionLost() override;
    void OnPlayerJoined(const CNetPlayerEntry& kEntry) override;
    void OnPlayerLeft(int iKartNumber) override;
    void OnChat(int iKartNumber, const std::string& kText) override;
    void OnGameSettings(const CNetGameSettings& kSettings) override;
    void OnProfileUpdate(const CPilotProfile& kProfile) override;
    void OnRaceSetup(const CNetPlayerList& kPlayers) override;
    void OnRaceClock(float fClock) override;
    void OnPlayerLoaded(int iKartNumber) override;
    void OnBackToLobby() override;

    // The row of "mp_server_list" that shows a found server: "name|players/8|ms|ready".
    static std::string ServerRow(const SessionServer& kServer);
};

// The program's listener, made on first use (IGameContext::GetLobbyListener answers it).
CLobbyListener& GetLobbyListener();
