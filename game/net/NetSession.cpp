// NetSession: handlers, discovery, dispatch and the error level; NetGameSession adds the
// endpoint and the local address list.
#include "game/net/NetSession.h"

#include "game/net/NetSystemMessages.h"
#include "platform/winsock/winsock2.h"

#include <algorithm>
#include <cstring>

namespace {
// One for the whole program; keeps its value between searches.
int g_iDiscoveryCounter = NetSession::kDiscoveryCounterStart;
} // namespace

int NetSession::GetDiscoveryCounter()
{
    return g_iDiscoveryCounter;
}

void NetSession::SetDiscoveryCounter(int iValue)
{
    g_iDiscoveryCounter = iValue;
}

NetSession::~NetSession()
{
    Stop();
    m_pRetiredEndpoint.reset();
}

void NetSession::Start(NetMessageFactory* pFactory)
{
    m_pFactory = pFactory;
    m_iState = kNetSessionRunning;
}

void NetSession::Stop()
{
    if (m_iState != kNetSessionRunning)
        return;
    if (m_pEndpoint) {
        m_pEndpoint->Stop();
        // Inside a tick the endpoint may still be on the call stack: it goes once that unwinds.
        if (m_iTickDepth > 0)
            m_pRetiredEndpoint = std::move(m_pEndpoint);
        else
            m_pEndpoint.reset();
    }
    m_iState = kNetSessionStopped;
}

void NetSession::Open(std::uint32_t /*uiBindAddress*/)
{
}

const std::vector<std::uint32_t>* NetSession::GetLocalAddresses()
{
    return nullptr;
}

void NetSession::Tick()
{
    if (m_iState < kNetSessionRunning || !m_pEndpoint)
        return;
    ++m_iTickDepth;
    if (m_usDiscoveryPort != 0 && ++g_iDiscoveryCounter >= kDiscoveryInterval) {
        NetMsgDiscoveryRequest kRequest;
        m_pEndpoint->SendDatagram(&kRequest, std::string(), true);
        g_iDiscoveryCounter = 0;
    }
    if (m_pEndpoint)
        m_pEndpoint->Tick();
    --m_iTickDepth;
    if (m_iTickDepth == 0)
        m_pRetiredEndpoint.reset();
}

int NetSession::AddHandler(std::uint8_t ucType, NetMessageHandler* pHandler)
{
    m_kHandlers.emplace_back(ucType, pHandler);
    return static_cast<int>(GetHandlerCount());
}

void NetSession::RemoveHandler(std::uint8_t ucType, NetMessageHandler* pHandler)
{
    for (auto& kPair : m_kHandlers)
        if (kPair.first == ucType && kPair.second == pHandler) {
            // Cleared in place: a dispatch under way keeps its positions.
            kPair.second = nullptr;
            m_bHandlersRemoved = true;
        }
    if (m_iDispatchDepth == 0)
        CompactHandlers();
}

void NetSession::CompactHandlers()
{
    if (!m_bHandlersRemoved)
        return;
    m_kHandlers.erase(std::remove_if(m_kHandlers.begin(), m_kHandlers.end(),
                                     [](const auto& kPair) { return kPair.second == nullptr; }),
                      m_kHandlers.end());
    m_bHandlersRemoved = false;
}

std::size_t NetSession::GetHandlerCount() const
{
    return static_cast<std::size_t>(std::count_if(m_kHandlers.begin(), m_kHandlers.end(),
                                                  [](const auto& kPair) { return kPair.second != nullptr; }));
}

NetConnection* NetSession::Connect(const std::string& kAddress)
{
    if (!m_pEndpoint)
        return nullptr;
    NetConnection* pConnection = m_pEndpoint->CreateConnection();
    pConnection->SetAddress(kAddress);
    return pConnection;
}

void NetSession::CloseAllConnections()
{
    if (m_iState != kNetSessionRunning || !m_pEndpoint)
        return;
    for (std::size_t i = 0; i < m_pEndpoint->GetConnectionCount(); ++i)
        m_pEndpoint->GetConnection(i)->Close();
}

void NetSession::SetSearching(std::uint16_t usPort)
{
    m_usDiscoveryPort = usPort;
    for (auto& kPair : m_kHandlers)
        if (kPair.first == kNetMsgDiscoveryReply && kPair.second) {
            kPair.second = nullptr;
            m_bHandlersRemoved = true;
        }
    if (m_iDispatchDepth == 0)
        CompactHandlers();
}

void NetSession::SetHostingPort(std::uint16_t usPort)
{
    if (m_usHostingPort != 0 && m_pEndpoint)
        m_pEndpoint->CloseListening();
    m_usHostingPort = usPort;
}

NetMessage* NetSession::CreateMessage(std::uint8_t ucType)
{
    if (m_iState != kNetSessionRunning || !m_pFactory)
        return nullptr;
    return m_pFactory->Create(ucType);
}

void NetSession::Dispatch(NetMessage* pMessage)
{
    if (!pMessage)
        return;
    if (pMessage->GetType() == kNetMsgDiscoveryRequest && m_usHostingPort != 0 && m_pEndpoint) {
        NetMsgDiscoveryReply kReply;
        m_pEndpoint->SendDatagram(&kReply, pMessage->GetSenderAddress(), true);
    }
    ++m_iDispatchDepth;
    // Handlers added meanwhile wait for the next message; removed ones are skipped.
    const std::size_t uiCount = m_kHandlers.size();
    bool bTaken = false;
    for (std::size_t i = 0; i < uiCount && !bTaken; ++i) {
        const auto kPair = m_kHandlers[i];
        bTaken = kPair.second && kPair.first == pMessage->GetType() && kPair.second->OnMessage(pMessage);
    }
    // The game's messages that nobody takes came in the wrong phase or from a stranger.
    if (!bTaken && pMessage->GetType() < kNetMsgUdpPort)
        ++m_uiUnhandled;
    --m_iDispatchDepth;
    if (m_iDispatchDepth == 0)
        CompactHandlers();
}

void NetSession::RaiseErrorLevel(int iLevel)
{
    m_iErrorLevel = std::max(m_iErrorLevel, iLevel);
}

// ---------------------------------------------------------------------------------------
// NetGameSession

void NetGameSession::Start(NetMessageFactory* pFactory)
{
    NetSession::Start(pFactory);
    m_pEndpoint = std::make_unique<NetEndpoint>(this);
    m_pEndpoint->Start();
}

void NetGameSession::Open(std::uint32_t uiBindAddress)
{
    if (m_pEndpoint)
        m_pEndpoint->Open(uiBindAddress);
}

const std::vector<std::uint32_t>* NetGameSession::GetLocalAddresses()
{
    if (!m_kLocalAddresses.empty())
        return &m_kLocalAddresses;
    char acName[255] = {};
    if (ws2::gethostname(acName, sizeof(acName)) != 0)
        return &m_kLocalAddresses;
    ws2::hostent* pkHost = ws2::gethostbyname(acName);
    if (!pkHost || pkHost->h_length != 4 || !pkHost->h_addr_list)
        return &m_kLocalAddresses;
    for (char** ppcEntry = pkHost->h_addr_list; *ppcEntry; ++ppcEntry) {
        std::uint32_t uiAddress = 0;
        std::memcpy(&uiAddress, *ppcEntry, 4);
        m_kLocalAddresses.push_back(uiAddress);
    }
    return &m_kLocalAddresses;
}
