// CNetServerSearch and CNetServerQuery: discovery replies, queries and their answers.
#include "game/net/CNetServerSearch.h"

#include "game/net/CNetworkDriver.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSession.h"
#include "game/net/NetSystemMessages.h"
#include "game/shell/LobbyListener.h"

#include <bit>
#include <cmath>

CNetServerQuery::CNetServerQuery(CNetworkDriver* pDriver, CNetFoundHost* pHost)
    : CNetConnectionHandler(pDriver->GetSession(), pDriver), m_pHost(pHost)
{
    Register({kNetMsgServerInfo, kNetMsgConnectAck});
    Connect(pHost->m_kAddress);
}

CNetServerQuery::~CNetServerQuery() = default;

void CNetServerQuery::SendRequest()
{
    if (!m_pConnection)
        return;
    NetMsgServerInfoRequest kRequest;
    kRequest.m_uiStamp = std::bit_cast<std::uint32_t>(m_pHost->m_fQueryLife);
    m_pConnection->Send(&kRequest);
}

bool CNetServerQuery::OnMessage(NetMessage* pMessage)
{
    if (!IsOwn(pMessage))
        return false;
    switch (pMessage->GetType()) {
    case kNetMsgConnectAck:
        m_ucConnected = 1;
        SendRequest();
        return true;
    case kNetMsgServerInfo: {
        const auto* pAnswer = static_cast<NetMsgServerInfo*>(pMessage);
        CNetServerInfo kInfo = pAnswer->m_kInfo;
        const float fEcho = std::bit_cast<float>(kInfo.m_uiPortOrStamp);
        const float fRoundTrip = m_pHost->m_fQueryLife - fEcho;
        // The echo must be a stamp this query sent: a time it has lived through.
        if (!pAnswer->IsValid() || !std::isfinite(fEcho) || fRoundTrip < 0.0f || fEcho < 0.0f) {
            m_pDriver->CountDropped();
            return true;
        }
        kInfo.m_kAddress = pMessage->GetSenderAddress();
        kInfo.m_fTime = fRoundTrip;
        kInfo.m_uiPortOrStamp = 0;
        if (ILobbyListener* pkListener = m_pDriver->GetLobbyListener())
            pkListener->OnServerFound(kInfo);
        m_pHost->m_pkQuery.reset(); // deletes this query: nothing after it
        return true;
    }
    case kNetMsgDisconnect:
        ForgetConnection();
        m_pHost->m_pkQuery.reset();
        return true;
    default:
        return false;
    }
}

CNetServerSearch::CNetServerSearch(CNetworkDriver* pDriver, int iPort) : m_pDriver(pDriver)
{
    if (NetSession* pSession = m_pDriver->GetSession()) {
        pSession->SetSearching(static_cast<std::uint16_t>(iPort));
        pSession->AddHandler(kNetMsgDiscoveryReply, this);
    }
}

CNetServerSearch::~CNetServerSearch()
{
    if (NetSession* pSession = m_pDriver->GetSession()) {
        pSession->SetSearching(0);
        pSession->RemoveHandler(kNetMsgDiscoveryReply, this);
    }
    m_kHosts.clear();
}

bool CNetServerSearch::OnMessage(NetMessage* pMessage)
{
    if (pMessage->GetType() != kNetMsgDiscoveryReply)
        return false;
    const std::string& kAddress = pMessage->GetSenderAddress();
    for (const auto& pkHost : m_kHosts)
        if (pkHost->m_kAddress == kAddress)
            return true; // each host is asked once per search
    auto pkHost = std::make_unique<CNetFoundHost>();
    pkHost->m_kAddress = kAddress;
    pkHost->m_pDriver = m_pDriver;
    CNetFoundHost* pHost = pkHost.get();
    m_kHosts.push_back(std::move(pkHost));
    pHost->m_pkQuery = std::make_unique<CNetServerQuery>(m_pDriver, pHost);
    return true;
}

void CNetServerSearch::Tick(float fElapsed)
{
    const float fTimeout = m_pDriver->GetServerQueryTimeout();
    for (const auto& pkHost : m_kHosts) {
        if (!pkHost->m_pkQuery)
            continue;
        pkHost->m_fQueryLife += fElapsed;
        if (pkHost->m_fQueryLife > fTimeout) {
            pkHost->m_pkQuery.reset();
            continue;
        }
        pkHost->m_fResendTimer += fElapsed;
        if (pkHost->m_fResendTimer > 1.0f) {
            pkHost->m_pkQuery->SendRequest();
            pkHost->m_fResendTimer = 0.0f;
        }
    }
}
