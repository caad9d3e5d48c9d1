// CLobbyListener: lobby events to the session controller, found servers to the server list.
#include "game/gui/CLobbyListener.h"

#include <cmath>

#include "game/gui/CMenuDriver.h"
#include "game/gui/List.h"
#include "game/shell/RendererLock.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"

namespace {

constexpr const char* SERVER_LIST = "mp_server_list";
constexpr int STRING_READY = 6;
constexpr int MAX_PLAYERS = 8;
// Reply times above this many milliseconds show as this.
constexpr int MAX_REPLY_MS = 99999;

ILobbyListener* Session()
{
    ISessionLink* pkSession = GetSessionLink();
    return pkSession ? pkSession->GetLobbyEvents() : nullptr;
}

}  // namespace

CLobbyListener& GetLobbyListener()
{
    static CLobbyListener s_kListener;
    return s_kListener;
}

std::string CLobbyListener::ServerRow(const SessionServer& kServer)
{
    std::string kName = List::RowField(kServer.kName);
    if (kName.size() > NAME_LIMIT)
        kName.resize(NAME_LIMIT);
    const int iPlayers = kServer.iPlayerCount < 0 ? 0 : kServer.iPlayerCount > MAX_PLAYERS ? MAX_PLAYERS
                                                                                          : kServer.iPlayerCount;
    const float fMs = kServer.fReplySeconds * 1000.0f;
    const int iMs = !(fMs > 0.0f) ? 0 : fMs >= static_cast<float>(MAX_REPLY_MS) ? MAX_REPLY_MS : static_cast<int>(fMs);
    return kName + "|" + std::to_string(iPlayers) + "/8|" + std::to_string(iMs) + "|" +
           (kServer.bJoinable ? GetLocalString(STRING_READY) : std::string());
}

void CLobbyListener::OnServerFound(const CNetServerInfo& kInfo)
{
    ISessionLink* pkSession = GetSessionLink();
    if (!pkSession)
        return;
    // The session's list and the rows keep one order: a row index selects the server.
    const SessionServer kServer = pkSession->AddFoundServer(kInfo);
    // Network events arrive outside the menu frame: the new row's text is laid out and its
    // font pages loaded under the renderer lock.
    CRendererLock kLock;
    AddListRow(SERVER_LIST, ServerRow(kServer), 0);
}

void CLobbyListener::OnNetworkFailure()
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnNetworkFailure();
}

void CLobbyListener::OnConnectionFailed()
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnConnectionFailed();
}

void CLobbyListener::OnConnectionLost()
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnConnectionLost();
}

void CLobbyListener::OnPlayerJoined(const CNetPlayerEntry& kEntry)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnPlayerJoined(kEntry);
}

void CLobbyListener::OnPlayerLeft(int iKartNumber)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnPlayerLeft(iKartNumber);
}

void CLobbyListener::OnChat(int iKartNumber, const std::string& kText)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnChat(iKartNumber, kText);
}

void CLobbyListener::OnGameSettings(const CNetGameSettings& kSettings)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnGameSettings(kSettings);
}

void CLobbyListener::OnProfileUpdate(const CPilotProfile& kProfile)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnProfileUpdate(kProfile);
}

void CLobbyListener::OnRaceSetup(const CNetPlayerList& kPlayers)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnRaceSetup(kPlayers);
}

void CLobbyListener::OnRaceClock(float fClock)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnRaceClock(fClock);
}

void CLobbyListener::OnPlayerLoaded(int iKartNumber)
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnPlayerLoaded(iKartNumber);
}

void CLobbyListener::OnBackToLobby()
{
    if (ILobbyListener* pkSession = Session())
        pkSession->OnBackToLobby();
}
