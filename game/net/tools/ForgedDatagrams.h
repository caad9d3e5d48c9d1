// ForgedDatagrams: datagrams on loopback whose source port is somebody else's, written
// through a raw socket (the system fills in the IP header's length, identification and
// checksum; the UDP checksum is left out, which IPv4 allows). The destination is always
// 127.0.0.1. A raw socket needs the right to open one (root, or CAP_NET_RAW); without it
// Open fails and says why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ForgedDatagrams {
public:
    ForgedDatagrams() = default;
    ~ForgedDatagrams();
    ForgedDatagrams(const ForgedDatagrams&) = delete;
    ForgedDatagrams& operator=(const ForgedDatagrams&) = delete;

    // False with the reason when the raw socket cannot be opened.
    bool Open(std::string& kError);
    // One datagram from 127.0.0.1:usFromPort to 127.0.0.1:usToPort; true when it went out.
    bool Send(std::uint16_t usFromPort, std::uint16_t usToPort, const std::vector<std::uint8_t>& kPayload);

    // The IP and UDP headers and the payload of such a datagram, as written to the socket.
    static std::vector<std::uint8_t> Packet(std::uint16_t usFromPort, std::uint16_t usToPort,
                                            const std::vector<std::uint8_t>& kPayload);

private:
    int m_iSocket = -1;
};

// The UDP datagrams that reach 127.0.0.1, whoever they are for, read through a raw socket
// (the same right as above): a forger that reads the peers' traffic off loopback.
class LoopbackListener {
public:
    LoopbackListener() = default;
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // False with the reason when the raw socket cannot be opened.
    bool Open(std::string& kError);
    // The next datagram waiting, without waiting; false when none is.
    bool Read(std::uint16_t& usFromPort, std::uint16_t& usToPort, std::vector<std::uint8_t>& kPayload);

private:
    int m_iSocket = -1;
};
