// CColumnList: the HUD's message area, a stack of messages of which only the newest is on
// screen, one text row per '|'-separated field, centred (or aligned right or left) in the
// middle of the screen. Timed messages go one after the other when the render driver's
// message timer runs out; the others stay until removed by their text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/gui/Control.h"

class FastFont;

class CColumnList : public Control {
public:
    enum { ALIGN_CENTRE = 0, ALIGN_RIGHT = 2 };
    static constexpr float FIRST_ROW_Y = 0.5f;
    static constexpr float ROW_STEP = 0.085f;
    static constexpr float ROW_Z = 0.0004f;
    // Rows laid out for one message at most (the screen holds fewer).
    static constexpr int MAX_ROWS = 16;

    struct Entry {
        bool m_bTimed = false;
        // The text with one '|' after its last field.
        std::string m_kText;
    };

    CColumnList();
    ~CColumnList() override;

    const char* GetClassName() const override { return "Control"; }
    bool IsKindOf(std::string_view kClassName) const override;
    void OnLoaded() override;
    void UpdateFrame() override {}
    void Show() override;
    void Hide() override;

    void SetMode(int iMode) { m_iMode = iMode; }
    void Push(const std::string& kText, bool bTimed);
    void SetRows();
    // Field i of the newest message (empty when it has fewer fields).
    std::string GetField(int iIndex) const;
    void RemoveFirst();
    void RemoveFirstTimed();
    // Every message of that text (compared whole, trailing blanks ignored).
    void RemoveText(const std::string& kText);

    const std::vector<Entry>& GetMessages() const { return m_kMessages; }
    const std::vector<std::unique_ptr<FastFont>>& GetRows() const { return m_kRows; }

private:
    void DeleteRows();

    bool m_bRowsShown = false;
    int m_iMode = ALIGN_CENTRE;
    std::vector<std::unique_ptr<FastFont>> m_kRows;
    // Newest first.
    std::vector<Entry> m_kMessages;
};
