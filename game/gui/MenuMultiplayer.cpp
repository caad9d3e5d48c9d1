// The multiplayer screens' operations: joining, searching, hosting, the lobby's player list.
#include <charconv>
#include <cstdio>
#include <string>

#include "game/career/CGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuButton.h"
#include "game/gui/TextBox.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"

namespace {

constexpr const char* JOIN_PORT = "multijoueur_join_port";
constexpr const char* ADDRESS = "mp_specify_address";
constexpr const char* SERVER_LIST = "mp_server_list";
constexpr const char* SERVER_NAME = "multijoueur_server_name";
constexpr const char* SERVER_PORT = "multijoueur_port";
constexpr const char* TRACK_LIST = "mp_championnat_liste";
constexpr const char* ACCEPT = "multijoueur_creer_accepter";
constexpr const char* PLAYER_LIST = "multijoueur_champ_mp_liste_joueur";
constexpr const char* LOBBY = "container_mp_champ_menu_principal";
constexpr int GAME_TYPE_MULTIPLAYER = 3;
constexpr int STRING_READY = 6;
constexpr int STRING_SHORT = 18;
constexpr int STRING_LONG = 19;

MultiChampionshipChoice g_kChoice;
int g_iLobbyPlayer = -1;

// A decimal port in 1024..65535 and nothing else.
bool ParsePort(const std::string& kText, int& riPort)
{
    long lPort = 0;
    const char* pcEnd = kText.data() + kText.size();
    auto [pcStop, eError] = std::from_chars(kText.data(), pcEnd, lPort);
    if (eError != std::errc() || pcStop != pcEnd || lPort < 1024 || lPort > 65535)
        return false;
    riPort = static_cast<int>(lPort);
    return true;
}

std::string BoxText(const char* pcName)
{
    auto* pkBox = FindMenuControl<TextBox>(pcName);
    return pkBox ? pkBox->GetText() : std::string();
}

// The port of the join box: the profile keeps it; a port that is not allowed gives the
// default one and the box shows the port stored before.
int JoinPort()
{
    CPlayerProfile& kProfile = GetCurrentProfile();
    const int iStored = kProfile.MultiServerPort;
    int iPort = 0;
    if (!ParsePort(BoxText(JOIN_PORT), iPort)) {
        iPort = CMenuDriver::DEFAULT_PORT;
        if (auto* pkBox = FindMenuControl<TextBox>(JOIN_PORT))
            pkBox->AssignText(std::to_string(iStored));
    }
    kProfile.MultiServerPort = iPort;
    return iPort;
}

// The tracks of the class in table order.
std::vector<int> TracksOfClass(int iClass)
{
    std::vector<int> kTracks;
    if (iClass < 0 || iClass >= KART_CATEGORY_COUNT)
        return kTracks;
    for (int i = 0; i < TRACK_COUNT; ++i)
        if (const CTrackInfo* pkTrack = GetTrackInfo(i))
            if (pkTrack->InCategory[iClass])
                kTracks.push_back(i);
    return kTracks;
}

// "name|ready" of a lobby row; the name comes from the network.
std::string LobbyRow(const CPilotProfile& kEntry)
{
    return List::RowField(kEntry.Name) + "|" + (kEntry.ReadyLoadGame ? GetLocalString(STRING_READY) : std::string());
}

}  // namespace

int ReadPortText(const std::string& kText)
{
    int iPort = 0;
    return ParsePort(kText, iPort) ? iPort : CMenuDriver::DEFAULT_PORT;
}

MultiChampionshipChoice& GetMultiChampionshipChoice()
{
    return g_kChoice;
}

void ResetMultiChampionshipChoice()
{
    g_kChoice = MultiChampionshipChoice();
}

int GetRememberedLobbyPlayer()
{
    return g_iLobbyPlayer;
}

void CMenuDriver::JoinSpecifiedAddress()
{
    const int iPort = JoinPort();
    std::string kAddress = BoxText(ADDRESS);
    if (kAddress.empty())
        return;
    if (CMenuGame* pkGame = GetCurrentMenuGame())
        pkGame->NewGame(GAME_TYPE_MULTIPLAYER);
    if (kAddress.find(':') == std::string::npos)
        kAddress += ":" + std::to_string(iPort);
    if (ISessionLink* pkSession = GetSessionLink())
        pkSession->JoinAddress(kAddress);
    SetAlertCode(9);
    ShowAlertPopup(3, GetLocalString(260), GetLocalString(261) + " " + kAddress + "...", "");
}

void CMenuDriver::RefreshServerList()
{
    ISessionLink* pkSession = GetSessionLink();
    if (pkSession)
        pkSession->StopSearch();
    const int iPort = JoinPort();
    if (auto* pkList = FindMenuControl<List>(SERVER_LIST))
        pkList->Clear();
    if (pkSession)
        pkSession->SearchServers(iPort);
}

void CMenuDriver::ReadServerSettings()
{
    CPlayerProfile& kProfile = GetCurrentProfile();
    kProfile.MultiServerName = BoxText(SERVER_NAME);
    kProfile.MultiServerPort = ReadPortText(BoxText(SERVER_PORT));
}

void CMenuDriver::FillMultiplayerTrackList()
{
    auto* pkList = FindMenuControl<List>(TRACK_LIST);
    if (!pkList)
        return;
    pkList->Clear();
    for (int iTrack : TracksOfClass(GetCurrentProfile().MultiServerClass)) {
        const std::string kName = GetTrackInfo(iTrack)->GetDisplayName();
        for (int iLong = 0; iLong < 2; ++iLong) {
            FastFont* pkRow = AddListRow(TRACK_LIST, kName + " - " + GetLocalString(iLong ? STRING_LONG : STRING_SHORT), 0);
            if (!pkRow)
                continue;
            for (const auto& [iChosen, bLong] : g_kChoice.kTracks)
                if (iChosen == iTrack && bLong == (iLong != 0))
                    pkRow->SetSelected(true);
        }
    }
}

void CMenuDriver::AcceptCreateServer()
{
    if (m_iAlertCode != 0)
        return;
    CPlayerProfile& kProfile = GetCurrentProfile();
    auto* pkList = FindMenuControl<List>(TRACK_LIST);
    g_kChoice.kTracks.clear();
    const std::vector<int> kTracks = TracksOfClass(kProfile.MultiServerClass);
    for (size_t k = 0; k < kTracks.size() && pkList; ++k) {
        for (int iLong = 0; iLong < 2; ++iLong) {
            Control* pkRow = pkList->GetChild(static_cast<int>(2 * k) + iLong);
            if (pkRow && pkRow->IsSelected())
                g_kChoice.kTracks.emplace_back(kTracks[k], iLong != 0);
        }
    }
    g_kChoice.iServerClass = kProfile.MultiServerClass;
    CGame* pkGame = GetCurrentGame();
    if (pkGame && pkGame->GetDescription()) {
        std::vector<CircuitChoice> kCircuits;
        for (const auto& [iTrack, bLong] : g_kChoice.kTracks)
            kCircuits.push_back(CircuitChoice{iTrack, bLong ? 1 : 0});
        pkGame->GetDescription()->AddCircuits(kCircuits, g_kChoice.iServerClass, kProfile.MultiServerTemperature,
                                              g_kChoice.iLapCount);
    }
    if (ISessionLink* pkSession = GetSessionLink()) {
        pkSession->SetLocalPlayer();
        pkSession->HostGame(kProfile.MultiServerPort, kProfile.MultiServerName);
    }
    SetAlertCode(3);
    if (auto* pkAccept = FindMenuControl<BaseGUI>(ACCEPT))
        pkAccept->SetActivated(false);
}

void CMenuDriver::AskLeaveLobby()
{
    SetAlertCode(2);
    ShowAlertPopup(1, GetLocalString(262), GetLocalString(263), "");
}

void CMenuDriver::AnswerLeaveLobby(int iAnswer)
{
    if (iAnswer == 2) {
        ShowContainer(LOBBY);
        return;
    }
    ISessionLink* pkSession = GetSessionLink();
    const int iRole = pkSession ? pkSession->GetRole() : ISessionLink::ROLE_NONE;
    if (pkSession)
        pkSession->Leave();
    if (iRole == ISessionLink::ROLE_HOST) {
        RequestScript("menu_multijoueur.txt", "container_multijoueur_create_game", false);
        return;
    }
    if (pkSession)
        pkSession->SetLocalPlayer();
    RequestScript("menu_multijoueur_select_server.txt", "container_multijoueur_select_server", false);
}

void CMenuDriver::KickSelectedPlayer()
{
    auto* pkList = FindMenuControl<List>(PLAYER_LIST);
    CMenuGame* pkGame = GetCurrentMenuGame();
    const int iRow = pkList ? pkList->GetSelectedIndex() : -1;
    if (iRow <= 0 || !pkGame || iRow >= pkGame->GetRosterSize())
        return;
    if (ISessionLink* pkSession = GetSessionLink())
        pkSession->KickPlayer(pkGame->GetEntry(iRow).PlayerId);
}

void ReadSelectedLobbyPlayer()
{
    auto* pkList = FindMenuControl<List>(PLAYER_LIST);
    if (!pkList)
        return;
    CMenuGame* pkGame = GetCurrentMenuGame();
    const int iRow = pkList->GetSelectedIndex();
    g_iLobbyPlayer = pkGame && iRow >= 0 && iRow < pkGame->GetRosterSize() ? pkGame->GetEntry(iRow).PlayerId : -1;
}

void FillLobbyPlayerList()
{
    auto* pkList = FindMenuControl<List>(PLAYER_LIST);
    if (!pkList)
        return;
    pkList->Clear();
    CMenuGame* pkGame = GetCurrentMenuGame();
    if (!pkGame)
        return;
    int iSelect = -1;
    for (int i = 0; i < pkGame->GetRosterSize(); ++i) {
        const CPilotProfile& kEntry = pkGame->GetEntry(i);
        AddListRow(PLAYER_LIST, LobbyRow(kEntry), 0);
        if (kEntry.PlayerId == g_iLobbyPlayer)
            iSelect = i;
    }
    if (iSelect >= 0)
        pkList->SelectRow(iSelect);
}

void CMenuDriver::UpdateLobbyPlayerRow(int iPlayerId)
{
    CMenuGame* pkGame = GetCurrentMenuGame();
    auto* pkList = FindMenuControl<List>(PLAYER_LIST);
    if (!pkGame || !pkList)
        return;
    const int iRow = pkGame->SlotOfKart(iPlayerId);
    if (iRow < 0 || iRow >= pkGame->GetRosterSize())
        return;
    if (auto* pkText = dynamic_cast<FastFont*>(pkList->GetChild(iRow)))
        pkText->SetText(LobbyRow(pkGame->GetEntry(iRow)).c_str());
}
