// CSessionLobbyListener: a lobby listener that forwards every operation to the session
// controller, as the application's listener does. The network driver uses it when the
// application has none (a program without menus, the race runner, the tests).
#pragma once

#include "game/shell/LobbyListener.h"

class CMultiSession;

class CSessionLobbyListener : public ILobbyListener {
public:
    explicit CSessionLobbyListener(CMultiSession* pkSession) : m_pkSession(pkSession) {}

    void OnNetworkFailure() override;
    void OnServerFound(const CNetServerInfo& kInfo) override;
    void OnConnectionFailed() override;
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

private:
    CMultiSession* m_pkSession;
};
