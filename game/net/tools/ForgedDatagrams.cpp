// ForgedDatagrams: a raw socket that writes whole IPv4 datagrams to 127.0.0.1.
#include "game/net/tools/ForgedDatagrams.h"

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
    m_iSocket = ::socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (m_iSocket < 0) {
        const int iError = errno;
        kError = std::string("a raw socket could not be opened (") + std::strerror(iError) + ")";
        if (iError == EPERM || iError == EACCES)
            kError += ": forging a datagram's source needs root or the CAP_NET_RAW capability";
        return false;
    }
    return true;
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
