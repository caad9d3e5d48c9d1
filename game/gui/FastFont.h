// FastFont: a line of text drawn from a font's glyph table as one screen polygon per
// texture page, with its own colours for the initial, over, selected and disabled states,
// column stops at the separator '|', centring and a maximum width. Every text of the menus
// and of the in-game interface is one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiRgba.h"
#include "game/gui/Control.h"
#include "game/gui/FastFontTable.h"

class FastFont : public Control {
public:
    // A text holds at most this many characters (longer ones are cut) and this many
    // column stops.
    static constexpr int MAX_CHARACTERS = 256;
    static constexpr int MAX_COLUMNS = 16;
    static constexpr char SEPARATOR = '|';
    // Glyph texels to screen units: horizontal (1/330 in single precision) and vertical.
    static constexpr float WIDTH_SCALE = 0.0030303029f;
    static constexpr float HEIGHT_SCALE = 0.00390625f;
    // Colour states of UpdateColour.
    enum ColourState { COLOUR_NONE = 0, COLOUR_INITIAL = 1, COLOUR_SELECT = 2, COLOUR_OVER = 3, COLOUR_DISABLED = 4 };

    FastFont();
    // A text made in code, laid out at once.
    FastFont(const char* pcText, float fRatio, const NiRgba& kInitial, const NiRgba& kSelect, const NiRgba& kOver,
             int iFont);
    ~FastFont() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Column stops, the centre, the layout, then the control's load step.
    void OnLoaded() override;

    // A click runs on_click with the click sound (whether or not the text is activated).
    void OnMouseDown(float fX, float fY, int iButton) override;
    void OnMouseUp(float fX, float fY, int iButton) override;
    void OnMouseMove(float fX, float fY, int iButtons, float fWheel) override;
    void UpdateFrame() override;
    void Hide() override;
    void Show() override;
    // Centred texts take x from the centre; the vertices are snapped to whole pixels.
    void SetPosition(float fX, float fY, float fZ) override;
    void SetSize(float fWidth, float fHeight) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Colours that are in use take the alpha (at least 0.0001; the disabled colour held
    // to 0.0001..0.7).
    void SetAlpha(float fAlpha) override;

    // Replaces the text and lays it out again.
    void SetText(const char* pcText);
    // The text at the ratio in the font, no wider than fWidth: whole when it fits, else cut
    // before a "..." at its end, or with bKeepEnd around a "..." in its middle (a file's
    // folder and extension both stay in sight).
    static std::string FitToWidth(const std::string& kText, float fRatio, float fWidth, int iFont, bool bKeepEnd);
    const std::string& GetText() const { return m_kText; }
    float GetTextWidth() const { return m_fTextWidth; }
    // Centres the text on another control, just in front of it.
    void CenterIn(const BaseGUI* pkControl, float fDx, float fDy);
    void SetCentering(bool bOn, float fCentreX);
    void SetMaxWidth(float fWidth) { m_fMaxWidth = fWidth; }
    void SetColumnCount(int iCount);
    void SetColumn(int iIndex, float fWidth);
    void DisableDepthTest() { m_bDepthTest = false; }
    // The colour of the wanted state into the material (nothing without geometry).
    void UpdateColour();
    // A new initial colour, shown at once when it is the one in use.
    void SetInitialColour(const NiRgba& kColour);

    int GetVertexCount() const { return m_iVertexCount; }
    NiScreenPolygon* GetPage1Polygon() const { return m_spPage1; }
    NiMaterialProperty* GetMaterial() const { return m_spMaterial; }
    int GetColourState() const { return m_iColourState; }
    const NiRgba& GetInitialColour() const { return m_kInitialColour; }
    const NiRgba& GetOverColour() const { return m_kOverColour; }
    const NiRgba& GetSelectColour() const { return m_kSelectColour; }
    const NiRgba& GetDisabledColour() const { return m_kDisabledColour; }

private:
    // Builds the polygon of one page; false when no character of the text lies on page 1
    // (asked while page 0 is built).
    NiScreenPolygon* BuildPage(int iPage, const FontRecord& kFont, float fLineHeight, int iScreenWidth,
                               bool& rbNeedsPage1);

    float m_fRatio = 1.0f;
    NiRgba m_kInitialColour{1.0f, 1.0f, 1.0f, 1.0f};
    NiRgba m_kOverColour{0.0f, 0.0f, 0.0f, 0.0f};
    NiRgba m_kSelectColour{0.0f, 0.0f, 0.0f, 0.0f};
    NiRgba m_kDisabledColour{0.6f, 0.6f, 0.6f, 0.7f};
    std::string m_kText;
    int m_iFont = 0;
    bool m_bFixedWidth = false;
    ScriptArray<float> m_kMultiColumn;
    bool m_bAutoCenter = false;

    NiRef<NiScreenPolygon> m_spPage1;
    NiRef<NiMaterialProperty> m_spMaterial;
    int m_iVertexCount = 0;
    float m_fTextWidth = 0.0f;
    float m_fMaxWidth = 0.0f;
    bool m_bTextShown = false;
    float m_afColumns[MAX_COLUMNS] = {};
    int m_iColumnCount = 0;
    int m_iColourState = COLOUR_NONE;
    float m_fCentreX = 0.0f;
    // The centre came from code (SetCentering): loading keeps it.
    bool m_bCentreGiven = false;
    bool m_bDepthTest = true;
    // Vertex positions of each page relative to the text's origin.
    std::vector<NiVec3> m_akRelative[2];
};

// The width of a text in the font without laying it out (not snapped to pixels).
float MeasureText(float fRatio, const char* pcText, int iFont);
