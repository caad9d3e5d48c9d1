// CNetConnectionHandler: a message handler that owns one connection to a server (the client
// protocol and the server search's queries). It listens for its connection's closed notice
// and closes the connection when it goes.
#pragma once

#include "game/net/NetMessageHandler.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class CNetworkDriver;
class NetConnection;
class NetMessage;
class NetSession;

class CNetConnectionHandler : public NetMessageHandler {
public:
    bool OnMessage(NetMessage* pMessage) override = 0;
    // Closes the connection and removes every registration of this handler.
    virtual ~CNetConnectionHandler();
    // Opens a connection to the address text and keeps it.
    virtual void Connect(const std::string& kAddress);

    NetConnection* GetConnection() const { return m_pConnection; }
    bool IsConnected() const { return m_ucConnected != 0; }

protected:
    // Registers for the closed notice (type 251).
    CNetConnectionHandler(NetSession* pSession, CNetworkDriver* pDriver);

    // True when the message came through this handler's connection.
    bool IsOwn(const NetMessage* pMessage) const;
    void Register(std::initializer_list<std::uint8_t> kTypes);
    void Unregister(std::initializer_list<std::uint8_t> kTypes);
    // The connection is gone (its closed notice arrived): forgotten, not closed again.
    void ForgetConnection();

    NetSession* m_pSession;
    CNetworkDriver* m_pDriver;
    NetConnection* m_pConnection = nullptr;
    std::uint8_t m_ucConnected = 0;

private:
    // Every type this handler registered for, so that the destructor removes them all.
    bool m_abRegistered[256] = {};
};
