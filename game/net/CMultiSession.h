// CMultiSession: the multiplayer session controller. It knows whether this machine hosts,
// joins or stays off the network, where the session stands (lobby, race setup, loading,
// countdown, race), and what the lobby shows: the servers found, the chat lines and the
// players' ready flags. The menus call its operations; the protocols reach it through the
// lobby listener; the race flow tells it when the local race has loaded; the multiplayer
// game type sends it back to the lobby after a race.
#pragma once

#include "game/net/CNetServerInfo.h"
#include "game/shell/SessionLink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGame;
class CMenuGame;
class CNetGameSettings;
class CNetPlayerEntry;
class CNetPlayerList;
class CNetworkDriver;
class CPilotProfile;
class CRaceGame;

class CMultiSession : public ISessionLink {
public:
    enum State : int {
        STATE_IDLE = 0,
        STATE_JOINING = 1,
        STATE_LOBBY = 2,
        STATE_SETUP = 3,
        STATE_LOADED = 4,
        STATE_COUNTDOWN = 5,
        STATE_RACING = 6,
    };
    enum Searching : int { SEARCH_NONE = 0, SEARCH_LAN = 1, SEARCH_TYPED = 2 };
    static constexpr int kChatLines = 7;
    static constexpr float kProfileInterval = 0.5f;
    static constexpr float kSearchLength = 5.0f;

    struct ChatLine {
        std::string kText;
        int iSender = -1; // kart number, -1 for a notice
    };

    explicit CMultiSession(CNetworkDriver* pDriver);

    // Menus and the game type.
    void SetLocalPlayer() override;
    void HostGame(const CNetServerInfo& kHost);
    void HostGame(int iPort, const std::string& kServerName) override;
    void SearchServers(int iPort) override;
    bool IsSearching() const override { return m_iSearching == SEARCH_LAN; }
    void StopSearch() override;
    const CNetServerInfo* GetSelectedServer() const;
    bool GetSelectedServer(SessionServer& rkServer) override;
    void JoinSelectedServer() override;
    void JoinAddress(const std::string& kAddress) override;
    void SetLocalReady(bool bReady) override;
    bool IsLocalPlayerReady() const override;
    void Leave() override;
    void Restart() override;
    void ReturnToLobby() override;
    void RefreshChatBox() override;
    void SendChat(const std::string& kText) override;
    void KickPlayer(int iKartNumber) override;
    bool CanAcceptPlayer() const;
    void Reset();

    // The menus' lobby listener: a found server joins the list (the menus add its row).
    SessionServer AddFoundServer(const CNetServerInfo& kInfo) override;
    // The session's own handling of lobby events (the listener it installs without menus).
    ILobbyListener* GetLobbyEvents() override;

    // Through the lobby listener, and from the race flow.
    // A found server joins the list and the lobby view gets its row.
    void AddFoundServerRow(const CNetServerInfo& kInfo);
    void OnGameSettings(const CNetGameSettings& kSettings);
    void OnPlayerJoined(const CNetPlayerEntry& kEntry);
    void OnPlayerLeft(int iKartNumber);
    void OnChatMessage(int iKartNumber, const std::string& kText);
    void OnPlayerProfileChanged(const CPilotProfile& kProfile);
    void OnRaceSetup(const CNetPlayerList& kPlayers);
    void OnRaceClock(float fClock);
    void MarkSlotLoaded(int iKartNumber);
    void OnSessionEvent();
    void ShowStatePopup();
    void OnRaceStart() override;
    void Update(float fElapsed);

    int GetState() const { return m_iState; }
    int GetRole() const override { return m_iRole; }
    int GetSearching() const { return m_iSearching; }
    int GetSearchPort() const { return m_iSearchPort; }
    bool IsSlotLoaded(int iKartNumber) const;
    bool LeftWhileLoading(int iKartNumber) const override;
    const std::vector<CNetServerInfo>& GetServerList() const { return m_kServerList; }
    const std::array<ChatLine, kChatLines>& GetChatLines() const { return m_akChat; }

    // The lobby's profile timer: kept from one session to the next (Reset leaves it).
    float GetProfileTimer() const { return m_fProfileTimer; }

private:
    CGame* Game() const;
    CMenuGame* MenuGame() const;
    CRaceGame* RaceGame() const;
    void AddChatLine(const std::string& kText, int iSender);
    // Host in the lobby with every roster entry ready: the start order, the race setup to
    // everybody, the race set up.
    bool EveryoneReady() const;
    void SendRaceSetup();
    // Closes the network side by role.
    void CloseNetwork();
    // The host starts the countdown once every contestant of its race has loaded.
    void StartCountdownWhenLoaded();
    std::string NameOfKart(int iKartNumber) const;

    bool m_abLoaded[8] = {};
    // Players that left after the race setup, before the local race had loaded: their karts
    // are in the race all the same, and leave it once it has loaded.
    bool m_abLeftBeforeLoaded[8] = {};
    // Players that left while the race loaded (from the race setup to the countdown).
    bool m_abLeftWhileLoading[8] = {};
    CNetworkDriver* m_pDriver;
    int m_iSearchPort = -1;
    float m_fSearchTimer = 0.0f;
    int m_iState = STATE_IDLE;
    int m_iSearching = SEARCH_NONE;
    int m_iRole = ROLE_NONE;
    std::vector<CNetServerInfo> m_kServerList;
    std::array<ChatLine, kChatLines> m_akChat;
    float m_fProfileTimer = 0.0f;
};
