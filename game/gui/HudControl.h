// The common part of the race HUD's controls: the "display" list of actions whose first
// one (an image animation) lends the control its images, the control's own image quad,
// the shared digit textures that digital displays put on their glyph polygons, the time
// encoding of the time displays, and the reader of the HUD's number sections.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"
#include "game/gui/Control.h"
#include "game/shell/ScriptBinding.h"

class ActionAnimableImage;
class BMPFont;

namespace hud {

// Digit textures: entries 0-9 the digits, 10 ':' and 11 '-'.
constexpr int DIGIT_TEXTURE_COUNT = 12;
constexpr int DIGIT_COLON = 10;
constexpr int DIGIT_DASH = 11;
using DigitTable = std::array<NiRef<NiTextureProperty>, DIGIT_TEXTURE_COUNT>;

// The table entry of a character: c - '0' for '0'..';' (';' draws the dash); any other
// character draws the dash too.
int DigitIndex(char c);
// The glyph polygon shows the character's digit texture (nothing without table or glyph).
void SetGlyphDigit(NiScreenPolygon* pkGlyph, const DigitTable* pkTable, char c);
void SetGlyphEntry(NiScreenPolygon* pkGlyph, const DigitTable* pkTable, int iEntry);
// The table entry a glyph polygon shows; -1 for none of them.
int GlyphEntry(const NiScreenPolygon* pkGlyph, const DigitTable* pkTable);

// Minutes, seconds and hundredths of a time, each truncated (a negative or non-finite time
// reads as 0).
void SplitTime(float fSeconds, int& riMinutes, int& riSeconds, int& riHundredths);
// The first six characters of "%02d%02d%02d" of the minutes, seconds and hundredths, and a
// zero: "MMSSHH" below 100 minutes; from 100 minutes on the text's first six characters.
void EncodeTime(float fSeconds, char acText[7]);
// The text of no time: six dashes.
constexpr const char* NO_TIME = ";;;;;;";

// The files of the digital digits.
constexpr const char* DIGIT_FONT = "Data/fonts/digital.img";
constexpr const char* DIGIT_PALETTE = "Data/fonts/digital_white.act";
// A per-glyph, filtered digital text without depth test at the position and size, loaded.
std::unique_ptr<BMPFont> MakeDigitText(float fX, float fY, float fZ, float fSize, const char* pcText);
// The first n glyph polygons of a per-glyph text (fewer when it has fewer glyphs).
std::vector<NiScreenPolygon*> FirstGlyphs(const BMPFont* pkText, size_t uiCount);

// The HUD's number file.
constexpr const char* NUMBERS_FILE = "data/scripts/ig_script2.txt";
// Reads the section: words up to its title, then pairs of a word and a number; the numbers
// fill the values in order. A file or title that is missing, or a pair that is not a
// number, leaves the remaining values as they were. Answers the count of numbers read.
int ReadSection(const char* pcPath, const char* pcTitle, float* pfValues, int iCount);

}  // namespace hud

class HudControl : public Control {
public:
    HudControl();
    ~HudControl() override;

    bool IsKindOf(std::string_view kClassName) const override;
    // The name becomes the class name, the display actions get this control, the base
    // control's load step, then the control's own build.
    void OnLoaded() override;
    // The display actions' scene hook, then the control's.
    void OnSceneLoaded() override;

    // The first display action when it is an image animation (else null).
    ActionAnimableImage* GetImageAction() const;
    // Image i of the first display action (null past its list).
    NiImage* GetDisplayImage(int i) const;
    int GetDisplayImageCount() const;
    const ScriptObjectList& GetDisplay() const { return m_kDisplay; }
    // The digit textures of the digital displays (the in-game interface owns them).
    void SetDigitTextures(const hud::DigitTable* pkTable) { m_pkDigits = pkTable; }

protected:
    // The control's own build after its load step.
    virtual void Build() {}
    // Display actions told that the control was shown or hidden.
    void TellShown();
    void TellHidden();
    // The control's image quad over the rectangle with its texture and the 2D properties.
    void BuildQuad(float fX, float fY, float fWidth, float fHeight);
    // The quad shows display image i (nothing past the list).
    void ShowImage(int i);
    void ShowQuad();
    void HideQuad();

    ScriptObjectList m_kDisplay;
    bool m_bQuadShown = false;
    const hud::DigitTable* m_pkDigits = nullptr;
};
