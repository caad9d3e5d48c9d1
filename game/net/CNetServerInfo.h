// CNetServerInfo: a host as the network describes it: the record that starts a host (port
// and name), the answer to a server query and a row of the search's server list.
#pragma once

#include <cstdint>
#include <string>

class CNetServerInfo {
public:
    virtual ~CNetServerInfo() = default;

    // The hosting port when the record starts a host; the query's stamp when it travels.
    std::uint32_t m_uiPortOrStamp = 0;
    std::string m_kServerName;
    // "a.b.c.d:port" of the host as the searching machine sees it.
    std::string m_kAddress;
    // Round-trip time of the query, in seconds.
    float m_fTime = 0.0f;
    std::uint8_t m_ucPlayerCount = 0;
    // The host would take one more player.
    bool m_bJoinable = false;
};

