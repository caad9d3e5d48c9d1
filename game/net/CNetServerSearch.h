// CNetServerSearch: a search for hosts on the local network. The session broadcasts
// discovery requests; every host that answers is asked for its details over TCP (one
// CNetServerQuery per host, message 1 about once a second, at most the query time-out),
// and its answer becomes a row of the server list.
#pragma once

#include "game/net/CNetConnectionHandler.h"

#include <memory>
#include <string>
#include <vector>

class CNetServerQuery;

// A host that answered the discovery, with its query while that runs.
struct CNetFoundHost {
    std::string m_kAddress;
    CNetworkDriver* m_pDriver = nullptr;
    std::unique_ptr<CNetServerQuery> m_pkQuery;
    // Seconds since the host was found, and since the last message 1.
    float m_fQueryLife = 0.0f;
    float m_fResendTimer = 0.0f;
};

class CNetServerQuery : public CNetConnectionHandler {
public:
    // Registers for the acknowledgement and the answer, and connects to the host.
    CNetServerQuery(CNetworkDriver* pDriver, CNetFoundHost* pHost);
    ~CNetServerQuery() override;

    // The acknowledgement sends message 1; the answer (message 2) or the closed notice ends
    // the query, which deletes itself.
    bool OnMessage(NetMessage* pMessage) override;
    // Message 1 with the query's life as its stamp.
    void SendRequest();

private:
    CNetFoundHost* m_pHost;
};

class CNetServerSearch final : public NetMessageHandler {
public:
    // Searches on the port: discovery goes there, and the search takes the replies.
    CNetServerSearch(CNetworkDriver* pDriver, int iPort);
    // Discovery off; every open query closes; hosts without an answer get no row.
    ~CNetServerSearch();

    // A discovery reply: a new host is queried, a known one ignored.
    bool OnMessage(NetMessage* pMessage) override;
    void Tick(float fElapsed);

    const std::vector<std::unique_ptr<CNetFoundHost>>& GetHosts() const { return m_kHosts; }

private:
    CNetworkDriver* m_pDriver;
    std::vector<std::unique_ptr<CNetFoundHost>> m_kHosts;
};
