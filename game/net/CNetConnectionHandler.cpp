// CNetConnectionHandler: one connection to a server and the handler's registrations.
#include "game/net/CNetConnectionHandler.h"

#include "game/net/NetSession.h"
#include "game/net/NetSystemMessages.h"

CNetConnectionHandler::CNetConnectionHandler(NetSession* pSession, CNetworkDriver* pDriver)
    : m_pSession(pSession), m_pDriver(pDriver)
{
    Register({kNetMsgDisconnect});
}

CNetConnectionHandler::~CNetConnectionHandler()
{
    if (m_pConnection)
        m_pConnection->Close();
    if (m_pSession)
        for (int i = 0; i < 256; ++i)
            if (m_abRegistered[i])
                m_pSession->RemoveHandler(static_cast<std::uint8_t>(i), this);
}

void CNetConnectionHandler::Connect(const std::string& kAddress)
{
    m_ucConnected = 0;
    m_pConnection = m_pSession ? m_pSession->Connect(kAddress) : nullptr;
}

bool CNetConnectionHandler::IsOwn(const NetMessage* pMessage) const
{
    return m_pConnection && pMessage && pMessage->GetSource() == m_pConnection;
}

void CNetConnectionHandler::Register(std::initializer_list<std::uint8_t> kTypes)
{
    for (std::uint8_t ucType : kTypes) {
        // Once per type: a second pair would change nothing but the list's length.
        if (m_abRegistered[ucType] || !m_pSession)
            continue;
        m_pSession->AddHandler(ucType, this);
        m_abRegistered[ucType] = true;
    }
}

void CNetConnectionHandler::Unregister(std::initializer_list<std::uint8_t> kTypes)
{
    for (std::uint8_t ucType : kTypes) {
        if (!m_abRegistered[ucType] || !m_pSession)
            continue;
        m_pSession->RemoveHandler(ucType, this);
        m_abRegistered[ucType] = false;
    }
}

void CNetConnectionHandler::ForgetConnection()
{
    m_ucConnected = 0;
    m_pConnection = nullptr;
}
