// CNetworkDriver: the network's driver. It builds the network session, the game's message
// factory and the session controller when the game flow starts, and runs the network twice
// a frame in both modes (a receive step before the frame's work, a send step after it). It
// is the one object through which the menus, the session controller and the race's event
// router reach the client and server protocols: it creates and deletes them, switches their
// phases together and forwards race events to them.
#pragma once

#include "game/career/CPilotProfile.h"
#include "game/shell/CDriver.h"
#include "game/shell/RaceListeners.h"

#include <cstdint>
#include <memory>
#include <string>

class CMultiSession;
class CNetClient;
class CNetMessageFactory;
class CNetPlayerList;
class CNetServer;
class CNetServerInfo;
class CNetServerSearch;
class ILobbyListener;
class ILobbyView;
class INetGameLink;
class NetGameSession;

class CNetworkDriver : public CDriver, public INetworkLink {
public:
    CNetworkDriver();
    ~CNetworkDriver() override;

    // CDriver.
    bool Start() override;
    void Stop() override;
    void SetLinker(CDriverLinker* pkLinker) override { m_pkLinker = pkLinker; }
    bool Query() override { return true; }
    // The race's lap route to the network (the host's lap events): as OnLapEvent.
    void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) override
    {
        OnLapEvent(iSlot, iLap, fLapTime, bCounted);
    }
    void OnNotice(bool) override {}

    // INetworkLink: the race's events, by slot.
    int GetRole() const override;
    void OnRaceResults(const CNetRaceResults* pkResults) override;
    void EnterRaceOver(const CNetRaceResults* pkResults) override;
    void OnKartStatus(int iSlot, int iCode) override;
    void OnLapEvent(int iSlot, int iLap, float fLapTime, bool bCounted) override;
    void SendLocalRaceEnd() override;
    void OnPilotEvent(int iSlot, bool bPressed) override;
    void OnPilotSignal(int iSlot) override;
    void OnKartAspiration(int iSlot, bool bActive) override;
    void Receive(float fElapsed) override;
    void Send(float fElapsed) override;

    // What the session controller and the menus ask.
    void SetLocalProfile(const CPilotProfile& kProfile);
    void SendChat(const std::string& kText);
    void SendRaceSetup(const CNetPlayerList& kPlayers);
    void SendProfileChange(const CPilotProfile& kProfile);
    // Host, join and search are refused while an error level is pending: the lobby
    // listener hears of the failure instead.
    void StartServerSearch(int iPort);
    void StopServerSearch();
    void HostGame(const CNetServerInfo& kHost);
    void LeaveGame();
    void SetServerLimit1(int iCount);
    void SetServerLimit2(int iCount);
    void JoinGame(const std::string& kAddress);
    void KickPlayer(int iKartNumber);
    void EnterLobby();
    void EnterSetup();
    void EnterLoading();
    void BeginRacePhase();
    void EnterRaceEnd();
    void BackToLobby();

    // Parts and settings.
    CMultiSession* GetSessionController() const { return m_pkSessionController.get(); }
    NetGameSession* GetSession() const { return m_pkSession.get(); }
    CNetMessageFactory* GetFactory() const { return m_pkFactory.get(); }
    CNetServer* GetServer() const { return m_pkServer.get(); }
    CNetClient* GetClient() const { return m_pkClient.get(); }
    CNetServerSearch* GetServerSearch() const { return m_pkSearch.get(); }
    CDriverLinker* GetLinker() const { return m_pkLinker; }
    ILobbyListener* GetLobbyListener() const { return m_pkLobbyListener; }
    void SetLobbyListener(ILobbyListener* pkListener) { m_pkLobbyListener = pkListener; }
    // A listener that forwards to the session controller, for a program whose application
    // has none.
    ILobbyListener* GetOwnLobbyListener() const { return m_pkOwnLobbyListener.get(); }
    const CPilotProfile& GetLocalProfile() const { return m_kLocalProfile; }
    void SetLocalPlayerId(int iKartNumber);
    // The game as the network reaches it; the program's link unless one is set before Start.
    INetGameLink* GetLink() const { return m_pkLink; }
    void SetLink(INetGameLink* pkLink) { m_pkLink = pkLink; }
    // The lobby's screens; a recording view unless one is set.
    ILobbyView* GetLobbyView() const { return m_pkLobbyView; }
    void SetLobbyView(ILobbyView* pkView) { m_pkLobbyView = pkView; }

    float GetServerQueryTimeout() const { return m_fServerQueryTimeout; }
    float GetConnectLimit() const { return m_fConnectLimit; }
    float GetJoinRequestInterval() const { return m_fJoinRequestInterval; }
    float GetJoinRequestTries() const { return m_fJoinRequestTries; }
    float GetGreetingLimit() const { return m_fGreetingLimit; }
    // Seconds a player that has not loaded may stay silent while the others wait to load;
    // then the host drops it as a leaver.
    float GetLoadingSilenceLimit() const { return m_fLoadingSilenceLimit; }
    void SetLoadingSilenceLimit(float fSeconds) { m_fLoadingSilenceLimit = fSeconds; }
    static constexpr float kLoadingSilenceLimit = 30.0f;
    // Seconds a peer may stay silent in the countdown or the race, so that a crashed or
    // hostile one that keeps its connection open cannot hold the race up for ever: the host
    // drops a player whose kart still races (its machine sends its kart state 30 times a
    // second) as a leaver; a player leaves a host that sends nothing (it sends the race
    // clock several times a second).
    float GetRaceSilenceLimit() const { return m_fRaceSilenceLimit; }
    void SetRaceSilenceLimit(float fSeconds) { m_fRaceSilenceLimit = fSeconds; }
    static constexpr float kRaceSilenceLimit = 30.0f;

    // Messages from peers that failed their checks (bad kart number, count, range, a
    // non-finite value, the wrong phase or sender) and were dropped.
    void CountDropped() { ++m_uiDropped; }
    std::uint32_t GetDroppedCount() const { return m_uiDropped; }

private:
    // An error level is pending: the failure is reported and the request refused.
    bool RefuseWhileFailing();

    float m_fServerQueryTimeout = 5.0f;
    float m_fConnectLimit = 10.0f;
    float m_fJoinRequestInterval = 0.2f;
    float m_fJoinRequestTries = 30.0f;
    float m_fGreetingLimit = 10.0f;
    float m_fLoadingSilenceLimit = kLoadingSilenceLimit;
    float m_fRaceSilenceLimit = kRaceSilenceLimit;
    std::unique_ptr<CMultiSession> m_pkSessionController;
    std::unique_ptr<NetGameSession> m_pkSession;
    std::unique_ptr<CNetMessageFactory> m_pkFactory;
    std::unique_ptr<CNetServer> m_pkServer;
    std::unique_ptr<CNetClient> m_pkClient;
    ILobbyListener* m_pkLobbyListener = nullptr;
    std::unique_ptr<CNetServerSearch> m_pkSearch;
    CPilotProfile m_kLocalProfile;
    CDriverLinker* m_pkLinker = nullptr;

    std::unique_ptr<ILobbyListener> m_pkOwnLobbyListener;
    INetGameLink* m_pkLink = nullptr;
    std::unique_ptr<INetGameLink> m_pkOwnLink;
    ILobbyView* m_pkLobbyView = nullptr;
    std::unique_ptr<ILobbyView> m_pkOwnLobbyView;
    std::uint32_t m_uiDropped = 0;
};
