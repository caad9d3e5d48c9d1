// NetConnection family: the per-peer state machine, framing and handshake.
#include "game/net/NetConnection.h"

#include "game/net/NetAddress.h"
#include "game/net/NetEndpoint.h"
#include "game/net/NetHostLookup.h"
#include "game/net/NetSystemMessages.h"
#include "platform/win32/windows.h"

#include <cstring>
#include <mutex>

// ---------------------------------------------------------------------------------------
// NetConnection

bool NetConnection::Send(NetMessage* pMessage)
{
    if (!pMessage || m_iState != kNetConnConnected)
        return false;
    switch (pMessage->GetDeliveryClass()) {
    case kNetDeliveryFast:
    case kNetDeliveryReliable:
        return Transmit(pMessage);
    case kNetDeliverySequenced:
        // Numbered before it goes out, also when the transmission then fails.
        ++m_uiSendSequence;
        static_cast<NetSequencedMessage*>(pMessage)->SetSequence(m_uiSendSequence);
        return Transmit(pMessage);
    default:
        return false;
    }
}

void NetConnection::Close()
{
    if (m_iState < kNetConnClosing)
        m_iState = kNetConnClosing;
}

void NetConnection::OnClosed()
{
    if (NetMessage* pNotice = m_pEndpoint->CreateMessage(kNetMsgDisconnect)) {
        pNotice->SetSource(this);
        m_pEndpoint->Dispatch(pNotice);
    }
    m_iState = kNetConnDead;
}

void NetConnection::SetAddress(const std::string& kAddress)
{
    if (m_iState != kNetConnNew)
        return;
    m_kAddress = kAddress;
    m_iState = kNetConnAddressSet;
}

void NetConnection::Tick()
{
    switch (m_iState) {
    case kNetConnAddressSet: Resolve(); break;
    case kNetConnResolving: CheckResolve(); break;
    case kNetConnResolved: Connect(); break;
    case kNetConnConnecting: CheckConnect(); break;
    case kNetConnConnected: Receive(); break;
    case kNetConnClosing: OnClosed(); break;
    default: break;
    }
}

bool NetConnection::MatchesAddress(const std::string& kAddress) const
{
    if (m_ucHasUdpAddress && kAddress == m_kUdpAddress)
        return true;
    return kAddress == m_kAddress;
}

void NetConnection::AcceptDatagram(NetMessage* pMessage)
{
    const int iClass = pMessage->GetDeliveryClass();
    if (iClass == kNetDeliverySequenced) {
        // Newer within a window of the highest accepted number, or a run of the peer's own
        // numbers once the stream taken has gone quiet (NetSequenceFilter.h).
        if (!m_kSequences.Accept(static_cast<NetSequencedMessage*>(pMessage)->GetSequence(), timeGetTime())) {
            m_pEndpoint->CountDropped();
            return;
        }
    }
    if (iClass == kNetDeliveryDatagram) {
        m_pEndpoint->CountDropped();
        return;
    }
    m_pEndpoint->Dispatch(pMessage);
}

// ---------------------------------------------------------------------------------------
// NetResolvingConnection

NetResolvingConnection::~NetResolvingConnection()
{
    std::lock_guard<std::mutex> kLock(NetHostLookup::HandOverLock());
    if (m_pLookup)
        m_pLookup->m_pConnection = nullptr;
    m_pLookup = nullptr;
}

void NetResolvingConnection::Resolve()
{
    m_iState = kNetConnResolving;
    std::string kHost;
    std::uint16_t usPort = kDefaultNetPort;
    SplitNetAddress(m_kAddress, kHost, usPort);
    const ws2::u_long uiAddress = ws2::inet_addr(kHost.c_str());
    if (uiAddress != ws2::INADDR_NONE || kHost == "255.255.255.255") {
        m_kAddress = FormatNetAddress(ws2::ntohl(uiAddress), usPort);
        m_iState = kNetConnResolved;
        return;
    }
    if (!NetHostLookup::Begin(this, kHost)) {
        // No thread for the lookup: it fails as a lookup would.
        m_pEndpoint->ReportSocketError(ws2::WSATRY_AGAIN);
        m_pEndpoint->RaiseErrorLevel(kNetErrorLookup);
        Close();
    }
}

void NetResolvingConnection::CheckResolve()
{
    bool bHasResult = false;
    std::uint32_t uiResult = 0;
    int iError = 0;
    {
        std::lock_guard<std::mutex> kLock(NetHostLookup::HandOverLock());
        if (!m_bLookupDone)
            return;
        bHasResult = m_bHasLookupResult;
        uiResult = m_uiLookupResult;
        iError = m_iLookupError;
    }
    if (!bHasResult) {
        m_pEndpoint->ReportSocketError(iError);
        m_pEndpoint->RaiseErrorLevel(kNetErrorLookup);
        Close();
        return;
    }
    std::string kHost;
    std::uint16_t usPort = kDefaultNetPort;
    SplitNetAddress(m_kAddress, kHost, usPort);
    m_kAddress = FormatNetAddress(uiResult, usPort);
    m_iState = kNetConnResolved;
}

// ---------------------------------------------------------------------------------------
// NetTcpConnection

NetTcpConnection::NetTcpConnection(NetEndpoint* pEndpoint) : NetResolvingConnection(pEndpoint)
{
}

NetTcpConnection::NetTcpConnection(NetEndpoint* pEndpoint, const std::string& kAddress, ws2::SOCKET hSocket,
                                   std::uint32_t uiAcceptTime)
    : NetResolvingConnection(pEndpoint), m_hSocket(hSocket), m_bAwaitingGreeting(true), m_uiAcceptTime(uiAcceptTime)
{
    m_kAddress = kAddress;
    m_iState = kNetConnConnected;
}

NetTcpConnection::~NetTcpConnection()
{
    CloseSocket();
}

void NetTcpConnection::CloseSocket()
{
    if (m_hSocket != ws2::INVALID_SOCKET) {
        ws2::closesocket(m_hSocket);
        m_hSocket = ws2::INVALID_SOCKET;
    }
    m_kSendQueue.clear();
}

void NetTcpConnection::Close()
{
    if (m_iState >= kNetConnClosing)
        return;
    CloseSocket();
    m_iState = kNetConnClosing;
}

bool NetTcpConnection::Transmit(NetMessage* pMessage)
{
    if (m_iState != kNetConnConnected || !pMessage)
        return false;

    if (pMessage->GetDeliveryClass() != kNetDeliveryReliable) {
        const bool bUdp = m_ucHasUdpAddress != 0;
        if (m_pEndpoint->SendDatagram(pMessage, bUdp ? m_kUdpAddress : m_kAddress, bUdp))
            return true;
    }

    std::uint8_t aucFrame[kNetBufferSize];
    const std::uint16_t usCount = pMessage->Encode(aucFrame + 2, kNetMaxFrameLength);
    if (usCount == 0)
        return false; // too long for one frame: refused, the connection stays
    aucFrame[0] = static_cast<std::uint8_t>(usCount >> 8);
    aucFrame[1] = static_cast<std::uint8_t>(usCount);
    const std::size_t uiFrame = static_cast<std::size_t>(usCount) + 2;
    NetTrafficStats& kTraffic = m_pEndpoint->GetTraffic();
    kTraffic.uiTcpBytesSent += uiFrame;
    ++kTraffic.auiSent[aucFrame[2]];

    // Frames keep their order: behind anything still queued.
    if (!m_kSendQueue.empty()) {
        if (m_kSendQueue.size() + uiFrame > kMaxQueuedBytes) {
            m_pEndpoint->RaiseErrorLevel(kNetErrorSend);
            Close();
            return false;
        }
        m_kSendQueue.insert(m_kSendQueue.end(), aucFrame, aucFrame + uiFrame);
        return FlushSendQueue();
    }

    const int iSent = ws2::send(m_hSocket, reinterpret_cast<const char*>(aucFrame), static_cast<int>(uiFrame), 0);
    if (iSent == static_cast<int>(uiFrame))
        return true;
    if (iSent == ws2::SOCKET_ERROR) {
        const int iError = ws2::WSAGetLastError();
        if (iError != ws2::WSAEWOULDBLOCK) {
            m_pEndpoint->ReportSocketError(iError);
            m_pEndpoint->RaiseErrorLevel(kNetErrorSend);
            Close();
            return false;
        }
    }
    // The socket took only the head of the frame or none of it: the rest waits for the next tick.
    const std::size_t uiTaken = iSent > 0 ? static_cast<std::size_t>(iSent) : 0;
    m_kSendQueue.assign(aucFrame + uiTaken, aucFrame + uiFrame);
    return true;
}

bool NetTcpConnection::FlushSendQueue()
{
    while (!m_kSendQueue.empty()) {
        const int iSent = ws2::send(m_hSocket, reinterpret_cast<const char*>(m_kSendQueue.data()),
                                    static_cast<int>(m_kSendQueue.size()), 0);
        if (iSent == ws2::SOCKET_ERROR) {
            const int iError = ws2::WSAGetLastError();
            if (iError == ws2::WSAEWOULDBLOCK)
                return true;
            m_pEndpoint->ReportSocketError(iError);
            m_pEndpoint->RaiseErrorLevel(kNetErrorSend);
            Close();
            return false;
        }
        m_kSendQueue.erase(m_kSendQueue.begin(), m_kSendQueue.begin() + iSent);
    }
    return true;
}

void NetTcpConnection::Connect()
{
    m_hSocket = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
    if (m_hSocket == ws2::INVALID_SOCKET) {
        m_pEndpoint->ReportSocketError(ws2::WSAGetLastError());
        m_pEndpoint->RaiseErrorLevel(kNetErrorTcp);
        Close();
        return;
    }
    if (!m_pEndpoint->ConfigureSocket(m_hSocket)) {
        Close();
        return;
    }
    std::string kHost;
    std::uint16_t usPort = kDefaultNetPort;
    SplitNetAddress(m_kAddress, kHost, usPort);
    const ws2::u_long uiAddress = ws2::inet_addr(kHost.c_str());
    if (uiAddress == ws2::INADDR_NONE && kHost != "255.255.255.255") {
        m_pEndpoint->RaiseErrorLevel(kNetErrorAddress);
        Close();
        return;
    }
    ws2::sockaddr_in kTo{};
    kTo.sin_family = ws2::AF_INET;
    kTo.sin_port = ws2::htons(usPort);
    kTo.sin_addr.s_addr = uiAddress;
    if (ws2::connect(m_hSocket, reinterpret_cast<const ws2::sockaddr*>(&kTo), sizeof(kTo)) == 0) {
        m_iState = kNetConnConnecting;
        return;
    }
    const int iError = ws2::WSAGetLastError();
    if (iError == ws2::WSAEWOULDBLOCK) {
        m_iState = kNetConnConnecting;
        return;
    }
    m_pEndpoint->ReportSocketError(iError);
    m_pEndpoint->RaiseErrorLevel(kNetErrorTcp);
    Close();
}

void NetTcpConnection::CheckConnect()
{
    ws2::fd_set kWrite;
    ws2::fd_set kExcept;
    ws2::FdZero(&kWrite);
    ws2::FdZero(&kExcept);
    ws2::FdSet(m_hSocket, &kWrite);
    ws2::FdSet(m_hSocket, &kExcept);
    const ws2::timeval kZero{0, 0};
    const int iReady = ws2::select(0, nullptr, &kWrite, &kExcept, &kZero);
    if (iReady == ws2::SOCKET_ERROR) {
        m_pEndpoint->ReportSocketError(ws2::WSAGetLastError());
        m_pEndpoint->RaiseErrorLevel(kNetErrorTcp);
        Close();
        return;
    }
    if (ws2::FdIsSet(m_hSocket, &kExcept)) {
        int iError = 0;
        int iLength = sizeof(iError);
        if (ws2::getsockopt(m_hSocket, ws2::SOL_SOCKET, ws2::SO_ERROR, reinterpret_cast<char*>(&iError), &iLength) ==
            ws2::SOCKET_ERROR)
            iError = ws2::WSAGetLastError();
        m_pEndpoint->ReportSocketError(iError);
        m_pEndpoint->RaiseErrorLevel(kNetErrorTcp);
        Close();
        return;
    }
    if (!ws2::FdIsSet(m_hSocket, &kWrite))
        return; // not yet: no time-out here, the protocol above gives up by itself
    m_iState = kNetConnConnected;
    NetMsgUdpPort kPort;
    kPort.m_usPort = m_pEndpoint->GetUdpPort();
    Send(&kPort);
}

void NetTcpConnection::Receive()
{
    if (!FlushSendQueue())
        return;
    if (m_bAwaitingGreeting && !m_ucHasUdpAddress &&
        timeGetTime() - m_uiAcceptTime > m_pEndpoint->GetGreetingLimit()) {
        // A peer that never says which UDP port it uses is not a client of ours.
        Close();
        return;
    }
    while (m_iState == kNetConnConnected) {
        const int iRead = ws2::recv(m_hSocket, reinterpret_cast<char*>(m_kFrames.GetFreeSpace()),
                                    static_cast<int>(m_kFrames.GetFreeSize()), 0);
        if (iRead == 0) {
            Close();
            return;
        }
        if (iRead == ws2::SOCKET_ERROR) {
            const int iError = ws2::WSAGetLastError();
            if (iError == ws2::WSAEWOULDBLOCK)
                return;
            m_pEndpoint->ReportSocketError(iError);
            m_pEndpoint->RaiseErrorLevel(kNetErrorReceive);
            Close();
            return;
        }
        m_pEndpoint->GetTraffic().uiTcpBytesReceived += static_cast<std::uint64_t>(iRead);
        m_kFrames.Commit(static_cast<std::size_t>(iRead));
        ParseFrames();
    }
}

void NetTcpConnection::ParseFrames()
{
    std::uint8_t aucWork[kNetBufferSize];
    std::uint16_t usLength = 0;
    while (m_iState == kNetConnConnected) {
        const NetFrameReader::Result eResult = m_kFrames.Next(aucWork, usLength);
        if (eResult == NetFrameReader::kNeedMore)
            return;
        if (eResult == NetFrameReader::kTooLong) {
            // Longer than the receive buffer can ever hold: the stream cannot go on.
            m_pEndpoint->CountDropped();
            Close();
            return;
        }
        if (eResult == NetFrameReader::kEmptyFrame) {
            m_pEndpoint->CountDropped();
            continue;
        }
        ++m_pEndpoint->GetTraffic().auiReceived[aucWork[0]];
        NetMessage* pMessage = m_pEndpoint->CreateReceivedMessage(aucWork[0]);
        std::uint16_t usRead = 0;
        if (pMessage) {
            pMessage->SetSource(this);
            usRead = pMessage->Read(aucWork, kNetBufferSize);
        }
        if (pMessage && usRead != 0)
            Process(pMessage);
        else
            m_pEndpoint->CountDropped(); // unknown or local-only type, or refused by Read
    }
}

void NetTcpConnection::Process(NetMessage* pMessage)
{
    if (pMessage->GetType() == kNetMsgUdpPort) {
        if (m_ucHasUdpAddress) {
            Close();
            return;
        }
        std::string kHost;
        std::uint16_t usIgnored = 0;
        SplitNetAddress(m_kAddress, kHost, usIgnored);
        m_kUdpAddress = kHost + ":" + std::to_string(static_cast<NetMsgUdpPort*>(pMessage)->m_usPort);
        m_ucHasUdpAddress = 1;
        NetMsgConnectAck kAck;
        Send(&kAck);
    }
    m_pEndpoint->Dispatch(pMessage);
}
