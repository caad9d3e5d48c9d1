// The font table of FastFont texts.
#include "game/gui/FastFontTable.h"

#include <vector>

namespace {

std::vector<FontRecord>& Fonts()
{
    static std::vector<FontRecord> s_kFonts;
    return s_kFonts;
}

}  // namespace

int AddFont(const char* pcPage0, const char* pcPage1, const FontGlyphTable& kGlyphs)
{
    std::vector<FontRecord>& kFonts = Fonts();
    if (kFonts.empty())
        kFonts.reserve(8);
    kFonts.push_back({kGlyphs, pcPage0 ? pcPage0 : "", pcPage1 ? pcPage1 : ""});
    return static_cast<int>(kFonts.size()) - 1;
}

int GetFontCount()
{
    return static_cast<int>(Fonts().size());
}

const FontRecord* GetFont(int iIndex)
{
    const std::vector<FontRecord>& kFonts = Fonts();
    if (kFonts.empty())
        return nullptr;
    if (iIndex < 0 || iIndex >= static_cast<int>(kFonts.size()))
        iIndex = 0;
    return &kFonts[size_t(iIndex)];
}

void ClearFonts()
{
    Fonts().clear();
}
