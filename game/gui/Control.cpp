// Control: alpha, timed moves and timed fades.
#include "game/gui/Control.h"

#include <algorithm>

#include "engine/core/NiSystem.h"

Control::Control()
{
    AddProperty("alpha", ScriptBinding::BindFloat(&m_fAlpha));
}

const char* Control::GetClassName() const
{
    return "Control";
}

bool Control::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "Control" || BaseGUI::IsKindOf(kClassName);
}

void Control::OnSceneLoaded()
{
    if (m_fAlpha >= 0.0f)
        SetAlpha(m_fAlpha);
    BaseGUI::OnSceneLoaded();
}

void Control::OnMouseEnter() {}

void Control::OnMouseLeave() {}

void Control::SetAlpha(float fAlpha)
{
    if (m_spGeometry && m_spGeometry->m_pColor) {
        for (int i = 0; i < m_spGeometry->m_usVertices; ++i)
            m_spGeometry->m_pColor[i] = NiRgba(1.0f, 1.0f, 1.0f, fAlpha);
    }
    m_fAlpha = fAlpha;
}

void Control::MoveTo(float fX, float fY, float fZ, float fDuration, float fDelay)
{
    m_afMoveStart[0] = m_fX;
    m_afMoveStart[1] = m_fY;
    m_afMoveStart[2] = m_fZ;
    m_afMoveTarget[0] = fX;
    m_afMoveTarget[1] = fY;
    m_afMoveTarget[2] = fZ;
    m_fMoveDuration = std::max(fDuration, MIN_DURATION);
    m_fMoveDelay = fDelay;
    m_dMoveStartTime = NiSecondsNow();
    m_bMoving = true;
}

void Control::StartFade(int iMode, float fDuration, float fDelay)
{
    m_iFadeMode = iMode;
    m_fFadeDuration = std::max(fDuration, MIN_DURATION);
    m_fFadeDelay = fDelay;
    m_dFadeStartTime = NiSecondsNow();
}

float Control::FadeAlpha(int iMode, float fT, float fDuration)
{
    const float fHalf = fDuration * 0.5f;
    switch (iMode) {
    case FADE_OUT:
        return std::max(0.0f, 1.0f - fT / fDuration);
    case FADE_IN:
        return std::min(1.0f, fT / fDuration);
    case FADE_OUT_IN:
        return fT < fHalf ? std::max(0.0f, 1.0f - fT / fHalf) : std::min(1.0f, (fT - fHalf) / fHalf);
    case FADE_IN_OUT:
        return fT < fHalf ? std::min(1.0f, fT / fHalf) : std::max(0.0f, 1.0f - (fT - fHalf) / fHalf);
    default:
        return 1.0f;
    }
}

void Control::UpdateFrame()
{
    const double dNow = NiSecondsNow();
    if (m_bMoving) {
        const float fElapsed = static_cast<float>(dNow - m_dMoveStartTime);
        if (fElapsed > m_fMoveDelay) {
            const float fPart = (fElapsed - m_fMoveDelay) / m_fMoveDuration;
            float afAt[3];
            for (int i = 0; i < 3; ++i)
                afAt[i] = m_afMoveStart[i] + fPart * (m_afMoveTarget[i] - m_afMoveStart[i]);
            SetPosition(afAt[0], afAt[1], afAt[2]);
            if (fElapsed - m_fMoveDelay >= m_fMoveDuration) {
                SetPosition(m_afMoveTarget[0], m_afMoveTarget[1], m_afMoveTarget[2]);
                m_bMoving = false;
            }
        }
    }
    if (m_iFadeMode != FADE_NONE) {
        const float fElapsed = static_cast<float>(dNow - m_dFadeStartTime);
        if (fElapsed > m_fFadeDelay) {
            const float fT = fElapsed - m_fFadeDelay;
            SetAlpha(FadeAlpha(m_iFadeMode, fT, m_fFadeDuration));
            if (fT >= m_fFadeDuration)
                m_iFadeMode = FADE_NONE;
        }
    }
}
