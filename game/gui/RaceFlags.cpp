// CountDown and Flag on the race clock.
#include "game/gui/RaceFlags.h"

#include <cmath>
#include <string>

#include "game/gui/FastFont.h"
#include "game/gui/HudRaceSource.h"

namespace {

// Whole seconds between two race-clock readings, wrapped to a minute.
int WholeSeconds(float fNow, float fSince)
{
    const float d = fNow - fSince;
    if (!std::isfinite(d))
        return 0;
    return static_cast<int>(std::fmod(std::trunc(d), 60.0f));
}

}  // namespace

// --- CountDown.

CountDown::CountDown() = default;
CountDown::~CountDown() = default;

void CountDown::OnSceneLoaded()
{
    Control::OnSceneLoaded();
}

void CountDown::Build()
{
    const NiRgba kClear{1.0f, 1.0f, 1.0f, 0.0f};
    m_pkText = std::make_unique<FastFont>(" ", 1.075f, kClear, kClear, kClear, 0);
    m_pkText->DisableDepthTest();
    m_pkText->SetCentering(true, 0.5f);
    m_pkText->SetPosition(0.5f, 0.45f, m_fZ);
    m_pkText->RunLoadedHook();
}

const std::string& CountDown::GetText() const
{
    static const std::string s_kNone;
    return m_pkText ? m_pkText->GetText() : s_kNone;
}

void CountDown::SetText(const char* pcText)
{
    if (m_pkText)
        m_pkText->SetText(pcText);
}

void CountDown::SetColour(float r, float g, float b, float a)
{
    if (!m_pkText)
        return;
    m_pkText->SetInitialColour(NiRgba(r, g, b, a));
    m_pkText->UpdateColour();
}

void CountDown::Start(bool bRun)
{
    if (bRun) {
        m_iStepsLeft = STEPS;
        m_fNextStep = FIRST_STEP;
        m_fFade = 0.0f;
        m_fClock = 0.0f;
        m_bStepPending = false;
        SetText(" ");
        if (!m_bTextShown && m_pkText) {
            m_pkText->Show();
            m_bTextShown = true;
        }
    }
    m_bRunning = bRun;
}

void CountDown::Step()
{
    if (!m_bStepPending)
        return;
    --m_iStepsLeft;
    if (m_iStepsLeft == 0) {
        // The pending flag stays: no step follows "GO!".
        SetColour(1.0f, 1.0f, 1.0f, 0.0f);
        m_fFade = 1.0f;
        SetText("GO!");
        return;
    }
    SetText(std::to_string(m_iStepsLeft).c_str());
    m_bStepPending = false;
}

void CountDown::UpdateFrame()
{
    if (!m_bVisible || !m_bRunning)
        return;
    if (m_iStepsLeft > 0) {
        m_fClock = GetHudRaceSource()->GetRaceClock();
        if (m_fClock > m_fNextStep) {
            m_bStepPending = true;
            m_fNextStep += STEP_SECONDS;
        }
        m_fFade = std::fabs(m_fNextStep - m_fClock) * 0.6666667f;
        Step();
        if (GetText() != "GO!")
            SetColour(1.0f, 1.0f, 1.0f, m_fFade);
        return;
    }
    if (m_fFade < 0.0f) {
        m_bRunning = false;
        SetColour(1.0f, 0.0f, 0.0f, 0.0f);
        if (m_pkText)
            m_pkText->Hide();
        m_bTextShown = false;
        return;
    }
    SetColour(1.0f, 0.0f, 0.0f, m_fFade);
    m_fFade -= GO_FADE_STEP;
}

void CountDown::Show()
{
    m_bShown = true;
    TellShown();
    if (!m_bTextShown && m_pkText) {
        m_pkText->Show();
        m_bTextShown = true;
    }
}

void CountDown::Hide()
{
    m_bShown = false;
    TellHidden();
    if (m_pkText)
        m_pkText->Hide();
    m_bTextShown = false;
}

void CountDown::SetVisible(bool bVisible)
{
    if (bVisible == m_bVisible)
        return;
    if (bVisible)
        Show();
    else
        Hide();
    m_bVisible = bVisible;
}

// --- Flag.

Flag::Flag() = default;
Flag::~Flag() = default;

void Flag::Build()
{
    BuildQuad(m_fX, m_fY, m_fWidth, m_fHeight);
}

void Flag::Setup()
{
    if (GetImageAction())
        ShowImage(m_iType);
}

void Flag::ShowFlag(int iType)
{
    const float fNow = GetHudRaceSource()->GetRaceClock();
    const int c = m_iType;
    if (((c == FLAG_PENALTY && iType == FLAG_STANDING) || (c == FLAG_STANDING && iType == FLAG_PENALTY)) &&
        !m_bBlinking) {
        m_iType = iType;
        m_fLastChange = m_fBlinkStart = fNow;
        m_bBlinking = true;
    } else if (m_bBlinking && (iType == FLAG_FINISHED || iType == FLAG_DISQUALIFIED)) {
        m_iType = iType;
        m_fLastChange = m_fBlinkStart = fNow;
        m_bBlinking = false;
    } else if (m_bBlinking || (c == FLAG_STANDING && iType != FLAG_STANDING)) {
        return;
    } else {
        m_fLastChange = fNow;
        m_iType = iType;
    }
}

int Flag::GetState() const
{
    return m_bBlinking ? FLAG_STANDING : m_iType;
}

void Flag::UpdateFrame()
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    if (pkSource->IsReplayView())
        return;
    const float fNow = pkSource->GetRaceClock();
    if (m_bBlinking) {
        if (WholeSeconds(fNow, m_fLastChange) >= 1) {
            m_iType = m_iType == FLAG_PENALTY ? FLAG_STANDING : FLAG_PENALTY;
            m_fLastChange = fNow;
            if (WholeSeconds(fNow, m_fBlinkStart) >= BLINK_SECONDS) {
                m_iType = FLAG_STANDING;
                m_bBlinking = false;
                m_fLastChange = fNow;
            }
        }
    } else if (m_iType != FLAG_NONE && WholeSeconds(fNow, m_fLastChange) >= SHOWN_SECONDS) {
        m_iType = FLAG_NONE;
    }
    // A type without an image of its own is not shown.
    if (m_iType != FLAG_NONE && m_iType < GetDisplayImageCount()) {
        ShowImage(m_iType);
        if (!m_bDisplayed && m_bEnabled) {
            Show();
            m_bDisplayed = true;
        }
    } else if (m_bDisplayed && m_bEnabled) {
        Hide();
        m_bDisplayed = false;
    }
}

void Flag::Show()
{
    if (m_bInDrawList)
        return;
    TellShown();
    ShowQuad();
    m_bShown = true;
    m_bInDrawList = true;
}

void Flag::Hide()
{
    if (!m_bInDrawList)
        return;
    TellHidden();
    HideQuad();
    m_bShown = false;
    m_bInDrawList = false;
}

void Flag::SetVisible(bool bVisible)
{
    if (bVisible != m_bEnabled && m_bDisplayed) {
        if (bVisible)
            Show();
        else
            Hide();
    }
    m_bEnabled = bVisible;
}
