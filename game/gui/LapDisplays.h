// LapTime and BestTime: the HUD's time panel. LapTime draws the panel image and owns the
// running-time row and the last-lap row; BestTime owns the best-lap row of the watched
// kart. Both write six-digit times onto the glyph polygons of a digital text (TimeField)
// and can blink their digits for a while (TimeDisplay).
#pragma once

#include <memory>
#include <vector>

#include "game/gui/HudControl.h"

class FastFont;

// One row of the time panel: its label, the digital text of its time, the glyph polygons
// the time's six characters go on, and the six characters last written.
struct TimeField {
    TimeField();
    ~TimeField();

    // Label and digits on the layout's row; the digits start as pcText.
    void Build(int iString, int iRow, float fZ, const char* pcText);
    void TakeGlyphs();
    // Writes the six characters into the text and onto their glyphs.
    void Draw(const hud::DigitTable* pkTable, const char* pcText);
    void ShowLabel(bool bShown);
    void ShowDigits(bool bShown);

    std::unique_ptr<FastFont> m_pkLabel;
    std::unique_ptr<BMPFont> m_pkDigitText;
    std::vector<NiScreenPolygon*> m_kGlyphs;
    char m_acText[7] = {};
};

// What the two time displays share: the visible and digit switches and digits that blink
// every few frames until a while of race clock has passed.
class TimeDisplay : public HudControl {
public:
    virtual void ShowDigits(bool bShown) = 0;

    bool IsFlashing() const { return m_bFlashing; }
    bool AreDigitsShown() const { return m_bDigitsShown; }
    bool IsVisible() const { return m_bVisible; }

protected:
    // Blinking every iPeriod frames from the next frame on (0: no blinking).
    void StartFlash(int iPeriod);
    // One frame of blinking at the race clock: the digits swap every period frames; the
    // blinking stops with the digits shown when FlashEnds answers true for the whole seconds
    // since its first frame, modulo 60.
    void StepFlash(float fClock);
    virtual bool FlashEnds(int iSecondInMinute) const = 0;
    // trunc(clock - start) mod 60 (negative for a clock before the start).
    static int WholeSecondsInMinute(float fClock, float fStart);

    bool m_bFlashing = false;
    bool m_bVisible = true;
    bool m_bDigitsShown = true;
    int m_iCounter = 0;
    int m_iPeriod = 0;
    float m_fFlashStart = 0.0f;
};

class LapTime : public TimeDisplay {
public:
    // Rows of the two texts: 0 the running time, 1 the last lap.
    enum { RUNNING = 0, LAST_LAP = 1, TEXT_COUNT = 2 };
    // The blinking stops in the second of race clock whose whole seconds since its start,
    // modulo 60, are this one; a clock that jumps over it blinks on until it comes again.
    static constexpr int FLASH_END_SECOND = 10;

    LapTime();
    ~LapTime() override;

    const char* GetClassName() const override { return "LapTime"; }
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;
    void ShowDigits(bool bShown) override;

    void Setup();
    void SetVisible(bool bVisible);
    void UseSecondImage();
    void SetLastLap(float fTime);
    void Refresh();
    // Row 0 keeps its digits for a time of 0; row 1 shows dashes.
    void SetTime(float fTime, int iRow);
    void ResetTime();
    void Flash(int iPeriod);
    void Restart();
    void SetRunningTimeMode(bool bOn) { m_bRunningMode = bOn; }

    bool IsRunningTimeMode() const { return m_bRunningMode; }
    // The six characters last written into the row's text.
    const char* GetRowText(int iRow) const { return m_akRow[iRow].m_acText; }
    const std::vector<NiScreenPolygon*>& GetGlyphs(int iRow) const { return m_akRow[iRow].m_kGlyphs; }
    BMPFont* GetDigitText(int iRow) const { return m_akRow[iRow].m_pkDigitText.get(); }
    FastFont* GetLabel(int iRow) const { return m_akRow[iRow].m_pkLabel.get(); }

protected:
    void Build() override;
    bool FlashEnds(int iSecondInMinute) const override { return iSecondInMinute == FLASH_END_SECOND; }

private:
    int m_iMinutes = 0;
    int m_iSeconds = 0;
    int m_iHundredths = 0;
    TimeField m_akRow[TEXT_COUNT];
    float m_fLapStart = 0.0f;
    bool m_bRunningMode = false;
};

class BestTime : public TimeDisplay {
public:
    // No best time yet.
    static constexpr float NO_TIME = 3.4028235e38f;
    // The blinking stops once the whole seconds since its start, modulo 60, reach this.
    static constexpr int FLASH_END_SECOND = 4;
    // Hidden digits wait below the screen.
    static constexpr float HIDDEN_Y = -2.0f;

    BestTime();
    ~BestTime() override;

    const char* GetClassName() const override { return "BestTime"; }
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;
    void ShowDigits(bool bShown) override;

    void Setup();
    // A negative time is none.
    void SetTime(float fTime);
    void ShowTime();
    void SetVisible(bool bVisible);
    void Flash(int iPeriod);
    void StopFlash();

    float GetTime() const { return m_fBest; }
    int GetCounter() const { return m_iCounter; }
    const char* GetText() const { return m_kRow.m_acText; }
    const std::vector<NiScreenPolygon*>& GetGlyphs() const { return m_kRow.m_kGlyphs; }
    BMPFont* GetDigitText() const { return m_kRow.m_pkDigitText.get(); }
    FastFont* GetLabel() const { return m_kRow.m_pkLabel.get(); }

protected:
    void Build() override;
    bool FlashEnds(int iSecondInMinute) const override { return iSecondInMinute >= FLASH_END_SECOND; }

private:
    float m_fBest = NO_TIME;
    TimeField m_kRow;
};
