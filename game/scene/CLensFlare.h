// CLensFlare: the sun's lens flare: eight textured squares on the screen along the line
// from the sun through the screen centre, drawn while the sun is visible, and a dazzle
// that brightens the display through the gamma ramp the nearer the sun is to the centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/render/NiScreenPolygon.h"

class NiImage;
class NiRender;

// One square: its screen polygon, its size (a fraction of the screen height) and the
// factor that keeps it square on a 4:3 screen.
struct CLensFlareElement {
    NiRef<NiScreenPolygon> m_spPolygon;
    float m_fSize = 0.0f;
    float m_fWidthFactor = 0.75f;
    float m_fPositionFactor = 0.0f;

    // Centres the square at the offset (from the screen centre), turned by an angle that
    // follows the offset.
    void Place(float fX, float fY);
};

class CLensFlare {
public:
    static constexpr int ELEMENT_COUNT = 8;
    static constexpr const char* IMAGE_NAME = "soleil-lens.tga";

    // The image is the tracks folder's "soleil-lens.tga", from the texture cache, made
    // resident in the renderer.
    CLensFlare(NiRender* pkRenderer, const std::string& kTracksFolder);
    // Sets the gamma offset back to 0.
    ~CLensFlare();
    CLensFlare(const CLensFlare&) = delete;
    CLensFlare& operator=(const CLensFlare&) = delete;

    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    // The sun at (x, y), 0..1 of the screen from the left and the bottom.
    void SetSunPosition(float fX, float fY);
    // Draws the squares when the sun is visible and moves the dazzle a tenth of the way
    // towards its target; with bApplyGamma the dazzle goes to the gamma ramp.
    void Draw(bool bApplyGamma);

    bool IsVisible() const { return m_bVisible; }
    int GetDazzle() const { return m_iDazzle; }
    float GetSunOffsetX() const { return m_fSunX; }
    float GetSunOffsetY() const { return m_fSunY; }
    const CLensFlareElement& GetElement(int i) const { return m_kElements[static_cast<size_t>(i)]; }
    NiImage* GetImage() const { return m_spImage; }

private:
    NiRender* m_pkRenderer;
    NiRef<NiImage> m_spImage;
    std::vector<CLensFlareElement> m_kElements;
    float m_fSunX = 0.0f;
    float m_fSunY = 0.0f;
    bool m_bVisible = false;
    int m_iDazzle = 0;
};
