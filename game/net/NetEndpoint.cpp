// NetEndpoint family: the sockets of one network session and the routing of what arrives.
#include "game/net/NetEndpoint.h"

#include "game/net/NetAddress.h"
#include "game/net/NetMessage.h"
#include "game/net/NetSession.h"
#include "game/net/NetSystemMessages.h"
#include "platform/win32/windows.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------
// NetWinsockEndpoint

int NetWinsockEndpoint::StartWinsock()
{
    ws2::WSADATA kData;
    const int iResult = ws2::WSAStartup(MAKEWORD(2, 0), &kData);
    m_bWinsockStarted = iResult == 0;
    return iResult;
}

void NetWinsockEndpoint::StopWinsock()
{
    if (m_bWinsockStarted)
        ws2::WSACleanup();
    m_bWinsockStarted = false;
}

// ---------------------------------------------------------------------------------------
// NetEndpoint

NetEndpoint::NetEndpoint(NetSession* pSession) : NetUdpEndpoint(pSession)
{
    std::memset(m_aucDatagram, 0, sizeof(m_aucDatagram));
}

NetEndpoint::~NetEndpoint()
{
    if (m_hListening != ws2::INVALID_SOCKET) {
        ws2::closesocket(m_hListening);
        m_hListening = ws2::INVALID_SOCKET;
    }
    if (m_iState == kNetEndpointRunning)
        Stop();
    m_iTickDepth = 0;
    DeleteAllConnections();
    CloseUdp(m_hMainUdp);
    CloseUdp(m_hHostingUdp);
    StopWinsock();
}

void NetEndpoint::Start()
{
    const int iResult = StartWinsock();
    if (iResult == 0) {
        m_iState = kNetEndpointRunning;
        return;
    }
    switch (iResult) {
    case ws2::WSASYSNOTREADY:
    case ws2::WSAVERNOTSUPPORTED:
    case ws2::WSAEINPROGRESS:
    case ws2::WSAEPROCLIM:
    case ws2::WSAEFAULT:
        RaiseErrorLevel(kNetErrorStartup);
        break;
    default:
        break;
    }
}

void NetEndpoint::RaiseErrorLevel(int iLevel)
{
    if (m_pSession)
        m_pSession->RaiseErrorLevel(iLevel);
}

NetMessage* NetEndpoint::CreateMessage(std::uint8_t ucType)
{
    return m_pSession ? m_pSession->CreateMessage(ucType) : nullptr;
}

NetMessage* NetEndpoint::CreateReceivedMessage(std::uint8_t ucType)
{
    return IsLocalOnlyNetMessage(ucType) ? nullptr : CreateMessage(ucType);
}

void NetEndpoint::ReportSocketError(int /*iError*/)
{
}

void NetEndpoint::CloseUdp(ws2::SOCKET& hSocket)
{
    if (hSocket != ws2::INVALID_SOCKET) {
        ws2::closesocket(hSocket);
        hSocket = ws2::INVALID_SOCKET;
    }
}

void NetEndpoint::OpenUdpSocket(ws2::SOCKET& hSocket, std::uint16_t usPort)
{
    if (hSocket != ws2::INVALID_SOCKET)
        return;
    ws2::SOCKET hNew = ws2::socket(ws2::AF_INET, ws2::SOCK_DGRAM, ws2::IPPROTO_UDP);
    if (hNew == ws2::INVALID_SOCKET) {
        ReportSocketError(ws2::WSAGetLastError());
        RaiseErrorLevel(kNetErrorUdp);
        return;
    }
    ws2::sockaddr_in kAddr{};
    kAddr.sin_family = ws2::AF_INET;
    kAddr.sin_port = ws2::htons(usPort);
    kAddr.sin_addr.s_addr = ws2::htonl(m_uiBindAddress);
    bool bOk = ws2::bind(hNew, reinterpret_cast<const ws2::sockaddr*>(&kAddr), sizeof(kAddr)) == 0;
    if (bOk && m_usUdpPort == 0) {
        ws2::sockaddr_in kLocal{};
        int iLength = sizeof(kLocal);
        bOk = ws2::getsockname(hNew, reinterpret_cast<ws2::sockaddr*>(&kLocal), &iLength) == 0;
        if (bOk)
            m_usUdpPort = ws2::ntohs(kLocal.sin_port);
    }
    if (bOk) {
        const int iOn = 1;
        bOk = ws2::setsockopt(hNew, ws2::SOL_SOCKET, ws2::SO_BROADCAST, reinterpret_cast<const char*>(&iOn),
                              sizeof(iOn)) == 0;
    }
    if (bOk) {
        ws2::u_long uiOn = 1;
        bOk = ws2::ioctlsocket(hNew, ws2::FIONBIO, &uiOn) == 0;
    }
    if (!bOk) {
        ReportSocketError(ws2::WSAGetLastError());
        ws2::closesocket(hNew);
        RaiseErrorLevel(kNetErrorUdp);
        return;
    }
    hSocket = hNew;
}

void NetEndpoint::Open(std::uint32_t uiBindAddress)
{
    m_uiBindAddress = uiBindAddress;
    m_bOpened = true;
    OpenUdpSocket(m_hMainUdp, 0);
    if (m_hMainUdp == ws2::INVALID_SOCKET)
        RaiseErrorLevel(kNetErrorUdp);
}

bool NetEndpoint::ConfigureSocket(ws2::SOCKET hSocket)
{
    ws2::u_long uiOn = 1;
    if (ws2::ioctlsocket(hSocket, ws2::FIONBIO, &uiOn) != 0) {
        ReportSocketError(ws2::WSAGetLastError());
        RaiseErrorLevel(kNetErrorTcp);
        return false;
    }
    const int iOn = 1;
    ws2::setsockopt(hSocket, ws2::SOL_SOCKET, ws2::SO_DONTLINGER, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
    ws2::setsockopt(hSocket, ws2::SOL_SOCKET, ws2::SO_KEEPALIVE, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
    ws2::setsockopt(hSocket, ws2::IPPROTO_TCP, ws2::TCP_NODELAY, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
    return true;
}

void NetEndpoint::Listen()
{
    if (!ConfigureSocket(m_hListening)) {
        ws2::closesocket(m_hListening);
        m_hListening = ws2::INVALID_SOCKET;
        return;
    }
    ws2::sockaddr_in kAddr{};
    kAddr.sin_family = ws2::AF_INET;
    kAddr.sin_port = ws2::htons(m_pSession ? m_pSession->GetHostingPort() : 0);
    kAddr.sin_addr.s_addr = ws2::htonl(m_uiBindAddress);
    if (ws2::bind(m_hListening, reinterpret_cast<const ws2::sockaddr*>(&kAddr), sizeof(kAddr)) != 0 ||
        ws2::listen(m_hListening, ws2::SOMAXCONN) != 0) {
        ReportSocketError(ws2::WSAGetLastError());
        RaiseErrorLevel(kNetErrorTcp);
        ws2::closesocket(m_hListening);
        m_hListening = ws2::INVALID_SOCKET;
    }
}

void NetEndpoint::CloseListening()
{
    if (m_hListening != ws2::INVALID_SOCKET) {
        ws2::closesocket(m_hListening);
        m_hListening = ws2::INVALID_SOCKET;
    }
    CloseUdp(m_hHostingUdp);
}

NetConnection* NetEndpoint::CreateConnection()
{
    m_kConnections.push_back(std::make_unique<NetTcpConnection>(this));
    return m_kConnections.back().get();
}

bool NetEndpoint::SendToAll(NetMessage* pMessage)
{
    if (m_iState != kNetEndpointRunning)
        return false;
    bool bAll = true;
    // Sends may close connections but never remove them: the list stays put.
    for (std::size_t i = 0; i < m_kConnections.size(); ++i)
        bAll = m_kConnections[i]->Send(pMessage) && bAll;
    return bAll;
}

bool NetEndpoint::IsTransientSendError(int iError)
{
    switch (iError) {
    case ws2::WSAEWOULDBLOCK:
    case ws2::WSAENOBUFS:
    case ws2::WSAENETUNREACH:
    case ws2::WSAEHOSTUNREACH:
    case ws2::WSAENETDOWN:
    case ws2::WSAEHOSTDOWN:
    case ws2::WSAECONNREFUSED:
    case ws2::WSAECONNRESET:
    case ws2::WSAEADDRNOTAVAIL:
        return true;
    default:
        return false;
    }
}

std::vector<std::uint32_t> NetEndpoint::GetDirectedBroadcasts() const
{
    std::vector<std::uint32_t> kOut;
    ws2::INTERFACE_INFO akInfo[32];
    DWORD dwBytes = 0;
    if (ws2::WSAIoctl(m_hMainUdp, ws2::SIO_GET_INTERFACE_LIST, nullptr, 0, akInfo, sizeof(akInfo), &dwBytes, nullptr,
                      nullptr) != 0)
        return kOut;
    const std::size_t uiCount = std::min<std::size_t>(dwBytes / sizeof(ws2::INTERFACE_INFO), 32);
    for (std::size_t i = 0; i < uiCount; ++i) {
        if (!(akInfo[i].iiFlags & ws2::IFF_UP) || (akInfo[i].iiFlags & ws2::IFF_POINTTOPOINT))
            continue;
        const std::uint32_t uiBroadcast = ws2::ntohl(akInfo[i].iiBroadcastAddress.AddressIn.sin_addr.s_addr);
        if (uiBroadcast == ws2::INADDR_BROADCAST || uiBroadcast == 0)
            continue;
        if (std::find(kOut.begin(), kOut.end(), uiBroadcast) == kOut.end())
            kOut.push_back(uiBroadcast);
    }
    return kOut;
}

bool NetEndpoint::SendDatagram(NetMessage* pMessage, const std::string& kAddress, bool bUseHostingSocket)
{
    ws2::SOCKET& hSocket = (bUseHostingSocket && m_hHostingUdp != ws2::INVALID_SOCKET) ? m_hHostingUdp : m_hMainUdp;
    if (hSocket == ws2::INVALID_SOCKET) {
        RaiseErrorLevel(kNetErrorSend);
        return false;
    }
    std::uint8_t aucBuffer[kNetBufferSize];
    const std::uint16_t usCount = pMessage ? pMessage->Encode(aucBuffer, kNetBufferSize) : 0;
    if (usCount == 0)
        return false; // nothing to send, or longer than a datagram may be

    // Destinations, host order. An empty address is a discovery broadcast to the search's
    // broadcast address; the limited broadcast (the default) also goes to each interface's
    // directed broadcast, for networks that drop it.
    std::vector<std::uint32_t> kTargets;
    std::uint16_t usPort = 0;
    if (kAddress.empty()) {
        usPort = m_pSession ? m_pSession->GetDiscoveryPort() : 0;
        kTargets.push_back(GetNetSearchBroadcast());
        if (kTargets.back() == ws2::INADDR_BROADCAST) {
            for (std::uint32_t uiDirected : GetDirectedBroadcasts())
                kTargets.push_back(uiDirected);
        }
    } else {
        std::string kHost;
        SplitNetAddress(kAddress, kHost, usPort);
        const ws2::u_long uiAddress = ws2::inet_addr(kHost.c_str());
        if (uiAddress == ws2::INADDR_NONE && kHost != "255.255.255.255") {
            RaiseErrorLevel(kNetErrorAddress);
            return false;
        }
        kTargets.push_back(ws2::ntohl(uiAddress));
    }
    // Port 0 is nobody's: the system would refuse it as an invalid argument, which must
    // not count against the socket (a peer may announce it).
    if (usPort == 0)
        return false;

    bool bSent = false;
    for (std::uint32_t uiTarget : kTargets) {
        ws2::sockaddr_in kTo{};
        kTo.sin_family = ws2::AF_INET;
        kTo.sin_port = ws2::htons(usPort);
        kTo.sin_addr.s_addr = ws2::htonl(uiTarget);
        if (ws2::sendto(hSocket, reinterpret_cast<const char*>(aucBuffer), usCount, 0,
                        reinterpret_cast<const ws2::sockaddr*>(&kTo), sizeof(kTo)) == usCount) {
            bSent = true;
            m_kTraffic.uiUdpBytesSent += usCount;
            ++m_kTraffic.auiSent[aucBuffer[0]];
            continue;
        }
        const int iError = ws2::WSAGetLastError();
        ReportSocketError(iError);
        // A full buffer or an unreachable network only loses this datagram; the socket stays.
        if (IsTransientSendError(iError))
            continue;
        RaiseErrorLevel(kNetErrorUdp);
        CloseUdp(hSocket);
        return false;
    }
    return bSent;
}

bool NetEndpoint::ReceiveDatagram(ws2::SOCKET& hSocket)
{
    if (hSocket == ws2::INVALID_SOCKET)
        return false;
    ws2::sockaddr_in kFrom{};
    int iFromLength = sizeof(kFrom);
    const int iRead = ws2::recvfrom(hSocket, reinterpret_cast<char*>(m_aucDatagram), static_cast<int>(kNetBufferSize),
                                    0, reinterpret_cast<ws2::sockaddr*>(&kFrom), &iFromLength);
    if (iRead == ws2::SOCKET_ERROR) {
        const int iError = ws2::WSAGetLastError();
        switch (iError) {
        case ws2::WSAEWOULDBLOCK:
            return false;
        case ws2::WSAEMSGSIZE:
            // Longer than any message may be: dropped whole, the socket stays.
            CountDropped();
            return true;
        case ws2::WSAECONNRESET:
        case ws2::WSAECONNREFUSED:
        case ws2::WSAENETRESET:
            // An earlier datagram to a peer that has gone: nothing wrong with this socket.
            ReportSocketError(iError);
            return false;
        default:
            ReportSocketError(iError);
            RaiseErrorLevel(kNetErrorReceive);
            CloseUdp(hSocket);
            return false;
        }
    }
    if (iRead <= 0) {
        CountDropped(); // an empty datagram holds no message
        return true;
    }
    std::memset(m_aucDatagram + iRead, 0, kNetBufferSize - static_cast<std::size_t>(iRead));
    m_kTraffic.uiUdpBytesReceived += static_cast<std::uint64_t>(iRead);
    NetMessage* pMessage = CreateReceivedMessage(m_aucDatagram[0]);
    if (!pMessage) {
        CountDropped();
        return true;
    }
    const std::uint16_t usRead = pMessage->Read(m_aucDatagram, kNetBufferSize);
    ++m_kTraffic.auiReceived[m_aucDatagram[0]];
    pMessage->SetSenderAddress(FormatNetAddress(ws2::ntohl(kFrom.sin_addr.s_addr), ws2::ntohs(kFrom.sin_port)));
    if (usRead != 0)
        Dispatch(pMessage);
    else
        CountDropped();
    return true;
}

void NetEndpoint::AcceptOne()
{
    if (m_kConnections.size() >= m_uiMaxConnections)
        return; // the rest wait in the system's backlog until a connection goes
    ws2::sockaddr_in kPeer{};
    int iLength = sizeof(kPeer);
    const ws2::SOCKET hNew = ws2::accept(m_hListening, reinterpret_cast<ws2::sockaddr*>(&kPeer), &iLength);
    if (hNew == ws2::INVALID_SOCKET) {
        const int iError = ws2::WSAGetLastError();
        if (iError != ws2::WSAEWOULDBLOCK) {
            ReportSocketError(iError);
            RaiseErrorLevel(kNetErrorTcp);
        }
        return;
    }
    // The accepted socket gets the listening socket's settings explicitly.
    ConfigureSocket(hNew);
    const std::string kAddress = FormatNetAddress(ws2::ntohl(kPeer.sin_addr.s_addr), ws2::ntohs(kPeer.sin_port));
    m_kConnections.push_back(std::make_unique<NetTcpConnection>(this, kAddress, hNew, timeGetTime()));
}

void NetEndpoint::Tick()
{
    if (m_iState != kNetEndpointRunning)
        return;
    ++m_iTickDepth;
    const std::uint16_t usHostingPort = m_pSession ? m_pSession->GetHostingPort() : 0;

    // 1. Sockets: the hosting one while hosting; the main one comes back after a failure.
    if (usHostingPort != 0)
        OpenUdpSocket(m_hHostingUdp, usHostingPort);
    if (m_bOpened && m_hMainUdp == ws2::INVALID_SOCKET)
        OpenUdpSocket(m_hMainUdp, m_usUdpPort);

    // 2. Drain both UDP sockets.
    int iTaken = 0;
    bool bAny = true;
    while (bAny && iTaken < kMaxDatagramsPerTick && m_iState == kNetEndpointRunning) {
        bAny = false;
        if (ReceiveDatagram(m_hHostingUdp)) {
            bAny = true;
            ++iTaken;
        }
        if (m_iState == kNetEndpointRunning && ReceiveDatagram(m_hMainUdp)) {
            bAny = true;
            ++iTaken;
        }
    }

    // 3. Connections, in list order; a dead one is deleted right after its tick.
    for (std::size_t i = 0; i < m_kConnections.size() && m_iState == kNetEndpointRunning;) {
        m_kConnections[i]->Tick();
        if (m_iState == kNetEndpointRunning && m_kConnections[i]->GetState() == kNetConnDead)
            m_kConnections.erase(m_kConnections.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    // 4. Listen and accept one connection.
    if (m_iState == kNetEndpointRunning && usHostingPort != 0 && m_pSession->GetHostingPort() != 0) {
        if (m_hListening == ws2::INVALID_SOCKET) {
            m_hListening = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
            if (m_hListening != ws2::INVALID_SOCKET)
                Listen();
            else {
                ReportSocketError(ws2::WSAGetLastError());
                RaiseErrorLevel(kNetErrorTcp);
            }
        }
        if (m_hListening != ws2::INVALID_SOCKET)
            AcceptOne();
    }

    --m_iTickDepth;
    // A stop from inside a handler left the connections for now; they go here.
    if (m_iTickDepth == 0 && m_iState == kNetEndpointStopped)
        DeleteAllConnections();
}

void NetEndpoint::DeleteAllConnections()
{
    // Deleting may not reenter the list (no notices are sent), but keep it simple: move out.
    std::vector<std::unique_ptr<NetConnection>> kGone;
    kGone.swap(m_kConnections);
    kGone.clear();
}

void NetEndpoint::Stop()
{
    if (m_iState != kNetEndpointRunning)
        return;
    CloseListening();
    for (auto& pConnection : m_kConnections)
        pConnection->Close();
    CloseUdp(m_hMainUdp);
    CloseUdp(m_hHostingUdp);
    m_usUdpPort = 0;
    m_bOpened = false;
    StopWinsock();
    m_iState = kNetEndpointStopped;
    // No tick follows, so no disconnect notices: the connections go now, or once the tick
    // that is running (and may still be inside one of them) has unwound.
    if (m_iTickDepth == 0)
        DeleteAllConnections();
}

void NetEndpoint::Dispatch(NetMessage* pMessage)
{
    if (!pMessage)
        return;
    if (pMessage->GetSource() || pMessage->GetDeliveryClass() == kNetDeliveryDatagram) {
        if (m_pSession)
            m_pSession->Dispatch(pMessage);
        return;
    }
    for (auto& pConnection : m_kConnections) {
        if (pConnection->MatchesAddress(pMessage->GetSenderAddress())) {
            pMessage->SetSource(pConnection.get());
            pConnection->AcceptDatagram(pMessage);
            return;
        }
    }
    CountDropped();
}
