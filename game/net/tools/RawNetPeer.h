// A peer that speaks the network's wire by hand over its own loopback sockets: TCP frames
// and datagrams of any bytes, for the transport tests, the fuzz targets, the hostile test
// peer and the benchmark. Everything goes to 127.0.0.1 only. A closed TCP socket is reset at once, so
// many short connections leave nothing waiting in the system.
#pragma once

#include "game/net/NetFrameReader.h"
#include "game/net/NetMessage.h"
#include "platform/winsock/winsock2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rawnet {

using Bytes = std::vector<std::uint8_t>;

inline ws2::sockaddr_in Loopback(std::uint16_t usPort)
{
    ws2::sockaddr_in kAddr{};
    kAddr.sin_family = ws2::AF_INET;
    kAddr.sin_port = ws2::htons(usPort);
    kAddr.sin_addr.s_addr = ws2::htonl(ws2::INADDR_LOOPBACK);
    return kAddr;
}

inline void NonBlocking(ws2::SOCKET hSocket)
{
    ws2::u_long uiOn = 1;
    ws2::ioctlsocket(hSocket, ws2::FIONBIO, &uiOn);
}

// Closes a TCP socket with a reset.
inline void Reset(ws2::SOCKET& hSocket)
{
    if (hSocket == ws2::INVALID_SOCKET)
        return;
    const int iOn = 1;
    ws2::setsockopt(hSocket, ws2::SOL_SOCKET, ws2::SO_LINGER, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
    ws2::closesocket(hSocket);
    hSocket = ws2::INVALID_SOCKET;
}

// A port free for TCP and UDP on loopback at the time of the call (0 when none was found).
inline std::uint16_t FreePort()
{
    for (int iTry = 0; iTry < 50; ++iTry) {
        ws2::SOCKET hUdp = ws2::socket(ws2::AF_INET, ws2::SOCK_DGRAM, ws2::IPPROTO_UDP);
        ws2::sockaddr_in kAddr{};
        kAddr.sin_family = ws2::AF_INET;
        ws2::bind(hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr));
        int iLength = sizeof(kAddr);
        ws2::getsockname(hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), &iLength);
        ws2::SOCKET hTcp = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
        const bool bFree = ws2::bind(hTcp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr)) == 0;
        ws2::closesocket(hTcp);
        ws2::closesocket(hUdp);
        if (bFree)
            return ws2::ntohs(kAddr.sin_port);
    }
    return 0;
}

// Encoded bytes of a message, and the same as one TCP frame.
inline Bytes Encoded(NetMessage& kMessage)
{
    std::uint8_t aucBuffer[kNetBufferSize];
    const std::uint16_t n = kMessage.Encode(aucBuffer, sizeof(aucBuffer));
    return Bytes(aucBuffer, aucBuffer + n);
}

inline Bytes Framed(const Bytes& kBody)
{
    Bytes kFrame = {static_cast<std::uint8_t>(kBody.size() >> 8), static_cast<std::uint8_t>(kBody.size())};
    kFrame.insert(kFrame.end(), kBody.begin(), kBody.end());
    return kFrame;
}

inline Bytes Framed(NetMessage& kMessage)
{
    return Framed(Encoded(kMessage));
}

class Peer {
public:
    // A UDP socket on a loopback port the system picks.
    Peer()
    {
        m_hUdp = ws2::socket(ws2::AF_INET, ws2::SOCK_DGRAM, ws2::IPPROTO_UDP);
        ws2::sockaddr_in kAddr = Loopback(0);
        ws2::bind(m_hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr));
        int iLength = sizeof(kAddr);
        ws2::getsockname(m_hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), &iLength);
        m_usUdpPort = ws2::ntohs(kAddr.sin_port);
        NonBlocking(m_hUdp);
    }
    // Binds the UDP socket to a given loopback port instead (a host's hosting port).
    explicit Peer(std::uint16_t usUdpPort)
    {
        m_hUdp = ws2::socket(ws2::AF_INET, ws2::SOCK_DGRAM, ws2::IPPROTO_UDP);
        ws2::sockaddr_in kAddr = Loopback(usUdpPort);
        if (ws2::bind(m_hUdp, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr)) == 0)
            m_usUdpPort = usUdpPort;
        NonBlocking(m_hUdp);
    }
    ~Peer()
    {
        Reset(m_hTcp);
        if (m_hListen != ws2::INVALID_SOCKET)
            ws2::closesocket(m_hListen);
        ws2::closesocket(m_hUdp);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // A blocking connect to 127.0.0.1:port; the socket is then non-blocking.
    bool Connect(std::uint16_t usPort)
    {
        Reset(m_hTcp);
        m_kReader.Clear();
        m_hTcp = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
        ws2::sockaddr_in kTo = Loopback(usPort);
        if (ws2::connect(m_hTcp, reinterpret_cast<ws2::sockaddr*>(&kTo), sizeof(kTo)) != 0) {
            Reset(m_hTcp);
            return false;
        }
        NonBlocking(m_hTcp);
        const int iOn = 1;
        ws2::setsockopt(m_hTcp, ws2::IPPROTO_TCP, ws2::TCP_NODELAY, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
        return true;
    }
    // Listens on 127.0.0.1:port (non-blocking); Accept takes one waiting connection.
    bool Listen(std::uint16_t usPort)
    {
        m_hListen = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
        ws2::sockaddr_in kAddr = Loopback(usPort);
        if (ws2::bind(m_hListen, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr)) != 0 ||
            ws2::listen(m_hListen, 4) != 0)
            return false;
        NonBlocking(m_hListen);
        return true;
    }
    bool Accept()
    {
        const ws2::SOCKET hNew = ws2::accept(m_hListen, nullptr, nullptr);
        if (hNew == ws2::INVALID_SOCKET)
            return false;
        Reset(m_hTcp);
        m_kReader.Clear();
        m_hTcp = hNew;
        NonBlocking(m_hTcp);
        const int iOn = 1;
        ws2::setsockopt(m_hTcp, ws2::IPPROTO_TCP, ws2::TCP_NODELAY, reinterpret_cast<const char*>(&iOn), sizeof(iOn));
        return true;
    }
    bool HasTcp() const { return m_hTcp != ws2::INVALID_SOCKET; }
    // Whether the other end has closed or reset the TCP connection; whatever arrived before
    // is read and dropped.
    bool IsTcpClosed()
    {
        if (m_hTcp == ws2::INVALID_SOCKET)
            return true;
        char acBuffer[512];
        for (int i = 0; i < 64; ++i) {
            const int n = ws2::recv(m_hTcp, acBuffer, sizeof(acBuffer), 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            return ws2::WSAGetLastError() != ws2::WSAEWOULDBLOCK;
        }
        return false;
    }
    void CloseTcp() { Reset(m_hTcp); }

    bool SendTcp(const std::uint8_t* pBytes, std::size_t uiCount)
    {
        if (m_hTcp == ws2::INVALID_SOCKET || uiCount == 0)
            return false;
        return ws2::send(m_hTcp, reinterpret_cast<const char*>(pBytes), static_cast<int>(uiCount), 0) ==
               static_cast<int>(uiCount);
    }
    bool SendTcp(const Bytes& kBytes) { return SendTcp(kBytes.data(), kBytes.size()); }
    bool SendDatagram(const std::uint8_t* pBytes, std::size_t uiCount, std::uint16_t usPort)
    {
        ws2::sockaddr_in kTo = Loopback(usPort);
        return ws2::sendto(m_hUdp, reinterpret_cast<const char*>(pBytes), static_cast<int>(uiCount), 0,
                           reinterpret_cast<ws2::sockaddr*>(&kTo), sizeof(kTo)) == static_cast<int>(uiCount);
    }
    bool SendDatagram(const Bytes& kBytes, std::uint16_t usPort)
    {
        return SendDatagram(kBytes.data(), kBytes.size(), usPort);
    }

    // The complete frames that arrived so far (each the message's bytes), in order.
    std::vector<Bytes> ReadFrames()
    {
        std::vector<Bytes> kFrames;
        if (m_hTcp == ws2::INVALID_SOCKET)
            return kFrames;
        for (int i = 0; i < 64; ++i) {
            const int n = ws2::recv(m_hTcp, reinterpret_cast<char*>(m_kReader.GetFreeSpace()),
                                    static_cast<int>(m_kReader.GetFreeSize()), 0);
            if (n <= 0)
                break;
            m_kReader.Commit(static_cast<std::size_t>(n));
            std::uint8_t aucWork[kNetBufferSize];
            std::uint16_t usLength = 0;
            NetFrameReader::Result eResult;
            while ((eResult = m_kReader.Next(aucWork, usLength)) != NetFrameReader::kNeedMore) {
                if (eResult == NetFrameReader::kTooLong) {
                    m_kReader.Clear();
                    break;
                }
                if (eResult == NetFrameReader::kFrame)
                    kFrames.emplace_back(aucWork, aucWork + usLength);
            }
        }
        return kFrames;
    }
    // Everything that arrived on the TCP socket so far, as it came.
    Bytes ReadAll()
    {
        Bytes kOut;
        if (m_hTcp == ws2::INVALID_SOCKET)
            return kOut;
        char acBuffer[4096];
        for (int i = 0; i < 100; ++i) {
            const int n = ws2::recv(m_hTcp, acBuffer, sizeof(acBuffer), 0);
            if (n <= 0)
                break;
            kOut.insert(kOut.end(), acBuffer, acBuffer + n);
        }
        return kOut;
    }
    // The datagrams that arrived so far, with the port each came from.
    std::vector<std::pair<Bytes, std::uint16_t>> ReadDatagrams()
    {
        std::vector<std::pair<Bytes, std::uint16_t>> kDatagrams;
        std::uint8_t aucBuffer[kNetBufferSize];
        for (int i = 0; i < 256; ++i) {
            ws2::sockaddr_in kFrom{};
            int iFromLength = sizeof(kFrom);
            const int n = ws2::recvfrom(m_hUdp, reinterpret_cast<char*>(aucBuffer), sizeof(aucBuffer), 0,
                                        reinterpret_cast<ws2::sockaddr*>(&kFrom), &iFromLength);
            if (n <= 0)
                break;
            kDatagrams.emplace_back(Bytes(aucBuffer, aucBuffer + n), ws2::ntohs(kFrom.sin_port));
        }
        return kDatagrams;
    }
    // The port announcement (249) a client sends first on a new connection.
    Bytes Greeting() const
    {
        return {0, 3, 249, static_cast<std::uint8_t>(m_usUdpPort >> 8), static_cast<std::uint8_t>(m_usUdpPort)};
    }
    std::uint16_t GetUdpPort() const { return m_usUdpPort; }
    // The UDP socket's address as a session names its senders.
    std::string UdpAddress() const { return "127.0.0.1:" + std::to_string(m_usUdpPort); }

private:
    ws2::SOCKET m_hTcp = ws2::INVALID_SOCKET;
    ws2::SOCKET m_hUdp = ws2::INVALID_SOCKET;
    ws2::SOCKET m_hListen = ws2::INVALID_SOCKET;
    std::uint16_t m_usUdpPort = 0;
    NetFrameReader m_kReader;
};

} // namespace rawnet
