// Shared by the widget tests: a menu font whose glyphs are all 10 texels wide and 20 high,
// glyph-font files made byte by byte, and the points of a control in screen units.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/gui/BaseGUI.h"
#include "game/gui/FastFontTable.h"

namespace widgettest {

// Font 0: every character 10 texels wide and 20 high (at ratio 1 and 800 pixels across a
// glyph advances 24 pixels, 0.03 units; MeasureText answers 10 / 330).
inline void AddEvenFont()
{
    FontGlyphTable kTable{};
    for (int c = 0; c < 256; ++c)
        kTable[size_t(c)] = {0, 0, 10, 20, 0};
    AddFont("page0.nif", "page1.nif", kTable);
}

struct GlyphSpec {
    unsigned char m_ucCode;
    int16_t m_sX, m_sY;
    uint16_t m_usW, m_usH;
    uint8_t m_ucIndex;  // every pixel
};

// A glyph font file of the glyphs, records in the order given.
inline std::string MakeGlyphFont(const std::vector<GlyphSpec>& kGlyphs)
{
    std::string kBytes(1024, '\0');
    auto Put16 = [&](size_t at, uint16_t v) {
        kBytes[at] = static_cast<char>(v & 0xFF);
        kBytes[at + 1] = static_cast<char>(v >> 8);
    };
    for (const GlyphSpec& k : kGlyphs) {
        const size_t uiAt = kBytes.size();
        const uint32_t uiOffset = static_cast<uint32_t>(uiAt);
        std::memcpy(&kBytes[size_t(k.m_ucCode) * 4], &uiOffset, 4);
        kBytes.resize(uiAt + 8 + size_t(k.m_usW) * k.m_usH, static_cast<char>(k.m_ucIndex));
        Put16(uiAt, static_cast<uint16_t>(k.m_sX));
        Put16(uiAt + 2, static_cast<uint16_t>(k.m_sY));
        Put16(uiAt + 4, k.m_usW);
        Put16(uiAt + 6, k.m_usH);
    }
    return kBytes;
}

// A palette: entry 0 black, entry i (i, 255 - i, 128).
inline std::string MakePalette()
{
    std::string kPalette(768, '\0');
    for (int i = 1; i < 256; ++i) {
        kPalette[size_t(3 * i)] = static_cast<char>(i);
        kPalette[size_t(3 * i + 1)] = static_cast<char>(255 - i);
        kPalette[size_t(3 * i + 2)] = static_cast<char>(128);
    }
    return kPalette;
}

// The middle of a control, and a point of it given as fractions of its size.
inline void PointIn(const BaseGUI& kControl, float fU, float fV, float& rfX, float& rfY)
{
    rfX = kControl.GetX() + kControl.GetWidth() * fU;
    rfY = kControl.GetY() + kControl.GetHeight() * fV;
}

}  // namespace widgettest
