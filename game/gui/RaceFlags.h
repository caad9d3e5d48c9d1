// CountDown and Flag: the two HUD controls that follow the race clock. CountDown shows
// "3", "2", "1" and "GO!" in the middle of the screen during the start sequence; Flag shows
// the image of a kart status reported by the race, lets it go after two seconds, and
// alternates two of the images for a while in one case.
#pragma once

#include <memory>
#include <string>

#include "game/gui/HudControl.h"

class FastFont;

class CountDown : public HudControl {
public:
    static constexpr int STEPS = 4;
    static constexpr float FIRST_STEP = -4.5f;
    static constexpr float STEP_SECONDS = 1.5f;
    // The "GO!" fades by this much per frame.
    static constexpr float GO_FADE_STEP = 0.02f;

    CountDown();
    ~CountDown() override;

    const char* GetClassName() const override { return "CountDown"; }
    // Only the control's own hook: the display actions get no scene hook.
    void OnSceneLoaded() override;
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;

    // true: from the start again; false: stops where it is.
    void Start(bool bRun);
    void SetVisible(bool bVisible);

    const std::string& GetText() const;
    bool IsTextShown() const { return m_bTextShown; }
    bool IsRunning() const { return m_bRunning; }
    float GetFade() const { return m_fFade; }
    FastFont* GetTextFont() const { return m_pkText.get(); }

protected:
    void Build() override;

private:
    void Step();
    void SetColour(float r, float g, float b, float a);
    void SetText(const char* pcText);

    bool m_bTextShown = false;
    bool m_bVisible = true;
    bool m_bStepPending = false;
    bool m_bRunning = false;
    int m_iStepsLeft = STEPS;
    float m_fNextStep = FIRST_STEP;
    float m_fFade = 0.0f;
    float m_fClock = 0.0f;
    std::unique_ptr<FastFont> m_pkText;
};

class Flag : public HudControl {
public:
    // Kart status codes that the flag alternates between.
    enum { FLAG_NONE = 0, FLAG_FINISHED = 2, FLAG_STANDING = 3, FLAG_DISQUALIFIED = 4, FLAG_PENALTY = 5 };
    static constexpr int SHOWN_SECONDS = 2;
    static constexpr int BLINK_SECONDS = 3;

    Flag();
    ~Flag() override;

    const char* GetClassName() const override { return "Flag"; }
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;

    void Setup();
    void ShowFlag(int iType);
    // 3 while the flag alternates, else its type.
    int GetState() const;
    void SetVisible(bool bVisible);

    int GetType() const { return m_iType; }
    bool IsDisplayed() const { return m_bDisplayed; }
    bool IsInDrawList() const { return m_bInDrawList; }

protected:
    void Build() override;

private:
    int m_iType = FLAG_NONE;
    bool m_bBlinking = false;
    bool m_bInDrawList = false;
    bool m_bEnabled = true;
    bool m_bDisplayed = true;
    float m_fLastChange = 0.0f;
    float m_fBlinkStart = 0.0f;
};
