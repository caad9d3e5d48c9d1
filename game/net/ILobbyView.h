// ILobbyView: the lobby's screens as the session controller fills them: alerts, the server
// list, the player list and the chat box. The menus implement it; CRecordingLobbyView keeps
// what it is given (tests, the race runner, a program without menus).
#pragma once

#include "game/career/CPilotProfile.h"

#include <string>
#include <vector>

class ILobbyView {
public:
    // Rows of the chat box.
    static constexpr int kChatRows = 7;
    struct ChatRow {
        std::string kText;
        RgbaColour kColour;
    };

    virtual ~ILobbyView() = default;
    virtual void SetAlertCode(int iCode) = 0;
    // Kind: the low 12 bits choose the buttons, 0x1000 adds the buzzer.
    virtual void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                                const std::string& kText3) = 0;
    // The server list "mp_server_list": a row, and the selected row (-1 for none).
    virtual void AddServerRow(const std::string& kRow) = 0;
    virtual void ClearServerRows() = 0;
    virtual int GetSelectedServerRow() = 0;
    // The lobby's player list: a player's row, keeping the selection, rebuilding.
    virtual void UpdateLobbyPlayerRow(int iKartNumber) = 0;
    virtual void ReadSelectedLobbyPlayer() = 0;
    virtual void FillLobbyPlayerList() = 0;
    // The chat box "multijoueur_champ_mp_chat", emptied and refilled; false when the shown
    // menus have none.
    virtual bool ShowChatRows(const std::vector<ChatRow>& kRows) = 0;
};

// Keeps every call, so that a program without menus and the tests can read the lobby.
class CRecordingLobbyView : public ILobbyView {
public:
    void SetAlertCode(int iCode) override { m_iAlertCode = iCode; }
    void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                        const std::string& kText3) override
    {
        m_iAlertKind = iKind;
        m_kAlertTexts = {kText1, kText2, kText3};
        ++m_iAlerts;
    }
    void AddServerRow(const std::string& kRow) override { m_kServerRows.push_back(kRow); }
    void ClearServerRows() override { m_kServerRows.clear(); }
    int GetSelectedServerRow() override { return m_iSelectedServer; }
    void UpdateLobbyPlayerRow(int iKartNumber) override { m_kUpdatedRows.push_back(iKartNumber); }
    void ReadSelectedLobbyPlayer() override {}
    void FillLobbyPlayerList() override { ++m_iPlayerListFills; }
    bool ShowChatRows(const std::vector<ChatRow>& kRows) override
    {
        m_kChatRows = kRows;
        return m_bHasChatBox;
    }

    int m_iAlertCode = -1;
    int m_iAlertKind = -1;
    int m_iAlerts = 0;
    std::vector<std::string> m_kAlertTexts;
    std::vector<std::string> m_kServerRows;
    int m_iSelectedServer = -1;
    std::vector<int> m_kUpdatedRows;
    int m_iPlayerListFills = 0;
    bool m_bHasChatBox = true;
    std::vector<ChatRow> m_kChatRows;
};
