// KartList: the HUD control that reports the race as it unfolds: the watched kart's lap
// counter in the time panel, the race position beside the mini-map, and a row per lap event
// below the panel with the kart's position, its pilot and its total time (the leader) or
// its gap to the leader; the top row fades out and the rows below move up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/gui/HudControl.h"

class FastFont;
class LapTime;

class KartList : public HudControl {
public:
    static constexpr int MAX_KARTS = 8;
    // Laps above this count are shown without the total.
    static constexpr int MANY_LAPS = 999;
    // Row placement below the panel.
    static constexpr float ROW_TOP_GAP = 0.05f;
    static constexpr float ROW_HEIGHT = 0.025f;
    // Strings: the lap label, laps behind (several, one), the position texts from 1st.
    enum { STRING_LAP = 431, STRING_LAPS_BEHIND = 434, STRING_LAP_BEHIND = 435, STRING_FIRST_PLACE = 491 };
    // The three texts of a row.
    enum { ROW_POSITION = 0, ROW_NAME = 1, ROW_TIME = 2, ROW_TEXTS = 3 };

    KartList();
    ~KartList() override;

    const char* GetClassName() const override { return "KartList"; }
    void Show() override;
    void Hide() override;

    void SetLapTime(LapTime* pkLapTime) { m_pkLapTime = pkLapTime; }
    void Setup();
    // The top row fades; the position display follows the race order.
    void Update(float fElapsed);
    void OnLap(int iSlot, int iLap, float fLapTime);
    void UpdateLapCounter(int iSlot, int iLap);
    void SetVisible(bool bVisible);

    // The row's y of a slot below the panel.
    static float RowY(int iRowSlot);

    int GetKartCount() const { return m_iKartCount; }
    int GetRowSlot(int iSlot) const { return ValidSlot(iSlot) ? m_aiRowSlot[iSlot] : -1; }
    float GetTotalTime(int iSlot) const { return ValidSlot(iSlot) ? m_afTotal[iSlot] : 0.0f; }
    // The row's text (position, name or time) of a kart; empty without one.
    std::string GetRowText(int iSlot, int iText) const;
    float GetRowAlpha(int iSlot) const;
    FastFont* GetRowFont(int iSlot, int iText) const;
    const std::vector<NiScreenPolygon*>& GetCounterGlyphs() const { return m_kCounterGlyphs; }
    const std::vector<NiScreenPolygon*>& GetPositionGlyphs() const { return m_kPositionGlyphs; }
    BMPFont* GetLapCounter() const { return m_pkCounter.get(); }
    FastFont* GetLabel() const { return m_pkLabel.get(); }
    BMPFont* GetPositionDisplay() const { return m_pkPosition.get(); }
    int GetShownPosition() const { return m_iShownPosition; }
    int GetTotalLaps() const { return m_iTotalLaps; }

protected:
    void Build() override;

private:
    bool ValidSlot(int iSlot) const { return iSlot >= 0 && iSlot < m_iKartCount && iSlot < MAX_KARTS; }
    void ShowRow(int iSlot, int iLap, float fGap, int iAhead);
    void PlaceRow(int iSlot, int iRowSlot);
    void SetRowAlpha(int iSlot, float fAlpha);
    void RemoveRow(int iSlot);

    int m_iKartCount = 0;
    float m_afTotal[MAX_KARTS] = {};
    int m_aiLastLap[MAX_KARTS] = {};
    int m_aiRowSlot[MAX_KARTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int m_iLeaderLap = 0;
    float m_fLeaderTime = 0.0f;
    int m_iTotalLaps = 0;
    bool m_bManyLaps = false;
    bool m_bRowsAllowed = true;
    bool m_bLabelShown = true;
    // -2: nothing written yet (-1 is the watched kart missing from the race order).
    int m_iShownPosition = -2;
    std::vector<std::unique_ptr<FastFont>> m_akRowFont[ROW_TEXTS];
    // "KartList::init": position display x, y offsets and size; the three row columns.
    float m_afInit[6] = {};
    std::unique_ptr<FastFont> m_pkLabel;
    std::unique_ptr<BMPFont> m_pkCounter;
    std::unique_ptr<BMPFont> m_pkPosition;
    std::vector<NiScreenPolygon*> m_kCounterGlyphs;
    std::vector<NiScreenPolygon*> m_kPositionGlyphs;
    LapTime* m_pkLapTime = nullptr;
};
