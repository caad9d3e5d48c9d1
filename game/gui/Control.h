// Control: a BaseGUI with an alpha value, a timed move and a timed fade. Moves and fades
// run on the real-time clock (NiSecondsNow), so they take the same time at any frame rate;
// they advance only while something calls UpdateFrame.
#pragma once

#include "game/gui/BaseGUI.h"

class Control : public BaseGUI {
public:
    // Fade modes of StartFade.
    enum FadeMode { FADE_NONE = -1, FADE_OUT = 0, FADE_IN = 1, FADE_OUT_IN = 2, FADE_IN_OUT = 3 };
    // The shortest move or fade: durations at or below 0 become this.
    static constexpr float MIN_DURATION = 0.001f;

    Control();
    ~Control() override = default;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The script's alpha (when given), then the event actions' scene hooks.
    void OnSceneLoaded() override;
    // Advances the timed move and the timed fade.
    void UpdateFrame() override;

    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    // All four vertex colours of the geometry become (1, 1, 1, a).
    virtual void SetAlpha(float fAlpha);
    virtual void StartFade(int iMode, float fDuration, float fDelay);
    virtual void MoveTo(float fX, float fY, float fZ, float fDuration, float fDelay);

    // The alpha of a fade mode t seconds into a fade of duration d (1 for unknown modes).
    static float FadeAlpha(int iMode, float fT, float fDuration);

    float GetAlpha() const { return m_fAlpha; }
    bool IsMoving() const { return m_bMoving; }
    int GetFadeMode() const { return m_iFadeMode; }

protected:
    // -1 until given by the script or set.
    float m_fAlpha = -1.0f;
    bool m_bMoving = false;
    float m_afMoveStart[3] = {};
    float m_afMoveTarget[3] = {};
    float m_fMoveDuration = 0.0f;
    float m_fMoveDelay = 0.0f;
    double m_dMoveStartTime = 0.0;
    int m_iFadeMode = FADE_NONE;
    float m_fFadeDuration = 0.0f;
    float m_fFadeDelay = 0.0f;
    double m_dFadeStartTime = 0.0;
};
