// ForgedDatagrams: a raw socket that writes whole IPv4 datagrams to 127.0.0.1.
#include "game/net/tools/ForgedDatagrams.h"
#include "game/net/tools/WireNumbers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001u; // 127.0.0.1, host order
constexpr std::size_t kIpHeader = 20;
constexpr std::size_t kUdpHeader = 8;

void Put16(std::vector<std::uint8_t>& k, std::size_t uiAt, std::uint16_t usValue)
{
    k[uiAt] = static_cast<std::uint8_t>(usValue >> 8);
    k[uiAt + 1] = static_cast<std::uint8_t>(usValue);
}

void Put32(std::vector<std::uint8_t>& k, std::size_t uiAt, std::uint32_t uiValue)
{
    for (int i = 0; i < 4; ++i)
        k[uiAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(uiValue >> (24 - 8 * i));
}

int OpenRaw(int iProtocol, std::string& kError)
{
    const int iSocket = ::socket(AF_INET, SOCK_RAW, iProtocol);
    if (iSocket < 0) {
        const int iError = errno;
        kError = std::string("a raw socket could not be opened (") + std::strerror(iError) + ")";
        if (iError == EPERM || iError == EACCES)
            kError += ": a raw socket needs root or the CAP_NET_RAW capability";
    }
    return iSocket;
}

} // namespace

ForgedDatagrams::~ForgedDatagrams()
{
    if (m_iSocket >= 0)
        ::close(m_iSocket);
}

bool ForgedDatagrams::Open(std::string& kError)
{
    if (m_iSocket >= 0)
        return true;
    // IPPROTO_RAW: every datagram written carries its own IP header.
    m_iSocket = OpenRaw(IPPROTO_RAW, kError);
    return m_iSocket >= 0;
}

std::vector<std::uint8_t> ForgedDatagrams::Packet(std::uint16_t usFromPort, std::uint16_t usToPort,
                                                  const std::vector<std::uint8_t>& kPayload)
{
    std::vector<std::uint8_t> k(kIpHeader + kUdpHeader + kPayload.size(), 0);
    k[0] = 0x45; // version 4, five 32-bit words of header
    Put16(k, 2, static_cast<std::uint16_t>(k.size()));
    k[8] = 64; // time to live
    k[9] = IPPROTO_UDP;
    Put32(k, 12, kLoopback);
    Put32(k, 16, kLoopback);
    Put16(k, kIpHeader, usFromPort);
    Put16(k, kIpHeader + 2, usToPort);
    Put16(k, kIpHeader + 4, static_cast<std::uint16_t>(kUdpHeader + kPayload.size()));
    std::copy(kPayload.begin(), kPayload.end(), k.begin() + static_cast<std::ptrdiff_t>(kIpHeader + kUdpHeader));
    return k;
}

bool ForgedDatagrams::Send(std::uint16_t usFromPort, std::uint16_t usToPort, const std::vector<std::uint8_t>& kPayload)
{
    if (m_iSocket < 0)
        return false;
    const std::vector<std::uint8_t> kPacket = Packet(usFromPort, usToPort, kPayload);
    sockaddr_in kTo{};
    kTo.sin_family = AF_INET;
    kTo.sin_addr.s_addr = htonl(kLoopback);
    return ::sendto(m_iSocket, kPacket.data(), kPacket.size(), 0, reinterpret_cast<const sockaddr*>(&kTo),
                    sizeof(kTo)) == static_cast<ssize_t>(kPacket.size());
}

LoopbackListener::~LoopbackListener()
{
    if (m_iSocket >= 0)
        ::close(m_iSocket);
}

bool LoopbackListener::Open(std::string& kError)
{
    if (m_iSocket >= 0)
        return true;
    // A raw UDP socket gets a copy of every UDP datagram the machine receives, headers and all.
    m_iSocket = OpenRaw(IPPROTO_UDP, kError);
    if (m_iSocket < 0)
        return false;
    // Room for the bursts of the other forgers between two reads.
    const int iBuffer = 4 << 20;
    ::setsockopt(m_iSocket, SOL_SOCKET, SO_RCVBUF, &iBuffer, sizeof(iBuffer));
    return true;
}

bool LoopbackListener::Read(std::uint16_t& usFromPort, std::uint16_t& usToPort, std::vector<std::uint8_t>& kPayload)
{
    std::uint8_t aucPacket[65536];
    while (m_iSocket >= 0) {
        const ssize_t iRead = ::recv(m_iSocket, aucPacket, sizeof(aucPacket), MSG_DONTWAIT);
        if (iRead <= 0)
            return false;
        const std::size_t uiSize = static_cast<std::size_t>(iRead);
        if (uiSize < kIpHeader || (aucPacket[0] >> 4) != 4)
            continue;
        const std::size_t uiIpHeader = static_cast<std::size_t>(aucPacket[0] & 0x0F) * 4;
        const std::uint32_t uiTo = wire::Read32(aucPacket + 16);
        if (aucPacket[9] != IPPROTO_UDP || uiTo != kLoopback || uiIpHeader < kIpHeader ||
            uiSize < uiIpHeader + kUdpHeader)
            continue;
        const std::uint8_t* pUdp = aucPacket + uiIpHeader;
        usFromPort = static_cast<std::uint16_t>((pUdp[0] << 8) | pUdp[1]);
        usToPort = static_cast<std::uint16_t>((pUdp[2] << 8) | pUdp[3]);
        const std::size_t uiLength = static_cast<std::size_t>((pUdp[4] << 8) | pUdp[5]);
        if (uiLength < kUdpHeader || uiIpHeader + uiLength > uiSize)
            continue;
        kPayload.assign(pUdp + kUdpHeader, pUdp + uiLength);
        return true;
    }
    return false;
}
