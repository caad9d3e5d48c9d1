// CScreenQuad: a textured (or untextured) rectangle in screen units with the standard GUI
// render properties; a tile of a tiled image also owns its piece of the image.
#pragma once

#include "engine/core/NiImage.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"

class CScreenQuad {
public:
    // Four vertices (x, y), (x + w, y), (x + w, y + h), (x, y + h) at depth z with texture
    // coordinates (0,1), (1,1), (1,0), (0,0) (image row 0 at the top) and opaque white.
    CScreenQuad(float fX, float fY, float fZ, float fWidth, float fHeight);
    virtual ~CScreenQuad();
    CScreenQuad(const CScreenQuad&) = delete;
    CScreenQuad& operator=(const CScreenQuad&) = delete;

    // A tile: the uiWidth x uiHeight pixels at (uiColumn, uiRow) of the source become the
    // tile's own image, placed in the rectangle (x, y, width, height) that the whole
    // source covers. Opaque tiles are drawn without blending and without the depth test;
    // the others blend and test depth. Null when the pixels cannot be copied.
    static CScreenQuad* MakeTile(const NiRawImageData* pkSource, uint32_t uiColumn, uint32_t uiRow,
                                 uint32_t uiWidth, uint32_t uiHeight, float fX, float fY, float fZ,
                                 float fWidth, float fHeight, bool bOpaque);

    void SetTexture(NiImage* pkImage);
    // Adds the shared blending alpha property.
    void EnableBlending();
    // Draws at once with the screen manager's renderer.
    void Draw();
    // Sets all four vertex colours.
    void SetColour(const NiRgba& kColour);

    NiScreenPolygon* GetPolygon() const { return m_spPolygon; }
    NiTextureProperty* GetTextureProperty() const { return m_spTexture; }
    NiImage* GetTileImage() const { return m_spTileImage; }
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetZ() const { return m_fZ; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }

private:
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fWidth;
    float m_fHeight;
    NiRef<NiScreenPolygon> m_spPolygon;
    NiRef<NiTextureProperty> m_spTexture;
    NiRef<NiImage> m_spTileImage;
};
