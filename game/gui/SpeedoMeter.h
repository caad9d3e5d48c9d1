// SpeedoMeter: the HUD's speed display: three digital digits of the watched kart's speed in
// the player's units, its engine speed as a needle picked from a row of images, its gear
// as one digit and the speed unit as a label.
#pragma once

#include <memory>
#include <vector>

#include "game/gui/HudControl.h"

class FastFont;

class SpeedoMeter : public HudControl {
public:
    // The most a three-digit display shows.
    static constexpr int MAX_SHOWN_SPEED = 999;
    // Needle images run from 0 to this index at the class's engine-speed limit.
    static constexpr int LAST_NEEDLE = 9;
    static constexpr int CLASS_COUNT = 3;

    // Reads the engine-speed limits per class from the HUD's number file.
    SpeedoMeter();
    ~SpeedoMeter() override;

    const char* GetClassName() const override { return "SpeedoMeter"; }
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;

    // The needle from images 1 onwards of the first display action, into the draw list.
    void Setup();
    void SetVisible(bool bVisible);

    // The shown speed of a speed in m/s for a kart class: the class factor, km/h, the
    // player's units, truncated, positive, at most 999.
    static int ShownSpeed(float fMetresPerSecond, int iClass);

    int GetShownSpeed() const { return m_iSpeed; }
    int GetShownGear() const { return m_iGear; }
    int GetNeedleIndex() const { return m_iNeedle; }
    float GetLimit(int iClass) const { return m_afLimit[iClass]; }
    NiScreenPolygon* GetNeedle() const { return m_spNeedle; }
    const std::vector<NiScreenPolygon*>& GetSpeedGlyphs() const { return m_kSpeedGlyphs; }
    NiScreenPolygon* GetGearGlyph() const { return m_pkGearGlyph; }
    FastFont* GetUnitLabel() const { return m_pkLabel.get(); }

protected:
    void Build() override;

private:
    void ShowNeedle(int i);

    bool m_bVisible = true;
    int m_iCachedKart = -1;
    int m_iGear = 0;
    int m_iSpeed = 0;
    int m_iNeedle = 0;
    float m_fRpmScale = 0.0f;
    float m_fRpm = 0.0f;
    float m_afLimit[CLASS_COUNT] = {};
    NiRef<NiScreenPolygon> m_spNeedle;
    NiRef<NiTextureProperty> m_spNeedleTexture;
    bool m_bNeedleShown = false;
    std::vector<NiRef<NiImage>> m_kNeedleImages;
    std::unique_ptr<BMPFont> m_pkSpeedText;
    std::unique_ptr<BMPFont> m_pkGearText;
    std::unique_ptr<FastFont> m_pkLabel;
    std::vector<NiScreenPolygon*> m_kSpeedGlyphs;
    NiScreenPolygon* m_pkGearGlyph = nullptr;
};
