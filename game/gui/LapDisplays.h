// LapTime and BestTime: the HUD's time panel. LapTime draws the panel image and owns the
// running-time row and the last-lap row; BestTime owns the best-lap row of the watched
// kart. Both write six-digit times onto the glyph polygons of a digital text and can blink
// their digits for a while.
#pragma once

#include <memory>
#include <vector>

#include "game/gui/HudControl.h"

class FastFont;

class LapTime : public HudControl {
public:
    // Rows of the two texts: 0 the running time, 1 the last lap.
    enum { RUNNING = 0, LAST_LAP = 1, TEXT_COUNT = 2 };
    // The blinking stops once this many seconds of race clock have passed.
    static constexpr float FLASH_SECONDS = 10.0f;

    LapTime();
    ~LapTime() override;

    const char* GetClassName() const override { return "LapTime"; }
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;

    void SetDigitTextures(const hud::DigitTable* pkTable) { m_pkDigits = pkTable; }
    void Setup();
    void SetVisible(bool bVisible);
    void UseSecondImage();
    void ShowDigits(bool bShown);
    void SetLastLap(float fTime);
    void Refresh();
    // Row 0 keeps its digits for a time of 0; row 1 shows dashes.
    void SetTime(float fTime, int iRow);
    void ResetTime();
    void Flash(int iPeriod);
    void Restart();
    void SetRunningTimeMode(bool bOn) { m_bRunningMode = bOn; }

    bool IsFlashing() const { return m_bFlashing; }
    bool AreDigitsShown() const { return m_bDigitsShown; }
    bool IsVisible() const { return m_bVisible; }
    bool IsRunningTimeMode() const { return m_bRunningMode; }
    // The six characters last written into the row's text.
    const char* GetRowText(int iRow) const { return m_aacText[iRow]; }
    const std::vector<NiScreenPolygon*>& GetGlyphs(int iRow) const { return m_akGlyphs[iRow]; }
    BMPFont* GetDigitText(int iRow) const { return m_apkDigitText[iRow].get(); }
    FastFont* GetLabel(int iRow) const { return m_apkLabel[iRow].get(); }

protected:
    void Build() override;

private:
    bool m_bFlashing = false;
    bool m_bVisible = true;
    bool m_bDigitsShown = true;
    int m_iCounter = 0;
    int m_iPeriod = 0;
    float m_fFlashStart = 0.0f;
    int m_iMinutes = 0;
    int m_iSeconds = 0;
    int m_iHundredths = 0;
    std::unique_ptr<FastFont> m_apkLabel[TEXT_COUNT];
    std::unique_ptr<BMPFont> m_apkDigitText[TEXT_COUNT];
    char m_aacText[TEXT_COUNT][7] = {};
    std::vector<NiScreenPolygon*> m_akGlyphs[TEXT_COUNT];
    const hud::DigitTable* m_pkDigits = nullptr;
    float m_fLapStart = 0.0f;
    bool m_bRunningMode = false;
};

class BestTime : public HudControl {
public:
    // No best time yet.
    static constexpr float NO_TIME = 3.4028235e38f;
    // The blinking stops once this many seconds of race clock have passed.
    static constexpr float FLASH_SECONDS = 4.0f;
    // Hidden digits wait below the screen.
    static constexpr float HIDDEN_Y = -2.0f;

    BestTime();
    ~BestTime() override;

    const char* GetClassName() const override { return "BestTime"; }
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;

    void SetDigitTextures(const hud::DigitTable* pkTable) { m_pkDigits = pkTable; }
    void Setup();
    // A negative time is none.
    void SetTime(float fTime);
    void ShowTime();
    void SetVisible(bool bVisible);
    void ShowDigits(bool bShown);
    void Flash(int iPeriod);
    void StopFlash();

    float GetTime() const { return m_fBest; }
    bool IsFlashing() const { return m_bFlashing; }
    bool AreDigitsShown() const { return m_bDigitsShown; }
    bool IsVisible() const { return m_bVisible; }
    int GetCounter() const { return m_iCounter; }
    const char* GetText() const { return m_acText; }
    const std::vector<NiScreenPolygon*>& GetGlyphs() const { return m_kGlyphs; }
    BMPFont* GetDigitText() const { return m_pkDigitText.get(); }
    FastFont* GetLabel() const { return m_pkLabel.get(); }

protected:
    void Build() override;

private:
    bool m_bFlashing = false;
    bool m_bVisible = true;
    bool m_bDigitsShown = true;
    int m_iCounter = 0;
    int m_iPeriod = 0;
    float m_fFlashStart = 0.0f;
    float m_fBest = NO_TIME;
    std::unique_ptr<FastFont> m_pkLabel;
    std::unique_ptr<BMPFont> m_pkDigitText;
    char m_acText[7] = {};
    const hud::DigitTable* m_pkDigits = nullptr;
    std::vector<NiScreenPolygon*> m_kGlyphs;
};
