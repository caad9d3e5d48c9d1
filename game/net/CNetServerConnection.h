// CNetServerConnection: the host's handler of one TCP connection: a searching machine's
// query, a joining player's handshake, and a joined player's chat, profile, kart states,
// pilot events and race ends. It counts only what came through its own connection.
#pragma once

#include "game/net/CNetConnectionHandler.h"

class CNetServer;
class NetMsgHello;

class CNetServerConnection : public CNetConnectionHandler {
public:
    enum State : int { STATE_GREETING = 0, STATE_REJECTED = 1, STATE_JOINED = 2, STATE_CLOSING = 3 };

    // Takes the connection (owned by the endpoint) and registers for messages 1, 4, 8 and 19.
    CNetServerConnection(CNetServer* pServer, CNetworkDriver* pDriver, NetConnection* pConnection);
    ~CNetServerConnection() override;

    bool OnMessage(NetMessage* pMessage) override;
    // A connection that greets nobody within the greeting limit, or that was refused or only
    // asked for the host's details, is closed.
    void Update(float fElapsed);

    // The phases of the host's race change what a joined player may send.
    void EnterLobbyPhase();
    void EnterLoadingPhase();
    void EnterCountdownPhase();

    int GetState() const { return m_iState; }
    int GetPlayerSlot() const { return m_iPlayerSlot; }
    // Seconds since the last message that came through this connection (or since the
    // loading phase began, when that is later).
    float GetSilence() const { return m_fSilence; }

private:
    // Each answers whether this handler still exists afterwards.
    bool OnHello(const NetMsgHello& kHello);
    // The message names the sender's own kart number.
    bool IsFromOwnSlot(int iSlot) const { return m_iPlayerSlot >= 0 && iSlot == m_iPlayerSlot; }
    void Dropped();

    CNetServer* m_pServer;
    bool m_bHelloRegistered = false;
    int m_iPlayerSlot = -1;
    float m_fTimer = 0.0f;
    float m_fSilence = 0.0f;
    int m_iState = STATE_GREETING;
};
