// CMenuLobbyView: each lobby view call on the menu driver's controls.
#include "game/program/CMenuLobbyView.h"

#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"

namespace {

constexpr const char* SERVER_LIST = "mp_server_list";
constexpr const char* CHAT_BOX = "multijoueur_champ_mp_chat";
constexpr int ROW_WHITE = 2;

}  // namespace

void CMenuLobbyView::SetAlertCode(int iCode)
{
    if (CMenuDriver* pkMenus = CMenuDriver::GetInstance())
        pkMenus->SetAlertCode(iCode);
}

void CMenuLobbyView::ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                                    const std::string& kText3)
{
    ::ShowAlertPopup(iKind, kText1, kText2, kText3);
}

void CMenuLobbyView::AddServerRow(const std::string& kRow)
{
    AddListRow(SERVER_LIST, kRow, 0);
}

void CMenuLobbyView::ClearServerRows()
{
    if (auto* pkList = FindMenuControl<List>(SERVER_LIST))
        pkList->Clear();
}

int CMenuLobbyView::GetSelectedServerRow()
{
    auto* pkList = FindMenuControl<List>(SERVER_LIST);
    return pkList ? pkList->GetSelectedIndex() : -1;
}

void CMenuLobbyView::UpdateLobbyPlayerRow(int iKartNumber)
{
    if (CMenuDriver* pkMenus = CMenuDriver::GetInstance())
        pkMenus->UpdateLobbyPlayerRow(iKartNumber);
}

void CMenuLobbyView::ReadSelectedLobbyPlayer()
{
    ::ReadSelectedLobbyPlayer();
}

void CMenuLobbyView::FillLobbyPlayerList()
{
    ::FillLobbyPlayerList();
}

bool CMenuLobbyView::ShowChatRows(const std::vector<ChatRow>& kRows)
{
    auto* pkList = FindMenuControl<List>(CHAT_BOX);
    if (!pkList)
        return false;
    pkList->Clear();
    for (const ChatRow& kRow : kRows) {
        if (FastFont* pkText = AddListRow(CHAT_BOX, kRow.kText, ROW_WHITE))
            pkText->SetInitialColour(NiRgba(kRow.kColour.r, kRow.kColour.g, kRow.kColour.b, kRow.kColour.a));
    }
    return true;
}
