// ILobbyListener: what the network tells the lobby: failures, hosts found, players who come
// and go, chat, settings, profiles, the race setup, the race clock, loaded players and the
// way back to the lobby. The operations keep this order. The application holds one
// (IGameContext::GetLobbyListener answers it); the network's session controller forwards
// each operation to itself.
#pragma once

#include <string>

class CNetGameSettings;
class CNetPlayerEntry;
class CNetPlayerList;
class CNetServerInfo;
class CPilotProfile;

class ILobbyListener {
public:
    virtual ~ILobbyListener() = default;
    virtual void OnNetworkFailure() = 0;
    virtual void OnServerFound(const CNetServerInfo& kInfo) = 0;
    virtual void OnConnectionFailed() = 0;
    virtual void OnReserved() {}
    virtual void OnConnectionLost() = 0;
    virtual void OnPlayerJoined(const CNetPlayerEntry& kEntry) = 0;
    virtual void OnPlayerLeft(int iKartNumber) = 0;
    virtual void OnChat(int iKartNumber, const std::string& kText) = 0;
    virtual void OnGameSettings(const CNetGameSettings& kSettings) = 0;
    virtual void OnProfileUpdate(const CPilotProfile& kProfile) = 0;
    virtual void OnRaceSetup(const CNetPlayerList& kPlayers) = 0;
    virtual void OnRaceClock(float fClock) = 0;
    virtual void OnPlayerLoaded(int iKartNumber) = 0;
    virtual void OnBackToLobby() = 0;
};
