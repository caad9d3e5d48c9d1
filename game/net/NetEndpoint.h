// NetEndpoint family: every socket of one network session (WinSock start and end, the main
// and hosting UDP sockets, the listening socket) and its TCP connections. Each network tick
// drains the UDP sockets, steps the connections and accepts at most one new connection;
// received messages are routed to the session, through their connection where they need one.
#pragma once

#include "game/net/NetConnection.h"
#include "platform/winsock/winsock2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NetMessage;
class NetSession;

enum NetEndpointState : int { kNetEndpointNew = 0, kNetEndpointRunning = 1, kNetEndpointStopped = 2 };

// Error levels raised on the session, by kind of failure.
enum NetErrorLevel : int {
    kNetErrorAddress = 2,
    kNetErrorLookup = 3,
    kNetErrorTcp = 4,
    kNetErrorReceive = 5,
    kNetErrorSend = 6,
    kNetErrorUdp = 8,
    kNetErrorStartup = 9,
};

// Bytes and messages that went through the endpoint's sockets (message bytes and TCP
// frames' count bytes; the system's packet headers are not counted).
struct NetTrafficStats {
    std::uint64_t uiUdpBytesSent = 0;
    std::uint64_t uiUdpBytesReceived = 0;
    std::uint64_t uiTcpBytesSent = 0;
    std::uint64_t uiTcpBytesReceived = 0;
    // By message type: handed to a socket, and decoded from one.
    std::uint32_t auiSent[256] = {};
    std::uint32_t auiReceived[256] = {};
};

class NetEndpointBase {
public:
    explicit NetEndpointBase(NetSession* pSession) : m_pSession(pSession) {}
    virtual ~NetEndpointBase() = default;

    NetEndpointBase(const NetEndpointBase&) = delete;
    NetEndpointBase& operator=(const NetEndpointBase&) = delete;

    NetSession* GetSession() const { return m_pSession; }
    int GetState() const { return m_iState; }
    std::size_t GetConnectionCount() const { return m_kConnections.size(); }
    NetConnection* GetConnection(std::size_t uiIndex) const { return m_kConnections[uiIndex].get(); }

protected:
    NetSession* m_pSession;
    std::vector<std::unique_ptr<NetConnection>> m_kConnections; // in creation order
    int m_iState = kNetEndpointNew;
};

class NetWinsockEndpoint : public NetEndpointBase {
public:
    using NetEndpointBase::NetEndpointBase;

protected:
    // WSAStartup for version 2.0; answers the WinSock result.
    int StartWinsock();
    void StopWinsock();

    bool m_bWinsockStarted = false;
};

class NetUdpEndpoint : public NetWinsockEndpoint {
public:
    using NetWinsockEndpoint::NetWinsockEndpoint;

    std::uint16_t GetUdpPort() const { return m_usUdpPort; }
    bool IsMainUdpOpen() const { return m_hMainUdp != ws2::INVALID_SOCKET; }
    bool IsHostingUdpOpen() const { return m_hHostingUdp != ws2::INVALID_SOCKET; }

protected:
    std::uint16_t m_usUdpPort = 0;
    std::uint32_t m_uiBindAddress = 0; // host order; always 0 (any address)
    ws2::SOCKET m_hMainUdp = ws2::INVALID_SOCKET;
    ws2::SOCKET m_hHostingUdp = ws2::INVALID_SOCKET;
};

class NetEndpoint : public NetUdpEndpoint {
public:
    explicit NetEndpoint(NetSession* pSession);
    ~NetEndpoint() override;

    // Starts WinSock: running on success; level 9 for the start failures that say so.
    virtual void Start();
    virtual void Tick();
    virtual void Stop();
    // A client connection with no address yet, appended to the list; the endpoint owns it.
    virtual NetConnection* CreateConnection();
    // Closes the listening socket and the hosting UDP socket.
    virtual void CloseListening();
    // An empty address broadcasts to the session's discovery port. True when it went out.
    virtual bool SendDatagram(NetMessage* pMessage, const std::string& kAddress, bool bUseHostingSocket);
    virtual bool SendToAll(NetMessage* pMessage);
    // Hook that sees the WinSock code of every socket failure.
    virtual void ReportSocketError(int iError);
    // Opens the main UDP socket on a port the system picks.
    virtual void Open(std::uint32_t uiBindAddress);
    // Non-blocking, no linger, keep-alive, no Nagle delay.
    virtual bool ConfigureSocket(ws2::SOCKET hSocket);
    virtual void Listen();

    // Routes a received message to the session, through its connection where needed.
    void Dispatch(NetMessage* pMessage);
    NetMessage* CreateMessage(std::uint8_t ucType);
    // The message object for bytes that came from a socket: none for an unknown type and
    // none for a type only the transport makes.
    NetMessage* CreateReceivedMessage(std::uint8_t ucType);
    void RaiseErrorLevel(int iLevel);

    bool IsListening() const { return m_hListening != ws2::INVALID_SOCKET; }
    // Frames and datagrams dropped as malformed, unmatched, stale or unknown.
    std::uint32_t GetDroppedCount() const { return m_uiDropped; }
    void CountDropped() { ++m_uiDropped; }
    NetTrafficStats& GetTraffic() { return m_kTraffic; }
    const NetTrafficStats& GetTraffic() const { return m_kTraffic; }

    // Accepted connections that have not announced their UDP port within this many
    // milliseconds are closed.
    void SetGreetingLimit(std::uint32_t uiMilliseconds) { m_uiGreetingLimit = uiMilliseconds; }
    std::uint32_t GetGreetingLimit() const { return m_uiGreetingLimit; }
    // No connection is accepted while this many are held.
    void SetMaxConnections(std::size_t uiCount) { m_uiMaxConnections = uiCount; }

    static constexpr std::uint32_t kDefaultGreetingLimit = 10000;
    static constexpr std::size_t kDefaultMaxConnections = 64;
    // Bound on the datagrams handled in one tick, so a flood cannot hold the main thread.
    static constexpr int kMaxDatagramsPerTick = 1024;

private:
    // Opens a UDP socket on the port unless it is open already.
    void OpenUdpSocket(ws2::SOCKET& hSocket, std::uint16_t usPort);
    // One recvfrom on the socket; true when a datagram (good or bad) was taken.
    bool ReceiveDatagram(ws2::SOCKET& hSocket);
    void AcceptOne();
    void CloseUdp(ws2::SOCKET& hSocket);
    // The socket errors after which a datagram send is only skipped, not fatal.
    static bool IsTransientSendError(int iError);
    // The interfaces' directed broadcast addresses (host order), without duplicates.
    std::vector<std::uint32_t> GetDirectedBroadcasts() const;
    void DeleteAllConnections();

    ws2::SOCKET m_hListening = ws2::INVALID_SOCKET;
    bool m_bOpened = false;
    int m_iTickDepth = 0;
    std::uint32_t m_uiDropped = 0;
    NetTrafficStats m_kTraffic;
    std::uint32_t m_uiGreetingLimit = kDefaultGreetingLimit;
    std::size_t m_uiMaxConnections = kDefaultMaxConnections;
    std::uint8_t m_aucDatagram[kNetBufferSize];
};
