// CMultiSession: host, search, join and leave; the lobby's chat, players and ready flags;
// the race setup; loading, the countdown start and the race clock; failures by state.
#include "game/net/CMultiSession.h"

#include "game/career/CGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/net/CNetGameSettings.h"
#include "game/net/CNetPlayerEntry.h"
#include "game/net/CNetPlayerList.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/ILobbyView.h"
#include "game/net/INetGameLink.h"
#include "game/net/NetAddress.h"
#include "game/net/NetGameMessages.h"
#include "game/shell/StringTable.h"

#include <cstdio>
#include <utility>

namespace {

SessionServer ToSessionServer(const CNetServerInfo& kInfo)
{
    SessionServer kServer;
    kServer.kName = kInfo.m_kServerName;
    kServer.iPlayerCount = kInfo.m_ucPlayerCount;
    kServer.fReplySeconds = kInfo.m_fTime;
    kServer.bJoinable = kInfo.m_bJoinable;
    return kServer;
}

constexpr int kStringReady = 6;
constexpr int kStringJoined = 250;
constexpr int kStringLeft = 251;
constexpr int kAlertKindBuzzer = 0x1000;
constexpr float kLoadedRaceClock = -6.0f;

std::string Format(const char* pcFormat, const std::string& kA, const std::string& kB)
{
    char acText[512];
    std::snprintf(acText, sizeof(acText), pcFormat, kA.c_str(), kB.c_str());
    return acText;
}

} // namespace

CMultiSession::CMultiSession(CNetworkDriver* pDriver) : m_pDriver(pDriver)
{
}

CGame* CMultiSession::Game() const
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    return pkLink ? pkLink->GetGame() : nullptr;
}

CMenuGame* CMultiSession::MenuGame() const
{
    return dynamic_cast<CMenuGame*>(Game());
}

CRaceGame* CMultiSession::RaceGame() const
{
    return dynamic_cast<CRaceGame*>(Game());
}

// --- Menus.

void CMultiSession::SetLocalPlayer()
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    ILobbyListener* pkListener = pkLink ? pkLink->GetApplicationLobbyListener() : nullptr;
    m_pDriver->SetLobbyListener(pkListener ? pkListener : m_pDriver->GetOwnLobbyListener());
    if (!pkLink)
        return;
    const CPlayerProfile& kPlayer = pkLink->GetPlayerProfile();
    CPilotProfile kLocal;
    kLocal.Name = kPlayer.UserName;
    kLocal.TypeSkin = ClampColour(kPlayer.PreferedSkin[0]);
    kLocal.KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(kPlayer.KartNumber));
    m_pDriver->SetLocalProfile(kLocal);
}

void CMultiSession::HostGame(const CNetServerInfo& kHost)
{
    m_iRole = ROLE_HOST;
    m_pDriver->HostGame(kHost);
    m_pDriver->SetServerLimit1(16);
    m_pDriver->SetServerLimit2(8);
}

void CMultiSession::HostGame(int iPort, const std::string& kServerName)
{
    CNetServerInfo kHost;
    kHost.m_uiPortOrStamp = static_cast<std::uint32_t>(iPort);
    kHost.m_kServerName = kServerName;
    HostGame(kHost);
}

void CMultiSession::SearchServers(int iPort)
{
    m_iRole = ROLE_CLIENT;
    m_iSearching = SEARCH_LAN;
    if (iPort != -1)
        m_iSearchPort = iPort;
    // Until a search names a port, the default hosting port is searched.
    m_pDriver->StartServerSearch(m_iSearchPort != -1 ? m_iSearchPort : kDefaultNetPort);
    m_kServerList.clear();
    if (ILobbyView* pkView = m_pDriver->GetLobbyView())
        pkView->ClearServerRows();
    m_fSearchTimer = 0.0f;
}

void CMultiSession::StopSearch()
{
    if (m_iSearching != SEARCH_LAN)
        return;
    m_pDriver->StopServerSearch();
    m_iSearching = SEARCH_NONE;
}

const CNetServerInfo* CMultiSession::GetSelectedServer() const
{
    ILobbyView* pkView = m_pDriver->GetLobbyView();
    const int iRow = pkView ? pkView->GetSelectedServerRow() : -1;
    if (iRow < 0 || iRow >= static_cast<int>(m_kServerList.size()))
        return nullptr;
    return &m_kServerList[static_cast<std::size_t>(iRow)];
}

bool CMultiSession::GetSelectedServer(SessionServer& rkServer)
{
    const CNetServerInfo* pkServer = GetSelectedServer();
    if (!pkServer)
        return false;
    rkServer = ToSessionServer(*pkServer);
    return true;
}

void CMultiSession::JoinSelectedServer()
{
    const CNetServerInfo* pkServer = GetSelectedServer();
    if (!pkServer)
        return;
    const std::string kAddress = pkServer->m_kAddress;
    m_iRole = ROLE_CLIENT;
    StopSearch();
    m_pDriver->JoinGame(kAddress);
    // A refused join has shown its failure and reset the session meanwhile.
    if (m_iRole != ROLE_CLIENT)
        return;
    m_iState = STATE_JOINING;
    m_iSearching = SEARCH_NONE;
}

void CMultiSession::JoinAddress(const std::string& kAddress)
{
    m_iRole = ROLE_CLIENT;
    StopSearch();
    m_pDriver->JoinGame(kAddress);
    if (m_iRole != ROLE_CLIENT)
        return;
    m_iState = STATE_JOINING;
    m_iSearching = SEARCH_TYPED;
}

bool CMultiSession::EveryoneReady() const
{
    const CMenuGame* pkGame = MenuGame();
    if (!pkGame || pkGame->GetRosterSize() == 0)
        return false;
    for (const CPilotProfile& kEntry : pkGame->GetRoster())
        if (!kEntry.ReadyLoadGame)
            return false;
    return true;
}

void CMultiSession::SetLocalReady(bool bReady)
{
    CMenuGame* pkGame = MenuGame();
    CPilotProfile* pkLocal = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    if (!pkLocal)
        return;
    pkLocal->ReadyLoadGame = bReady;
    if (ILobbyView* pkView = m_pDriver->GetLobbyView())
        pkView->UpdateLobbyPlayerRow(pkLocal->PlayerId);
    if (bReady && m_iRole == ROLE_HOST && m_iState == STATE_LOBBY && EveryoneReady()) {
        SendRaceSetup();
        SetLocalReady(false);
    }
}

bool CMultiSession::IsLocalPlayerReady() const
{
    CMenuGame* pkGame = MenuGame();
    const CPilotProfile* pkLocal = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    return pkLocal && pkLocal->ReadyLoadGame;
}

void CMultiSession::CloseNetwork()
{
    if (m_iRole == ROLE_HOST) {
        m_pDriver->LeaveGame();
    } else if (m_iRole == ROLE_CLIENT) {
        StopSearch();
        m_pDriver->LeaveGame();
    }
}

void CMultiSession::Leave()
{
    CloseNetwork();
    Reset();
}

void CMultiSession::Restart()
{
    Leave();
    SetLocalPlayer();
}

void CMultiSession::ReturnToLobby()
{
    m_iState = STATE_LOBBY;
    m_iSearching = SEARCH_NONE;
    if (m_iRole == ROLE_HOST)
        m_pDriver->BackToLobby();
}

void CMultiSession::RefreshChatBox()
{
    ILobbyView* pkView = m_pDriver->GetLobbyView();
    CGame* pkGame = Game();
    int iCategory = 0;
    if (const CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr)
        iCategory = pkCircuit->KartCategory;
    std::vector<ILobbyView::ChatRow> kRows;
    for (ChatLine& kLine : m_akChat) {
        ILobbyView::ChatRow kRow;
        kRow.kColour = RgbaColour{1.0f, 1.0f, 1.0f, 1.0f};
        const CPilotProfile* pkSender = nullptr;
        if (kLine.iSender >= 0) {
            if (auto* pkMenu = dynamic_cast<CMenuGame*>(pkGame))
                pkSender = pkMenu->FindEntry(kLine.iSender);
            else if (auto* pkRace = dynamic_cast<CRaceGame*>(pkGame))
                if (const CRaceContestant* pkContestant = pkRace->GetContestantByKart(kLine.iSender))
                    pkSender = &pkContestant->m_kPilot;
        }
        if (pkSender)
            pkSender->GetColourRgb(kRow.kColour, iCategory);
        else
            kLine.iSender = -1; // its sender has gone: a notice from now on
        kRow.kText = kLine.kText.empty() ? " " : kLine.kText;
        kRows.push_back(kRow);
    }
    if (pkView)
        pkView->ShowChatRows(kRows);
}

bool CMultiSession::CanAcceptPlayer() const
{
    if (m_iState > STATE_LOBBY)
        return false;
    CGame* pkGame = Game();
    const CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkDescription || pkDescription->CurrentCircuit >= pkDescription->CircuitCount())
        return false;
    int iRoster = 0;
    if (const CMenuGame* pkMenu = dynamic_cast<const CMenuGame*>(pkGame))
        iRoster = pkMenu->GetRosterSize();
    else if (const CRaceGame* pkRace = dynamic_cast<const CRaceGame*>(pkGame))
        iRoster = pkRace->GetContestantCount();
    return iRoster < MAX_KARTS;
}

void CMultiSession::Reset()
{
    m_iState = STATE_IDLE;
    m_iRole = ROLE_NONE;
    m_iSearching = SEARCH_NONE;
    m_pDriver->SetLobbyListener(nullptr);
    for (ChatLine& kLine : m_akChat)
        kLine = ChatLine();
}

// --- Lobby listener.

SessionServer CMultiSession::AddFoundServer(const CNetServerInfo& kInfo)
{
    m_kServerList.push_back(kInfo);
    return ToSessionServer(kInfo);
}

ILobbyListener* CMultiSession::GetLobbyEvents()
{
    return m_pDriver->GetOwnLobbyListener();
}

void CMultiSession::SendChat(const std::string& kText)
{
    m_pDriver->SendChat(kText);
}

void CMultiSession::KickPlayer(int iKartNumber)
{
    m_pDriver->KickPlayer(iKartNumber);
}

void CMultiSession::AddFoundServerRow(const CNetServerInfo& kInfo)
{
    m_kServerList.push_back(kInfo);
    char acRow[160];
    std::snprintf(acRow, sizeof(acRow), "%s|%i/8|%i|%s", kInfo.m_kServerName.c_str(), kInfo.m_ucPlayerCount,
                  static_cast<int>(kInfo.m_fTime * 1000.0f), kInfo.m_bJoinable ? GetLocalText(kStringReady) : "");
    if (ILobbyView* pkView = m_pDriver->GetLobbyView())
        pkView->AddServerRow(acRow);
}

void CMultiSession::OnGameSettings(const CNetGameSettings& kSettings)
{
    if (CGame* pkGame = Game())
        kSettings.ApplyToRace(*pkGame);
}

void CMultiSession::AddChatLine(const std::string& kText, int iSender)
{
    for (int i = 0; i + 1 < kChatLines; ++i)
        m_akChat[static_cast<std::size_t>(i)] = m_akChat[static_cast<std::size_t>(i + 1)];
    m_akChat[kChatLines - 1] = ChatLine{kText, iSender};
    RefreshChatBox();
}

std::string CMultiSession::NameOfKart(int iKartNumber) const
{
    CGame* pkGame = Game();
    if (auto* pkMenu = dynamic_cast<CMenuGame*>(pkGame)) {
        if (const CPilotProfile* pkEntry = pkMenu->FindEntry(iKartNumber))
            return pkEntry->Name;
    } else if (auto* pkRace = dynamic_cast<CRaceGame*>(pkGame)) {
        if (const CRaceContestant* pkContestant = pkRace->GetContestantByKart(iKartNumber))
            return pkContestant->m_kPilot.Name;
    }
    return std::string();
}

void CMultiSession::OnPlayerJoined(const CNetPlayerEntry& kEntry)
{
    if (m_iState != STATE_LOBBY) {
        m_iState = STATE_LOBBY;
        m_pDriver->EnterLobby();
    }
    AddChatLine(Format("'%s'%s", kEntry.m_kProfile.Name, GetLocalString(kStringJoined)), -1);
    ILobbyView* pkView = m_pDriver->GetLobbyView();
    if (pkView)
        pkView->ReadSelectedLobbyPlayer();
    if (CMenuGame* pkGame = MenuGame()) {
        std::uint8_t aucStats[5];
        kEntry.GetStats(aucStats);
        pkGame->AddNetPlayer(kEntry.m_kProfile, aucStats);
    }
    if (pkView)
        pkView->FillLobbyPlayerList();
}

void CMultiSession::OnPlayerLeft(int iKartNumber)
{
    if (!IsNetSlot(iKartNumber))
        return;
    ILobbyView* pkView = m_pDriver->GetLobbyView();
    INetGameLink* pkLink = m_pDriver->GetLink();
    switch (m_iState) {
    case STATE_LOBBY: {
        CMenuGame* pkGame = MenuGame();
        const CPilotProfile* pkEntry = pkGame ? pkGame->FindEntry(iKartNumber) : nullptr;
        if (!pkEntry)
            return;
        AddChatLine(Format("'%s'%s", pkEntry->Name, GetLocalString(kStringLeft)), -1);
        if (pkView)
            pkView->ReadSelectedLobbyPlayer();
        pkGame->RemoveEntry(iKartNumber);
        if (pkView)
            pkView->FillLobbyPlayerList();
        return;
    }
    case STATE_SETUP:
        // The race being loaded holds the kart: it leaves once the race has loaded, or the
        // race would wait for it to load.
        m_abLeftBeforeLoaded[iKartNumber] = true;
        return;
    case STATE_LOADED:
    case STATE_COUNTDOWN:
    case STATE_RACING: {
        CRaceGame* pkRace = RaceGame();
        // Kart numbers the race does not hold are nobody's here.
        if (!pkRace || !pkRace->GetContestantByKart(iKartNumber))
            return;
        pkRace->SetKartLeft(iKartNumber, true);
        if (m_iState == STATE_LOADED) {
            // A player who leaves while loading does not hold up the countdown, and its kart,
            // which never raced, does not end the race when it is taken away.
            m_abLoaded[iKartNumber] = true;
            m_abLeftWhileLoading[iKartNumber] = true;
            if (m_iRole == ROLE_HOST)
                StartCountdownWhenLoaded();
        }
        if (pkLink)
            pkLink->OnKartRaceEnd(iKartNumber, 1);
        AddChatLine(Format("'%s'%s", NameOfKart(iKartNumber), GetLocalString(kStringLeft)), -1);
        return;
    }
    default:
        return;
    }
}

void CMultiSession::OnChatMessage(int iKartNumber, const std::string& kText)
{
    AddChatLine(Format("%s: %s", NameOfKart(iKartNumber), kText), iKartNumber);
}

void CMultiSession::OnPlayerProfileChanged(const CPilotProfile& kProfile)
{
    CMenuGame* pkGame = MenuGame();
    CPilotProfile* pkEntry = pkGame ? pkGame->FindEntry(kProfile.PlayerId) : nullptr;
    if (!pkEntry)
        return;
    pkEntry->TypeSkin = ClampColour(kProfile.TypeSkin);
    pkEntry->ReadyLoadGame = kProfile.ReadyLoadGame;
    pkEntry->KartNumber = static_cast<std::uint8_t>(ClampRacingNumber(kProfile.KartNumber));
    ILobbyView* pkView = m_pDriver->GetLobbyView();
    if (kProfile.ReadyLoadGame && m_iRole == ROLE_HOST && m_iState == STATE_LOBBY && EveryoneReady()) {
        SendRaceSetup();
        if (CPilotProfile* pkLocal = pkGame->LocalPlayerEntry()) {
            pkLocal->ReadyLoadGame = false;
            if (pkView)
                pkView->UpdateLobbyPlayerRow(pkLocal->PlayerId);
        }
    }
    if (pkView)
        pkView->UpdateLobbyPlayerRow(kProfile.PlayerId);
}

void CMultiSession::SendRaceSetup()
{
    CMenuGame* pkGame = MenuGame();
    if (!pkGame)
        return;
    if (INetGameLink* pkLink = m_pDriver->GetLink())
        pkLink->SetStartOrder();
    CNetPlayerList kPlayers;
    kPlayers.FillFromGame(*pkGame);
    m_pDriver->SendRaceSetup(kPlayers);
    m_iState = STATE_SETUP;
}

void CMultiSession::OnRaceSetup(const CNetPlayerList& kPlayers)
{
    m_iState = STATE_SETUP;
    for (bool& bLeft : m_abLeftBeforeLoaded)
        bLeft = false;
    for (bool& bLeft : m_abLeftWhileLoading)
        bLeft = false;
    m_pDriver->EnterSetup();
    CMenuGame* pkGame = MenuGame();
    if (m_iRole == ROLE_CLIENT && pkGame)
        kPlayers.ApplyToGame(*pkGame);
    if (INetGameLink* pkLink = m_pDriver->GetLink()) {
        pkLink->TakeProfileFromLocalPlayer();
        pkLink->StartRace();
    }
}

void CMultiSession::OnRaceStart()
{
    if (m_iRole == ROLE_NONE)
        return;
    m_iState = STATE_LOADED;
    m_pDriver->EnterLoading();
    if (CRaceGame* pkRace = RaceGame()) {
        pkRace->m_bClockRunning = false;
        pkRace->m_fRaceClock = kLoadedRaceClock;
    }
    for (bool& bLoaded : m_abLoaded)
        bLoaded = false;
    for (int iKart = 0; iKart < MAX_KARTS; ++iKart)
        if (std::exchange(m_abLeftBeforeLoaded[iKart], false))
            OnPlayerLeft(iKart);
}

bool CMultiSession::IsSlotLoaded(int iKartNumber) const
{
    return IsNetSlot(iKartNumber) && m_abLoaded[iKartNumber];
}

bool CMultiSession::LeftWhileLoading(int iKartNumber) const
{
    return IsNetSlot(iKartNumber) && m_abLeftWhileLoading[iKartNumber];
}

void CMultiSession::StartCountdownWhenLoaded()
{
    CRaceGame* pkRace = RaceGame();
    if (!pkRace || m_iState != STATE_LOADED)
        return;
    for (int i = 0; i < pkRace->GetContestantCount(); ++i) {
        const int iKart = pkRace->KartOfSlot(i);
        if (!IsNetSlot(iKart) || !m_abLoaded[iKart])
            return;
    }
    m_iState = STATE_COUNTDOWN;
    m_pDriver->BeginRacePhase();
    if (INetGameLink* pkLink = m_pDriver->GetLink())
        pkLink->OnStartSignal();
}

void CMultiSession::MarkSlotLoaded(int iKartNumber)
{
    if (!IsNetSlot(iKartNumber))
        return;
    m_abLoaded[iKartNumber] = true;
    if (m_iRole == ROLE_HOST && m_iState == STATE_LOADED)
        StartCountdownWhenLoaded();
}

void CMultiSession::OnRaceClock(float fClock)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    if (m_iState == STATE_LOADED) {
        // The first clock starts the countdown; a later one sets the clock.
        m_iState = STATE_COUNTDOWN;
        m_pDriver->BeginRacePhase();
        if (pkLink)
            pkLink->OnStartSignal();
    } else if (m_iState == STATE_COUNTDOWN || m_iState == STATE_RACING) {
        // The clock only ever moves forward.
        CRaceGame* pkRace = RaceGame();
        if (pkRace && pkRace->m_fRaceClock < fClock)
            pkRace->m_fRaceClock = fClock;
    }
}

void CMultiSession::OnSessionEvent()
{
    if (m_iState == STATE_LOBBY || m_iState == STATE_SETUP)
        return;
    if (m_iState >= STATE_LOADED) {
        if (INetGameLink* pkLink = m_pDriver->GetLink())
            pkLink->RequestMenu();
        return;
    }
    CloseNetwork();
    Reset();
}

void CMultiSession::ShowStatePopup()
{
    int iCode = -1;
    std::string akText[3];
    auto Texts = [&](int iFirst) {
        for (int i = 0; i < 3; ++i)
            akText[i] = GetLocalString(iFirst + i);
    };
    switch (m_iState) {
    case STATE_IDLE:
        iCode = m_iRole == ROLE_HOST ? 4 : 12;
        Texts(200);
        break;
    case STATE_JOINING:
    case STATE_LOBBY:
        if (m_iRole == ROLE_HOST) {
            iCode = 4;
            Texts(210);
        } else if (m_iState == STATE_JOINING) {
            iCode = m_iSearching == SEARCH_TYPED ? 11 : 10;
            Texts(220);
        } else {
            iCode = 5;
            akText[0] = GetLocalString(230);
        }
        break;
    default:
        break;
    }
    if (iCode >= 0)
        if (ILobbyView* pkView = m_pDriver->GetLobbyView()) {
            pkView->SetAlertCode(iCode);
            pkView->ShowAlertPopup(kAlertKindBuzzer, akText[0], akText[1], akText[2]);
        }

    if (m_iState <= STATE_LOBBY) {
        const bool bSearchAgain = m_iRole == ROLE_CLIENT && m_iState != STATE_IDLE;
        CloseNetwork();
        Reset();
        if (bSearchAgain)
            SetLocalPlayer();
        return;
    }
    // From the race setup on: back to the menus, without the network roster. The race game
    // ends abandoned and comes back as a menu game with an empty roster; every other kart
    // also counts as gone. A race set up but not loaded yet drops them from the menu game.
    if (CRaceGame* pkRace = RaceGame()) {
        pkRace->EndState = END_ABANDONED;
        for (int i = 1; i < pkRace->GetContestantCount(); ++i)
            pkRace->SetKartLeft(pkRace->KartOfSlot(i), true);
    } else if (CMenuGame* pkMenu = MenuGame()) {
        while (pkMenu->GetRosterSize() > 1)
            pkMenu->RemoveEntry(pkMenu->GetEntry(pkMenu->GetRosterSize() - 1).PlayerId);
    }
    CloseNetwork();
    Reset();
    if (INetGameLink* pkLink = m_pDriver->GetLink())
        pkLink->RequestMenu();
}

void CMultiSession::Update(float fElapsed)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    if (m_iState == STATE_LOBBY) {
        m_fProfileTimer += fElapsed;
        if (m_fProfileTimer > kProfileInterval) {
            m_fProfileTimer = 0.0f;
            CMenuGame* pkGame = MenuGame();
            if (const CPilotProfile* pkLocal = pkGame ? pkGame->LocalPlayerEntry() : nullptr)
                m_pDriver->SendProfileChange(*pkLocal);
        }
    } else if (m_iState == STATE_COUNTDOWN) {
        CRaceGame* pkRace = RaceGame();
        if (pkLink && pkRace)
            pkLink->OnCountdown(pkRace->m_fRaceClock);
        if (pkLink && pkLink->GetRaceState() == 1) {
            m_iState = STATE_RACING;
            m_pDriver->EnterRaceEnd();
        }
    }
    if (m_iSearching == SEARCH_LAN) {
        m_fSearchTimer += fElapsed;
        if (m_fSearchTimer > kSearchLength) {
            m_pDriver->StopServerSearch();
            m_iSearching = SEARCH_NONE;
        }
    }
}
