// CNetServerConnection: what the host does with each message of one connection.
#include "game/net/CNetServerConnection.h"

#include "game/net/CMultiSession.h"
#include "game/net/CNetServer.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/INetGameLink.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSession.h"
#include "game/net/NetSystemMessages.h"

CNetServerConnection::CNetServerConnection(CNetServer* pServer, CNetworkDriver* pDriver, NetConnection* pConnection)
    : CNetConnectionHandler(pDriver->GetSession(), pDriver), m_pServer(pServer)
{
    m_pConnection = pConnection;
    m_ucConnected = 1;
    Register({kNetMsgServerInfoRequest, kNetMsgJoinRequest, kNetMsgChatToServer, kNetMsgKartStatusToServer});
}

CNetServerConnection::~CNetServerConnection() = default;

void CNetServerConnection::Dropped()
{
    m_pDriver->CountDropped();
}

bool CNetServerConnection::OnMessage(NetMessage* pMessage)
{
    if (!IsOwn(pMessage))
        return false;
    m_fSilence = 0.0f;
    switch (pMessage->GetType()) {
    case kNetMsgServerInfoRequest: {
        NetMsgServerInfo kAnswer;
        kAnswer.m_kInfo.m_uiPortOrStamp = static_cast<NetMsgServerInfoRequest*>(pMessage)->m_uiStamp;
        kAnswer.m_kInfo.m_kServerName = m_pServer->GetServerName();
        kAnswer.m_kInfo.m_ucPlayerCount = static_cast<std::uint8_t>(m_pServer->PlayerCount());
        CMultiSession* pkSession = m_pDriver->GetSessionController();
        kAnswer.m_kInfo.m_bJoinable = pkSession && pkSession->CanAcceptPlayer();
        m_pConnection->Send(&kAnswer);
        // A player's connection stays a player's connection whatever it asks.
        if (m_iState != STATE_JOINED) {
            m_iState = STATE_CLOSING;
            m_fTimer = 0.0f;
        }
        break;
    }
    case kNetMsgJoinRequest: {
        NetMsgJoinGoAhead kGoAhead;
        m_pConnection->Send(&kGoAhead);
        if (!m_bHelloRegistered) {
            Register({kNetMsgHello});
            m_bHelloRegistered = true;
        }
        break;
    }
    case kNetMsgHello:
        OnHello(*static_cast<NetMsgHello*>(pMessage));
        break; // this handler may be gone
    case kNetMsgChatToServer: {
        const auto* pChat = static_cast<NetMsgChatToServer*>(pMessage);
        // Chat is a lobby matter, and each player speaks for itself only.
        if (m_pServer->GetRacePhase() != CNetServer::PHASE_LOBBY || !pChat->IsValid() ||
            !IsFromOwnSlot(pChat->m_ucSlot)) {
            Dropped();
            break;
        }
        NetMsgChat kChat;
        kChat.m_ucSlot = pChat->m_ucSlot;
        kChat.m_kText = pChat->m_kText;
        m_pServer->SendToAll(&kChat);
        break;
    }
    case kNetMsgKartState: {
        const auto* pState = static_cast<NetMsgKartState*>(pMessage);
        if (m_iState != STATE_JOINED || !pState->IsValid()) {
            Dropped();
            break;
        }
        m_pServer->StoreKartState(*pState, m_iPlayerSlot);
        break;
    }
    case kNetMsgProfileChange: {
        const auto* pChange = static_cast<NetMsgProfileChange*>(pMessage);
        if (!pChange->IsValid() || !IsFromOwnSlot(pChange->m_ucSlot)) {
            Dropped();
            break;
        }
        NetMsgProfileUpdate kUpdate;
        kUpdate.SetProfile(pChange->GetProfile());
        m_pServer->SendToAllBut(&kUpdate, m_iPlayerSlot);
        break;
    }
    case kNetMsgPilotEventToServer: {
        const auto* pEvents = static_cast<NetMsgPilotEventToServer*>(pMessage);
        if (!pEvents->IsValid() || !IsFromOwnSlot(pEvents->m_ucSlot)) {
            Dropped();
            break;
        }
        NetMsgPilotEvent kEvents;
        kEvents.m_ucSlot = pEvents->m_ucSlot;
        kEvents.m_bEventA = pEvents->m_bEventA;
        kEvents.m_ucValueA = pEvents->m_ucValueA;
        kEvents.m_bEventB = pEvents->m_bEventB;
        kEvents.m_bEventC = pEvents->m_bEventC;
        kEvents.m_ucValueC = pEvents->m_ucValueC;
        m_pServer->SendToAllBut(&kEvents, m_iPlayerSlot);
        break;
    }
    case kNetMsgKartStatusToServer: {
        const auto* pStatus = static_cast<NetMsgKartStatusToServer*>(pMessage);
        if (m_pServer->GetRacePhase() != CNetServer::PHASE_RACE || !pStatus->IsValid() ||
            !IsFromOwnSlot(pStatus->m_ucSlot) || pStatus->m_ucStatus > 2) {
            Dropped();
            break;
        }
        NetMsgKartStatus kStatus;
        kStatus.m_ucSlot = pStatus->m_ucSlot;
        kStatus.m_fClock = pStatus->m_fClock;
        kStatus.m_ucStatus = pStatus->m_ucStatus;
        if (kStatus.m_ucStatus == 2)
            m_pServer->SendToAll(&kStatus);
        else
            m_pServer->SendToAllBut(&kStatus, m_iPlayerSlot);
        break;
    }
    case kNetMsgDisconnect: {
        m_ucConnected = 0;
        m_iState = STATE_REJECTED;
        m_pServer->RemoveConnection(m_pConnection);
        break; // this handler is gone
    }
    default:
        return false;
    }
    return true;
}

bool CNetServerConnection::OnHello(const NetMsgHello& kHello)
{
    if (kHello.m_kToken != GetNetIdentificationToken()) {
        // Another program or another build: dropped without an answer.
        m_iState = STATE_REJECTED;
        m_pServer->RemoveConnection(m_pConnection);
        return false;
    }
    if (!kHello.IsValid()) {
        Dropped();
        return true;
    }
    CMultiSession* pkSession = m_pDriver->GetSessionController();
    if (m_pServer->PlayerCount() < m_pServer->GetPlayerLimit() && pkSession && pkSession->CanAcceptPlayer()) {
        INetGameLink* pkLink = m_pDriver->GetLink();
        if (CGame* pkGame = pkLink ? pkLink->GetGame() : nullptr) {
            NetMsgGameSettings kSettings;
            kSettings.m_kSettings.FillFromRace(*pkGame);
            if (!kSettings.m_kSettings.m_kCircuits.empty())
                m_pConnection->Send(&kSettings);
        }
        const int iSlot = m_pServer->AddPlayer(this, kHello.GetProfile());
        if (iSlot >= 0) {
            m_iPlayerSlot = iSlot;
            Unregister({kNetMsgJoinRequest, kNetMsgHello});
            Register({kNetMsgProfileChange});
            m_iState = STATE_JOINED;
            return true;
        }
    }
    NetMsgJoinRefused kRefused;
    m_pConnection->Send(&kRefused);
    Unregister({kNetMsgJoinRequest, kNetMsgHello});
    m_iState = STATE_CLOSING;
    m_fTimer = 0.0f;
    return true;
}

void CNetServerConnection::Update(float fElapsed)
{
    m_fTimer += fElapsed;
    m_fSilence += fElapsed;
    if ((m_iState == STATE_GREETING || m_iState == STATE_CLOSING) && m_fTimer >= m_pDriver->GetGreetingLimit()) {
        m_iState = STATE_REJECTED;
        m_pServer->RemoveConnection(m_pConnection); // this handler is gone
    }
}

void CNetServerConnection::EnterLobbyPhase()
{
    Unregister({kNetMsgPilotEventToServer, kNetMsgKartState});
    Register({kNetMsgProfileChange});
}

void CNetServerConnection::EnterLoadingPhase()
{
    m_fSilence = 0.0f;
    Unregister({kNetMsgProfileChange});
    Register({kNetMsgKartState});
}

void CNetServerConnection::EnterCountdownPhase()
{
    Register({kNetMsgPilotEventToServer});
}
