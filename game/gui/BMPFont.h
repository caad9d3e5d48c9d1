// Bitmap text controls: texts in the game's bitmap fonts (glyph font and palette files,
// BitmapFontCache). TextControl adds a text to Control. BMPFont turns its text into screen
// polygons: one polygon of the whole composed text per state (initial, over, select), or
// one polygon per glyph. BMPBlitFont copies each glyph's picture into the back buffer every
// frame, colour-keyed on black, after the screen polygons are drawn.
//
// Font pixel sizes are sizes at a 640 x 480 reference screen: p font pixels across cover
// trunc(W p / 640) pixels of a back buffer W pixels wide (heights likewise with 480).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"
#include "game/gui/Control.h"

struct BitmapFontRecord;

class TextControl : public Control {
public:
    TextControl() = default;
    ~TextControl() override = default;

    // Text controls have no timed move or fade.
    void UpdateFrame() override;
    virtual const std::string& GetText() const { return m_kText; }
    // Stores the text; nothing is rebuilt.
    virtual void SetText(const std::string& kText) { m_kText = kText; }

protected:
    std::string m_kText;
};

class BMPFont : public TextControl {
public:
    // Reference screen of the font pixel sizes.
    static constexpr float REFERENCE_WIDTH = 640.0f;
    static constexpr float REFERENCE_HEIGHT = 480.0f;

    BMPFont();
    // A text made in code at the position (z at least BaseGUI::MIN_Z) with the size (none:
    // it sizes itself) and the font names (null: none); the caller then runs OnLoaded and
    // Show.
    BMPFont(float fX, float fY, float fZ, float fWidth, float fHeight, const char* pcText, const char* pcInitialFont,
            const char* pcInitialPalette, const char* pcOverFont, const char* pcOverPalette, const char* pcSelectFont,
            const char* pcSelectPalette, bool bUnipoly, int iFilter);
    ~BMPFont() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The control's load step, then the polygon of the composed text or the glyph quads.
    void OnLoaded() override;
    void Hide() override;
    // Unipoly: the state texture is chosen again, then the polygon enters the draw list;
    // per glyph: every glyph quad enters it.
    void Show() override;
    // Moves the built polygons with the control (a text placed by its container after it
    // was built).
    void SetPosition(float fX, float fY, float fZ) override;
    // The event's action, then a shown text chooses its state texture again.
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Per-glyph mode: the width of the laid-out glyphs in screen units.
    virtual float GetTextWidth() const { return m_fTextWidth; }
    virtual const BitmapFontRecord* GetGlyphTable() const { return m_pkGlyphs; }

    // Replaces the text and rebuilds in place; the size follows the text (auto-size) or
    // keeps the scales the first build derived.
    void ChangeText(const std::string& kText);
    // Polygons built from now on get no z-buffer property.
    void DisableZBuffer() { m_bZBuffer = false; }

    bool IsUnipoly() const { return m_bUnipoly; }
    bool IsAutoSize() const { return m_bAutoSize; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    // The pixel size of a state's composed text (0 when it has none).
    int GetStatePixelWidth(int iState) const { return m_aiPixelWidth[iState]; }
    int GetStatePixelHeight(int iState) const { return m_aiPixelHeight[iState]; }
    // Per-glyph mode: the glyph quads in text order.
    const std::vector<std::pair<NiRef<NiScreenPolygon>, NiRef<NiTextureProperty>>>& GetGlyphQuads() const
    {
        return m_kGlyphQuads;
    }

    // Font pixels to screen units on the current back buffer: trunc(S p / reference) / S
    // with S its width (or height); p / reference without a back buffer.
    static float FontPixelsToWidth(float fPixels);
    static float FontPixelsToHeight(float fPixels);

private:
    // Steps of the build after the control's load step.
    void Build();
    void BuildUnipoly();
    void BuildGlyphs();
    // Renders each state with both names; a state whose rendering fails has no texture.
    void RenderStates();
    // The texture coordinates of the initial state's composed text on its image.
    void SetTextCoordinates();
    void ReleaseGlyphQuads();
    // The per-polygon properties in their order.
    void AttachProperties(NiScreenPolygon* pkPolygon, NiTextureProperty* pkTexture) const;

    std::vector<std::pair<NiRef<NiScreenPolygon>, NiRef<NiTextureProperty>>> m_kGlyphQuads;
    bool m_bUnipoly = true;
    bool m_bAutoSize = false;
    float m_fTextWidth = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    int m_iFilter = 0;
    const BitmapFontRecord* m_pkGlyphs = nullptr;
    int m_aiPixelWidth[IMAGE_STATES] = {};
    int m_aiPixelHeight[IMAGE_STATES] = {};
    std::string m_akFont[IMAGE_STATES];
    std::string m_akPalette[IMAGE_STATES];
    bool m_bTextShown = false;
    bool m_bZBuffer = true;
};

class BMPBlitFont : public TextControl {
public:
    // Pixels a space without a glyph moves the pen.
    static constexpr int SPACE_ADVANCE = 10;

    BMPBlitFont();
    ~BMPBlitFont() override = default;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The control's load step, then the glyphs of the text.
    void OnLoaded() override;
    // Every frame, shown or not: each glyph of the text is queued for a colour-keyed copy
    // into the back buffer at the control's pixel position.
    void UpdateFrame() override;

    const BitmapFontRecord* GetGlyphTable() const { return m_pkGlyphs; }

private:
    std::string m_kFont;
    std::string m_kPalette;
    const BitmapFontRecord* m_pkGlyphs = nullptr;
};
