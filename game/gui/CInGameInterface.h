// CInGameInterface: the race HUD as one object. Each race load reads the HUD's number file
// and layout script, builds the digit textures and wires the seven HUD controls; the render
// driver then drives the HUD only through it (frame update, lap events, the watched kart,
// flags, the countdown, messages, the popup, visibility and the mini-map markers).
#pragma once

#include <memory>
#include <string>

#include "game/gui/HudControl.h"
#include "game/shell/RenderLinks.h"

class BestTime;
class CColumnList;
class CIGPopup;
class Container;
class CountDown;
class DlgBoxControl;
class Flag;
class KartList;
class LapTime;
class RaceTrack;
class SpeedoMeter;

// The time panel: four rows of a label and a value inside a rectangle.
struct HudPanelLayout {
    float m_fLabelRowOffset = 0.0f;
    float m_fValueRowOffset = 0.0f;
    float m_fRowStep = 0.0f;
    float m_fLabelColumn = 0.0f;
    float m_fValueColumn = 0.0f;
    float m_fLabelSize = 0.0f;
    float m_fDigitSize = 0.0f;
    float m_fX0 = 0.0f;
    float m_fY0 = 0.0f;
    float m_fX1 = 0.0f;
    float m_fY1 = 0.0f;

    static constexpr int VALUE_COUNT = 11;
    // Panel rows.
    enum { ROW_LAST_LAP = 0, ROW_BEST_LAP = 1, ROW_LAP_COUNTER = 2, ROW_RUNNING = 3 };

    float LabelX() const { return m_fX0 + (m_fX1 - m_fX0) * m_fLabelColumn; }
    float ValueX() const { return m_fX0 + (m_fX1 - m_fX0) * m_fValueColumn; }
    float LabelY(int iRow) const { return m_fY0 + (iRow * m_fRowStep + m_fLabelRowOffset) * (m_fY1 - m_fY0); }
    float ValueY(int iRow) const { return m_fY0 + (iRow * m_fRowStep + m_fValueRowOffset) * (m_fY1 - m_fY0); }
};

class CInGameInterface : public IInGameInterface {
public:
    static constexpr int MAX_KARTS = 8;
    static constexpr const char* LAYOUT_SCRIPT = "data/scripts/ig_script.txt";
    static constexpr const char* ROOT_NAME = "base_container";
    static constexpr const char* PANEL_SECTION = "CInGameInterface::Panel";
    static constexpr const char* PANEL_SECTION_640 = "CInGameInterface::Panel640x480";
    // The text whose glyphs become the digit textures.
    static constexpr const char* DIGIT_TEXT = "0123456789:-.";

    // Registers the HUD's script classes.
    CInGameInterface();
    ~CInGameInterface() override;

    // --- The render driver's operations.
    void Load() override;
    void Update(float fElapsed) override;
    void Hide() override;
    void SetVisible(bool bVisible) override;
    void ShowFlag(int iCode) override;
    int GetFlagState() const override;
    void OnLapCompleted(int iSlot, int iLap, float fTime) override;
    void AddMessage(const std::string& kText, int iMode, int iTimed) override;
    void RemoveMessage(const std::string& kText) override;
    void ClearMessages() override;
    void RemoveFirstMessage() override;
    void ClosePopup() override;
    void StartCountDown(bool bRun) override;
    void ResetLapTime() override;
    void RefreshLapTime() override;
    void OnWatchedKartChanged(int iSlot) override;
    bool IsMapMarkerVisible(int iSlot) const override;
    void SetMapMarkerVisible(int iSlot, bool bVisible) override;
    void EnterReplayView() override;
    void OpenPopup(const std::string& kText, const std::string& kText2, const std::string& kButton1,
                   const std::string& kButton2, int iKind) override;
    void StopBestTimeFlash() override;

    void SetFlagVisible(bool bVisible);
    void SetKartListVisible(bool bVisible);
    void SetLapTimeVisible(bool bVisible);
    void SetBestTimeVisible(bool bVisible);
    void FlashLapTime(int iPeriod);
    void FlashBestTime(int iPeriod);
    void ResetLapDisplays();

    // --- Layout queries of the HUD controls.
    const HudPanelLayout& GetLayout() const { return m_kLayout; }
    const hud::DigitTable& GetDigitTable() const { return m_kDigits; }

    Container* GetRoot() const { return m_pkRoot; }
    SpeedoMeter* GetSpeedoMeter() const { return m_pkSpeedoMeter; }
    LapTime* GetLapTime() const { return m_pkLapTime; }
    BestTime* GetBestTime() const { return m_pkBestTime; }
    KartList* GetKartList() const { return m_pkKartList; }
    RaceTrack* GetRaceTrack() const { return m_pkRaceTrack; }
    Flag* GetFlag() const { return m_pkFlag; }
    CountDown* GetCountDown() const { return m_pkCountDown; }
    CColumnList* GetMessageList() const { return m_pkMessages.get(); }
    int GetLapCount(int iSlot) const;

private:
    int m_aiLapCount[MAX_KARTS] = {};
    Container* m_pkRoot = nullptr;
    KartList* m_pkKartList = nullptr;
    SpeedoMeter* m_pkSpeedoMeter = nullptr;
    LapTime* m_pkLapTime = nullptr;
    RaceTrack* m_pkRaceTrack = nullptr;
    Flag* m_pkFlag = nullptr;
    BestTime* m_pkBestTime = nullptr;
    CountDown* m_pkCountDown = nullptr;
    std::unique_ptr<CColumnList> m_pkMessages;
    std::unique_ptr<DlgBoxControl> m_pkDialogHolder;
    std::unique_ptr<BMPFont> m_pkDigitFont;
    hud::DigitTable m_kDigits;
    HudPanelLayout m_kLayout;
};

// The interface the last Load published (null before the first load); the HUD controls
// read the panel layout and the digit textures through it.
CInGameInterface* GetCurrentInGameInterface();
// The panel layout of the current interface (all zero without one).
const HudPanelLayout& GetCurrentHudLayout();
