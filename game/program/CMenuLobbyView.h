// CMenuLobbyView: the lobby's screens of the menus as the network session fills them: the
// alert popup, the join screen's server list, the lobby's player list and its chat box.
#pragma once

#include "game/net/ILobbyView.h"

class CMenuLobbyView : public ILobbyView {
public:
    void SetAlertCode(int iCode) override;
    void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                        const std::string& kText3) override;
    void AddServerRow(const std::string& kRow) override;
    void ClearServerRows() override;
    int GetSelectedServerRow() override;
    void UpdateLobbyPlayerRow(int iKartNumber) override;
    void ReadSelectedLobbyPlayer() override;
    void FillLobbyPlayerList() override;
    bool ShowChatRows(const std::vector<ChatRow>& kRows) override;
};
