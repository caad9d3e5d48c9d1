// ProgressBar: the bar control of the menu scripts: a background (the control's state
// images) with a bar image over it whose length follows a value between 0 and 1, and
// optionally the value as a percentage text ("45 %") in the game's bitmap font. The bar
// always grows to the right; its texture coordinates are fixed when it is first built,
// so later values squeeze the bar image into the shorter bar.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "game/gui/Control.h"

class BMPFont;

class ProgressBar : public Control {
public:
    // The bar image runs vertically for orientation 1, horizontally otherwise.
    static constexpr int ORIENTATION_VERTICAL = 1;
    // The percentage text's bitmap font.
    static constexpr const char* TEXT_FONT = "fonts/Font.img";
    static constexpr const char* TEXT_PALETTE = "fonts/pal2.ACT";

    ProgressBar();
    ~ProgressBar() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The control's load step, the background quad, the "0 %" text (draw_text), the bar.
    void OnLoaded() override;
    // No timed move or fade.
    void UpdateFrame() override;
    void Hide() override;
    void Show() override;
    // Moves the background and the text with the control (a bar placed by its container
    // after it was built); a bar rectangle the script does not give follows too.
    void SetPosition(float fX, float fY, float fZ) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Ignored below 0; otherwise the bar and the background take the alpha.
    void SetAlpha(float fAlpha) override;

    // The value held to 0..1 (not a number counts as 0); the bar follows and, with
    // draw_text, a new percentage text is made and shown at once.
    void SetValue(float fValue);
    // Creates the bar quad on first use and places it for the value.
    void BuildBar();

    float GetValue() const { return m_fValue; }
    NiScreenPolygon* GetBarPolygon() const { return m_spBar; }
    BMPFont* GetText() const { return m_spText.get(); }
    bool IsBuilt() const { return m_bBuilt; }
    // The bar's rectangle in screen units: the script's bar_pos values, or the control's
    // own rectangle for those it does not give.
    float GetBarX() const { return std::isnan(m_fBarX) ? m_fX : m_fBarX; }
    float GetBarY() const { return std::isnan(m_fBarY) ? m_fY : m_fBarY; }
    float GetBarLength() const { return std::isnan(m_fBarLength) ? m_fWidth : m_fBarLength; }
    float GetBarHeight() const { return std::isnan(m_fBarHeight) ? m_fHeight : m_fBarHeight; }

private:
    // A new bitmap-font text at the text position.
    void MakeText(const std::string& kText, float fZ);

    NiRef<NiScreenPolygon> m_spBar;
    NiRef<NiTextureProperty> m_spBarTexture;
    int m_iOrientation = 0;
    int m_iDisplayType = 0;
    bool m_bDrawText = false;
    float m_fValue = 1.0f;
    float m_fTextX = 0.0f;
    float m_fTextY = 0.0f;
    // Not a number until the script gives them.
    float m_fBarX = NAN;
    float m_fBarY = NAN;
    float m_fBarLength = NAN;
    float m_fBarHeight = NAN;
    std::string m_kBarImage;
    std::unique_ptr<BMPFont> m_spText;
    bool m_bBuilt = false;
};
