// NetSession: what the game sees of the network. Owns the endpoint, keeps the message
// handlers, runs LAN discovery, dispatches received messages and carries the error level.
// NetGameSession adds the endpoint's creation and the local address list.
//
// Use: Start(factory) then Open(0); Tick() once per network receive step (everything runs
// on the calling thread, no call waits). SetHostingPort(port) to host, Connect("a.b.c.d:port"
// or "name:port") to join, SetSearching(port) to find hosts (replies are type 254, with the
// host's address as sender). Handlers registered with AddHandler get each received message
// of their type; a handler may add or remove handlers, close connections or stop the session
// from inside OnMessage. Read GetErrorLevel() once per frame and ClearErrorLevel().
#pragma once

#include "game/net/NetEndpoint.h"
#include "game/net/NetMessageFactory.h"
#include "game/net/NetMessageHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum NetSessionState : int { kNetSessionNew = 0, kNetSessionRunning = 1, kNetSessionStopped = 2 };

class NetSession {
public:
    NetSession() = default;
    // As Stop; the handler list goes with the session.
    virtual ~NetSession();

    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    virtual void Start(NetMessageFactory* pFactory);
    // Discovery, then the endpoint's tick.
    virtual void Tick();
    virtual void Stop();
    virtual void Open(std::uint32_t uiBindAddress);
    // IPv4 addresses of this machine in network byte order; none at this level.
    virtual const std::vector<std::uint32_t>* GetLocalAddresses();

    // Appends the pair; answers the number of pairs. A pair may stand more than once.
    int AddHandler(std::uint8_t ucType, NetMessageHandler* pHandler);
    // Removes every pair equal to both; safe from inside a handler.
    void RemoveHandler(std::uint8_t ucType, NetMessageHandler* pHandler);
    // A new connection to the address text; the endpoint owns it. Null without an endpoint.
    NetConnection* Connect(const std::string& kAddress);
    void CloseAllConnections();
    // 0 stops searching. Removes every handler of the discovery reply.
    void SetSearching(std::uint16_t usPort);
    // 0 stops hosting; the endpoint opens the hosting sockets at its next tick.
    void SetHostingPort(std::uint16_t usPort);
    NetMessage* CreateMessage(std::uint8_t ucType);
    // Answers a discovery request while hosting, then offers the message to its handlers.
    void Dispatch(NetMessage* pMessage);

    int GetErrorLevel() const { return m_iErrorLevel; }
    void RaiseErrorLevel(int iLevel);
    void ClearErrorLevel() { m_iErrorLevel = 0; }

    int GetState() const { return m_iState; }
    NetEndpoint* GetEndpoint() const { return m_pEndpoint.get(); }
    NetMessageFactory* GetFactory() const { return m_pFactory; }
    std::uint16_t GetHostingPort() const { return m_usHostingPort; }
    std::uint16_t GetDiscoveryPort() const { return m_usDiscoveryPort; }
    std::size_t GetHandlerCount() const;
    // Messages of types below the transport's own that no handler took.
    std::uint32_t GetUnhandledCount() const { return m_uiUnhandled; }

    // The discovery tick counter is one for the whole program.
    static int GetDiscoveryCounter();
    static void SetDiscoveryCounter(int iValue);
    // Ticks between two discovery requests, and the counter's value at program start (so
    // that the first searching tick sends one).
    static constexpr int kDiscoveryInterval = 100;
    static constexpr int kDiscoveryCounterStart = 9990;

protected:
    std::unique_ptr<NetEndpoint> m_pEndpoint;

private:
    void CompactHandlers();

    std::vector<std::pair<std::uint8_t, NetMessageHandler*>> m_kHandlers;
    int m_iState = kNetSessionNew;
    NetMessageFactory* m_pFactory = nullptr;
    std::uint16_t m_usHostingPort = 0;
    std::uint16_t m_usDiscoveryPort = 0;
    int m_iErrorLevel = 0;
    std::uint32_t m_uiUnhandled = 0;
    // Dispatch and Tick nest; removals and the endpoint's deletion wait until they unwind.
    int m_iDispatchDepth = 0;
    int m_iTickDepth = 0;
    bool m_bHandlersRemoved = false;
    std::unique_ptr<NetEndpoint> m_pRetiredEndpoint;
};

class NetGameSession : public NetSession {
public:
    NetGameSession() = default;
    ~NetGameSession() override = default;

    // The base Start, then a new endpoint that starts WinSock.
    void Start(NetMessageFactory* pFactory) override;
    void Open(std::uint32_t uiBindAddress) override;
    const std::vector<std::uint32_t>* GetLocalAddresses() override;

private:
    std::vector<std::uint32_t> m_kLocalAddresses;
};
