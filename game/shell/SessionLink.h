// ISessionLink: the network session controller as the shell, the career and the menus
// see it. The network library implements it and the program installs it; without one
// there is no network session. CRecordingSessionLink records the calls for tests and tools.
#pragma once

#include <string>
#include <vector>

class CNetServerInfo;
class ILobbyListener;

// A game found on the local network, as the join screen shows it.
struct SessionServer {
    std::string kName;
    int iPlayerCount = 0;
    // Round trip of the query, in seconds.
    float fReplySeconds = 0.0f;
    // The host would take one more player.
    bool bJoinable = false;
};

class ISessionLink {
public:
    // Roles of the machine in a network game.
    enum Role : int { ROLE_NONE = 0, ROLE_HOST = 1, ROLE_CLIENT = 2 };

    virtual ~ISessionLink() = default;
    // Leaves the network game (the race mode's pause and waiting dialogs).
    virtual void Leave() = 0;
    // The multiplayer game's menus after a race: back to the lobby (a host takes the others
    // there too); off the network, the player is made ready to search or join again.
    virtual void ReturnToLobby() = 0;
    // The local race has loaded (the game flow tells it while the machine is networked).
    virtual void OnRaceStart() = 0;

    // The menus' calls. The port and addresses are as the player typed them ("a.b.c.d:port").
    virtual void JoinAddress(const std::string& kAddress) = 0;
    virtual void StopSearch() = 0;
    // Empties the server list and searches the local network on the port.
    virtual void SearchServers(int iPort) = 0;
    virtual bool IsSearching() const = 0;
    // Registers the local pilot profile with the session.
    virtual void SetLocalPlayer() = 0;
    virtual void HostGame(int iPort, const std::string& kServerName) = 0;
    // Back to the state before joining or hosting.
    virtual void Restart() = 0;
    virtual int GetRole() const = 0;
    virtual bool IsLocalPlayerReady() const = 0;
    virtual void SetLocalReady(bool bReady) = 0;
    // The server of the row selected in "mp_server_list"; false when none is selected.
    virtual bool GetSelectedServer(SessionServer& rkServer) = 0;
    // Joins the server of the selected row (nothing without one).
    virtual void JoinSelectedServer() = 0;
    // Rebuilds the lobby's chat box from the stored lines.
    virtual void RefreshChatBox() = 0;
    virtual void SendChat(const std::string& kText) = 0;
    // Host only: closes that player's connection and tells the others.
    virtual void KickPlayer(int iKartNumber) = 0;

    // The lobby listener's side. A found server is appended to the session's server list
    // (rows of "mp_server_list" and entries keep one order); the answer is what its row
    // shows. The session's own handling of every other lobby event.
    virtual SessionServer AddFoundServer(const CNetServerInfo& kInfo) = 0;
    virtual ILobbyListener* GetLobbyEvents() = 0;

    // Whether the player of that kart left the race (or was dropped) while the machines
    // loaded it, before its countdown: the kart never raced.
    virtual bool LeftWhileLoading(int iKartNumber) const = 0;
};

// The installed session controller (null when none).
ISessionLink* GetSessionLink();
void SetSessionLink(ISessionLink* pkSession);

class CRecordingSessionLink : public ISessionLink {
public:
    void Leave() override { m_kCalls.push_back("Leave"); }
    void ReturnToLobby() override { m_kCalls.push_back("ReturnToLobby"); }
    void OnRaceStart() override { m_kCalls.push_back("OnRaceStart"); }
    void JoinAddress(const std::string& kAddress) override { m_kCalls.push_back("JoinAddress(" + kAddress + ")"); }
    void StopSearch() override { m_kCalls.push_back("StopSearch"); }
    void SearchServers(int iPort) override { m_kCalls.push_back("SearchServers(" + std::to_string(iPort) + ")"); }
    bool IsSearching() const override { return m_bSearching; }
    void SetLocalPlayer() override { m_kCalls.push_back("SetLocalPlayer"); }
    void HostGame(int iPort, const std::string& kServerName) override
    {
        m_kCalls.push_back("HostGame(" + std::to_string(iPort) + ", " + kServerName + ")");
    }
    void Restart() override { m_kCalls.push_back("Restart"); }
    int GetRole() const override { return m_iRole; }
    bool IsLocalPlayerReady() const override { return m_bReady; }
    void SetLocalReady(bool bReady) override
    {
        m_bReady = bReady;
        m_kCalls.push_back(bReady ? "SetLocalReady(1)" : "SetLocalReady(0)");
    }
    bool GetSelectedServer(SessionServer& rkServer) override
    {
        if (!m_bHasSelection) return false;
        rkServer = m_kSelected;
        return true;
    }
    void JoinSelectedServer() override { m_kCalls.push_back("JoinSelectedServer"); }
    void RefreshChatBox() override { m_kCalls.push_back("RefreshChatBox"); }
    void SendChat(const std::string& kText) override { m_kCalls.push_back("SendChat(" + kText + ")"); }
    void KickPlayer(int iKartNumber) override { m_kCalls.push_back("KickPlayer(" + std::to_string(iKartNumber) + ")"); }
    // Answers the next prepared server (an empty record when none is prepared).
    SessionServer AddFoundServer(const CNetServerInfo&) override
    {
        m_kCalls.push_back("AddFoundServer");
        SessionServer kServer;
        if (!m_kFound.empty()) {
            kServer = m_kFound.front();
            m_kFound.erase(m_kFound.begin());
        }
        return kServer;
    }
    ILobbyListener* GetLobbyEvents() override { return m_pkEvents; }
    bool LeftWhileLoading(int iKartNumber) const override
    {
        return iKartNumber >= 0 && iKartNumber < 8 && m_abLeftWhileLoading[iKartNumber];
    }

    const std::vector<std::string>& GetCalls() const { return m_kCalls; }
    void ClearCalls() { m_kCalls.clear(); }

    int m_iRole = ROLE_NONE;
    bool m_bSearching = false;
    bool m_bReady = false;
    bool m_bHasSelection = false;
    SessionServer m_kSelected;
    std::vector<SessionServer> m_kFound;
    ILobbyListener* m_pkEvents = nullptr;
    bool m_abLeftWhileLoading[8] = {};

private:
    std::vector<std::string> m_kCalls;
};
