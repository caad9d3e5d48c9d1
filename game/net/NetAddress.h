// Address texts "a.b.c.d:port" by which the transport names its peers.
#pragma once

#include <cstdint>
#include <string>

// Port used when an address text names none.
constexpr std::uint16_t kDefaultNetPort = 33300;

// Where a server search sends its discovery requests (IPv4, host byte order). The default is
// the limited broadcast, for players on a LAN: the search then also sends to each network
// interface's directed broadcast, for networks that drop the limited one. Any other address
// is used alone; test programs set kNetLoopbackBroadcast, which reaches every socket bound
// to the discovery port on this machine and nothing beyond it.
constexpr std::uint32_t kNetLanBroadcast = 0xFFFFFFFFu;      // 255.255.255.255
constexpr std::uint32_t kNetLoopbackBroadcast = 0x7FFFFFFFu; // 127.255.255.255
void SetNetSearchBroadcast(std::uint32_t uiAddress);
std::uint32_t GetNetSearchBroadcast();

// "a.b.c.d:port" of an IPv4 address held in host byte order (most significant byte first).
std::string FormatNetAddress(std::uint32_t uiAddress, std::uint16_t usPort);

// Splits "host:port" at the last colon. Without a colon the whole text is the host and the
// port is 33300; a port text that is not a decimal number from 0 to 65535 also leaves
// 33300. Always answers true.
bool SplitNetAddress(const std::string& kText, std::string& host, std::uint16_t& usPort);
