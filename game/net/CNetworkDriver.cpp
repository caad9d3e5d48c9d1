// CNetworkDriver: the network's two steps per frame, the protocols' lifetimes and phases,
// and the race's events to the protocols.
#include "game/net/CNetworkDriver.h"

#include "game/career/CNetRaceResults.h"
#include "game/net/CMultiSession.h"
#include "game/net/CNetClient.h"
#include "game/net/CNetGameLink.h"
#include "game/net/CNetMessageFactory.h"
#include "game/net/CNetPlayerList.h"
#include "game/net/CNetServer.h"
#include "game/net/CNetServerSearch.h"
#include "game/net/CSessionLobbyListener.h"
#include "game/net/ILobbyView.h"
#include "game/net/NetEndpoint.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSession.h"
#include "game/shell/LobbyListener.h"
#include "game/shell/SessionLink.h"

CNetworkDriver::CNetworkDriver() : CDriver("CNetworkDriver")
{
}

CNetworkDriver::~CNetworkDriver()
{
    Stop();
}

bool CNetworkDriver::Start()
{
    if (m_pkSession)
        return true;
    m_pkSession = std::make_unique<NetGameSession>();
    m_pkFactory = std::make_unique<CNetMessageFactory>(m_pkSession.get());
    m_pkSessionController = std::make_unique<CMultiSession>(this);
    m_pkOwnLobbyListener = std::make_unique<CSessionLobbyListener>(m_pkSessionController.get());
    if (!m_pkLink) {
        m_pkOwnLink = std::make_unique<CNetGameLink>();
        m_pkLink = m_pkOwnLink.get();
    }
    if (!m_pkLobbyView) {
        m_pkOwnLobbyView = std::make_unique<CRecordingLobbyView>();
        m_pkLobbyView = m_pkOwnLobbyView.get();
    }
    m_pkSession->Start(m_pkFactory.get());
    m_pkSession->Open(0);
    // The shell, the career and the menus reach the session controller through this.
    SetSessionLink(m_pkSessionController.get());
    m_fServerQueryTimeout = 5.0f;
    m_fConnectLimit = 10.0f;
    m_fJoinRequestInterval = 0.2f;
    m_fJoinRequestTries = 30.0f;
    m_fGreetingLimit = 10.0f;
    return true;
}

void CNetworkDriver::Stop()
{
    m_pkServer.reset();
    m_pkClient.reset();
    m_pkSearch.reset();
    m_pkLobbyListener = nullptr;
    m_pkOwnLobbyListener.reset();
    if (m_pkSessionController && GetSessionLink() == m_pkSessionController.get())
        SetSessionLink(nullptr);
    m_pkSessionController.reset();
    m_pkSession.reset();
    m_pkFactory.reset();
}

int CNetworkDriver::GetRole() const
{
    return m_pkSessionController ? m_pkSessionController->GetRole() : ROLE_NONE;
}

void CNetworkDriver::SetLocalPlayerId(int iKartNumber)
{
    m_kLocalProfile.PlayerId = static_cast<std::uint8_t>(iKartNumber);
}

void CNetworkDriver::Receive(float fElapsed)
{
    if (GetRole() == ROLE_NONE || !m_pkSession)
        return;
    if (m_pkLink)
        m_pkFactory->SetTopSpeedScale(m_pkLink->GetTopSpeedScale());
    m_pkSession->Tick();
    // Each step may end the others (a failure closes the network side): look again each time.
    if (m_pkSearch)
        m_pkSearch->Tick(fElapsed);
    if (m_pkServer)
        m_pkServer->Update(fElapsed);
    if (m_pkClient)
        m_pkClient->Update(fElapsed);
    if (m_pkSessionController)
        m_pkSessionController->Update(fElapsed);
    if (!m_pkSession)
        return;
    const int iLevel = m_pkSession->GetErrorLevel();
    if (iLevel >= 7) {
        // Reported every frame until the session controller leaves the network.
        if (m_pkLobbyListener)
            m_pkLobbyListener->OnNetworkFailure();
    } else if (iLevel >= 1) {
        m_pkSession->ClearErrorLevel();
    }
}

void CNetworkDriver::Send(float fElapsed)
{
    if (GetRole() == ROLE_NONE)
        return;
    if (m_pkClient)
        m_pkClient->SendTick(fElapsed);
    if (m_pkServer)
        m_pkServer->SendTick(fElapsed);
}

// --- Race events.

void CNetworkDriver::OnRaceResults(const CNetRaceResults* pkResults)
{
    if (m_pkServer && pkResults)
        m_pkServer->SendRaceResults(*pkResults);
}

void CNetworkDriver::EnterRaceOver(const CNetRaceResults* /*pkResults*/)
{
    if (m_pkServer)
        m_pkServer->EnterLobbyPhase();
    if (m_pkClient)
        m_pkClient->EnterResults();
}

void CNetworkDriver::OnKartStatus(int iSlot, int iCode)
{
    if (iCode == 2 && m_pkServer)
        m_pkServer->SendKartFinished(iSlot, 1);
    else if (iCode == 3 && m_pkClient)
        m_pkClient->SendKartStatus(iSlot);
}

void CNetworkDriver::OnLapEvent(int iSlot, int iLap, float fLapTime, bool bCounted)
{
    if (m_pkServer)
        m_pkServer->SendLapEvent(iSlot, iLap, fLapTime, bCounted);
}

void CNetworkDriver::SendLocalRaceEnd()
{
    if (m_pkClient)
        m_pkClient->SendDisqualified();
}

void CNetworkDriver::OnPilotEvent(int /*iSlot*/, bool bPressed)
{
    if (m_pkClient)
        m_pkClient->QueuePilotEventA(bPressed ? 1 : 0);
}

void CNetworkDriver::OnPilotSignal(int /*iSlot*/)
{
    if (m_pkClient)
        m_pkClient->QueuePilotEventB();
}

void CNetworkDriver::OnKartAspiration(int /*iSlot*/, bool bActive)
{
    if (m_pkClient)
        m_pkClient->QueuePilotEventC(bActive ? 1 : 0);
}

// --- Session controller and menus.

void CNetworkDriver::SetLocalProfile(const CPilotProfile& kProfile)
{
    m_kLocalProfile = kProfile;
    m_kLocalProfile.m_pkKartRecord = nullptr;
}

void CNetworkDriver::SendChat(const std::string& kText)
{
    if (m_pkClient)
        m_pkClient->SendChat(kText);
}

void CNetworkDriver::SendRaceSetup(const CNetPlayerList& kPlayers)
{
    if (!m_pkServer)
        return;
    NetMsgPlayerList kMessage;
    kMessage.m_kList = kPlayers;
    m_pkServer->SendToAll(&kMessage);
}

void CNetworkDriver::SendProfileChange(const CPilotProfile& kProfile)
{
    if (m_pkClient)
        m_pkClient->SendProfile(kProfile);
}

bool CNetworkDriver::RefuseWhileFailing()
{
    if (!m_pkSession || m_pkSession->GetErrorLevel() == 0)
        return false;
    if (m_pkLobbyListener)
        m_pkLobbyListener->OnNetworkFailure();
    return true;
}

void CNetworkDriver::StartServerSearch(int iPort)
{
    if (RefuseWhileFailing() || !m_pkSession)
        return;
    m_pkSearch.reset();
    m_pkSearch = std::make_unique<CNetServerSearch>(this, iPort);
}

void CNetworkDriver::StopServerSearch()
{
    m_pkSearch.reset();
}

void CNetworkDriver::HostGame(const CNetServerInfo& kHost)
{
    if (RefuseWhileFailing() || !m_pkSession)
        return;
    m_pkClient.reset();
    m_pkServer.reset();
    m_pkServer = std::make_unique<CNetServer>(this, kHost);
    m_pkClient = std::make_unique<CNetClient>(this);
    m_pkClient->ConnectToOwnServer(static_cast<int>(kHost.m_uiPortOrStamp));
}

void CNetworkDriver::LeaveGame()
{
    m_pkServer.reset();
    m_pkClient.reset();
    // Leaving the network ends whatever failure was pending: the next host, join or
    // search starts afresh.
    if (m_pkSession)
        m_pkSession->ClearErrorLevel();
}

void CNetworkDriver::SetServerLimit1(int iCount)
{
    if (m_pkServer)
        m_pkServer->SetConnectionLimit(iCount);
}

void CNetworkDriver::SetServerLimit2(int iCount)
{
    if (m_pkServer)
        m_pkServer->SetPlayerLimit(iCount);
}

void CNetworkDriver::JoinGame(const std::string& kAddress)
{
    if (RefuseWhileFailing() || !m_pkSession)
        return;
    m_pkClient.reset();
    m_pkClient = std::make_unique<CNetClient>(this);
    m_pkClient->Connect(kAddress);
}

void CNetworkDriver::KickPlayer(int iKartNumber)
{
    if (m_pkServer)
        m_pkServer->Kick(iKartNumber);
}

void CNetworkDriver::EnterLobby()
{
    if (m_pkClient)
        m_pkClient->EnterLobby();
}

void CNetworkDriver::EnterSetup()
{
    if (m_pkClient)
        m_pkClient->EnterSetup();
}

void CNetworkDriver::EnterLoading()
{
    if (m_pkServer)
        m_pkServer->EnterLoadingPhase();
    if (m_pkClient)
        m_pkClient->EnterLoading();
}

void CNetworkDriver::BeginRacePhase()
{
    if (m_pkServer)
        m_pkServer->EnterCountdownPhase();
    if (m_pkClient)
        m_pkClient->EnterCountdown();
}

void CNetworkDriver::EnterRaceEnd()
{
    if (m_pkServer)
        m_pkServer->EnterRacePhase();
    if (m_pkClient)
        m_pkClient->EnterRace();
}

void CNetworkDriver::BackToLobby()
{
    if (m_pkServer)
        m_pkServer->SendBackToLobby();
    if (m_pkClient)
        m_pkClient->BackToLobby();
}
