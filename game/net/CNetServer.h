// CNetServer: the authority of a hosted game, next to the host's own client. It admits
// connections, answers searching machines, lets players join and gives each one a kart
// number from 7 down, relays chat, profiles and pilot events, collects every player's kart
// state and sends each player the others', and sends the host's race clock.
#pragma once

#include "game/career/CPilotProfile.h"
#include "game/career/CReplayFrame.h"
#include "game/net/CNetServerInfo.h"
#include "game/net/NetKartState.h"
#include "game/net/NetMessageHandler.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CNetRaceResults;
class CNetServerConnection;
class CNetworkDriver;
class NetConnection;
class NetGameSession;
class NetMessage;
class NetMsgKartState;

// One joined player: its connection handler, its profile, its last kart state, the states
// counted since loading began and whether a new one came since the last fan-out.
class CNetPlayerSlot {
public:
    std::unique_ptr<CNetServerConnection> m_pkConnection;
    CPilotProfile m_kProfile;
    CReplayFrame m_kFrame;
    // The state's bytes as they came, sent on unchanged.
    std::uint8_t m_aucState[kNetKartStateSize] = {};
    int m_iStateCount = 0;
    bool m_bFresh = false;
};

class CNetServer final : public NetMessageHandler {
public:
    enum RacePhase : int { PHASE_LOBBY = 1, PHASE_LOADING = 2, PHASE_COUNTDOWN = 3, PHASE_RACE = 4 };
    // Kart states a player sends after loading before it counts as loaded.
    static constexpr int kLoadedStateCount = 20;

    // Hosts on the record's port under its name.
    CNetServer(CNetworkDriver* pDriver, const CNetServerInfo& kHost);
    ~CNetServer();

    // A new connection announced its UDP port: it gets a handler unless too many wait.
    bool OnMessage(NetMessage* pMessage) override;
    void Update(float fElapsed);
    void SendTick(float fElapsed);

    // Empties every player slot.
    void Reset();
    int PlayerCount() const;
    // Through every occupied slot's connection, lowest kart number first; -1 skips none.
    void SendToAll(NetMessage* pMessage);
    void SendToAllBut(NetMessage* pMessage, int iSkipSlot);
    // The joiner gets the highest free kart number; everybody hears of it. Answers it.
    int AddPlayer(CNetServerConnection* pConnection, const CPilotProfile& kProfile);
    // Deletes the connection's handler; a player's slot is freed and the others told.
    void RemoveConnection(NetConnection* pConnection);
    void StoreKartState(const NetMsgKartState& kState, int iSlot);
    void SendAllKartStates(double dInterval);

    // On behalf of the host's race (kart arguments are the host's roster slots).
    void SendRaceResults(const CNetRaceResults& kResults);
    void SendLapEvent(int iSlot, int iLap, float fLapTime, bool bCounted);
    void SendKartFinished(int iSlot, int iValue);
    void SendBackToLobby();
    void Kick(int iKartNumber);

    void EnterLobbyPhase();
    void EnterLoadingPhase();
    void EnterCountdownPhase();
    void EnterRacePhase();

    void SetConnectionLimit(int iCount) { m_iConnectionLimit = iCount; }
    void SetPlayerLimit(int iCount) { m_iPlayerLimit = iCount; }
    int GetConnectionLimit() const { return m_iConnectionLimit; }
    int GetPlayerLimit() const { return m_iPlayerLimit; }
    int GetRacePhase() const { return m_iRacePhase; }
    const std::string& GetServerName() const { return m_kServerName; }
    std::size_t GetPendingCount() const { return m_kPending.size(); }
    const CNetPlayerSlot* GetPlayer(int iSlot) const;
    CNetworkDriver* GetDriver() const { return m_pDriver; }
    // The host's own kart number (its local profile's).
    int GetOwnSlot() const;

private:
    // A player that has sent nothing for the driver's silence limit is dropped as a leaver:
    // while the others wait to load, one that has not loaded (the loading limit); in the
    // countdown and the race, one whose kart the host's race still counts as racing (the
    // race limit: a player whose kart ended its race has nothing more to send).
    void DropSilentPlayers();
    // Whether the host's race game has the kart and counts it as racing.
    bool IsKartRacing(int iKartNumber) const;
    // The kart number of the host's roster slot (through the race game); -1 outside.
    int KartNumberOfSlot(int iSlot) const;
    float HostRaceClock() const;

    NetGameSession* m_pSession;
    CNetworkDriver* m_pDriver;
    std::vector<std::unique_ptr<CNetServerConnection>> m_kPending;
    std::array<std::unique_ptr<CNetPlayerSlot>, MAX_KARTS> m_apSlots;
    int m_iConnectionLimit = 16;
    int m_iPlayerLimit = 8;
    std::uint16_t m_usHostingPort = 0;
    std::string m_kServerName;
    CNetServerInfo m_kHostRecord;
    double m_dClockStamp = 0.0;
    double m_dKartStamp = 0.0;
    // Sum of the send steps' elapsed times since creation.
    double m_dServerClock = 0.0;
    int m_iRacePhase = PHASE_LOBBY;
};
