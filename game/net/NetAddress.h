// Address texts "a.b.c.d:port" by which the transport names its peers.
#pragma once

#include <cstdint>
#include <string>

// Port used when an address text names none.
constexpr std::uint16_t kDefaultNetPort = 33300;

// "a.b.c.d:port" of an IPv4 address held in host byte order (most significant byte first).
std::string FormatNetAddress(std::uint32_t uiAddress, std::uint16_t usPort);

// Splits "host:port" at the last colon. Without a colon the whole text is the host and the
// port is 33300; a port text that is not a decimal number from 0 to 65535 also leaves
// 33300. Always answers true.
bool SplitNetAddress(const std::string& kText, std::string& host, std::uint16_t& usPort);
