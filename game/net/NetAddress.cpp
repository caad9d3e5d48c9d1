// Address texts "a.b.c.d:port" by which the transport names its peers.
#include "game/net/NetAddress.h"

#include <cstdio>

namespace {
// Constant-initialised, so a test program's setting made before main holds.
std::uint32_t g_uiSearchBroadcast = kNetLanBroadcast;
} // namespace

void SetNetSearchBroadcast(std::uint32_t uiAddress)
{
    g_uiSearchBroadcast = uiAddress;
}

std::uint32_t GetNetSearchBroadcast()
{
    return g_uiSearchBroadcast;
}

std::string FormatNetAddress(std::uint32_t uiAddress, std::uint16_t usPort)
{
    char acText[32];
    std::snprintf(acText, sizeof(acText), "%u.%u.%u.%u:%u", (uiAddress >> 24) & 0xFFu,
                  (uiAddress >> 16) & 0xFFu, (uiAddress >> 8) & 0xFFu, uiAddress & 0xFFu,
                  static_cast<unsigned>(usPort));
    return acText;
}

namespace {

// Decimal 0..65535 with at least one digit and nothing else.
bool ParsePort(const std::string& kText, std::uint16_t& usPort)
{
    if (kText.empty() || kText.size() > 5)
        return false;
    std::uint32_t uiValue = 0;
    for (char c : kText) {
        if (c < '0' || c > '9')
            return false;
        uiValue = uiValue * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (uiValue > 0xFFFFu)
        return false;
    usPort = static_cast<std::uint16_t>(uiValue);
    return true;
}

} // namespace

bool SplitNetAddress(const std::string& kText, std::string& host, std::uint16_t& usPort)
{
    usPort = kDefaultNetPort;
    const std::string::size_type uiColon = kText.rfind(':');
    if (uiColon == std::string::npos) {
        host = kText;
        return true;
    }
    host = kText.substr(0, uiColon);
    std::uint16_t usParsed = 0;
    if (ParsePort(kText.substr(uiColon + 1), usParsed))
        usPort = usParsed;
    return true;
}
