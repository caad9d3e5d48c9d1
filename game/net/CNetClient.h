// CNetClient: the client side of one networked game. It joins a server (the host's own
// client joins the host's own server through the loopback address), follows it through
// lobby, race setup, loading, countdown, race and results, hands what it learns to the
// session controller through the lobby listener or to the race, and sends the local
// player's kart state, profile, chat and race events.
#pragma once

#include "game/net/CNetConnectionHandler.h"

#include <cstdint>
#include <string>

class CPilotProfile;
class NetMsgAllKartStates;
class NetMsgKartStatus;
class NetMsgLapEvent;
class NetMsgPilotEvent;

class CNetClient : public CNetConnectionHandler {
public:
    enum Phase : int {
        PHASE_CONNECTING = 0,
        PHASE_JOINING = 1,
        PHASE_HELLO_SENT = 2,
        PHASE_FAILED = 3,
        PHASE_ACCEPTED = 4,
        PHASE_LOBBY = 5,
        PHASE_SETUP = 6,
        PHASE_LOADING = 7,
        PHASE_COUNTDOWN = 8,
        PHASE_RACE = 9,
        PHASE_RESULTS = 10,
    };

    explicit CNetClient(CNetworkDriver* pDriver);
    ~CNetClient() override;

    // Connects to "127.0.0.1:<port>" as the host's own client.
    void ConnectToOwnServer(int iPort);
    bool OnMessage(NetMessage* pMessage) override;
    // Receive step: time-outs and join requests.
    virtual void Update(float fElapsed);
    // Send step: the local kart's state in the loading, countdown and race phases.
    virtual void SendTick(float fElapsed);

    void SendChat(const std::string& kText);
    void SendProfile(const CPilotProfile& kProfile);
    // Pilot events wait for the next kart state; a later one overwrites the value.
    void QueuePilotEventA(int iValue);
    void QueuePilotEventB();
    void QueuePilotEventC(int iValue);
    // The end of a kart's race: status 0 for a kart of this machine that left (by slot),
    // status 2 for the local kart's disqualification.
    void SendKartStatus(int iSlot);
    void SendDisqualified();

    // Phase changes, each with its registrations.
    void EnterLobby();
    void EnterSetup();
    void EnterLoading();
    void EnterCountdown();
    void EnterRace();
    void EnterResults();
    void BackToLobby();

    int GetPhase() const { return m_iPhase; }
    bool IsOwnServer() const { return m_ucOwnServer != 0; }
    int GetOwnSlot() const { return m_iOwnSlot; }
    int GetJoinRequestsSent() const { return m_iJoinRequests; }
    double GetPhaseTimer() const { return m_dPhaseTimer; }
    // Seconds since the last message from the server (counted in the countdown and the race).
    float GetSilence() const { return m_fSilence; }
    // The server's kart-state messages taken so far (those the filter or the checks let through).
    int GetKartStatesTaken() const { return m_iKartStatesTaken; }

private:
    // Connection failed or refused: closed (unless not yet up), phase 3, the listener told.
    void Fail(bool bClose);
    void OnJoinAccepted(NetMessage* pMessage);
    void ApplyKartStates(const NetMsgAllKartStates& kStates);
    void ApplyPilotEvents(const NetMsgPilotEvent& kEvents);
    void ApplyKartStatus(const NetMsgKartStatus& kStatus);
    void ApplyLapEvent(const NetMsgLapEvent& kLap);
    // This machine's roster slot of a kart number in the race game; -1 when it has none.
    int RaceSlotOf(int iKartNumber) const;
    float RaceClock() const;
    void SendStatus(int iKartNumber, int iStatus);
    void Dropped();

    std::uint8_t m_ucOwnServer = 0;
    int m_iPhase = PHASE_CONNECTING;
    // Seconds; runs without reset once joined and is the clock of the kart-state sender.
    double m_dPhaseTimer = 0.0;
    int m_iJoinRequests = 0;
    std::uint8_t m_ucJoined = 0;
    int m_iOwnSlot = -1;
    double m_dLastKartState = 0.0;
    float m_fSilence = 0.0f;
    int m_iKartStatesTaken = 0;
    bool m_bEventA = false;
    std::uint8_t m_ucValueA = 0;
    bool m_bEventB = false;
    bool m_bEventC = false;
    std::uint8_t m_ucValueC = 0;
};
