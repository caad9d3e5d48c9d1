// CRaceRunNetwork: racerun's LAN play. It makes the machine a host (a series of circuits,
// waiting for its players) or a joiner (by typed address or by search on loopback), takes
// the lobby's steps a player's clicks would take (ready, the race after the setup, back to
// the lobby after the results, the next circuit), and prints what the LAN run shows: who
// joined with which kart number, when the ready flags arrived, the loaded players, the
// client's race clock, the longest wait for a kart state while racing, each circuit's
// results record and standings (or that its results never came).
#pragma once

#include "game/net/ILobbyView.h"
#include "game/shell/LobbyListener.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

class CMenuGame;
class CMultiSession;
class CNetRaceResults;
class CNetworkDriver;
class CRaceGame;

// Prints a circuit's results record, each place's kart with its time, best lap and top speed
// ("left" for a kart no longer in the game), then the standings. A record that lists no kart
// never got its race's results: it is not shown as results, only "no results came".
void PrintNetRaceResults(std::FILE* pkOut, int iCircuit, const CNetRaceResults& kResults, CMenuGame& kMenu);

struct RaceRunNetworkOptions {
    int m_iHostPort = 0;            // hosting port, or 0
    std::string m_kJoinAddress;     // typed address, or empty
    int m_iSearchPort = 0;          // join by search on this port, or 0
    int m_iPlayers = 1;             // players to wait for, this machine included
    int m_iCircuits = 1;            // circuits to race
    int m_iSilenceLimit = 0;        // host: the loading silence limit in seconds, or 0
    int m_iGoSilent = 0;            // joiner: seconds of silence after its ready flag, or 0
};

class CRaceRunNetwork : public ILobbyListener {
public:
    CRaceRunNetwork(const RaceRunNetworkOptions& kOptions, std::FILE* pkOut);
    ~CRaceRunNetwork() override;

    // Hosts, joins or searches (the game is a new network game). False with the reason.
    bool Start(CNetworkDriver* pkDriver, std::string& kError);
    // Lets go of the driver (before the game goes).
    void Stop();
    // After each frame: the lobby's steps; answers whether the race should be started (the
    // host's race setup has arrived and the game type asked for the loading screen).
    bool Frame(float fElapsed);
    // Every circuit of the series was raced and the machine is back in the lobby.
    bool IsDone() const { return m_iCircuitsDone >= m_kOptions.m_iCircuits; }
    // The machine left the network game (the host went away, or a failure).
    bool HasFailed() const { return m_bFailed; }
    int GetCircuitsDone() const { return m_iCircuitsDone; }
    // A joiner told to go silent: its ready flag has gone out, and from now on it sends
    // nothing (the runner stops its frames).
    bool IsSilent() const { return m_bSilent; }

    // The lobby's events, logged, then handed on as the driver's own listener does.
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
    CMultiSession* Session() const;
    // The driver's own listener, which hands each event to the session controller (null
    // while the driver is stopped).
    ILobbyListener* Forward() const;
    void Failed(const char* pcWhy);
    // A joiner: prints once every joiner's ready flag has arrived.
    void CheckJoinersReady();
    void PrintResults();
    // While racing, each frame: the waits between the kart states taken (the host: from each
    // player; a joiner: from the host). After the race: the longest of each.
    void WatchKartStates();
    void PrintKartStateWaits();
    // A joiner, each frame of a race: the top speed of its own kart as its kart states carry
    // it (through the speed byte), printed after the race; the host's results can show no
    // higher one for that kart unless forged states were taken.
    void WatchOwnSpeed(const CRaceGame& kRace);
    // The players to wait for: those asked for, less those that left.
    int PlayersExpected() const { return std::max(m_kOptions.m_iPlayers - m_iPlayersLeft, 1); }

    RaceRunNetworkOptions m_kOptions;
    // The lobby's screens as the runner reads them (the program's would be the menus').
    CRecordingLobbyView m_kView;
    std::FILE* m_pkOut;
    CNetworkDriver* m_pkDriver = nullptr;
    bool m_bFailed = false;
    bool m_bJoinAsked = false;
    bool m_bReady = false;
    bool m_bRaceAsked = false;
    bool m_bRaceSeen = false;
    bool m_bAllReadySeen = false;
    bool m_bSilent = false;
    int m_iPlayersLeft = 0;
    int m_iCircuitsDone = 0;
    double m_dTime = 0.0;
    double m_dReadyAt = 0.0;
    double m_dFirstReadyAt = -1.0; // host: when the first joiner's ready flag arrived
    float m_fLastClock = -1e30f;
    bool m_bClockBackwards = false;
    int m_iClockMessages = 0;
    int m_iLastState = -1;
    // While racing, by kart number (a joiner keeps the host's under its kart number, 7): the
    // kart states taken so far (-1: not watched now), when that count last moved, and the
    // longest wait between two states taken (or until its player left).
    bool m_bWatching = false;
    bool m_abWatched[MAX_KARTS] = {}; // watched at some time in this race
    int m_aiStatesTaken[MAX_KARTS] = {};
    double m_adStateAt[MAX_KARTS] = {};
    double m_adLongestWait[MAX_KARTS] = {};
    int m_iOwnKart = -1;
    float m_fOwnTopSpeed = 0.0f;
};
