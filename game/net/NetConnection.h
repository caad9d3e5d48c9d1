// NetConnection family: one peer of a network session. A TCP connection with
// length-prefixed frames, the peer's announced UDP address, the sequence counters and the
// state machine that the endpoint steps once per network tick; a name in the address is
// looked up on a thread of its own.
#pragma once

#include "game/net/NetFrameReader.h"
#include "game/net/NetMessage.h"
#include "game/net/NetSequenceFilter.h"
#include "platform/winsock/winsock2.h"

#include <cstdint>
#include <string>
#include <vector>

class NetEndpoint;
class NetHostLookup;

enum NetConnectionState : int {
    kNetConnNew = 1,        // no address yet
    kNetConnAddressSet = 2, // Resolve
    kNetConnResolving = 3,  // CheckResolve
    kNetConnResolved = 4,   // Connect
    kNetConnConnecting = 5, // CheckConnect
    kNetConnConnected = 6,  // Receive
    kNetConnClosing = 7,    // OnClosed
    kNetConnDead = 8,       // deleted by the endpoint right after this tick
};

class NetConnection {
public:
    explicit NetConnection(NetEndpoint* pEndpoint) : m_pEndpoint(pEndpoint) {}

    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // Only while connected. Class 0 is refused; class 2 is numbered first.
    virtual bool Send(NetMessage* pMessage);
    virtual void Close();
    virtual ~NetConnection() = default;
    // Puts an already numbered message on the wire.
    virtual bool Transmit(NetMessage* pMessage) = 0;
    virtual void Resolve() {}
    virtual void CheckResolve() {}
    virtual void Connect() {}
    virtual void CheckConnect() {}
    virtual void Receive() {}
    // Hands a locally made disconnect notice to the handlers, then the connection is dead.
    virtual void OnClosed();

    // Only in state 1: stores the address text and moves to state 2.
    void SetAddress(const std::string& kAddress);
    // Runs the step of the current state.
    void Tick();
    // True when the text equals the UDP address or, failing that, the TCP address.
    bool MatchesAddress(const std::string& kAddress) const;
    // The sequence rule for a datagram matched to this connection; passes what survives
    // back to the endpoint's dispatch.
    void AcceptDatagram(NetMessage* pMessage);

    int GetState() const { return m_iState; }
    const std::string& GetAddress() const { return m_kAddress; }
    const std::string& GetUdpAddress() const { return m_kUdpAddress; }
    bool HasUdpAddress() const { return m_ucHasUdpAddress != 0; }
    std::uint32_t GetSendSequence() const { return m_uiSendSequence; }
    std::uint32_t GetHighestSequence() const { return m_kSequences.GetHighest(); }
    NetEndpoint* GetEndpoint() const { return m_pEndpoint; }

protected:
    NetEndpoint* m_pEndpoint;
    std::string m_kAddress;
    std::string m_kUdpAddress;
    std::uint8_t m_ucHasUdpAddress = 0;
    std::uint32_t m_uiSendSequence = 0;
    // The highest accepted sequence number and how it may move (NetSequenceFilter.h).
    NetSequenceFilter m_kSequences;
    int m_iState = kNetConnNew;
};

class NetResolvingConnection : public NetConnection {
public:
    using NetConnection::NetConnection;
    // Detaches a pending lookup, which then finishes without touching this connection.
    ~NetResolvingConnection() override;

    void Resolve() override;
    void CheckResolve() override;

private:
    friend class NetHostLookup;

    // Hand-over with the lookup thread, under NetHostLookup's lock.
    bool m_bHasLookupResult = false;
    std::uint32_t m_uiLookupResult = 0; // IPv4 address, host byte order
    int m_iLookupError = 0;
    bool m_bLookupDone = false;
    NetHostLookup* m_pLookup = nullptr;
};

class NetTcpConnection : public NetResolvingConnection {
public:
    // A client connection: no address and no socket yet (state 1).
    explicit NetTcpConnection(NetEndpoint* pEndpoint);
    // An accepted connection: connected at once (state 6).
    NetTcpConnection(NetEndpoint* pEndpoint, const std::string& kAddress, ws2::SOCKET hSocket,
                     std::uint32_t uiAcceptTime);
    ~NetTcpConnection() override;

    void Close() override;
    bool Transmit(NetMessage* pMessage) override;
    void Connect() override;
    void CheckConnect() override;
    void Receive() override;

    // Handles the UDP-port handshake, then hands the message to the endpoint's dispatch.
    void Process(NetMessage* pMessage);

    std::uint16_t GetFill() const { return m_kFrames.GetFill(); }
    std::size_t GetQueuedBytes() const { return m_kSendQueue.size(); }

    // Most bytes a connection keeps waiting for the socket before it gives up.
    static constexpr std::size_t kMaxQueuedBytes = 64 * 1024;

private:
    void ParseFrames();
    // Sends what waits in the queue; false when the connection had to close.
    bool FlushSendQueue();
    void CloseSocket();

    ws2::SOCKET m_hSocket = ws2::INVALID_SOCKET;
    // The receive buffer and its fill.
    NetFrameReader m_kFrames;
    // Frame bytes the socket did not take yet, in order.
    std::vector<std::uint8_t> m_kSendQueue;
    // Accepted connections must announce their UDP port within the endpoint's greeting limit.
    bool m_bAwaitingGreeting = false;
    std::uint32_t m_uiAcceptTime = 0;
};
